// The layout of a compressed file, worked out from a font model without writing a line of it:
// the coder's model, each glyph's coded box, the distinct boxes, the entries and the pages of
// codes, and the bytes its arrays take. The writer (compressedwriter.cpp, with the arrays in
// compressedtables.cpp) turns it into C and into the flash image.
#pragma once

#include "compressedwriter.h"
#include "fontmodel.h"
#include "glyphcodec.h"

#include <QtGlobal>

#include <algorithm>
#include <array>
#include <functional>
#include <vector>

namespace Compressed {

constexpr int ListLimit = 32; // a page of fewer codes lists their low bytes, else a bitmap
// From this many pages on, the lookup takes a code's page from NAME_PageIndex instead of a
// binary search over the pages.
constexpr int PageIndexFrom = 3;

// A glyph a lookup finds, in code order, with where its coded box is.
struct CodedGlyph
{
    ushort code = 0;
    int advance = 0;
    GlyphBox box;
    int position = 0; // in the plan's characters
    qint64 coded = 0; // first byte of its coded box in Layout::coded
    int codedSize = 0;
};

struct Page
{
    int high = 0;
    int first = 0; // glyph index of its first code
    int count = 0;
    int data = 0; // where its list (in lows) or bitmap (in bitWords) starts
};

// Everything a compressed file holds, worked out from the font model: the coder's model, each
// glyph's coded box, the distinct boxes and the pages of codes.
struct Layout
{
    int bpp = 1;
    int ySize = 0;
    int leftOut = 0; // drawn characters that no lookup finds
    std::vector<CodedGlyph> glyphs; // in code order
    std::vector<uchar> coded; // the coded boxes in code order
    GlyphCodec::Model model;
    std::vector<int> boxOf; // box index of each glyph
    std::vector<std::array<int, 5>> boxes; // advance, left, top, width, height
    std::vector<int> sizes; // coded bytes of each glyph
    std::vector<qint64> blockOffsets; // of glyph 32k's data, then the total
    std::vector<qint64> eighths; // of glyphs 32k + 8, + 16 and + 24 from glyph 32k's data
    std::vector<Page> pages;
    std::vector<uchar> lows;
    std::vector<quint32> bitWords;
    int boxBytes = 1; // bytes of a box index in an entry
    int sizeBytes = 1; // bytes of a coded size
    int largestBox = 0; // packed bytes of the largest box
    int widestBox = 0; // the largest box width
    qint64 buffer = 0;

    int entryBytes() const { return boxBytes + sizeBytes; }
    bool eighthsWide() const
    {
        return !eighths.empty() && *std::max_element(eighths.begin(), eighths.end()) > 0xffff;
    }
    qint64 codedBytes() const { return blockOffsets.back(); }
    // Bytes of the image: its header, a record per 32 glyphs (the last one holding only the
    // glyphs there are) and the coded boxes.
    qint64 imageEntriesEnd() const
    {
        using namespace CompressedImage;
        const qint64 count = qint64(glyphs.size());
        qint64 end
            = HeaderSize + (count + BlockGlyphs - 1) / BlockGlyphs * (4 + BlockGlyphs * entryBytes());
        if (count % BlockGlyphs)
            end -= (BlockGlyphs - count % BlockGlyphs) * entryBytes();
        return end;
    }
};

// Makes the coder's model from the counts of every found glyph's levels, then codes each glyph
// in code order. With release, each glyph's packed box is given back to the model once coded.
// keepGoing, when given, is asked before each glyph of both passes; once it says no, the layout
// is left unfinished and must not be used.
Layout layOut(const FontModel &model, bool external, FontModel *release,
    const std::function<bool()> &keepGoing = {});

// The bytes of a compressed file's arrays on a 32-bit target, as its header comment states them.
struct CompressedBytes
{
    qint64 bitmaps = 0; // the coded boxes (internal type; C has no empty arrays: at least 1)
    qint64 entries = 0; // box index and coded size of each glyph, the block offsets (internal)
    qint64 boxes = 0;
    qint64 pages = 0; // the pages of codes
    qint64 model = 0; // the coder's tables
    qint64 tables() const { return bitmaps + entries + boxes + pages + model; }
};

// The tables of unsigned long take longBytes an entry (4 on a 32-bit target; as wide as a
// pointer on the usual ones).
CompressedBytes compressedBytes(const Layout &layout, bool external, int longBytes = 4);

} // namespace Compressed
