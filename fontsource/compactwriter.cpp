// The compact internal font's file: a size summary, the bitmaps of every glyph's ink box in one
// array, the glyph table and the ranges sorted by code, the descriptor and the glue, whose lookup
// is a binary search over the ranges.
#include "compactwriter.h"

#include "coderanges.h"
#include "fixedtext.h"
#include "glyph/glyphsampler.h"

#include <algorithm>

namespace {

constexpr int FlushLength = 1 << 16; // characters gathered before a write
// These three sizes mirror the C structs in declarations: five u8 fields, three u16 fields, and 1
// + 1 + 2 + 3 * 4 = 16 for the descriptor. Only the size summary uses them, so a changed struct
// needs its number changed here too, or the summary is wrong while the font still works.
constexpr int GlyphFixedBytes = 5; // XSize, Left, Top, Width, Height
constexpr int RangeBytes = 6; // First, Last, Glyph
constexpr int DescriptorBytes = 16; // bpp, YSize, RangeCount and three pointers, 32-bit target
// Four characters, so that an index fits the two bits a pixel gets in m_preview.
const char PreviewClasses[] = ".+%@"; // previewChar's characters by class
const char HexDigits[] = "0123456789abcdef";
const QChar LineFeed = QLatin1Char('\n');

// Substitution points: @name@ (the font name, replaced last), @offsetLine@, @format@,
// @widthBytes@, @offset@.
const QString declarations = QStringLiteral(R"(#include "Quorva.h"


typedef struct {
    u8 XSize;                          //x width
    u8 Left;                           //columns of the cell left of the ink box
    u8 Top;                            //rows of the cell above the ink box
    u8 Width;                          //ink box width, 0 for a glyph without ink
    u8 Height;                         //ink box height
@offsetLine@
} GUI_CGLYPH;//字形描述结构

typedef struct {
    u16 First;                         //first character
    u16 Last;                          //last character
    u16 Glyph;                         //glyph of First in the glyph table
} GUI_CRANGE;//字符范围结构

typedef struct {
    u8 bpp;
    u8 YSize;                          //y height
    u16 RangeCount;                    //ranges, sorted by code
    const GUI_CRANGE * pRanges;
    const GUI_CGLYPH * pGlyphs;
    const u8 * pBitmaps;
} GUI_CFONT;//字体结构
)");

// The search keeps the half-open interval [low, high) and ends with NULL when a code falls between
// ranges, so the ranges must be sorted and must not overlap. Within a range the glyph is found by
// counting on from Glyph: with First 0x4E00 and Glyph 96, the code 0x4E02 is entry 98. Glyphs of
// consecutive codes must therefore stand next to each other in the glyph table, which the sort in
// layOut provides.
const QString glue = QStringLiteral(R"(static const GUI_CGLYPH * __get_glyph(int ch)
{
    const GUI_CRANGE * pRanges = @name@_t.pRanges;
    unsigned int low = 0;
    unsigned int high = @name@_t.RangeCount;

    while(low < high)
    {
        const unsigned int mid = low + (high - low) / 2;
        const GUI_CRANGE * pRange = pRanges + mid;
        if(ch < pRange->First)
        {
            high = mid;
        }
        else if(ch > pRange->Last)
        {
            low = mid + 1;
        }
        else
        {
            return @name@_t.pGlyphs + pRange->Glyph + (ch - pRange->First);
        }
    }
    return NULL;
}
static  BOOL __create_font(const void **handler, const void *pdata)
{
    (void)handler;
    (void)pdata;
    return TRUE;
}
static  BOOL __delete_font(const void *handler)
{
    (void)handler;
    return TRUE;
}
static BOOL __get_font_info(const void *handler,FONT_INFO *ft_info)
{
    (void)handler;
    ft_info->Flag =0;
    ft_info->Height = @name@_t.YSize;
    return TRUE;
}
static BOOL __get_char_info(const void *handler,CHAR_INFO *chr_info,int chr)
{
    const GUI_CGLYPH * pGlyph = __get_glyph(chr);
    (void)handler;
    if ( pGlyph!=NULL )
    {
        chr_info->Width  = pGlyph->XSize;
        chr_info->Height = @name@_t.YSize;
        return TRUE;
    }
    return FALSE;
}
static BOOL __draw_char(const void *handler,HDC hdc,int x,int y,int chr,COLORREF color,CHAR_INFO *out_info)
{
    BITMAP bm;
    const GUI_CGLYPH * pGlyph = __get_glyph(chr);
    (void)handler;
    if(pGlyph == NULL)
    {
        return FALSE;
    }
    if(pGlyph->Width != 0)
    {
        bm.Format = @format@;
        bm.Width  = pGlyph->Width;
        bm.Height = pGlyph->Height;
        bm.WidthBytes = @widthBytes@;
        bm.Bits = (void*)(@name@_t.pBitmaps + @offset@);
        bm.LUT = &color;
        DrawBitmap(hdc,x + pGlyph->Left,y + pGlyph->Top,&bm,NULL);
    }
    out_info->Width  = pGlyph->XSize;
    return TRUE;
}

static const FONT_OPS font_xft_ops = {
    __create_font,
    __delete_font,
    __get_font_info,
    __get_char_info,
    __draw_char,
};

HFONT @name@;
void @name@_init(void)
{
    @name@ = CreateFont(&font_xft_ops, NULL);
}
//end font)");

// 12345 as "12,345".
QString thousands(qint64 value)
{
    QString digits = QString::number(value);
    // Works from the back so that earlier positions stay valid: 1234567 gets a comma at 4, then at
    // 1. The digit test stops before a minus sign, so -123 does not become "-,123".
    for (int at = digits.size() - 3; at > 0 && digits.at(at - 1).isDigit(); at -= 3)
        digits.insert(at, QLatin1Char(','));
    return digits;
}

QString codeName(ushort code)
{
    return QStringLiteral("U+%1").arg(code, 4, 16, QLatin1Char('0')).toUpper();
}

void appendHexByte(QString &out, int byte)
{
    out += QLatin1String("0x");
    out += QLatin1Char(HexDigits[(byte >> 4) & 0xf]);
    out += QLatin1Char(HexDigits[byte & 0xf]);
}

// "U+4E2D 中"; blanks, control characters and surrogate halves are named by their code alone.
QString glyphName(ushort code)
{
    const QChar ch(code);
    QString name = codeName(code);
    if (!ch.isSurrogate() && !ch.isSpace() && ch.category() != QChar::Other_Control)
        name += QLatin1Char(' ') + ch;
    return name;
}

// The index of previewChar(coverage) in PreviewClasses.
int previewClass(int coverage)
{
    const char shown = previewChar(coverage).toLatin1();
    int cls = 0;
    // The loop has no end test: it relies on previewChar returning one of the four characters. A
    // new preview character has to be added to PreviewClasses, and a fifth would no longer fit two
    // bits.
    while (PreviewClasses[cls] != shown)
        ++cls;
    return cls;
}

// Bytes to hold every value up to max, least significant first.
int bytesFor(qint64 max)
{
    int bytes = 1;
    // 255 needs one byte, 256 two and 65536 three; 0 still takes one, and the count stops at four.
    while (bytes < 4 && (max >> (8 * bytes)) != 0)
        ++bytes;
    return bytes;
}

// The C expression of a glyph's bitmap offset from its Offset bytes.
QString offsetExpression(int offsetBytes)
{
    QStringList parts;
    for (int i = 0; i < offsetBytes; ++i) {
        QString part = QStringLiteral("(unsigned long)pGlyph->Offset[%1]").arg(i);
        // The generated cast stands before the shift, so the target shifts an unsigned long; a
        // plain u8 would be promoted to int, which may have only 16 bits on a small target.
        if (i > 0)
            part = QStringLiteral("(%1 << %2)").arg(part).arg(8 * i);
        parts << part;
    }
    // Two bytes give "((unsigned long)pGlyph->Offset[0] | ((unsigned long)pGlyph->Offset[1] <<
    // 8))". The outer parentheses are needed because the glue puts the expression after a "+",
    // which binds tighter than "|".
    return parts.size() == 1
        ? parts.first()
        : QLatin1Char('(') + parts.join(QLatin1String(" | ")) + QLatin1Char(')');
}

QString widthBytesExpression(int bpp)
{
    // The firmware computes the row length itself, so this must round up just as bytesPerLine does
    // for the rows that appendBitmap writes: a width of 5 at 2 bpp gives (10 + 7) / 8 = 2 bytes.
    return QStringLiteral("(pGlyph->Width * %1 + 7) / 8").arg(bpp);
}

// Probes of the binary search over count ranges in the worst case.
int worstProbes(int count)
{
    int probes = 0;
    while (count > 0) {
        ++probes;
        // After a probe the larger side that remains holds count / 2 ranges, rounded down: 10 goes
        // to 5, 2, 1 and 0, which makes 4 probes.
        count /= 2;
    }
    return probes;
}

} // namespace

CompactWriter::CompactWriter(const ConversionRequest &request)
    : m_request(request)
{ }

qint64 CompactWriter::estimatedLength(const GlyphPlan &plan) const
{
    // At most a whole cell of rows per glyph, like the internal type.
    qint64 glyphRowsLength = 0;
    for (int advance : plan.advances) {
        // Each byte takes five characters ("0x1f,"), each row five more for "  //" and the line
        // feed, and each pixel one preview character.
        if (advance > 0)
            glyphRowsLength
                += qint64(plan.ySize) * (bytesPerLine(advance, plan.bpp) * 5 + 5 + advance);
    }
    // Bitmap comment, glyph row and range of each character, then the fixed text.
    constexpr int PerCharacter = 140;
    // The 8192 covers the declarations, the glue and the summary; the font name is counted
    // separately because it is repeated through the generated text.
    return glyphRowsLength + qint64(plan.characters.size()) * PerCharacter + 8192
        + 8 * m_request.fontName.size();
}

void CompactWriter::begin(const GlyphPlan &plan, TextSink &out)
{
    Q_UNUSED(out);
    // Only the address is kept, and finish still reads the plan, so the plan must live until then.
    m_plan = &plan;
    // Everything is reset here as well as released in finish, so a pass that ended without finish
    // leaves nothing behind for the next one.
    m_glyphs.clear();
    m_glyphs.reserve(plan.characters.size());
    m_bits.clear();
    m_preview.clear();
    m_previewPixels = 0;
    m_leftOut = 0;
}

void CompactWriter::glyph(const SampledGlyph &glyph, TextSink &out)
{
    Q_UNUSED(out);
    const ushort code = glyph.character.unicode();
    // Left out before anything is stored, so neither the tables nor the ranges count it;
    // appendSummary reports the number.
    if (!foundByLookup(code, m_request.includeAscii)) {
        ++m_leftOut;
        return;
    }
    Stored stored;
    stored.code = code;
    stored.advance = glyph.advance;
    // The sort in layOut loses the order of the pass, and glyphSourceNote asks for the position in
    // the plan.
    stored.position = glyph.position;
    stored.box = inkBox(glyph);
    // Where this glyph's data starts in m_bits and m_preview, both filled in the order of the
    // pass. Sorting the records later does not disturb these indexes; the offset in the generated
    // array is a different number, worked out in layOut.
    stored.bits = qint64(m_bits.size());
    stored.preview = m_previewPixels;
    // A glyph without ink adds no bytes but is still recorded: the firmware needs its advance, and
    // its Width of 0 tells the glue not to draw.
    if (!stored.box.isEmpty()) {
        const GlyphBox &box = stored.box;
        const QByteArray packed = packedBox(glyph, box, m_plan->bpp);
        m_bits.insert(m_bits.end(), packed.cbegin(), packed.cend());
        // Preview pixels are packed four to a byte and run on from glyph to glyph without padding.
        // With 5 pixels stored, a 3x2 box makes 11, and (5 + 6 + 3) / 4 = 3 bytes. New bytes must
        // be zero because the classes are ORed in, and resize keeps the partly filled last byte.
        m_preview.resize(size_t((m_previewPixels + qint64(box.width) * box.height + 3) / 4), 0);
        for (int y = box.top; y < box.top + box.height; ++y) {
            // The coverage covers the whole cell, so its rows are advance wide, not box.width.
            const uchar *coverage
                = reinterpret_cast<const uchar *>(glyph.coverage.constData()) + y * glyph.advance;
            for (int x = box.left; x < box.left + box.width; ++x) {
                // Pixel 6, for example, lands in byte 1, shifted left by 4 bits. appendBitmap
                // unpacks with the same arithmetic, so the two must change together.
                m_preview[size_t(m_previewPixels / 4)]
                    |= uchar(previewClass(coverage[x]) << (2 * (m_previewPixels % 4)));
                ++m_previewPixels;
            }
        }
    }
    m_glyphs.push_back(stored);
}

// The rows of one glyph's box: its bytes, then "  //" and the preview of each pixel.
void CompactWriter::appendBitmap(QString &text, const Stored &glyph) const
{
    const GlyphBox &box = glyph.box;
    const int lineBytes = bytesPerLine(box.width, m_plan->bpp);
    const uchar *bits = m_bits.data() + glyph.bits;
    const uchar *preview = m_preview.data();
    // Counts on across the rows without a restart, since the stored preview has no padding at row
    // ends, unlike the bitmap bytes, whose rows begin on whole bytes.
    qint64 pixel = glyph.preview;
    for (int y = 0; y < box.height; ++y) {
        for (int b = 0; b < lineBytes; ++b) {
            appendHexByte(text, bits[y * lineBytes + b]);
            text += QLatin1Char(',');
        }
        text += QLatin1String("  //");
        for (int x = 0; x < box.width; ++x, ++pixel)
            text += QLatin1Char(PreviewClasses[(preview[pixel / 4] >> (2 * (pixel % 4))) & 3]);
        text += LineFeed;
    }
}

void CompactWriter::flushIfLong(QString &text, TextSink &out) const
{
    if (text.size() >= FlushLength) {
        out.write(text);
        // resize(0) keeps the allocated buffer for the next stretch of text, where clear() would
        // give it back.
        text.resize(0);
    }
}

// Sorts the glyphs by code and places their boxes in the bitmap array in that order.
CompactWriter::Layout CompactWriter::layOut()
{
    // From here on a glyph's index in m_glyphs is its index in the generated glyph table.
    // codeRanges and every append method rely on this order, so layOut has to run after the last
    // glyph and before any text is made.
    std::sort(m_glyphs.begin(), m_glyphs.end(),
        [](const Stored &a, const Stored &b) { return a.code < b.code; });
    Layout layout;
    std::vector<ushort> codes;
    codes.reserve(m_glyphs.size());
    for (const Stored &glyph : m_glyphs)
        codes.push_back(glyph.code);
    layout.ranges = codeRanges(codes);

    // Runs parallel to the sorted m_glyphs; a glyph without ink keeps 0, which the glue does not
    // read.
    layout.offsets.assign(m_glyphs.size(), 0);
    qint64 lastOffset = 0;
    for (size_t i = 0; i < m_glyphs.size(); ++i) {
        const GlyphBox &box = m_glyphs[i].box;
        if (box.isEmpty())
            continue;
        // Each box starts where the one before it ended: a 6x8 box at 2 bpp takes 2 * 8 = 16
        // bytes, so a first box of that size puts the next at 16. appendBitmaps must write the
        // boxes in this same order and with the same row length.
        layout.offsets[i] = lastOffset = layout.bitmapBytes;
        layout.bitmapBytes += qint64(bytesPerLine(box.width, m_plan->bpp)) * box.height;
    }
    // Sized by the last start offset, not by the total: with 260 bytes in all and the last box at
    // 250, one byte per offset is still enough.
    layout.offsetBytes = bytesFor(lastOffset);
    return layout;
}

// The comment after the header: what the file holds and its bytes on a 32-bit target.
void CompactWriter::appendSummary(QString &text, const Layout &layout) const
{
    const qint64 arrayBytes = qMax<qint64>(layout.bitmapBytes, 1); // C has no empty arrays
    // GUI_CGLYPH holds nothing but single bytes, its offset included, so the compiler has no
    // reason to pad it: with two offset bytes an entry takes 7 bytes, where an aligned 32-bit
    // offset would make it 12.
    const qint64 glyphBytes = qint64(m_glyphs.size()) * (GlyphFixedBytes + layout.offsetBytes);
    const qint64 rangeBytes = qint64(layout.ranges.size()) * RangeBytes;
    text += QStringLiteral("/*\n");
    text += QStringLiteral(" * %1: %2 glyphs in %3 ranges of consecutive codes.\n")
                .arg(m_request.typeText, thousands(m_glyphs.size()),
                    thousands(layout.ranges.size()));
    text += QStringLiteral(" * Bytes on a 32-bit target:\n");
    const auto sizeLine = [&text](const char *what, qint64 bytes, const QString &note) {
        // The negative width aligns the label to the left in 12 columns, the positive one the
        // number to the right in 11, so the figures line up below each other.
        text += QStringLiteral(" *   %1%2").arg(QLatin1String(what), -12).arg(thousands(bytes), 11);
        if (!note.isEmpty())
            text += QStringLiteral("  ") + note;
        text += LineFeed;
    };
    sizeLine("bitmaps", arrayBytes,
        QStringLiteral("the ink box of each glyph, %1 bpp, rows padded to whole bytes")
            .arg(m_plan->bpp));
    sizeLine("glyph table", glyphBytes,
        QStringLiteral("%1 a glyph").arg(GlyphFixedBytes + layout.offsetBytes));
    sizeLine("ranges", rangeBytes, QStringLiteral("%1 a range").arg(RangeBytes));
    sizeLine("descriptor", DescriptorBytes, QString());
    sizeLine("in all", arrayBytes + glyphBytes + rangeBytes + DescriptorBytes,
        QStringLiteral("and the code of the functions"));
    text += QStringLiteral(
        " * A lookup is a binary search over the ranges: it reads at most %1 of them\n"
        " * and one glyph entry.\n")
                .arg(worstProbes(int(layout.ranges.size())));
    if (m_leftOut > 0)
        text += QStringLiteral(
            " * Left out: %1 control character%2 of the text, which the ASCII block\n"
            " * (U+0020..U+007F) does not cover, so no lookup would find %3.\n")
                    .arg(m_leftOut)
                    .arg(m_leftOut == 1 ? QString() : QStringLiteral("s"))
                    .arg(m_leftOut == 1 ? QStringLiteral("it") : QStringLiteral("them"));
    text += QStringLiteral(" */\n\n");
}

// Every glyph's comment, then the rows of its box, in code order.
void CompactWriter::appendBitmaps(QString &text, const Layout &layout, TextSink &out) const
{
    text += QStringLiteral("static const u8 ") + m_request.fontName
        + QStringLiteral("_Bitmaps[] = {\n");
    for (size_t i = 0; i < m_glyphs.size(); ++i) {
        const Stored &glyph = m_glyphs[i];
        const GlyphBox &box = glyph.box;
        // The comment opened here is closed by one of the two branches below, so each of them has
        // to write the end sign.
        text += QStringLiteral("/* ") + glyphName(glyph.code);
        if (!m_plan->sources.isEmpty())
            text += QStringLiteral(" from ") + glyphSourceNote(*m_plan, glyph.position);
        if (box.isEmpty()) {
            text += QStringLiteral(": no ink */\n");
            continue;
        }
        text += QStringLiteral(": %1x%2 at %3,%4, offset %5 */\n")
                    .arg(box.width)
                    .arg(box.height)
                    .arg(box.left)
                    .arg(box.top)
                    .arg(layout.offsets[i]);
        appendBitmap(text, glyph);
        flushIfLong(text, out);
    }
    // Not one glyph had ink, so the loop wrote only comments. The single byte keeps the array
    // valid C and is the one byte that appendSummary counts in that case.
    if (layout.bitmapBytes == 0)
        text += QStringLiteral("0x00,  /* no glyph has ink; C has no empty arrays */\n");
    text += QStringLiteral("};\n\n");
}

void CompactWriter::appendGlyphTable(QString &text, const Layout &layout, TextSink &out) const
{
    text += QStringLiteral("static const GUI_CGLYPH ") + m_request.fontName
        + QStringLiteral("_Glyphs[] = {\n");
    // One row for every stored glyph, those without ink too: the ranges address this table by
    // index, and a skipped row would shift all the glyphs after it.
    for (size_t i = 0; i < m_glyphs.size(); ++i) {
        const Stored &glyph = m_glyphs[i];
        const GlyphBox &box = glyph.box;
        text += QStringLiteral("{%1,%2,%3,%4,%5,{")
                    .arg(glyph.advance)
                    .arg(box.left)
                    .arg(box.top)
                    .arg(box.width)
                    .arg(box.height);
        // Writes as many bytes as finish declares for Offset, low byte first, in the order
        // offsetExpression puts them together again: 0x1234 becomes 0x34,0x12.
        for (int b = 0; b < layout.offsetBytes; ++b) {
            if (b > 0)
                text += QLatin1Char(',');
            appendHexByte(text, int((layout.offsets[i] >> (8 * b)) & 0xff));
        }
        text += QStringLiteral("}},  /* %1: %2 */\n").arg(i).arg(glyphName(glyph.code));
        flushIfLong(text, out);
    }
    text += QStringLiteral("};\n\n");
}

void CompactWriter::appendRanges(QString &text, const Layout &layout, TextSink &out) const
{
    text += QStringLiteral("static const GUI_CRANGE ") + m_request.fontName
        + QStringLiteral("_Ranges[] = {\n");
    for (const CodeRange &range : layout.ranges) {
        text += QStringLiteral("{0x");
        appendHex4(text, range.first);
        text += QStringLiteral(",0x");
        appendHex4(text, range.last);
        // The index of the range's first glyph in the glyph table. If the first range is
        // U+0020..U+007F, it has index 0 and 0x7F - 0x20 + 1 = 96 glyphs, so the next range starts
        // at 96.
        text += QStringLiteral(",%1},  /* ").arg(range.firstGlyph);
        text += codeName(range.first);
        if (range.last != range.first)
            text += QStringLiteral("..") + codeName(range.last)
                + QStringLiteral(", %1 glyphs").arg(range.last - range.first + 1);
        text += QStringLiteral(" */\n");
        flushIfLong(text, out);
    }
    text += QStringLiteral("};\n\n\n");
}

// The descriptor with the internal type's comment lines before it, then the glue.
void CompactWriter::appendDescriptorAndGlue(QString &text, const Layout &layout) const
{
    const QString &name = m_request.fontName;
    const QFont &font = m_request.font;
    text += QStringLiteral("//字体类型：") + m_request.typeText + LineFeed;
    text += QStringLiteral("//") + font.family() + QLatin1Char(',') + font.styleName()
        + QLatin1Char(',') + QString::number(font.pointSize()) + LineFeed;
    text += QStringLiteral("//字模高度：%1,垂直偏移：%2\n")
                .arg(m_request.glyphHeight)
                .arg(m_request.vOffset);
    // The initialiser is positional, so the values below must follow the field order of GUI_CFONT:
    // bpp, height, range count, then the pointers to ranges, glyphs and bitmaps.
    text += QStringLiteral("const GUI_CFONT ") + name + QStringLiteral("_t = {\n");
    text += QString::number(m_plan->bpp) + QStringLiteral(", /* bpp */\n");
    text += QString::number(m_plan->ySize) + QStringLiteral(", /* height of font  */\n");
    text += QString::number(layout.ranges.size()) + QStringLiteral(", /* ranges */\n");
    text += name + QStringLiteral("_Ranges,\n");
    text += name + QStringLiteral("_Glyphs,\n");
    text += name + QStringLiteral("_Bitmaps,\n");
    text += QStringLiteral("};\n\n");
    // Works on a copy, since replace changes the string in place and glue is shared by all
    // writers. The bit depth index is held to 0..2 for the name of the bitmap format, while the
    // row length uses the plan's bpp.
    text += QString(glue)
                .replace(QLatin1String("@format@"),
                    FixedText::bitmapFormat(qBound(0, m_request.bppIndex, 2)))
                .replace(QLatin1String("@widthBytes@"), widthBytesExpression(m_plan->bpp))
                .replace(QLatin1String("@offset@"), offsetExpression(layout.offsetBytes))
                .replace(QLatin1String("@name@"), name);
}

// The whole text is written here, once every glyph is known: the summary after the header
// needs all of them.
void CompactWriter::finish(int drawn, TextSink &out)
{
    Q_UNUSED(drawn); // every glyph handed over was drawn
    // Comes first because the texts before the bitmaps depend on it: the summary gives the sizes,
    // and the struct declares as many offset bytes as the largest offset needs.
    const Layout layout = layOut();
    QString text;
    // The 4096 beyond the flush length leaves room for the piece that carries the text over the
    // limit, since flushIfLong looks only after a whole glyph or row has been appended.
    text.reserve(FlushLength + 4096);
    text += FixedText::headerComment() + LineFeed;
    text += fontSourcesComment(*m_plan, m_request.font);
    appendSummary(text, layout);
    // The text put in for @offsetLine@ contains @name@ itself, so the name has to be replaced
    // after it. The padding to 39 columns lines its comment up with those of the other fields.
    text += QString(declarations)
                .replace(QLatin1String("@offsetLine@"),
                    QStringLiteral("    u8 Offset[%1];").arg(layout.offsetBytes).leftJustified(39)
                        + QStringLiteral("//first byte in @name@_Bitmaps, low byte first"))
                .replace(QLatin1String("@name@"), m_request.fontName);
    text += LineFeed;
    appendBitmaps(text, layout, out);
    appendGlyphTable(text, layout, out);
    appendRanges(text, layout, out);
    appendDescriptorAndGlue(text, layout);
    // Writes what the flushes left over, which includes at least the descriptor and the glue, as
    // appendDescriptorAndGlue does not flush.
    out.write(text);

    // Assigning new vectors gives the memory back, where clear() would keep the capacity for as
    // long as the writer lives.
    m_glyphs = std::vector<Stored>();
    m_bits = std::vector<uchar>();
    m_preview = std::vector<uchar>();
}
