// Fixed text of the generated font file. Every line is reproduced character for character,
// trailing blanks included, so lines with blanks at their end are built with padTo().
#include "fixedtext.h"

#include <QStringList>

namespace FixedText {

namespace {

// text followed by blanks up to width characters.
QString padTo(const QString &text, int width)
{
    // Width counts UTF-16 units, so a Chinese character counts as one even where an editor shows
    // it two columns wide. qMax keeps the blank count from going negative: text already at or past
    // the width comes back whole, never cut.
    return text + QString(qMax(0, width - text.size()), QLatin1Char(' '));
}

// Newlines go between the pieces only, so a block ends without one unless its last piece is an
// empty string. A piece may hold several lines itself, as lookupBody does, so the number of pieces
// is not the number of lines.
QString lines(std::initializer_list<QString> list)
{
    return QStringList(list).join(QLatin1Char('\n'));
}

// A declaration with its "//" comment starting at the given column (counted from 1).
QString commented(const char *code, int column, const char *comment)
{
    // The column is one-based, hence the minus one: "    u8 XSize;" has 13 characters and gets 26
    // blanks to put its comment at column 40. Code longer than column - 1 gets no blank at all.
    // The pNext line has 40 characters, which is why the longer declarations use column 45.
    return padTo(QString::fromUtf8(code), column - 1) + QString::fromUtf8(comment);
}

} // namespace

// The extern declarations in the header give these constants external linkage; a namespace-scope
// const would otherwise be local to this source file.
const QString authorName = QStringLiteral("字体工具组");
const QString authorContact = QStringLiteral("font@qv.dev");

QString headerComment()
{
    // The author line is padded after name and contact are joined, so changing either alters the
    // blanks and not the line's length, as long as the whole stays within 62 characters. Neither
    // may contain the sequence that closes a C comment.
    return lines({
        QStringLiteral("/*"),
        QLatin1Char('*') + QString(63, QLatin1Char('-')),
        QLatin1Char('*') + QString(24, QLatin1Char(' ')) + QStringLiteral("Quorva字体工具")
            + QString(27, QLatin1Char(' ')),
        padTo(QStringLiteral("*"), 64),
        QStringLiteral("* 注:支持抗锯齿") + QString(51, QLatin1Char(' ')),
        QStringLiteral("* 注:本字体文件由Quorva字体工具 V0.1 生成") + QString(27, QLatin1Char(' ')),
        padTo(QStringLiteral("* 作者:") + authorName + QLatin1Char('(') + authorContact
                  + QLatin1Char(')'),
              62),
        QLatin1Char('*') + QString(64, QLatin1Char('-')),
        QStringLiteral("*/"),
        QString(),
        QString(),
    });
}

// The empty last piece ends the text with a newline after the GUI_FONT line.
const QString declarations = lines({
    QStringLiteral("#include \"Quorva.h\""),
    QString(),
    QString(),
    QStringLiteral("typedef struct {"),
    commented("    u8 XSize;", 40, "//x width"),
    commented("    u8 XDist;", 40, "//x dist space between two lines of text"),
    commented("    u8 BytesPerLine;", 40, "//x byte per line   "),
    QStringLiteral("    const unsigned char * pData; "),
    QStringLiteral("} GUI_CHARINFO;//字体描述结构"),
    QString(),
    QStringLiteral("typedef struct FGUI_FONT_PROP {"),
    commented("    u16 First;", 40, "//first character"),
    commented("    u16 Last;", 40, "//last character  "),
    commented("    const GUI_CHARINFO * paCharInfo;", 45, "//address of first character"),
    commented("    const struct FGUI_FONT_PROP * pNext;", 45, "//pointer to next"),
    QStringLiteral("} GUI_FONT_PROP;//字体查询结构"),
    QString(),
    QStringLiteral("typedef struct FGUI_FONT {"),
    QStringLiteral("    u8 bpp;"),
    commented("    u8 YSize;", 40, "//y height"),
    QStringLiteral("    union {"),
    QStringLiteral("        const void          * pFontData;"),
    QStringLiteral("        const GUI_FONT_PROP * pProp;"),
    QStringLiteral("    } p;"),
    QStringLiteral("} GUI_FONT;//字体结构"),
    QString(),
});

namespace {

// Rest of __get_charinfo after glueBlock has declared font, closing brace included. The first
// range holding ch wins, and ch - First indexes its array directly: with First 0x20, code 0x41
// reads entry 33. Each range therefore needs an entry for every code from First to Last.
const QString lookupBody = QStringLiteral(R"(    const GUI_FONT_PROP * pProp = font->p.pProp;

    for(; pProp; pProp = pProp->pNext)
    {
        if((ch >= pProp->First) && (ch <= pProp->Last))
        {
            const GUI_CHARINFO * pCharInfo = pProp->paCharInfo + (ch - pProp->First);
            return pCharInfo;
        }
    }
    return NULL;
})");

// Leaves *handler unset; the other generated functions ignore their handle and reach the font
// through its variable name.
const QString createFont = QStringLiteral(R"(static  BOOL __create_font(const void **handler, const void *pdata)
{
    return TRUE;
})");

const QString deleteFont = QStringLiteral(R"(static  BOOL __delete_font(const void *handler)
{
    return TRUE;
})");

// The initialiser is positional, so the order must match the members of FONT_OPS, and the text
// must follow the five functions it names.
const QString opsTable = QStringLiteral(R"(static const FONT_OPS font_xft_ops = {
    __create_font,
    __delete_font,
    __get_font_info,
    __get_char_info,
    __draw_char,
};)");

} // namespace

QString bitmapFormat(int bppIndex)
{
    static const char *const formats[] = {"BM_AL1", "BM_AL2", "BM_AL4"};
    // Release builds drop this check, so callers must keep the index within 0 to 2.
    Q_ASSERT(bppIndex >= 0 && bppIndex < 3);
    return QLatin1String(formats[bppIndex]);
}

// The name is pasted in unchanged and must be a valid C identifier. For "font16" the text uses
// font16_t, which must be declared earlier in the generated file, and defines font16 and
// font16_init. Everything else it defines is static, so several generated fonts can be linked into
// one program.
QString glueBlock(const QString &name, int bppIndex)
{
    // In the generated __draw_char, an unknown character returns FALSE before anything is drawn or
    // out_info is written. bm.LUT points at the color parameter, so it is valid only until that
    // function returns.
    return lines({
        QStringLiteral("static const GUI_CHARINFO * __get_charinfo(int ch)"),
        QStringLiteral("{"),
        QStringLiteral("    const GUI_FONT *font = &") + name + QStringLiteral("_t;"),
        lookupBody,
        createFont,
        deleteFont,
        QStringLiteral("static BOOL __get_font_info(const void *handler,FONT_INFO *ft_info)"),
        QStringLiteral("{"),
        QStringLiteral("    ft_info->Flag =0;"),
        QStringLiteral("    ft_info->Height = ") + name + QStringLiteral("_t.YSize;"),
        QStringLiteral("    return TRUE;"),
        QStringLiteral("}"),
        QStringLiteral("static BOOL __get_char_info(const void *handler,CHAR_INFO *chr_info,int chr)"),
        QStringLiteral("{"),
        QStringLiteral("    const GUI_CHARINFO * pCharInfo = (const GUI_CHARINFO *)__get_charinfo(chr);"),
        QStringLiteral("    if ( pCharInfo!=NULL )"),
        QStringLiteral("    {"),
        QStringLiteral("        chr_info->Width  = pCharInfo->XSize;"),
        QStringLiteral("        chr_info->Height = ") + name + QStringLiteral("_t.YSize;"),
        QStringLiteral("        return TRUE;"),
        QStringLiteral("    }"),
        QStringLiteral("    return FALSE;"),
        QStringLiteral("}"),
        QStringLiteral("static BOOL __draw_char(const void *handler,HDC hdc,int x,int y,int chr,COLORREF color,CHAR_INFO *out_info)"),
        QStringLiteral("{"),
        QStringLiteral("    BITMAP bm;"),
        QStringLiteral("    const GUI_CHARINFO * pCharInfo = (const GUI_CHARINFO *)__get_charinfo(chr);"),
        QStringLiteral("    if(pCharInfo == NULL)"),
        QStringLiteral("    {"),
        QStringLiteral("        return FALSE;"),
        QStringLiteral("    }"),
        QStringLiteral("    bm.Format = ") + bitmapFormat(bppIndex) + QLatin1Char(';'),
        QStringLiteral("    bm.Width  = pCharInfo->XSize;"),
        QStringLiteral("    bm.Height = ") + name + QStringLiteral("_t.YSize;"),
        QStringLiteral("    bm.WidthBytes = pCharInfo->BytesPerLine;"),
        QStringLiteral("    bm.Bits = (void*)pCharInfo->pData;"),
        QStringLiteral("    bm.LUT = &color;"),
        QStringLiteral("    DrawBitmap(hdc,x,y,&bm,NULL);"),
        QStringLiteral("    out_info->Width  = bm.Width;"),
        QStringLiteral("    return TRUE;"),
        QStringLiteral("}"),
        QString(),
        opsTable,
        QString(),
        QStringLiteral("HFONT ") + name + QLatin1Char(';'),
        QStringLiteral("void ") + name + QStringLiteral("_init(void)"),
        QStringLiteral("{"),
        QStringLiteral("    ") + name + QStringLiteral(" = CreateFont(&font_xft_ops, NULL);"),
        QStringLiteral("}"),
        QStringLiteral("//end font"),
    });
}

} // namespace FixedText
