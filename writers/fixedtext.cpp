// Fixed text that every type of generated font file shares. Every line is reproduced character for
// character, trailing blanks included, so lines with blanks at their end are built with padTo().
#include "fixedtext.h"

#include "ctemplate.h"
#include "fonttype.h"
#include "missingreport.h"

#include <QFontInfo>
#include <QStringList>

namespace FixedText {

namespace {

// text followed by blanks up to width characters.
QString padTo(const QString &text, int width)
{
    // A text already at or past width comes back whole, since qMax keeps the blank count from
    // going negative. Width counts QChars, not screen columns, so a Chinese character counts as
    // one.
    return text + QString(qMax(0, width - text.size()), QLatin1Char(' '));
}

QString lines(std::initializer_list<QString> list)
{
    return QStringList(list).join(QLatin1Char('\n'));
}

// Must match the number of function pointers in the operations table, or the flash sizes come out
// wrong.
constexpr int OperationsPointers = 5;

} // namespace

const QString authorName = QStringLiteral("字体工具组");
const QString authorContact = QStringLiteral("font@qv.dev");

// Readers have no count, so nullptr must stay last. A name newly declared by the shared frame
// belongs here too, or a font could take it and clash in the generated file.
const char *const frameNames[] = {
    // from "Quorva.h": its include guard and types, and the types of <stddef.h>, which it brings
    "QUORVA_H", "u8", "u16", "u32", "size_t", "ptrdiff_t", "wchar_t", "max_align_t", "BOOL", "TRUE", "FALSE", "NULL", "HDC", "COLORREF", "FONT_INFO", "CHAR_INFO",
    "BITMAP", "BM_AL1", "BM_AL2", "BM_AL4", "DrawBitmap", "FONT_OPS", "HFONT", "CreateFont",
    // the operations and their table
    "font_xft_ops", "__create_font", "__delete_font", "__get_font_info", "__get_char_info",
    "__draw_char", "main", nullptr
};

QString versionText()
{
    return QStringLiteral("V" FONTGEN_VERSION);
}

QString headerComment()
{
    // The blanks after the version shrink as it grows, so the line keeps its length: "V0.1" is 4
    // characters and gets 27 blanks. From 30 characters on, one blank remains and the line
    // lengthens.
    return lines({
        QStringLiteral("/*"),
        QLatin1Char('*') + QString(63, QLatin1Char('-')),
        QLatin1Char('*') + QString(24, QLatin1Char(' ')) + QStringLiteral("Quorva字体工具")
            + QString(27, QLatin1Char(' ')),
        padTo(QStringLiteral("*"), 64),
        QStringLiteral("* 注:支持抗锯齿") + QString(51, QLatin1Char(' ')),
        QStringLiteral("* 注:本字体文件由Quorva字体工具 ") + versionText() + QStringLiteral(" 生成")
            + QString(qMax(1, 31 - versionText().size()), QLatin1Char(' ')),
        padTo(QStringLiteral("* 作者:") + authorName + QLatin1Char('(') + authorContact
                + QLatin1Char(')'),
            62),
        QLatin1Char('*') + QString(64, QLatin1Char('-')),
        QStringLiteral("*/"),
        QString(),
        QString(),
    });
}

QString bitmapFormat(int bppIndex)
{
    static const char *const formats[] = { "BM_AL1", "BM_AL2", "BM_AL4" };
    // The assertion is gone in release builds, so callers must pass 0 to 2; the internal writer
    // bounds its index with qBound first.
    Q_ASSERT(bppIndex >= 0 && bppIndex < 3);
    return QLatin1String(formats[bppIndex]);
}

QString settingsLines(const ConversionRequest &request)
{
    const QFont &font = request.font;
    // A family that is not installed names the font drawn in its place.
    QString family = font.family();
    QString style = font.styleName();
    // The style is replaced along with the family, because the requested style name belongs to the
    // font that is not installed.
    const QString substitute = substitutedFamily(font);
    if (!substitute.isEmpty()) {
        family = substitute;
        style = QFontInfo(font).styleName();
    }
    // pixelSize() is -1 for a font set in points, which selects the plain number: "12" for 12
    // points, "16px" for 16 pixels. The arg() calls bind to the last literal alone, so a percent
    // sign in a family name is left as it is.
    return QStringLiteral("//字体类型：") + fontTypeText(request.type) + QLatin1Char('\n')
        + QStringLiteral("//") + family + QLatin1Char(',') + style
        + QLatin1Char(',')
        + (font.pixelSize() > 0 ? QString::number(font.pixelSize()) + QStringLiteral("px")
                                : QString::number(font.pointSize()))
        + QLatin1Char('\n')
        + QStringLiteral("//字模高度：%1,垂直偏移：%2\n")
              .arg(request.glyphHeight)
              .arg(request.vOffset);
}

QString operations(const Operations &parts)
{
    CTemplate::Fill fill;
    fill.fontName = parts.name;
    fill.conditions.insert(QStringLiteral("QV_MARK_UNUSED"), parts.markUnused);
    fill.values.insert(QStringLiteral("QV_HEIGHT"), parts.height);
    fill.values.insert(QStringLiteral("QV_CHAR_INFO_BODY"), parts.charInfoBody);
    fill.values.insert(QStringLiteral("QV_DRAW_CHAR_COMMENT"), parts.drawCharComment);
    fill.values.insert(QStringLiteral("QV_DRAW_CHAR_BODY"), parts.drawCharBody);
    fill.values.insert(QStringLiteral("QV_INIT_BODY"), parts.initBody);
    fill.values.insert(QStringLiteral("QV_AFTER_INIT"), parts.afterInit);
    QString text = CTemplate::filled(QStringLiteral("operations.c"), QStringLiteral("operations"), fill);
    // Removes the last character whatever it is, so the template section has to end in a line
    // feed.
    text.chop(1); // no line feed after "//end font"
    return text;
}

QString codeName(ushort code)
{
    // The code is padded to four digits and the hex letters are raised afterwards: 0x41 gives
    // "U+0041".
    return QStringLiteral("U+%1").arg(code, 4, 16, QLatin1Char('0')).toUpper();
}

QString glyphName(ushort code)
{
    const QChar ch(code);
    QString name = codeName(code);
    // A control character such as a line feed would break the comment line, and half a surrogate
    // pair is no valid character by itself.
    if (!ch.isSurrogate() && !ch.isSpace() && ch.category() != QChar::Other_Control)
        name += QLatin1Char(' ') + ch;
    return name;
}

void appendHexByte(QString &out, int byte)
{
    static const char digits[] = "0123456789abcdef";
    out += QLatin1String("0x");
    // Only the low eight bits are written, high digit first: 0x3f gives '3', then 'f'.
    out += QLatin1Char(digits[(byte >> 4) & 0xf]);
    out += QLatin1Char(digits[byte & 0xf]);
}

int operationsTableBytes(int pointerSize)
{
    return OperationsPointers * pointerSize;
}

} // namespace FixedText
