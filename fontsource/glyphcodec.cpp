// The range coder and the two context models of the compressed types, with the decoder that
// mirrors the generated C one.
#include "glyphcodec.h"

#include <algorithm>
#include <cmath>

namespace GlyphCodec {

namespace {

// With the range at 2^24 or more, range >> 8 is at least 65536 and range >> 12 at least 4096, so
// any nonzero probability or frequency still gets an interval that is not empty.
constexpr uint32_t Top = 1u << 24; // the range is kept at or above this
constexpr uint32_t FrequencyTotal = 1u << FrequencyBits;

// The right edge needs its own test, because x + 2 past the last column would otherwise index into
// the next row. There is no test against the height: the contexts look only at the current row and
// the rows above.
int levelAt(const uint8_t *levels, int width, int x, int y)
{
    if (x < 0 || y < 0 || x >= width)
        return 0;
    return levels[y * width + x];
}

// The binary context of pixel (x, y), as the decoder builds it from its windows.
int binaryContext(const uint8_t *levels, int width, int x, int y)
{
    // Bits 0 and 1 are the pixels to the left, bits 2 to 6 the row above from right to left, bits
    // 7 to 9 the row above that. With only the left and the upper pixel set the context is 1 + 16
    // = 17. The masks in decode() rebuild this same layout, so a change here has to be made there
    // as well, or the decoder picks other probabilities and loses step.
    const auto px = [&](int dx, int dy) { return levelAt(levels, width, x + dx, y + dy) ? 1 : 0; };
    return px(-1, 0) | px(-2, 0) << 1 | px(2, -1) << 2 | px(1, -1) << 3 | px(0, -1) << 4
        | px(-1, -1) << 5 | px(-2, -1) << 6 | px(1, -2) << 7 | px(0, -2) << 8 | px(-1, -2) << 9;
}

// The class of a level for the multi-level context.
int levelClass(int level, int bpp)
{
    // The four levels of 2 bpp are already the classes 0 to 3, which fit the two bits a class has
    // in the context.
    if (bpp == 2)
        return level;
    const int top = (1 << bpp) - 1;
    if (level == 0)
        return 0;
    if (level == top)
        return 3;
    // At 4 bpp the top is 15, so level 7 (14 < 15) is class 1 and level 8 (16) is class 2.
    return level * 2 < top ? 1 : 2;
}

int levelContext(const uint8_t *levels, int width, int x, int y, int bpp)
{
    // Four classes of two bits each make a context from 0 to 255. Left class 3 and upper class 1
    // with the others 0 give 192 + 4 = 196. decode() forms the same number from its running left
    // and upper values.
    const auto cls = [&](int dx, int dy) {
        return levelClass(levelAt(levels, width, x + dx, y + dy), bpp);
    };
    return cls(-1, 0) << 6 | cls(-1, -1) << 4 | cls(0, -1) << 2 | cls(1, -1);
}

// Holds the current interval as its bottom, m_low, and its width, m_range. m_low can grow past 32
// bits; bit 32 is then a carry into bytes already put out. An encoder serves one glyph, since
// finish() gives its bytes away.
class Encoder
{
public:
    void encodeBit(int bit, uint32_t zeroProbability)
    {
        // A 0 takes the lower part of the range and a 1 the rest, including what the shift rounds
        // off. The probability has to be 1 to 255 so that neither part is empty; 128 on the first
        // pixel gives 0xffffff * 128 = 0x7fffff80.
        const uint32_t bound = (m_range >> 8) * zeroProbability;
        if (bit == 0) {
            m_range = bound;
        } else {
            m_low += bound;
            m_range -= bound;
        }
        normalize();
    }

    // A symbol with cumulative frequencies [low, high) out of FrequencyTotal.
    void encodeSymbol(uint32_t low, uint32_t high)
    {
        // The range is cut into 4096 equal steps and the remainder at its top is given up. high
        // must be greater than low: a range of 0 would never reach Top, and normalize() would not
        // end.
        const uint32_t r = m_range >> FrequencyBits;
        m_low += uint64_t(low) * r;
        m_range = (high - low) * r;
        normalize();
    }

    // Ends the data with the shortest bytes that point into the last interval; the decoder
    // reads zeros after them.
    std::vector<uint8_t> finish()
    {
        // Tries 0 to 4 bytes and takes the first count for which m_low, rounded up to that many
        // leading bytes, is still inside the interval. For m_low 0x12345678 and range 0x01000000
        // one byte is enough, since 0x13000000 lies below 0x13345678. Four bytes always fit,
        // because the value is then m_low itself.
        const uint64_t end = m_low + m_range;
        for (int bytes = 0; bytes <= 4; ++bytes) {
            const uint64_t unit = uint64_t(1) << (32 - 8 * bytes);
            const uint64_t value = (m_low + unit - 1) / unit * unit;
            if (value < end) {
                m_low = value;
                for (int k = 0; k < bytes; ++k)
                    shiftLow();
                // Matters when no byte was shifted out: rounding up to 2^32 then leaves only the
                // carry, which still has to reach the earlier bytes.
                if (m_low >> 32)
                    carry();
                break;
            }
        }
        // The decoder supplies zeros past the end, so trailing zero bytes carry nothing. The data
        // can even end up empty for a box that has pixels.
        while (!m_out.empty() && m_out.back() == 0)
            m_out.pop_back();
        return std::move(m_out);
    }

private:
    void carry()
    {
        // Adds one to the output read as a single big number: a byte that wraps to 0 passes the
        // carry on, so 0x12 0xff becomes 0x13 0x00.
        for (std::size_t k = m_out.size(); k-- > 0;) {
            if (++m_out[k] != 0)
                break;
        }
    }
    void shiftLow()
    {
        // The carry is settled before the next byte is appended, as it belongs to the bytes
        // already there.
        if (m_low >> 32) {
            carry();
            m_low &= 0xffffffffu;
        }
        m_out.push_back(uint8_t(m_low >> 24));
        m_low = (m_low << 8) & 0xffffffffu;
    }
    void normalize()
    {
        while (m_range < Top) {
            shiftLow();
            m_range <<= 8;
        }
    }

    std::vector<uint8_t> m_out;
    uint64_t m_low = 0;
    uint32_t m_range = 0xffffffffu;
};

// Follows the encoder's range step for step. m_code is the position of the data inside the current
// interval, so it is compared with sizes and needs no copy of the encoder's low.
class Decoder
{
public:
    Decoder(const uint8_t *data, std::size_t size)
        : m_data(data)
        , m_size(size)
    {
        // Four bytes fill the 32-bit code before the first pixel, so taken() runs ahead of what
        // the decoded pixels strictly needed. Shorter data is filled up with zeros.
        for (int k = 0; k < 4; ++k)
            m_code = (m_code << 8) | next();
    }

    int decodeBit(uint32_t zeroProbability)
    {
        const uint32_t bound = (m_range >> 8) * zeroProbability;
        int bit = 0;
        if (m_code < bound) {
            m_range = bound;
        } else {
            m_code -= bound;
            m_range -= bound;
            bit = 1;
        }
        normalize();
        return bit;
    }

    // The symbol whose cumulative frequencies (cumulative[0..count), each the bottom of the
    // next symbol) hold the code; the same binary search as the generated decoder.
    int decodeSymbol(const uint16_t *cumulative, int top)
    {
        const uint32_t r = m_range >> FrequencyBits;
        // The steps do not cover the range exactly, so the quotient can pass the table: a code of
        // 0xffffffff at the first range gives 4096. The clamp keeps it at 4095.
        uint32_t value = m_code / r;
        if (value >= FrequencyTotal)
            value = FrequencyTotal - 1;
        int s = 0;
        // Counts the entries not above value, in steps of 8, 4, 2 and 1 for 15 entries or 2 and 1
        // for 3. With entries 500, 900, 1500 and value 1000, 900 moves s to 2 and 1500 leaves it
        // there. A level of frequency 0 repeats the entry before it and is never chosen.
        if (top == 15) {
            if (cumulative[7] <= value)
                s = 8;
            if (cumulative[s + 3] <= value)
                s += 4;
        }
        if (cumulative[s + 1] <= value)
            s += 2;
        if (cumulative[s] <= value)
            s += 1;
        const uint32_t low = s > 0 ? cumulative[s - 1] : 0;
        const uint32_t high = s < top ? cumulative[s] : FrequencyTotal;
        m_code -= low * r;
        m_range = (high - low) * r;
        normalize();
        return s;
    }

    std::size_t taken() const { return m_taken; }

private:
    uint32_t next()
    {
        // Only real bytes are counted, so taken() stays within the size and the subtraction in
        // inPlaceBuffer() cannot wrap.
        if (m_taken < m_size)
            return m_data[m_taken++];
        return 0;
    }
    void normalize()
    {
        while (m_range < Top) {
            m_range <<= 8;
            m_code = (m_code << 8) | next();
        }
    }

    const uint8_t *m_data;
    std::size_t m_size;
    std::size_t m_taken = 0;
    uint32_t m_code = 0;
    uint32_t m_range = 0xffffffffu;
};

} // namespace

std::size_t Model::tableBytes() const
{
    return bpp == 1 ? zeroProbability.size() : cumulative.size() * 2;
}

ModelBuilder::ModelBuilder(int bpp)
    : m_bpp(bpp)
    , m_counts(bpp == 1 ? BinaryContexts * 2 : LevelContexts * (1 << bpp), 0)
{ }

void ModelBuilder::add(const uint8_t *levels, int width, int height)
{
    const int levelCount = m_bpp == 1 ? 2 : 1 << m_bpp;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int level = levels[y * width + x];
            const int context = m_bpp == 1 ? binaryContext(levels, width, x, y)
                                           : levelContext(levels, width, x, y, m_bpp);
            // At 1 bpp any nonzero level counts as a one, as in encode(). The context functions
            // are shared with encode() too, so the counts describe exactly the decisions that will
            // be coded.
            ++m_counts[std::size_t(context) * levelCount + (m_bpp == 1 ? (level ? 1 : 0) : level)];
        }
    }
}

Model ModelBuilder::build() const
{
    Model model;
    model.bpp = m_bpp;
    if (m_bpp == 1) {
        model.zeroProbability.resize(BinaryContexts);
        for (int c = 0; c < BinaryContexts; ++c) {
            const double zeros = m_counts[c * 2], ones = m_counts[c * 2 + 1];
            // The small additions give an unused context an even 128 and soften small samples: 10
            // zeros and no ones give 247. The clamp keeps both bits codable and the value within a
            // byte; 1000 zeros would round to 256 and are held at 255.
            const long p = std::lround(256 * (zeros + 0.4) / (zeros + ones + 0.8));
            model.zeroProbability[c] = uint8_t(std::clamp(p, 1L, 255L));
        }
        return model;
    }
    const int levels = 1 << m_bpp;
    const int top = levels - 1;
    model.cumulative.resize(std::size_t(LevelContexts) * top);
    for (int c = 0; c < LevelContexts; ++c) {
        const uint32_t *counts = m_counts.data() + std::size_t(c) * levels;
        uint64_t total = 0;
        for (int s = 0; s < levels; ++s)
            total += counts[s];
        std::vector<int> frequency(levels, 0);
        if (total == 0) {
            frequency[0] = FrequencyTotal; // a context no pixel of the font has
        } else {
            int sum = 0;
            for (int s = 0; s < levels; ++s) {
                if (counts[s] == 0)
                    continue;
                // A level that occurs gets at least 1, or its interval would be empty. A level
                // never counted in a context stays at 0 and cannot be coded there, so at 2 and 4
                // bpp the model fits only glyphs whose levels were added.
                frequency[s] = std::max<int>(1, int(std::lround(double(counts[s]) * FrequencyTotal / total)));
                sum += frequency[s];
            }
            // The difference goes to (or comes from) the most frequent levels, none below 1.
            while (sum != int(FrequencyTotal)) {
                int most = 0;
                for (int s = 1; s < levels; ++s)
                    most = frequency[s] > frequency[most] ? s : most;
                // Three levels with one count each round to 1365, in sum 4095, and the first of
                // them gets the missing 1. When taking away, the largest stops at 1 and the next
                // round goes on with another. This ends, as at most 16 levels need 1 each out of
                // 4096.
                const int change = std::clamp(int(FrequencyTotal) - sum, 1 - frequency[most],
                    int(FrequencyTotal));
                frequency[most] += change;
                sum += change;
            }
        }
        int cumulative = 0;
        for (int s = 0; s < top; ++s) {
            // The total after the last level is always 4096 and is not stored; coder and decoder
            // put FrequencyTotal in its place.
            cumulative += frequency[s];
            model.cumulative[std::size_t(c) * top + s] = uint16_t(cumulative);
        }
    }
    return model;
}

std::vector<uint8_t> encode(const Model &model, const uint8_t *levels, int width, int height)
{
    if (width <= 0 || height <= 0)
        return {};
    Encoder encoder;
    const int top = (1 << model.bpp) - 1;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int level = levels[y * width + x];
            if (model.bpp == 1) {
                encoder.encodeBit(level ? 1 : 0,
                    model.zeroProbability[binaryContext(levels, width, x, y)]);
                continue;
            }
            const uint16_t *cumulative = model.cumulative.data()
                + std::size_t(levelContext(levels, width, x, y, model.bpp)) * top;
            encoder.encodeSymbol(level > 0 ? cumulative[level - 1] : 0,
                level < top ? cumulative[level] : FrequencyTotal);
        }
    }
    return encoder.finish();
}

std::size_t decode(const Model &model, const uint8_t *data, std::size_t size, int width,
    int height, uint8_t *out, std::vector<std::size_t> *consumed)
{
    if (width <= 0 || height <= 0)
        return 0;
    Decoder decoder(data, size);
    const int bpp = model.bpp;
    const int lineBytes = rowBytes(width, bpp);
    std::size_t written = 0;
    const auto store = [&](uint8_t *at, uint32_t byte) {
        *at = uint8_t(byte);
        ++written;
        if (consumed)
            consumed->push_back(decoder.taken());
    };
    if (bpp == 1) {
        for (int y = 0; y < height; ++y) {
            uint8_t *row = out + std::size_t(y) * lineBytes;
            const uint8_t *up1 = row - lineBytes;
            const uint8_t *up2 = up1 - lineBytes;
            // Pixel x of the row above sits at bit 15 of r1, and r2 holds the second row above in
            // the same way. Both shift left with each pixel, so pixels already passed stay in the
            // higher bits, where the context still needs them.
            uint32_t r1 = y >= 1 ? uint32_t(up1[0]) << 8 : 0;
            uint32_t r2 = y >= 2 ? uint32_t(up2[0]) << 8 : 0;
            uint32_t acc = 0;
            for (int x = 0; x < width; ++x) {
                if ((x & 7) == 0) {
                    const int next = (x >> 3) + 1;
                    // The following byte is merged in at each byte boundary, before pixel x + 2
                    // reaches into it. After the last byte zeros move in, and the padding bits of
                    // stored rows are 0, so pixels right of the box read as 0 just as in
                    // levelAt().
                    if (next < lineBytes) {
                        if (y >= 1)
                            r1 |= up1[next];
                        if (y >= 2)
                            r2 |= up2[next];
                    }
                }
                const uint32_t context = (acc & 3) | ((r1 >> 11) & 0x7c) | ((r2 >> 7) & 0x380);
                acc = (acc << 1) | uint32_t(decoder.decodeBit(model.zeroProbability[context]));
                r1 <<= 1;
                r2 <<= 1;
                if ((x & 7) == 7)
                    store(row + (x >> 3), acc & 0xff);
            }
            // A partly filled last byte is moved to the high bits: width 10 leaves 2 pixels,
            // shifted left by 6.
            if (width & 7)
                store(row + (width >> 3), (acc << (8 - (width & 7))) & 0xff);
        }
        return written;
    }
    const int top = (1 << bpp) - 1;
    const int perByte = 8 / bpp;
    const auto classOf = [bpp](int level) { return uint32_t(levelClass(level, bpp)); };
    const auto levelIn = [bpp, perByte, top](const uint8_t *line, int x) {
        // The first pixel is in the high bits: at 2 bpp, pixel 5 is in byte 1 at shift 8 - 2 - 2 =
        // 4.
        return (line[x / perByte] >> (8 - bpp - bpp * (x % perByte))) & top;
    };
    for (int y = 0; y < height; ++y) {
        uint8_t *row = out + std::size_t(y) * lineBytes;
        const uint8_t *up = row - lineBytes;
        uint32_t upper = 0; // classes of the upper-left, upper and upper-right pixels
        if (y > 0) {
            upper = classOf(levelIn(up, 0)) << 2;
            if (width > 1)
                upper |= classOf(levelIn(up, 1));
        }
        uint32_t left = 0;
        uint32_t acc = 0;
        for (int x = 0; x < width; ++x) {
            const uint16_t *cumulative
                = model.cumulative.data() + std::size_t((left << 6) | upper) * top;
            const int level = decoder.decodeSymbol(cumulative, top);
            acc = (acc << bpp) | uint32_t(level);
            left = classOf(level);
            // Moves the window one pixel on: the old upper-left class falls out, and the low two
            // bits become free for pixel x + 2, the upper-right neighbour of the next pixel. They
            // stay 0 past the right edge and in the first row.
            upper = (upper << 2) & 0x3c;
            if (y > 0 && x + 2 < width)
                upper |= classOf(levelIn(up, x + 2));
            if (x % perByte == perByte - 1)
                store(row + x / perByte, acc & 0xff);
        }
        if (width % perByte)
            store(row + width / perByte, (acc << (bpp * (perByte - width % perByte))) & 0xff);
    }
    return written;
}

std::size_t inPlaceBuffer(const Model &model, const std::vector<uint8_t> &data, int width,
    int height)
{
    const std::size_t packed = std::size_t(rowBytes(width, model.bpp)) * std::max(height, 0);
    std::vector<uint8_t> out(packed);
    std::vector<std::size_t> consumed;
    // A trial run into a separate buffer, just to learn how far the input was read at each output
    // byte. Bytes are stored in address order without gaps, so consumed[j] belongs to output byte
    // j.
    decode(model, data.data(), data.size(), width, height, out.data(), &consumed);
    // Output byte j overwrites buffer byte j, which must hold no input still to be read:
    // j < buffer - size + consumed[j].
    std::size_t buffer = std::max(packed, data.size());
    // If output byte 20 is written when 6 of 10 data bytes are taken, 4 are still unread at the
    // end, so the buffer needs 20 + 1 + 4 = 25 bytes.
    for (std::size_t j = 0; j < consumed.size(); ++j)
        buffer = std::max(buffer, j + 1 + data.size() - consumed[j]);
    return buffer;
}

} // namespace GlyphCodec
