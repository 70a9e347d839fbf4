// "紧凑内部字体": every glyph a lookup finds, sorted by code, with its ink box in one bitmap array;
// a table of glyphs and one range per run of consecutive codes, found by a binary search. The file
// opens with a summary of its bytes on a 32-bit target, which the preview's size line shows too.
#include "ctemplate.h"
#include "fixedtext.h"
#include "fonttype.h"
#include "fontwriter.h"
#include "groupednumber.h"

#include <QStringList>

namespace {

using FixedText::appendHexByte;
using FixedText::codeName;
using FixedText::glyphName;

constexpr int FlushLength = 1 << 16; // characters gathered before a write
constexpr int GlyphFixedBytes = 5; // XSize, Left, Top, Width, Height
constexpr int RangeBytes = 6; // First, Last, Glyph
constexpr int SummaryPointerSize = 4; // the summary's 32-bit target
const char PreviewClasses[] = ".+%@"; // previewChar's characters by class
const QChar LineFeed = QLatin1Char('\n');

const QString Template = QStringLiteral("compact/compact.c");

// Bytes of a glyph's offset field: as many as the largest offset needs, least significant first.
int offsetBytes(const FontModel &model)
{
    int bytes = 1;
    while (bytes < 4 && (model.lastBitmapOffset() >> (8 * bytes)) != 0)
        ++bytes;
    return bytes;
}

// The C expression of a glyph's bitmap offset from its Offset bytes.
QString offsetExpression(int offsetBytes)
{
    QStringList parts;
    for (int i = 0; i < offsetBytes; ++i) {
        QString part = QStringLiteral("(unsigned long)pGlyph->Offset[%1]").arg(i);
        if (i > 0)
            part = QStringLiteral("(%1 << %2)").arg(part).arg(8 * i);
        parts << part;
    }
    return parts.size() == 1
        ? parts.first()
        : QLatin1Char('(') + parts.join(QLatin1String(" | ")) + QLatin1Char(')');
}

// Probes of the binary search over count ranges in the worst case.
int worstProbes(int count)
{
    int probes = 0;
    while (count > 0) {
        ++probes;
        count /= 2;
    }
    return probes;
}

// The bytes of the file's arrays and descriptor: its own summary comment and the preview's
// size line both show these.
struct CompactBytes
{
    qint64 bitmaps = 0; // the bitmap array (C has no empty arrays: at least 1)
    qint64 glyphTable = 0;
    qint64 ranges = 0;
    qint64 descriptor = 0; // two u8, a u16 and three pointers
    qint64 total() const { return bitmaps + glyphTable + ranges + descriptor; }
};

CompactBytes compactBytes(const FontModel &model, int pointerSize)
{
    CompactBytes bytes;
    bytes.bitmaps = qMax<qint64>(model.bitmapBytes(), 1);
    bytes.glyphTable = qint64(model.foundCount()) * (GlyphFixedBytes + offsetBytes(model));
    bytes.ranges = qint64(model.runs().size()) * RangeBytes;
    bytes.descriptor = structWithPointers(4, 3, pointerSize);
    return bytes;
}

class CompactWriter : public FontWriter
{
public:
    explicit CompactWriter(const ConversionRequest &request)
        : m_request(request)
    { }

    qint64 estimatedLength(const GlyphPlan &plan) const override;
    int modelContent() const override { return FontModel::InkPreview; }
    void finish(FontModel &model, TextSink &out) override;

private:
    void appendSummary(QString &text, const FontModel &model) const;
    void appendBitmaps(QString &text, const FontModel &model, TextSink &out) const;
    void appendGlyphTable(QString &text, const FontModel &model, TextSink &out) const;
    void appendRanges(QString &text, const FontModel &model, TextSink &out) const;
    void appendDescriptorAndGlue(QString &text, const FontModel &model) const;

    const ConversionRequest &m_request;
};

void flushIfLong(QString &text, TextSink &out)
{
    if (text.size() >= FlushLength) {
        out.write(text);
        text.resize(0);
    }
}

qint64 CompactWriter::estimatedLength(const GlyphPlan &plan) const
{
    // At most a whole cell of rows per glyph, like the internal type; then the bitmap comment,
    // glyph row and range of each character, and the fixed text.
    constexpr int PerCharacter = 140;
    return cellRowsTextLength(plan) + qint64(plan.characters.size()) * PerCharacter + 8192
        + 8 * m_request.fontName.size();
}

// The comment after the header: what the file holds and its bytes on a 32-bit target.
void CompactWriter::appendSummary(QString &text, const FontModel &model) const
{
    const CompactBytes bytes = compactBytes(model, SummaryPointerSize);
    text += QStringLiteral("/*\n");
    text += QStringLiteral(" * %1: %2 glyphs in %3 ranges of consecutive codes.\n")
                .arg(fontTypeText(m_request.type), groupedNumber(model.foundCount()),
                    groupedNumber(qint64(model.runs().size())));
    text += QStringLiteral(" * Bytes on a 32-bit target:\n");
    const auto sizeLine = [&text](const char *what, qint64 count, const QString &note) {
        text += QStringLiteral(" *   %1%2").arg(QLatin1String(what), -12).arg(groupedNumber(count), 11);
        if (!note.isEmpty())
            text += QStringLiteral("  ") + note;
        text += LineFeed;
    };
    sizeLine("bitmaps", bytes.bitmaps,
        QStringLiteral("the ink box of each glyph, %1 bpp, rows padded to whole bytes")
            .arg(model.bpp()));
    sizeLine("glyph table", bytes.glyphTable,
        QStringLiteral("%1 a glyph").arg(GlyphFixedBytes + offsetBytes(model)));
    sizeLine("ranges", bytes.ranges, QStringLiteral("%1 a range").arg(RangeBytes));
    sizeLine("descriptor", bytes.descriptor, QString());
    sizeLine("in all", bytes.total(), QStringLiteral("and the code of the functions"));
    text += QStringLiteral(
        " * A lookup is a binary search over the ranges: it reads at most %1 of them\n"
        " * and one glyph entry.\n")
                .arg(worstProbes(int(model.runs().size())));
    const int leftOut = model.leftOut();
    if (leftOut > 0)
        text += QStringLiteral(
            " * Left out: %1 control character%2 of the text, which the ASCII block\n"
            " * (U+0020..U+007F) does not cover, so no lookup would find %3.\n")
                    .arg(leftOut)
                    .arg(leftOut == 1 ? QString() : QStringLiteral("s"))
                    .arg(leftOut == 1 ? QStringLiteral("it") : QStringLiteral("them"));
    text += QStringLiteral(" */\n\n");
}

// Every glyph's comment, then the rows of its box: its bytes, then "  //" and the preview of
// each pixel, in code order.
void CompactWriter::appendBitmaps(QString &text, const FontModel &model, TextSink &out) const
{
    text += QStringLiteral("static const u8 ") + m_request.fontName
        + QStringLiteral("_Bitmaps[] = {\n");
    QByteArray classes;
    for (int i = 0; i < model.foundCount(); ++i) {
        if (!keepGoing())
            return;
        const FontModel::Glyph &glyph = model.foundGlyph(i);
        const GlyphBox &box = glyph.box;
        text += QStringLiteral("/* ") + glyphName(glyph.code);
        if (!model.plan().sources.isEmpty())
            text += QStringLiteral(" from ")
                + glyphSourceNote(model.plan(), model.byCode()[size_t(i)]);
        text += glyphEditNote(model.plan(), glyph.code);
        if (box.isEmpty()) {
            text += QStringLiteral(": no ink */\n");
            continue;
        }
        text += QStringLiteral(": %1x%2 at %3,%4, offset %5 */\n")
                    .arg(box.width)
                    .arg(box.height)
                    .arg(box.left)
                    .arg(box.top)
                    .arg(model.bitmapOffset(i));
        const int lineBytes = bytesPerLine(box.width, model.bpp());
        const uchar *bits = model.bitmap(glyph);
        model.previewClasses(glyph, classes);
        for (int y = 0; y < box.height; ++y) {
            for (int b = 0; b < lineBytes; ++b) {
                appendHexByte(text, bits[y * lineBytes + b]);
                text += QLatin1Char(',');
            }
            text += QLatin1String("  //");
            for (int x = 0; x < box.width; ++x)
                text += QLatin1Char(PreviewClasses[int(classes.at(y * box.width + x))]);
            text += LineFeed;
        }
        flushIfLong(text, out);
    }
    if (model.bitmapBytes() == 0)
        text += QStringLiteral("0x00,  /* no glyph has ink; C has no empty arrays */\n");
    text += QStringLiteral("};\n\n");
}

void CompactWriter::appendGlyphTable(QString &text, const FontModel &model, TextSink &out) const
{
    text += QStringLiteral("static const GUI_CGLYPH ") + m_request.fontName
        + QStringLiteral("_Glyphs[] = {\n");
    const int fieldBytes = offsetBytes(model);
    for (int i = 0; i < model.foundCount(); ++i) {
        if (!keepGoing())
            return;
        const FontModel::Glyph &glyph = model.foundGlyph(i);
        const GlyphBox &box = glyph.box;
        text += QStringLiteral("{%1,%2,%3,%4,%5,{")
                    .arg(glyph.advance)
                    .arg(box.left)
                    .arg(box.top)
                    .arg(box.width)
                    .arg(box.height);
        const qint64 offset = model.bitmapOffset(i);
        for (int b = 0; b < fieldBytes; ++b) {
            if (b > 0)
                text += QLatin1Char(',');
            appendHexByte(text, int((offset >> (8 * b)) & 0xff));
        }
        text += QStringLiteral("}},  /* %1: %2 */\n").arg(i).arg(glyphName(glyph.code));
        flushIfLong(text, out);
    }
    text += QStringLiteral("};\n\n");
}

void CompactWriter::appendRanges(QString &text, const FontModel &model, TextSink &out) const
{
    text += QStringLiteral("static const GUI_CRANGE ") + m_request.fontName
        + QStringLiteral("_Ranges[] = {\n");
    for (const CodeRange &range : model.runs()) {
        if (!keepGoing())
            return;
        text += QStringLiteral("{0x");
        appendHex4(text, range.first);
        text += QStringLiteral(",0x");
        appendHex4(text, range.last);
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

// The descriptor with the comment lines every type puts before it, then the glue.
void CompactWriter::appendDescriptorAndGlue(QString &text, const FontModel &model) const
{
    const QString &name = m_request.fontName;
    text += FixedText::settingsLines(m_request);
    text += QStringLiteral("const GUI_CFONT ") + name + QStringLiteral("_t = {\n");
    text += QString::number(model.bpp()) + QStringLiteral(", /* bpp */\n");
    text += QString::number(model.ySize()) + QStringLiteral(", /* height of font  */\n");
    text += QString::number(model.runs().size()) + QStringLiteral(", /* ranges */\n");
    text += name + QStringLiteral("_Ranges,\n");
    text += name + QStringLiteral("_Glyphs,\n");
    text += name + QStringLiteral("_Bitmaps,\n");
    text += QStringLiteral("};\n\n");
    CTemplate::Fill fill;
    fill.fontName = name;
    fill.values.insert(QStringLiteral("QV_FORMAT"),
        FixedText::bitmapFormat(qBound(0, m_request.bppIndex, 2)));
    fill.values.insert(QStringLiteral("QV_BPP"), QString::number(model.bpp()));
    fill.values.insert(QStringLiteral("QV_OFFSET"), offsetExpression(offsetBytes(model)));
    FixedText::Operations parts;
    parts.name = name;
    parts.height = name + QStringLiteral("_t.YSize");
    parts.charInfoBody = CTemplate::filled(Template, QStringLiteral("charInfo"), fill);
    parts.drawCharBody = CTemplate::filled(Template, QStringLiteral("drawChar"), fill);
    text += CTemplate::filled(Template, QStringLiteral("lookup"), fill)
        + FixedText::operations(parts);
}

// The whole text is written here, once every glyph is known: the summary after the header
// needs all of them.
void CompactWriter::finish(FontModel &model, TextSink &out)
{
    QString text;
    text.reserve(FlushLength + 4096);
    text += FixedText::headerComment() + LineFeed;
    text += licenceComment(m_request, model.plan());
    text += fontSourcesComment(model.plan(), m_request.font);
    appendSummary(text, model);
    CTemplate::Fill fill;
    fill.fontName = m_request.fontName;
    fill.values.insert(QStringLiteral("QV_OFFSET_BYTES"), QString::number(offsetBytes(model)));
    text += CTemplate::filled(Template, QStringLiteral("declarations"), fill);
    text += LineFeed;
    appendBitmaps(text, model, out);
    appendGlyphTable(text, model, out);
    appendRanges(text, model, out);
    if (!keepGoing())
        return;
    appendDescriptorAndGlue(text, model);
    out.write(text);
}

FlashSize compactFlashSize(const FontModel &model, int pointerSize)
{
    FlashSize size;
    size.fontData = compactBytes(model, pointerSize).total();
    return size;
}

std::unique_ptr<FontWriter> makeCompactWriter(const ConversionRequest &request)
{
    return std::make_unique<CompactWriter>(request);
}

const char *const compactNames[]
    = { "GUI_CGLYPH", "GUI_CRANGE", "GUI_CFONT", "__get_glyph", nullptr };

} // namespace

extern const FontTypeInfo compactFontType = {
    FontType::Compact,
    "compact",
    QT_TRANSLATE_NOOP("MainWindow", "紧凑内部字体"),
    QT_TRANSLATE_NOOP("MainWindow",
        "紧凑内部字体：点阵裁去空白，按编码二分查找，仍在内部闪存；约少占三分之一闪存\n"
        "Compact internal: bitmaps cropped to their ink, found by a binary search, in internal "
        "flash; about a third less flash"),
    "each glyph cropped to its ink in one bitmap array, found by a binary search over runs of "
    "codes: about a third less flash than internal",
    false, // writes no image
    FontModel::InkBoxes, // its size needs the ink box of every glyph
    compactNames,
    nullptr, // includes no standard header
    makeCompactWriter,
    compactFlashSize,
};
