// The arrays of a compressed file.
#include "compressedtables.h"

#include "fixedtext.h"
#include "glyphpass.h"
#include "textsink.h"

#include <QStringList>
#include <QtAlgorithms>

#include <vector>

namespace Compressed {

namespace {

using FixedText::appendHexByte;
using FixedText::glyphName;

const QChar LineFeed = QLatin1Char('\n');

} // namespace

void flushIfLong(QString &text, TextSink *out)
{
    // Called between whole pieces of text, so text may run past FlushLength before it is written.
    // resize(0) lets a string that reserved its storage keep it for the next stretch.
    if (out != nullptr && text.size() >= FlushLength) {
        out->write(text);
        text.resize(0);
    }
}

// keepGoing is called without a test for an empty function, so one has to be given. It is asked in
// the two loops over the glyphs, which run only with withEntries. A stop returns in the middle of
// an array, so the callers ask again before they write what text holds.
void appendTables(const Layout &layout, const QString &name, const GlyphPlan &plan,
    bool withEntries, QString &text, TextSink *out, const std::function<bool()> &keepGoing)
{
    const int bpp = layout.bpp;

    if (withEntries) {
        // Coded boxes, one line of bytes per glyph after its comment.
        text += QStringLiteral("static const u8 ") + name + QStringLiteral("_Bitmaps[] = {\n");
        // Runs along with the data only for the comments in the C; it matches the offsets that
        // layOut() gathered in blockOffsets.
        qint64 offset = 0;
        for (std::size_t i = 0; i < layout.glyphs.size(); ++i) {
            if (!keepGoing())
                return;
            const CodedGlyph &g = layout.glyphs[i];
            text += QStringLiteral("/* ") + glyphName(g.code) + glyphEditNote(plan, g.code);
            // A glyph without ink has a coded size of 0, so it adds no bytes and offset stays put.
            if (g.box.isEmpty()) {
                text += QStringLiteral(": no ink */\n");
                continue;
            }
            text += QStringLiteral(": %1x%2 at %3,%4, %5 bytes at %6 */\n")
                        .arg(g.box.width)
                        .arg(g.box.height)
                        .arg(g.box.left)
                        .arg(g.box.top)
                        .arg(layout.sizes[i])
                        .arg(offset);
            for (int k = 0; k < layout.sizes[i]; ++k) {
                appendHexByte(text, layout.coded[std::size_t(g.coded + k)]);
                // Sixteen bytes a line, and the last byte of a glyph ends its line early so that
                // the next glyph's comment starts on a fresh one.
                text += (k % 16 == 15 || k + 1 == layout.sizes[i]) ? QStringLiteral(",\n")
                                                                     : QStringLiteral(",");
            }
            offset += layout.sizes[i];
            flushIfLong(text, out);
        }
        // The last block offset is the total of the coded bytes. It is 0 both without glyphs and
        // when no glyph has ink, the two cases in which the loop wrote no element.
        if (layout.blockOffsets.back() == 0)
            text += QStringLiteral("0x00,  /* no glyph has ink; C has no empty arrays */\n");
        text += QStringLiteral("};\n\n");

        // Entries: box index and coded size, low byte first.
        text += QStringLiteral("static const u8 ") + name
            + QStringLiteral("_Glyphs[] = {  /* box index, coded bytes */\n");
        // One entry per glyph, also for those without ink, as an entry is found by its glyph
        // index. The byte order has to match fieldExpression() in the writer: box index 300 in two
        // bytes and size 90 in one give "44,1,90,".
        for (std::size_t i = 0; i < layout.glyphs.size(); ++i) {
            if (!keepGoing())
                return;
            QString line;
            for (int b = 0; b < layout.boxBytes; ++b)
                line += QString::number((layout.boxOf[i] >> (8 * b)) & 0xff) + QLatin1Char(',');
            for (int b = 0; b < layout.sizeBytes; ++b)
                line += QString::number((layout.sizes[i] >> (8 * b)) & 0xff) + QLatin1Char(',');
            // The padding only lines up the comments. An entry of four bytes can be up to 16
            // characters long and is then left as it is, not cut.
            text += line.leftJustified(10) + QStringLiteral("/* %1: %2 */\n")
                                                 .arg(i)
                                                 .arg(glyphName(layout.glyphs[i].code));
            flushIfLong(text, out);
        }
        if (layout.glyphs.empty())
            text += QStringLiteral("0,  /* no glyphs; C has no empty arrays */\n");
        text += QStringLiteral("};\n\n");

        // The total is the largest offset, so it alone decides the type. compressedBytes() makes
        // the same test for its size and has to change with it.
        const bool wide = layout.blockOffsets.back() > 0xffff;
        text += QStringLiteral("/* Where the coded boxes of glyphs 0, 32, 64, ... start. */\n");
        text += (wide ? QStringLiteral("static const unsigned long ")
                      : QStringLiteral("static const u16 "))
            + name + QStringLiteral("_Blocks[] = {\n");
        // The total is among the values, so this table has an element even without glyphs and
        // needs no filler.
        for (std::size_t k = 0; k < layout.blockOffsets.size(); ++k) {
            text += QString::number(layout.blockOffsets[k]) + (wide ? QStringLiteral("UL,") : QStringLiteral(","));
            text += (k % 8 == 7 || k + 1 == layout.blockOffsets.size()) ? LineFeed
                                                                         : QLatin1Char(' ');
        }
        text += QStringLiteral("};\n\n");

        // Decided apart from the block offsets: these count from their own block's start, so they
        // can stay u16 in a font whose total is past 65535.
        const bool wideEighths = layout.eighthsWide();
        text += QStringLiteral("/* For each block of 32 glyphs, where the coded boxes of its glyphs "
                               "8, 16 and 24 start\n * from the block's first. */\n");
        text += (wideEighths ? QStringLiteral("static const unsigned long ")
                             : QStringLiteral("static const u16 "))
            + name + QStringLiteral("_Eighths[] = {\n");
        for (std::size_t k = 0; k < layout.eighths.size(); ++k) {
            text += QString::number(layout.eighths[k])
                + (wideEighths ? QStringLiteral("UL,") : QStringLiteral(","));
            text += (k % 12 == 11 || k + 1 == layout.eighths.size()) ? LineFeed
                                                                      : QLatin1Char(' ');
        }
        if (layout.eighths.empty())
            text += QStringLiteral("0,  /* no glyphs; C has no empty arrays */\n");
        text += QStringLiteral("};\n\n");
    }

    text += QStringLiteral("/* The distinct ink boxes: advance, left, top, width, height. */\n");
    text += QStringLiteral("static const GUI_ZBOX ") + name + QStringLiteral("_Boxes[] = {\n");
    // The boxes are written in index order, since the entries refer to them by position.
    for (std::size_t k = 0; k < layout.boxes.size(); ++k) {
        const auto &b = layout.boxes[k];
        text += QStringLiteral("{%1,%2,%3,%4,%5},  /* %6 */\n")
                    .arg(b[0])
                    .arg(b[1])
                    .arg(b[2])
                    .arg(b[3])
                    .arg(b[4])
                    .arg(k);
    }
    // compressedBytes() and the QV_BOXES placeholder count this filler as one box.
    if (layout.boxes.empty())
        text += QStringLiteral("{0,0,0,0,0},  /* no glyphs; C has no empty arrays */\n");
    text += QStringLiteral("};\n\n");

    // Pages.
    text += QStringLiteral(
        "/* Pages of 256 codes that hold glyphs, sorted: the high byte, the glyph of the page's\n"
        " * first code (the last entry is the glyph count), and where its codes are: a page of\n"
        " * all 256 codes needs nothing, fewer than %1 are listed by their low bytes in\n"
        " * %2_Lows, more are a bitmap of 256 bits in %2_Bits. */\n")
                .arg(ListLimit)
                .arg(name);
    // Three parallel lists, one value per page, which become the tables _PageHigh, _PageFirst and
    // _PageData.
    QStringList highs, firsts, datas;
    for (const Page &p : layout.pages) {
        highs << QStringLiteral("0x%1").arg(p.high, 2, 16, QLatin1Char('0'));
        firsts << QString::number(p.first);
        datas << QString::number(p.data);
    }
    // The extra entry lets the size of any page be had by subtraction, also of the last. Pages of
    // 95 and 40 glyphs give 0, 95, 135, so the second holds 135 - 95 = 40. It also means that this
    // table needs no filler without pages.
    firsts << QString::number(layout.glyphs.size());
    if (layout.pages.empty()) {
        highs << QStringLiteral("0");
        datas << QStringLiteral("0");
    }
    // Writes one array from values already turned to text, 16 a line. It adds no filler, so each
    // list must hold at least one value by the time it is passed.
    const auto table = [&](const char *type, const char *suffix, const QStringList &values) {
        text += QStringLiteral("static const %1 %2%3[] = {\n").arg(QLatin1String(type), name,
            QLatin1String(suffix));
        for (int k = 0; k < values.size(); ++k) {
            text += values[k] + QLatin1Char(',');
            text += (k % 16 == 15 || k + 1 == values.size()) ? LineFeed : QLatin1Char(' ');
        }
        text += QStringLiteral("};\n");
    };
    table("u8", "_PageHigh", highs);
    // The same threshold picks the lookup's variant in the writer's fill() and counts the table in
    // compressedBytes(); the three must agree.
    if (layout.pages.size() >= std::size_t(PageIndexFrom)) {
        QStringList index;
        // High bytes without a page keep 0, which is also the index of the first page, so an entry
        // alone does not tell that a page exists. Pages 0x00, 0x4e and 0x4f give 80 entries: 1 at
        // 0x4e, 2 at 0x4f and 0 elsewhere.
        for (int high = 0; high <= layout.pages.back().high; ++high)
            index << QStringLiteral("0");
        for (std::size_t k = 0; k < layout.pages.size(); ++k)
            index[layout.pages[k].high] = QString::number(k);
        text += QStringLiteral("/* For each high byte up to the last page's, the index of its page "
                               "(any other for a\n * high byte without one). */\n");
        table("u8", "_PageIndex", index);
    }
    table("u16", "_PageFirst", firsts);
    table("u16", "_PageData", datas);
    QStringList lows;
    // The lists of the small pages stand end to end; a page's _PageData value says where its own
    // starts.
    for (uchar low : layout.lows)
        lows << QStringLiteral("0x%1").arg(low, 2, 16, QLatin1Char('0'));
    if (lows.isEmpty())
        lows << QStringLiteral("0");
    table("u8", "_Lows", lows);
    QStringList words;
    for (quint32 word : layout.bitWords)
        words << QStringLiteral("0x%1UL").arg(word, 8, 16, QLatin1Char('0'));
    if (words.isEmpty())
        words << QStringLiteral("0UL");
    table("unsigned long", "_Bits", words);
    QStringList before;
    for (std::size_t k = 0; k < layout.bitWords.size(); ++k) {
        int count = 0;
        // Clearing the low three bits of k gives the first word of its page, as each bitmap is 8
        // words long. For word 10 the codes in words 8 and 9 are counted. At most 7 words come
        // before, so the count ends at 224 and fits a u8.
        for (std::size_t w = k & ~std::size_t(7); w < k; ++w)
            count += qPopulationCount(layout.bitWords[w]);
        before << QString::number(count);
    }
    if (before.isEmpty())
        before << QStringLiteral("0");
    text += QStringLiteral("/* For each word of %1_Bits, the codes of its page in the words "
                           "before it. */\n").arg(name);
    table("u8", "_BitsBefore", before);
    text += LineFeed;

    // Model.
    const int symbols = GlyphCodec::symbolCount(bpp);
    const GlyphCodec::Model &model = layout.model;
    // Writes two vectors as one C array. k runs on across both, so the lines stay 16 values long
    // over the seam.
    const auto byteTable = [&](const QString &head, const std::vector<uint8_t> &first,
                               const std::vector<uint8_t> &second) {
        text += head;
        std::size_t k = 0;
        for (const std::vector<uint8_t> *part : { &first, &second }) {
            for (uint8_t value : *part) {
                text += QString::number(value) + QLatin1Char(',');
                text += k++ % 16 == 15 ? LineFeed : QLatin1Char(' ');
            }
        }
        text += QStringLiteral("};\n");
    };
    // With 16 symbols the slot map and the guesses share the array _Guess, the map first. The
    // placeholders QV_SLOT(), QV_GUESS and QV_GUESS_ROW in the writer's fill() index it by this
    // order.
    if (symbols == 16) {
        const QString size = QString::number(model.slotOf.size() + model.guess.size());
        byteTable(model.slotOf.empty()
                ? QStringLiteral("/* For each context, the symbol at frequency 0, 256, 512, ... "
                                 "3840. */\nstatic const u8 %1_Guess[%2] = {\n")
                      .arg(name, size)
                : QStringLiteral("/* The slot of frequencies of each context (contexts with few "
                                 "symbols share one),\n * then for each slot the symbol at "
                                 "frequency 0, 256, 512, ... 3840. */\n"
                                 "static const u8 %1_Guess[%2] = {\n")
                      .arg(name, size),
            model.slotOf, model.guess);
    } else if (!model.slotOf.empty()) {
        // With fewer symbols there is no guess table, so the slot map gets an array of its own. If
        // slotOf is empty too, each context is its own slot and neither array is written.
        byteTable(QStringLiteral("/* The slot of frequencies of each context: contexts with few "
                                 "symbols share one. */\nstatic const u8 %1_Slot[256] = {\n")
                      .arg(name),
            model.slotOf, {});
    }
    text += bpp == 1
        ? QStringLiteral("/* For each slot of contexts (six pixels above, two to the left): 4096, "
                         "then the\n * cumulative frequency (of 4096) below each nibble of four "
                         "pixels but the first.\n * The 4096 of the next slot (or the last entry) "
                         "ends the slot's last nibble; a low end\n * is an entry's value modulo "
                         "4096. */\n")
        : QStringLiteral("/* For each slot of contexts (the classes of four neighbours): 4096, "
                         "then the\n * cumulative frequency (of 4096) below each level but the "
                         "first. The 4096 of the next\n * slot (or the last entry) ends the "
                         "slot's top level; a low end is an entry's value\n * modulo 4096. */\n");
    text += QStringLiteral("static const u16 ") + name
        + QStringLiteral("_Model[%1] = {\n").arg(model.slotCount * symbols + 1);
    // A row is 4096 and then the upper ends of all symbols but the last, whose end is the 4096 of
    // the next row. Frequencies 1000, 2000, 96 and 1000 give 4096, 1000, 3000, 3096: the first
    // symbol runs from 4096 modulo 4096 = 0 to 1000, the last from 3096 to 4096.
    for (int c = 0; c < model.slotCount; ++c) {
        text += QStringLiteral("4096,");
        for (int k = 0; k + 1 < symbols; ++k)
            text += QString::number(model.cumulative[std::size_t(c) * symbols + k])
                + QLatin1Char(',');
        text += LineFeed;
    }
    // This closing 4096 ends the last slot's last symbol; it is the + 1 in the array's size.
    text += QStringLiteral("4096,\n};\n");
    // Text shorter than FlushLength stays with the caller, who goes on appending to it.
    flushIfLong(text, out);
}

} // namespace Compressed
