// "内部字体", the first type: one array per glyph holding its whole cell, written as the glyph
// pass draws it, then a table of every glyph, a chain of one-code ranges from the last character
// to the first that the lookup walks, the descriptor and the glue.
#include "internalwriter.h"

#include "ctemplate.h"
#include "fixedtext.h"
#include "fonttype.h"
#include "fontwriter.h"

namespace InternalType {

namespace {

const QString Template = QStringLiteral("internal/internal.c");

} // namespace

const QString declarations = CTemplate::text(Template, QStringLiteral("declarations"));

QString glueBlock(const QString &name, int bppIndex)
{
    CTemplate::Fill fill;
    fill.fontName = name;
    fill.values.insert(QStringLiteral("QV_FORMAT"), FixedText::bitmapFormat(bppIndex));
    FixedText::Operations parts;
    parts.name = name;
    parts.markUnused = false;
    parts.height = name + QStringLiteral("_t.YSize");
    parts.charInfoBody = CTemplate::filled(Template, QStringLiteral("charInfo"), fill);
    parts.drawCharBody = CTemplate::filled(Template, QStringLiteral("drawChar"), fill);
    return CTemplate::filled(Template, QStringLiteral("lookup"), fill)
        + FixedText::operations(parts);
}

} // namespace InternalType

namespace {

constexpr int FlushLength = 1 << 16; // characters gathered before a write
const QChar LineFeed = QLatin1Char('\n');

class InternalWriter : public FontWriter
{
public:
    explicit InternalWriter(const ConversionRequest &request)
        : m_request(request)
    { }

    qint64 estimatedLength(const GlyphPlan &plan) const override;
    void begin(const GlyphPlan &plan, TextSink &out) override;
    void glyph(const SampledGlyph &glyph, TextSink &out) override;
    void finish(FontModel &model, TextSink &out) override;

private:
    void flushIfLong(TextSink &out);
    void appendRangeEntry(int entry, ushort code, int row, const QString &link);
    void appendRangeChain(const FontModel &model, TextSink &out);

    const ConversionRequest &m_request;
    const GlyphPlan *m_plan = nullptr;
    int m_bpp = 1;
    QString m_pending; // text not yet handed to the sink
    QString m_arrayName;
};

qint64 InternalWriter::estimatedLength(const GlyphPlan &plan) const
{
    // The name is written five times for each character, in its array head, table row and range
    // entry; around it these take up to about 210 characters.
    const qint64 perCharacter = 5 * m_request.fontName.size() + 256;
    return cellRowsTextLength(plan) + qint64(plan.characters.size()) * perCharacter + 8192;
}

void InternalWriter::begin(const GlyphPlan &plan, TextSink &out)
{
    m_plan = &plan;
    m_bpp = plan.bpp;
    out.write(FixedText::headerComment() + LineFeed + fontSourcesComment(plan, m_request.font)
        + InternalType::declarations + LineFeed);
    m_pending.reserve(FlushLength + 4096);
}

void InternalWriter::flushIfLong(TextSink &out)
{
    if (m_pending.size() >= FlushLength) {
        out.write(m_pending);
        m_pending.resize(0);
    }
}

// The glyph's array: its character, then every row of its cell.
void InternalWriter::glyph(const SampledGlyph &glyph, TextSink &out)
{
    const QChar ch = glyph.character;
    m_pending += QLatin1String("/* ");
    m_pending += ch;
    if (!m_plan->sources.isEmpty())
        m_pending += QStringLiteral(" from ") + glyphSourceNote(*m_plan, glyph.position);
    if (m_plan->edits)
        m_pending += glyphEditNote(*m_plan, ch.unicode());
    m_pending += QLatin1String(" */\nstatic const unsigned char ");
    m_pending += m_request.fontName;
    m_pending += QLatin1Char('_');
    appendHex4(m_pending, ch.unicode());
    m_pending += QLatin1String("[] = {\n");
    appendRowsText(m_pending, reinterpret_cast<const uchar *>(glyph.levels.constData()),
        reinterpret_cast<const uchar *>(glyph.coverage.constData()), glyph.advance, glyph.rows,
        m_bpp);
    m_pending += QLatin1String("\n};\n\n");
    flushIfLong(out);
}

// The lines of one range entry for a single code.
void InternalWriter::appendRangeEntry(int entry, ushort code, int row, const QString &link)
{
    const QString &name = m_request.fontName;
    QString codeText = QStringLiteral("0x");
    appendHex4(codeText, code);
    m_pending += QStringLiteral("static const GUI_FONT_PROP ") + name + QStringLiteral("_Prop")
        + QString::number(entry) + QStringLiteral(" = {\n");
    m_pending += codeText + QStringLiteral(", /* start */\n");
    m_pending += codeText + QStringLiteral(", /* end */\n");
    m_pending += QLatin1Char('&') + name + QStringLiteral("_CharInfo[") + QString::number(row)
        + QStringLiteral("],\n");
    m_pending += link + LineFeed;
    m_pending += QStringLiteral("};\n\n");
}

// The chain of the glyphs drawn, from the last to the first: each entry points to the one after
// it. With the ASCII block, one entry covers the block's rows.
void InternalWriter::appendRangeChain(const FontModel &model, TextSink &out)
{
    const QString &name = m_request.fontName;
    const std::vector<FontModel::Glyph> &glyphs = model.glyphs();
    const int drawn = int(glyphs.size());
    QString link = QStringLiteral("(void*)0,");
    for (int k = drawn - 1; k >= 0; --k) {
        if (!keepGoing())
            return;
        const ushort code = glyphs[size_t(k)].code;
        if (m_request.includeAscii && code <= 0x7f)
            continue;
        appendRangeEntry(k + 1, code, k, link);
        link = QLatin1Char('&') + name + QStringLiteral("_Prop") + QString::number(k + 1)
            + QLatin1Char(',');
        flushIfLong(out);
    }
    if (m_request.includeAscii) {
        constexpr int AsciiCount = 0x80 - 0x20;
        QString last = QStringLiteral("0x007F");
        if (drawn < AsciiCount) { // a cancel inside the block: it ends at the last drawn
            last = QStringLiteral("0x");
            appendHex4(last, ushort(0x20 + drawn - 1));
        }
        m_pending += QStringLiteral("static const GUI_FONT_PROP ") + name
            + QStringLiteral("_Prop1 = {\n");
        m_pending
            += QStringLiteral("0x0020, /* start */\n") + last + QStringLiteral(", /* end */\n");
        m_pending += QLatin1Char('&') + name + QStringLiteral("_CharInfo[0],\n");
        m_pending += link + LineFeed;
        m_pending += QStringLiteral("};\n\n");
    }
}

// The rest of the file after the arrays: the table, the chain, the descriptor and the glue.
// Lines end with a line feed, and the file has none after its last line.
void InternalWriter::finish(FontModel &model, TextSink &out)
{
    const QString &name = m_request.fontName;
    m_pending += QStringLiteral("\n\nstatic const GUI_CHARINFO ") + name
        + QStringLiteral("_CharInfo[] = {\n");
    const std::vector<FontModel::Glyph> &glyphs = model.glyphs();
    for (size_t k = 0; k < glyphs.size(); ++k) {
        if (!keepGoing())
            return;
        const FontModel::Glyph &glyph = glyphs[k];
        const QString advance = QString::number(glyph.advance);
        m_pending += QLatin1Char('{') + advance + QLatin1Char(',') + advance + QLatin1Char(',')
            + QString::number(bytesPerLine(glyph.advance, m_bpp)) + QLatin1Char(',') + name
            + QLatin1Char('_');
        appendHex4(m_pending, glyph.code);
        m_pending += QLatin1String(" },  /* ") + QString::number(k) + QLatin1Char(':')
            + printedCharacter(QChar(glyph.code)) + QLatin1String(" */\n");
        flushIfLong(out);
    }
    m_pending += QStringLiteral("};\n\n\n");
    appendRangeChain(model, out);
    if (!keepGoing())
        return;
    m_pending += QStringLiteral("\n\n") + FixedText::settingsLines(m_request);
    m_pending += QStringLiteral("const GUI_FONT ") + name + QStringLiteral("_t = {\n");
    m_pending += QString::number(model.bpp()) + QStringLiteral(", /* bpp */\n");
    m_pending += QString::number(model.ySize()) + QStringLiteral(", /* height of font  */\n");
    m_pending += QLatin1Char('&') + name + QStringLiteral("_Prop1,\n");
    m_pending += QStringLiteral("};\n\n");
    m_pending += InternalType::glueBlock(name, qBound(0, m_request.bppIndex, 2));
    out.write(m_pending);
    m_pending = QString();
}

// The arrays at the full cell at bpp, a table row of three u8 and a pointer per glyph, an entry
// of two u16 and two pointers per character outside the ASCII block and one for the block, and
// the descriptor.
FlashSize internalFlashSize(const FontModel &model, int pointerSize)
{
    qint64 bitmaps = 0;
    int rangeEntries = model.includeAscii() ? 1 : 0;
    for (const FontModel::Glyph &glyph : model.glyphs()) {
        bitmaps += qint64(glyph.rows) * bytesPerLine(glyph.advance, model.bpp());
        if (!(model.includeAscii() && glyph.code <= 0x7f))
            ++rangeEntries;
    }
    FlashSize size;
    size.fontData = bitmaps + qint64(model.glyphs().size()) * structWithPointers(3, 1, pointerSize)
        + rangeEntries * structWithPointers(4, 2, pointerSize)
        + structWithPointers(2, 1, pointerSize);
    return size;
}

std::unique_ptr<FontWriter> makeInternalWriter(const ConversionRequest &request)
{
    return std::make_unique<InternalWriter>(request);
}

const char *const internalNames[] = { "GUI_CHARINFO", "GUI_FONT_PROP", "GUI_FONT", "FGUI_FONT_PROP",
    "FGUI_FONT", "__get_charinfo", nullptr };

} // namespace

extern const FontTypeInfo internalFontType = {
    FontType::Internal,
    "internal",
    QT_TRANSLATE_NOOP("MainWindow", "内部字体"),
    QT_TRANSLATE_NOOP("MainWindow",
        "内部字体：每个字符一个完整的点阵数组，全部在内部闪存；最简单，占闪存最多\n"
        "Internal: one whole bitmap per character, all in internal flash; the simplest, and "
        "the most flash"),
    "one array per glyph holding its whole cell, a table of every glyph and a chain of one-code "
    "ranges that a lookup walks (the default)",
    false, // writes no image
    FontModel::Metrics, // its size follows from the advances
    internalNames,
    nullptr, // includes no standard header
    makeInternalWriter,
    internalFlashSize,
};
