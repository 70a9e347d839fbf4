// The layout of a compressed file.
#include "compressedlayout.h"

#include "glyphsampler.h"

#include <map>

namespace {

// The levels of a glyph's box, unpacked from its packed rows.
void unpack(const uchar *packed, int width, int height, int bpp, std::vector<uint8_t> &levels)
{
    // Resizing keeps old contents, but the loops below write every element, so one vector can be
    // reused from glyph to glyph.
    levels.resize(std::size_t(width) * height);
    const int lineBytes = bytesPerLine(width, bpp);
    const int mask = (1 << bpp) - 1;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Levels are packed from the top bit of each byte down. With bpp 2 and x = 5, bit is
            // 10: byte 1 of the row, shifted right by 8 - 2 - 2 = 4. At 1, 2 or 4 bits a level
            // never straddles two bytes.
            const int bit = x * bpp;
            levels[std::size_t(y) * width + x]
                = uint8_t((packed[y * lineBytes + bit / 8] >> (8 - bpp - bit % 8)) & mask);
        }
    }
}

} // namespace

namespace Compressed {

// Makes the coder's model from the counts of every found glyph's levels, then codes each glyph
// in code order. With release, each glyph's packed box is given back to the model once coded.
// keepGoing, when given, is asked before each glyph of both passes; once it says no, the layout
// is left unfinished and must not be used.
Layout layOut(const FontModel &model, bool external, FontModel *release,
    const std::function<bool()> &keepGoing)
{
    const int bpp = model.bpp();
    Layout layout;
    layout.bpp = bpp;
    layout.ySize = model.ySize();
    layout.leftOut = model.leftOut();

    std::vector<uint8_t> levels;
    // All glyphs share one model, so every count must be in before the first glyph is encoded.
    // That is why the glyphs are walked twice, and why the packed boxes can only be released in
    // the second walk.
    GlyphCodec::ModelBuilder builder(bpp);
    for (int i = 0; i < model.foundCount(); ++i) {
        // Stopping here leaves blockOffsets empty, so even codedBytes() would have nothing to
        // read. The caller has to ask keepGoing again before it touches the layout.
        if (keepGoing && !keepGoing())
            return layout;
        const FontModel::Glyph &g = model.foundGlyph(i);
        // Boxes without ink are skipped in both passes, so the model counts exactly the levels
        // that are encoded later.
        if (g.box.isEmpty())
            continue;
        unpack(model.bitmap(g), g.box.width, g.box.height, bpp, levels);
        builder.add(levels.data(), g.box.width, g.box.height);
    }
    layout.model = builder.build();

    layout.glyphs.reserve(size_t(model.foundCount()));
    for (int i = 0; i < model.foundCount(); ++i) {
        if (keepGoing && !keepGoing())
            return layout;
        const FontModel::Glyph &g = model.foundGlyph(i);
        CodedGlyph coded;
        coded.code = g.code;
        coded.advance = g.advance;
        coded.box = g.box;
        coded.position = model.byCode()[size_t(i)];
        // A glyph without ink gets the current end as its start and keeps codedSize 0, so the
        // offsets of the glyphs after it stay right.
        coded.coded = qint64(layout.coded.size());
        if (!g.box.isEmpty()) {
            unpack(model.bitmap(g), g.box.width, g.box.height, bpp, levels);
            // Stays 0 for the internal type, which passes no pointer to encode(). For the external
            // type the largest value over all glyphs becomes a lower bound of the buffer.
            std::size_t inPlace = 0;
            const std::vector<uint8_t> data = GlyphCodec::encode(layout.model, levels.data(),
                g.box.width, g.box.height, external ? &inPlace : nullptr);
            layout.buffer = qMax<qint64>(layout.buffer, qint64(inPlace));
            coded.codedSize = int(data.size());
            layout.coded.insert(layout.coded.end(), data.begin(), data.end());
            if (release)
                release->releaseBitmap(g);
        }
        layout.glyphs.push_back(coded);
    }
    const std::vector<CodedGlyph> &glyphs = layout.glyphs;

    // Equal boxes collapse to one key, since emplace leaves an existing entry alone. The advance
    // is part of the key, so two glyphs with the same ink but different advances keep separate
    // boxes.
    std::map<std::array<int, 5>, int> boxIndex;
    for (const CodedGlyph &g : glyphs)
        boxIndex.emplace(std::array<int, 5> { g.advance, g.box.left, g.box.top, g.box.width,
                             g.box.height },
            0);
    // The indices are given out only once all boxes are in, because they follow the map's sorted
    // order and a later box could still land in front.
    for (auto &entry : boxIndex) {
        entry.second = int(layout.boxes.size());
        layout.boxes.push_back(entry.first);
        layout.widestBox = qMax(layout.widestBox, entry.first[3]);
        layout.largestBox = qMax(layout.largestBox,
            bytesPerLine(entry.first[3], bpp) * entry.first[4]);
    }
    // The buffer also has to hold the packed rows of the largest box, and is at least 1 so that
    // its C array is not empty.
    layout.buffer = qMax<qint64>(qMax(layout.buffer, qint64(layout.largestBox)), 1);

    int largestSize = 0;
    qint64 offset = 0;
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        const CodedGlyph &g = glyphs[i];
        layout.boxOf.push_back(boxIndex[{ g.advance, g.box.left, g.box.top, g.box.width,
            g.box.height }]);
        // With 40 glyphs in blocks of 32, glyphs 0 and 32 open a block and glyphs 8, 16 and 24 add
        // an eighth counted from glyph 0's data.
        if (i % CompressedImage::BlockGlyphs == 0)
            layout.blockOffsets.push_back(offset);
        else if (i % 8 == 0)
            layout.eighths.push_back(offset - layout.blockOffsets.back());
        layout.sizes.push_back(g.codedSize);
        largestSize = qMax(largestSize, g.codedSize);
        offset += g.codedSize;
    }
    // Only the last block can lack eighths; they are filled with the end of its data. With 40
    // glyphs the second block has none of its own, so three are added to make 6. This must run
    // before the total is pushed, which would otherwise count as a block and be taken for the last
    // one's start. Without glyphs the loop does not run.
    while (layout.eighths.size() < 3 * (layout.blockOffsets.size()))
        layout.eighths.push_back(offset - layout.blockOffsets.back());
    layout.blockOffsets.push_back(offset);
    // 256 boxes still fit one byte, as their indices end at 255; a coded size needs the second
    // byte from 256 on.
    layout.boxBytes = layout.boxes.size() > 256 ? 2 : 1;
    layout.sizeBytes = largestSize > 255 ? 2 : 1;
    // The external type reads the header and the entries through the same buffer, so it must also
    // hold a full record: with one byte each for box and size, 4 + 32 * 2 = 68 bytes.
    if (external)
        layout.buffer = qMax<qint64>(layout.buffer,
            qMax(CompressedImage::HeaderSize,
                4 + CompressedImage::BlockGlyphs * (layout.boxBytes + layout.sizeBytes)));

    // Pages of 256 codes.
    for (std::size_t i = 0; i < glyphs.size();) {
        // The glyphs are in code order, so the codes that share a high byte form one unbroken run.
        Page page;
        page.high = glyphs[i].code >> 8;
        page.first = int(i);
        std::size_t end = i;
        while (end < glyphs.size() && (glyphs[end].code >> 8) == page.high)
            ++end;
        page.count = int(end - i);
        // Three cases: under 32 codes a list of low bytes, 32 to 255 codes a bitmap, and all 256
        // codes no data at all, with data left at 0.
        if (page.count < ListLimit) {
            page.data = int(layout.lows.size());
            for (std::size_t k = i; k < end; ++k)
                layout.lows.push_back(uchar(glyphs[k].code & 0xff));
        } else if (page.count < 256) {
            page.data = int(layout.bitWords.size());
            layout.bitWords.resize(layout.bitWords.size() + 8, 0);
            for (std::size_t k = i; k < end; ++k) {
                const int low = glyphs[k].code & 0xff;
                // Code 0x4e2d has low byte 45, so it sets bit 13 of the page's second word. Each
                // bitmap takes 8 words, so data is a multiple of 8, which the counts of
                // _BitsBefore rely on.
                layout.bitWords[page.data + low / 32] |= quint32(1) << (low % 32);
            }
        }
        layout.pages.push_back(page);
        i = end;
    }
    return layout;
}

// The tables of unsigned long take longBytes an entry (4 on a 32-bit target; as wide as a
// pointer on the usual ones).
CompressedBytes compressedBytes(const Layout &layout, bool external, int longBytes)
{
    // Needs a finished layout. The widths and the minimum of one element mirror what
    // appendTables() writes, so a change to an array there has to be made here too. For the
    // external type bitmaps and entries stay 0, because they are in the image.
    CompressedBytes bytes;
    if (!external) {
        bytes.bitmaps = qMax<qint64>(1, layout.codedBytes());
        bytes.entries = qMax<qint64>(1, qint64(layout.glyphs.size()) * layout.entryBytes())
            + qint64(layout.blockOffsets.size()) * (layout.codedBytes() > 0xffff ? longBytes : 2)
            + qMax<qint64>(1, qint64(layout.eighths.size()))
                * (layout.eighthsWide() ? longBytes : 2);
    }
    bytes.boxes = qint64(qMax<std::size_t>(1, layout.boxes.size())) * 5;
    // In order: one byte of _PageIndex per high byte up to the last page's, if that table is
    // written; _PageHigh and _PageData at 3 bytes a page; _PageFirst with its extra entry; _Lows;
    // and a long of _Bits with a byte of _BitsBefore per word. Two pages, without the index, take
    // 2 * 3 + 2 * 3 = 12 bytes before their lists and bitmaps.
    bytes.pages = (layout.pages.size() >= std::size_t(PageIndexFrom)
                      ? qint64(layout.pages.back().high) + 1
                      : 0)
        + qint64(qMax<std::size_t>(1, layout.pages.size())) * 3
        + 2 * (qint64(layout.pages.size()) + 1) + qMax<qint64>(1, qint64(layout.lows.size()))
        + (longBytes + 1) * qMax<qint64>(1, qint64(layout.bitWords.size()));
    // With the 4 bpp decoder's class of each level.
    bytes.model = qint64(layout.model.tableBytes()) + (layout.bpp == 4 ? 16 : 0);
    return bytes;
}

} // namespace Compressed
