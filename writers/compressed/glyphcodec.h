// The glyph coder of the compressed types: each glyph's ink box is coded alone with a range
// coder under one static model for the whole font (the frequencies of each symbol given its
// already drawn neighbours). No glyph's data depend on another's, so a glyph is found and decoded
// on its own.
//
// Symbols and their 256 contexts:
//  1 bpp: four pixels of a row (a nibble of the packed row, the first pixel in its high bit);
//         the context is the six pixels above it (x-1 to x+4) and the two to its left.
//  2, 4 bpp: one pixel's level; the context is the class of the left, upper-left, upper and
//         upper-right neighbour (0, the top level, below half, from half on; at 2 bpp the level
//         itself).
// Pixels outside the box count as 0. For each slot of contexts the model holds the cumulative
// frequency (out of 4096) up to and including each symbol, so the last one is 4096, and for 16
// symbols a guess table: the symbol at each sixteenth of the frequencies, where the decoder's
// search starts. A context has a slot of its own where that pays for its table bytes; the others
// share their parent's slot or one for all, so small fonts get small tables (where that saves at
// least 1/32 of the coded boxes; the map of slots costs the decoder a few instructions). The coder keeps a 32-bit low and range; bytes go out high first, and a glyph's data
// end with as few bytes as make its last interval certain (a decoder reads zeros past the end).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace GlyphCodec {

constexpr int Contexts = 256;
constexpr int FrequencyBits = 12;
constexpr int GuessSteps = 16; // entries of a context's guess table
// The parent of a context, whose frequencies it shares when it has too few symbols to pay for
// its own: at 1 bpp the four pixels above and the one to the left, otherwise the classes of
// the left and the upper neighbour.
constexpr int ParentMask1 = 0x79;
constexpr int ParentMaskLevels = 0xcc;

// Symbols of a bit depth: 16 nibbles at 1 bpp, the levels otherwise.
inline int symbolCount(int bpp) { return bpp == 2 ? 4 : 16; }

struct Model
{
    int bpp = 1;
    // The slot of frequencies of each context; empty when every context has its own (slot =
    // context).
    std::vector<uint8_t> slotOf;
    int slotCount = Contexts;
    // For each slot, symbolCount() cumulative frequencies; the last is 4096.
    std::vector<uint16_t> cumulative;
    // For 16 symbols: for each slot, the symbol that holds frequency 256 * k, k = 0..15.
    std::vector<uint8_t> guess;

    // Bytes the model's tables take in the generated file.
    std::size_t tableBytes() const
    {
        return cumulative.size() * 2 + guess.size() + slotOf.size();
    }
};

// Counts the levels of the glyphs in their contexts and makes the font's model from them.
class ModelBuilder
{
public:
    explicit ModelBuilder(int bpp);
    // One glyph's ink box: width x height levels below 1 << bpp, row after row.
    void add(const uint8_t *levels, int width, int height);
    Model build() const;

private:
    int m_bpp;
    std::vector<uint32_t> m_counts; // per context: per symbol
};

// The coded data of one glyph's box under the model (empty for an empty box). When inPlace is
// given it receives the smallest buffer in which the glyph decodes in place: its data at the
// end of the buffer, the packed rows written from the start over data already read.
std::vector<uint8_t> encode(const Model &model, const uint8_t *levels, int width, int height,
    std::size_t *inPlace = nullptr);

// What the generated decoder does, step for step: decodes size bytes of data into the box's
// packed rows (the first pixel of a row in the high bits, rows padded to whole bytes). Returns
// the bytes written. When consumed is given it receives, for each output byte in the order
// written, how many input bytes the decoder had taken by then (for decoding in place).
std::size_t decode(const Model &model, const uint8_t *data, std::size_t size, int width,
    int height, uint8_t *out, std::vector<std::size_t> *consumed = nullptr);

// The same buffer size as encode() gives, found by decoding.
std::size_t inPlaceBuffer(const Model &model, const std::vector<uint8_t> &data, int width,
    int height);

// The class (0..3) of a level in the context of the 2 and 4 bpp models.
int levelClass(int level, int bpp);

// Bytes of one packed row.
inline int rowBytes(int width, int bpp) { return (width * bpp + 7) / 8; }

} // namespace GlyphCodec
