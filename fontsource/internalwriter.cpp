// The internal font's file: glyph arrays, the character-information table, the range chain from
// the last character to the first, the descriptor and the fixed glue.
#include "internalwriter.h"

#include "fixedtext.h"

namespace {

constexpr int FlushLength = 1 << 16; // characters of glyph arrays gathered before a write
const QChar LineFeed = QLatin1Char('\n');

// The lines of one range entry for a single code.
void appendRangeEntry(QString &chain, const QString &name, int entry, ushort code, int row,
                      const QString &link)
{
    QString codeText = QStringLiteral("0x");
    appendHex4(codeText, code);
    chain += QStringLiteral("static const GUI_FONT_PROP ") + name + QStringLiteral("_Prop")
             + QString::number(entry) + QStringLiteral(" = {\n");
    chain += codeText + QStringLiteral(", /* start */\n");
    chain += codeText + QStringLiteral(", /* end */\n");
    chain += QLatin1Char('&') + name + QStringLiteral("_CharInfo[") + QString::number(row)
             + QStringLiteral("],\n");
    chain += link + LineFeed;
    chain += QStringLiteral("};\n\n");
}

// The chain of the first `drawn` characters, from the last to the first: each entry points to
// the one after it. With the ASCII block, one entry covers the block's rows.
QString rangeChain(const QString &characters, int drawn, const QString &name, bool includeAscii)
{
    QString chain;
    QString link = QStringLiteral("(void*)0,");
    for (int k = drawn - 1; k >= 0; --k) {
        const ushort code = characters.at(k).unicode();
        if (includeAscii && code <= 0x7f)
            continue;
        appendRangeEntry(chain, name, k + 1, code, k, link);
        link = QLatin1Char('&') + name + QStringLiteral("_Prop") + QString::number(k + 1)
               + QLatin1Char(',');
    }
    if (includeAscii) {
        constexpr int AsciiCount = 0x80 - 0x20;
        QString last = QStringLiteral("0x007F");
        if (drawn < AsciiCount) { // a cancel inside the block: it ends at the last drawn
            last = QStringLiteral("0x");
            appendHex4(last, ushort(0x20 + drawn - 1));
        }
        chain += QStringLiteral("static const GUI_FONT_PROP ") + name + QStringLiteral("_Prop1 = {\n");
        chain += QStringLiteral("0x0020, /* start */\n") + last + QStringLiteral(", /* end */\n");
        chain += QLatin1Char('&') + name + QStringLiteral("_CharInfo[0],\n");
        chain += link + LineFeed;
        chain += QStringLiteral("};\n\n");
    }
    return chain;
}

} // namespace

InternalWriter::InternalWriter(const ConversionRequest &request) : m_request(request) {}

qint64 InternalWriter::estimatedLength(const GlyphPlan &plan) const
{
    qint64 glyphRowsLength = 0;
    for (int advance : plan.advances) {
        if (advance > 0)
            glyphRowsLength += qint64(plan.ySize) * (bytesPerLine(advance, plan.bpp) * 5 + 5 + advance);
    }
    // The name is written five times for each character, in its array head, table row and range
    // entry; around it these take up to about 210 characters.
    const qint64 perCharacter = 5 * m_request.fontName.size() + 256;
    return glyphRowsLength + qint64(plan.characters.size()) * perCharacter + 8192;
}

void InternalWriter::begin(const GlyphPlan &plan, TextSink &out)
{
    m_plan = &plan;
    const QString &name = m_request.fontName;
    out.write(FixedText::headerComment() + LineFeed + fontSourcesComment(plan, m_request.font)
              + FixedText::declarations + LineFeed);
    m_pending.reserve(FlushLength + 4096);
    m_charInfo = QStringLiteral("static const GUI_CHARINFO ") + name
                 + QStringLiteral("_CharInfo[] = {\n");
    m_charInfo.reserve(plan.characters.size() * (2 * name.size() + 48) + m_charInfo.size());
}

void InternalWriter::glyph(const SampledGlyph &glyph, TextSink &out)
{
    const QString &name = m_request.fontName;
    const QChar ch = glyph.character;
    m_arrayName.resize(0);
    m_arrayName += name;
    m_arrayName += QLatin1Char('_');
    appendHex4(m_arrayName, ch.unicode());

    m_pending += QLatin1String("/* ");
    m_pending += ch;
    if (!m_plan->sources.isEmpty())
        m_pending += QStringLiteral(" from ") + glyphSourceNote(*m_plan, glyph.position);
    m_pending += QLatin1String(" */\nstatic const unsigned char ");
    m_pending += m_arrayName;
    m_pending += QLatin1String("[] = {\n");
    appendRowsText(m_pending, reinterpret_cast<const uchar *>(glyph.levels.constData()),
                   reinterpret_cast<const uchar *>(glyph.coverage.constData()), glyph.advance,
                   glyph.rows, m_plan->bpp);
    m_pending += QLatin1String("\n};\n\n");
    if (m_pending.size() >= FlushLength)
        flush(out);

    m_charInfo += QLatin1Char('{');
    m_charInfo += QString::number(glyph.advance);
    m_charInfo += QLatin1Char(',');
    m_charInfo += QString::number(glyph.advance);
    m_charInfo += QLatin1Char(',');
    m_charInfo += QString::number(bytesPerLine(glyph.advance, m_plan->bpp));
    m_charInfo += QLatin1Char(',');
    m_charInfo += m_arrayName;
    m_charInfo += QLatin1String(" },  /* ");
    m_charInfo += QString::number(glyph.position);
    m_charInfo += QLatin1Char(':');
    m_charInfo += printedCharacter(ch);
    m_charInfo += QLatin1String(" */\n");
}

void InternalWriter::flush(TextSink &out)
{
    out.write(m_pending);
    m_pending.resize(0);
}

// The rest of the file: each piece becomes its own lines, lines end with a line feed, and the
// file has none after its last line.
void InternalWriter::finish(int drawn, TextSink &out)
{
    const QString &name = m_request.fontName;
    const QFont &font = m_request.font;
    QString &tail = m_pending;
    tail += QStringLiteral("\n\n");
    tail += m_charInfo;
    tail += QStringLiteral("};\n");
    tail += QStringLiteral("\n\n");
    tail += rangeChain(m_plan->characters, drawn, name, m_request.includeAscii);
    tail += QStringLiteral("\n\n");
    tail += QStringLiteral("//字体类型：") + m_request.typeText + LineFeed;
    tail += QStringLiteral("//") + font.family() + QLatin1Char(',') + font.styleName()
            + QLatin1Char(',') + QString::number(font.pointSize()) + LineFeed;
    tail += QStringLiteral("//字模高度：%1,垂直偏移：%2\n").arg(m_request.glyphHeight).arg(m_request.vOffset);
    tail += QStringLiteral("const GUI_FONT ") + name + QStringLiteral("_t = {\n");
    tail += QString::number(m_plan->bpp) + QStringLiteral(", /* bpp */\n");
    tail += QString::number(m_plan->ySize) + QStringLiteral(", /* height of font  */\n");
    tail += QLatin1Char('&') + name + QStringLiteral("_Prop1,\n");
    tail += QStringLiteral("};\n\n");
    tail += FixedText::glueBlock(name, qBound(0, m_request.bppIndex, 2));
    flush(out);
    m_charInfo.clear();
}
