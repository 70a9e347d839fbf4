// The glyph coder of the compressed types: each glyph's ink box is coded alone with a range
// coder, pixel after pixel, under one static model for the whole font (the probability of each
// level given its already drawn neighbours). No glyph's data depends on another's, so a glyph is
// found and decoded on its own.
//
//  1 bpp: one binary decision per pixel; the context is ten neighbours (two to the left, five
//         in the row above from x-2 to x+2, three in the row above that from x-1 to x+1), and
//         the model holds the probability of a 0 for each of the 1024 contexts, in 256ths.
//  2, 4 bpp: one symbol (the level) per pixel; the context is the class of the left, upper-left,
//         upper and upper-right neighbour (0, the top level, below half, from half on; at 2 bpp
//         the level itself), and the model holds for each of the 256 contexts the cumulative
//         frequencies of the levels 1..top out of 4096.
// Pixels outside the box count as 0. The coder keeps a 32-bit low and range; bytes go out high
// first, and a glyph's data ends with as few bytes as make its last interval certain (a decoder
// reads zeros past the end).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace GlyphCodec {

constexpr int BinaryContexts = 1024;
constexpr int LevelContexts = 256;
constexpr int FrequencyBits = 12;

struct Model
{
    int bpp = 1;
    // 1 bpp: BinaryContexts probabilities of a 0, 1..255 (256ths).
    std::vector<uint8_t> zeroProbability;
    // 2 and 4 bpp: for each context, the cumulative frequency below each level 1..top (top
    // entries, non-decreasing, at most 4096).
    std::vector<uint16_t> cumulative;

    // Bytes the model's table takes in the generated file.
    std::size_t tableBytes() const;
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
    std::vector<uint32_t> m_counts; // per context: per level (or zeros and ones)
};

// The coded data of one glyph's box under the model (empty for an empty box).
std::vector<uint8_t> encode(const Model &model, const uint8_t *levels, int width, int height);

// What the generated decoder does, step for step: decodes size bytes of data into the box's
// packed rows (the first pixel of a row in the high bits, rows padded to whole bytes). Returns
// the bytes written. When consumed is given it receives, for each output byte in the order
// written, how many input bytes the decoder had taken by then (for decoding in place).
std::size_t decode(const Model &model, const uint8_t *data, std::size_t size, int width,
    int height, uint8_t *out, std::vector<std::size_t> *consumed = nullptr);

// The smallest buffer in which the glyph decodes in place: its data at the end of the buffer,
// the packed rows written from the start over data already read.
std::size_t inPlaceBuffer(const Model &model, const std::vector<uint8_t> &data, int width,
    int height);

// Bytes of one packed row.
inline int rowBytes(int width, int bpp) { return (width * bpp + 7) / 8; }

} // namespace GlyphCodec
