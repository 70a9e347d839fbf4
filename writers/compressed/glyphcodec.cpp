// The range coder and the two context models of the compressed types, with the decoder that
// mirrors the generated C one.
#include "glyphcodec.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace GlyphCodec {

namespace {

// With the range at 2^24 or more before a symbol, range >> FrequencyBits keeps at least 24 -
// FrequencyBits significant bits, so the step per unit of frequency is never zero.
constexpr uint32_t Top = 1u << 24; // the range is kept at or above this
constexpr uint32_t FrequencyTotal = 1u << FrequencyBits;

// Calls visit(context, symbol, endsByte) for every symbol of a glyph's box in coding order;
// endsByte tells that the decoder writes a byte of packed rows after the symbol. The box is
// copied with a border of zeros, so no neighbour needs a bounds check.
template <typename Visit>
void forEachSymbol(const uint8_t *levels, int width, int height, int bpp, Visit visit)
{
    // At one bit per pixel the reach is widest: row[x - 2] at x = 0, and up[x + 4] at the last
    // group. With width 5 that group starts at x = 4 and reads up to index 8, which is width + 3,
    // so Right must be at least 4.
    constexpr int Left = 2, Right = 6;
    const int stride = Left + width + Right;
    // The extra row stays zero and serves as the row above the first one.
    std::vector<uint8_t> padded(std::size_t(stride) * (height + 1), 0);
    for (int y = 0; y < height; ++y) {
        uint8_t *to = padded.data() + std::size_t(y + 1) * stride + Left;
        const uint8_t *from = levels + std::size_t(y) * width;
        for (int x = 0; x < width; ++x)
            to[x] = bpp == 1 ? (from[x] != 0) : from[x];
    }
    if (bpp == 1) {
        for (int y = 0; y < height; ++y) {
            const uint8_t *row = padded.data() + std::size_t(y + 1) * stride + Left;
            const uint8_t *up = row - stride;
            // One symbol covers four pixels. A last group that passes the width is filled with
            // zeros from the border.
            for (int x = 0; x < width; x += 4) {
                // Six pixels of the row above, from one left of the group to one right of it, form
                // the upper context bits, and the two pixels left of the group the lower two.
                // Above 0,1,1,0,0,0 is 24, and with both left pixels set the context is 24 * 4 + 3
                // = 99. decode() must form the same number from packed bytes.
                const int above = up[x - 1] << 5 | up[x] << 4 | up[x + 1] << 3 | up[x + 2] << 2
                    | up[x + 3] << 1 | up[x + 4];
                const int symbol = row[x] << 3 | row[x + 1] << 2 | row[x + 2] << 1 | row[x + 3];
                visit(above << 2 | row[x - 2] << 1 | row[x - 1], symbol,
                    (x & 4) != 0 || x + 4 >= width);
            }
        }
        return;
    }
    uint8_t classes[16];
    for (int level = 0; level < 16; ++level)
        classes[level] = uint8_t(level < (1 << bpp) ? levelClass(level, bpp) : 0);
    // 3 at two bits per pixel and 1 at four. It works as a mask because the pixels per byte are a
    // power of two.
    const int lastInByte = 8 / bpp - 1;
    for (int y = 0; y < height; ++y) {
        const uint8_t *row = padded.data() + std::size_t(y + 1) * stride + Left;
        const uint8_t *up = row - stride;
        for (int x = 0; x < width; ++x) {
            // Four classes of two bits each: left, above left, above, above right. decode() slides
            // this same layout along the row, so a change here needs one there.
            visit(classes[row[x - 1]] << 6 | classes[up[x - 1]] << 4 | classes[up[x]] << 2
                    | classes[up[x + 1]],
                row[x], (x & lastInByte) == lastInByte || x + 1 == width);
        }
    }
}

// Keeps the interval [m_low, m_low + m_range) and narrows it with each symbol. Leading bytes move
// to m_out as the range shrinks; a later addition can still raise them by a carry. finish() moves
// the bytes out, so an encoder serves for one box.
class Encoder
{
public:
    // A symbol with cumulative frequencies [low, high) out of FrequencyTotal.
    void encodeSymbol(uint32_t low, uint32_t high)
    {
        // The division drops a remainder, so a little of the range goes unused at each symbol; the
        // decoder has to round in the same way. high must be above low, because a range of zero
        // would never get back to Top and normalize() would not end.
        const uint32_t r = m_range >> FrequencyBits;
        m_low += uint64_t(low) * r;
        m_range = (high - low) * r;
        normalize();
    }

    // Bytes shifted out so far.
    std::size_t shifts() const { return m_shifts; }

    // Ends the data with the shortest bytes that point into the last interval; the decoder
    // reads zeros after them.
    std::vector<uint8_t> finish()
    {
        const uint64_t end = m_low + m_range;
        // Tries zero bytes first, then more, rounding m_low up to a multiple of the unit. For
        // m_low 0x12345678 and range 0x01000000, no bytes would need 2^32, which is past the end,
        // but one byte gives 0x13000000, below 0x13345678, so 0x13 is enough.
        for (int bytes = 0; bytes <= 4; ++bytes) {
            const uint64_t unit = uint64_t(1) << (32 - 8 * bytes);
            const uint64_t value = (m_low + unit - 1) / unit * unit;
            if (value < end) {
                m_low = value;
                for (int k = 0; k < bytes; ++k)
                    shiftLow();
                // shiftLow() settles a carry itself, so this one matters when no byte was shifted
                // and the rounding went up to 2^32.
                if (m_low >> 32)
                    carry();
                break;
            }
        }
        // The decoder supplies zeros after the end, so trailing zero bytes carry nothing. The
        // result can be empty even for a box with pixels.
        while (!m_out.empty() && m_out.back() == 0)
            m_out.pop_back();
        return std::move(m_out);
    }

private:
    // Adds one to the number formed by the bytes already out: 12 ff ff becomes 13 00 00.
    void carry()
    {
        for (std::size_t k = m_out.size(); k-- > 0;) {
            if (++m_out[k] != 0)
                break;
        }
    }
    void shiftLow()
    {
        // Bit 32 belongs to the bytes already out, so it is added to them before the next byte is
        // appended.
        if (m_low >> 32) {
            carry();
            m_low &= 0xffffffffu;
        }
        m_out.push_back(uint8_t(m_low >> 24));
        m_low = (m_low << 8) & 0xffffffffu;
        // Counts shifts, not bytes kept: finish() may drop zeros from m_out, but the decoder still
        // makes one input step per shift.
        ++m_shifts;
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
    std::size_t m_shifts = 0;
};

// Follows the encoder's range exactly, while m_code holds the distance of the code from the
// interval's low end. It keeps only a pointer to the data, which must outlive it.
class Decoder
{
public:
    Decoder(const uint8_t *data, std::size_t size)
        : m_data(data)
        , m_size(size)
    {
        for (int k = 0; k < 4; ++k)
            m_code = (m_code << 8) | next();
    }

    // The symbol whose interval holds the code, searched as the generated decoder does:
    // from the guess (or 0) up.
    int decodeSymbol(const uint16_t *cumulative, const uint8_t *guess)
    {
        const uint32_t r = m_range >> FrequencyBits;
        uint32_t value = m_code / r;
        // The remainder dropped from the range leaves codes whose quotient reaches FrequencyTotal
        // or more. Encoded data does not produce them, but damaged data can; the limit keeps the
        // search below from passing the last cumulative value, which is FrequencyTotal.
        if (value >= FrequencyTotal)
            value = FrequencyTotal - 1;
        // The search only goes up, so a guess must not lie beyond the right symbol. The table's
        // steps therefore have to be 256 frequencies wide, to agree with the shift by 8.
        int s = guess != nullptr ? guess[value >> 8] : 0;
        // Symbols of frequency zero are passed over, since their cumulative value equals the one
        // before: with 10, 10, 30 the value 10 gives symbol 2.
        while (cumulative[s] <= value)
            ++s;
        const uint32_t low = s > 0 ? cumulative[s - 1] : 0;
        m_code -= low * r;
        m_range = (cumulative[s] - low) * r;
        normalize();
        return s;
    }

    // Counts real input bytes only; the zeros supplied after the end don't count, so it never
    // exceeds the size.
    std::size_t taken() const { return m_taken; }

private:
    uint32_t next()
    {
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

// Reduces a level to two bits for the contexts. At four bits per pixel 0 gives 0, 1 to 7 give 1, 8
// to 14 give 2 and 15 gives 3.
int levelClass(int level, int bpp)
{
    if (bpp == 2)
        return level;
    const int top = (1 << bpp) - 1;
    if (level == 0)
        return 0;
    if (level == top)
        return 3;
    return level * 2 < top ? 1 : 2;
}

ModelBuilder::ModelBuilder(int bpp)
    : m_bpp(bpp)
    , m_counts(std::size_t(Contexts) * symbolCount(bpp), 0)
{ }

// Counts add up over calls. Add every box that will be encoded before build(): a symbol never
// counted in its context can end up with frequency zero, which encode() can't code.
void ModelBuilder::add(const uint8_t *levels, int width, int height)
{
    const int symbols = symbolCount(m_bpp);
    uint32_t *counts = m_counts.data();
    forEachSymbol(levels, width, height, m_bpp, [counts, symbols](int context, int symbol, bool) {
        ++counts[context * symbols + symbol];
    });
}

namespace {

// Frequencies out of FrequencyTotal for symbol counts: every symbol that occurs gets at least 1;
// no symbol at all gives everything to symbol 0.
std::vector<int> quantized(const std::vector<uint64_t> &counts)
{
    const int symbols = int(counts.size());
    uint64_t total = 0;
    for (uint64_t n : counts)
        total += n;
    std::vector<int> frequency(symbols, 0);
    // A context that never occurred still needs a valid table, whose last cumulative value is
    // FrequencyTotal.
    if (total == 0) {
        frequency[0] = FrequencyTotal;
        return frequency;
    }
    int sum = 0;
    for (int s = 0; s < symbols; ++s) {
        if (counts[s] == 0)
            continue;
        frequency[s]
            = std::max<int>(1, int(std::lround(double(counts[s]) * FrequencyTotal / total)));
        sum += frequency[s];
    }
    // The difference goes to (or comes from) the most frequent symbol, none below 1.
    while (sum != int(FrequencyTotal)) {
        int most = 0;
        for (int s = 1; s < symbols; ++s)
            most = frequency[s] > frequency[most] ? s : most;
        // Rounding can leave the sum off. If FrequencyTotal were 4096, counts 1, 1, 1 would give
        // 1365 each, and the first would get the missing 1. When too much must be taken away, the
        // lower limit leaves this symbol at 1 and the loop goes on with the next largest.
        const int change
            = std::clamp(int(FrequencyTotal) - sum, 1 - frequency[most], int(FrequencyTotal));
        frequency[most] += change;
        sum += change;
    }
    return frequency;
}

// Bits that coding the counts under the frequencies takes.
double codedBits(const std::vector<uint64_t> &counts, const std::vector<int> &frequency)
{
    double bits = 0;
    for (std::size_t s = 0; s < counts.size(); ++s) {
        // Eight occurrences at a quarter of the total cost 16 bits. A counted symbol must have a
        // nonzero frequency, or the cost is infinite; callers ensure it by quantizing counts that
        // include these.
        if (counts[s] > 0)
            bits -= double(counts[s]) * std::log2(double(frequency[s]) / FrequencyTotal);
    }
    return bits;
}

} // namespace

// Decides for each context whether it has its own table, its parent's or the common one, then
// numbers the tables as slots, checks that the map to them pays, and last writes cumulative
// frequencies and guesses.
Model ModelBuilder::build() const
{
    Model model;
    model.bpp = m_bpp;
    const int symbols = symbolCount(m_bpp);
    // Two bytes per cumulative frequency, plus the guesses, which only models of 16 symbols have.
    const int slotBytes = symbols * 2 + (symbols == 16 ? GuessSteps : 0);
    const auto countsOf = [&](int context) {
        const uint32_t *from = m_counts.data() + std::size_t(context) * symbols;
        return std::vector<uint64_t>(from, from + symbols);
    };
    const auto add = [](std::vector<uint64_t> &to, const std::vector<uint64_t> &from) {
        for (std::size_t s = 0; s < to.size(); ++s)
            to[s] += from[s];
    };

    // A context keeps frequencies of its own only where they save more bits than their table
    // bytes take; the others share those of their parent (the context without its least
    // telling neighbours), and parents that do not pay for themselves share one for all.
    const int parentMask = m_bpp == 1 ? ParentMask1 : ParentMaskLevels;
    constexpr int Own = 0, Parent = 1, Root = 2;
    std::vector<int> kind(Contexts, Own);
    std::vector<std::vector<uint64_t>> parentCounts(Contexts, std::vector<uint64_t>(symbols, 0));
    for (int c = 0; c < Contexts; ++c)
        add(parentCounts[c & parentMask], countsOf(c));
    for (int c = 0; c < Contexts; ++c) {
        const std::vector<uint64_t> counts = countsOf(c);
        const double own = codedBits(counts, quantized(counts));
        const double shared = codedBits(counts, quantized(parentCounts[c & parentMask]));
        // A context without counts costs nothing either way, so it lands here too. With 4 symbols
        // a table is 8 bytes, so its own frequencies must save more than 64 bits.
        if (shared - own <= 8.0 * slotBytes)
            kind[c] = Parent;
    }
    // Unlike parentCounts, this leaves out the contexts that keep their own table, so the parent's
    // frequencies fit just those that use them.
    std::vector<std::vector<uint64_t>> merged(Contexts, std::vector<uint64_t>(symbols, 0));
    std::vector<uint64_t> all(symbols, 0);
    for (int c = 0; c < Contexts; ++c) {
        add(all, countsOf(c));
        if (kind[c] == Parent)
            add(merged[c & parentMask], countsOf(c));
    }
    std::vector<bool> parentKept(Contexts, false);
    for (int p = 0; p < Contexts; ++p) {
        if ((p & parentMask) != p)
            continue;
        // The root's members aren't known yet, so the counts of all contexts stand in for its
        // table in this comparison.
        const double own = codedBits(merged[p], quantized(merged[p]));
        const double shared = codedBits(merged[p], quantized(all));
        parentKept[p] = shared - own > 8.0 * slotBytes;
    }
    std::vector<uint64_t> rootCounts(symbols, 0);
    for (int c = 0; c < Contexts; ++c) {
        if (kind[c] == Parent && !parentKept[c & parentMask]) {
            kind[c] = Root;
            add(rootCounts, countsOf(c));
        }
    }

    // Slots in the order their first context has them.
    std::map<int, int> slotOfKey; // own: context, parent: 256 + parent, root: 512
    std::vector<std::vector<uint64_t>> slotCounts;
    model.slotOf.resize(Contexts);
    bool identity = true;
    for (int c = 0; c < Contexts; ++c) {
        // The three key ranges stay apart as long as contexts are below 256.
        const int key = kind[c] == Own ? c : kind[c] == Parent ? 256 + (c & parentMask) : 512;
        auto found = slotOfKey.find(key);
        if (found == slotOfKey.end()) {
            found = slotOfKey.emplace(key, int(slotCounts.size())).first;
            slotCounts.push_back(kind[c] == Own ? countsOf(c)
                    : kind[c] == Parent           ? merged[c & parentMask]
                                                  : rootCounts);
        }
        model.slotOf[c] = uint8_t(found->second);
        identity = identity && found->second == c;
    }
    // The slot map costs the decoder a few instructions a symbol: it stays only where it makes
    // the font at least 1/32 of its coded boxes smaller.
    double identityBits = 0, slottedBits = 0;
    for (int c = 0; c < Contexts; ++c) {
        const std::vector<uint64_t> counts = countsOf(c);
        identityBits += codedBits(counts, quantized(counts));
    }
    for (const std::vector<uint64_t> &counts : slotCounts)
        slottedBits += codedBits(counts, quantized(counts));
    // In bytes: the tables spared, less one map byte per context, plus the change in coded size,
    // which is negative when sharing codes worse. With 256 contexts, 40 slots and 8-byte tables,
    // that is 216 * 8 - 256 = 1472 before the coded size.
    const double saved = double(Contexts - int(slotCounts.size())) * slotBytes - Contexts
        + (identityBits - slottedBits) / 8;
    if (!identity && saved * 32 < identityBits / 8) {
        identity = true;
        slotCounts.clear();
        for (int c = 0; c < Contexts; ++c)
            slotCounts.push_back(countsOf(c));
    }
    // An empty map tells encode() and decode() to use the context itself as the slot.
    if (identity)
        model.slotOf.clear();
    model.slotCount = int(slotCounts.size());

    model.cumulative.resize(std::size_t(model.slotCount) * symbols);
    if (symbols == 16)
        model.guess.resize(std::size_t(model.slotCount) * GuessSteps);
    for (int slot = 0; slot < model.slotCount; ++slot) {
        const std::vector<int> frequency = quantized(slotCounts[slot]);
        uint16_t *cumulative = model.cumulative.data() + std::size_t(slot) * symbols;
        int running = 0;
        for (int s = 0; s < symbols; ++s) {
            running += frequency[s];
            // Each entry is the upper end of its symbol's interval; the lower end is the entry
            // before, or 0. The last equals FrequencyTotal, which therefore has to fit 16 bits.
            cumulative[s] = uint16_t(running);
        }
        if (symbols == 16) {
            for (int k = 0; k < GuessSteps; ++k) {
                int s = 0;
                // Finds the symbol that holds the first value of step k, so it is at or below the
                // right symbol for every value in that step.
                while (cumulative[s] <= uint32_t(k) * (FrequencyTotal / GuessSteps))
                    ++s;
                model.guess[std::size_t(slot) * GuessSteps + k] = uint8_t(s);
            }
        }
    }
    return model;
}

// Codes one box with the tables of build(). If inPlace is given, it receives the smallest buffer
// in which the data, placed at the end, can be decoded to the start of the same buffer.
std::vector<uint8_t> encode(const Model &model, const uint8_t *levels, int width, int height,
    std::size_t *inPlace)
{
    if (width <= 0 || height <= 0) {
        if (inPlace)
            *inPlace = 0;
        return {};
    }
    Encoder encoder;
    const int symbols = symbolCount(model.bpp);
    const uint16_t *table = model.cumulative.data();
    // The decoder has read four bytes ahead, and one more at each shift the coder makes, when
    // it writes a byte of packed rows.
    std::vector<std::size_t> shiftsAtByte;
    if (inPlace)
        shiftsAtByte.reserve(std::size_t(rowBytes(width, model.bpp)) * height);
    const uint8_t *slots = model.slotOf.empty() ? nullptr : model.slotOf.data();
    forEachSymbol(levels, width, height, model.bpp, [&](int context, int symbol, bool endsByte) {
        const uint16_t *cumulative = table + (slots ? slots[context] : context) * symbols;
        encoder.encodeSymbol(symbol > 0 ? cumulative[symbol - 1] : 0, cumulative[symbol]);
        if (inPlace && endsByte)
            shiftsAtByte.push_back(encoder.shifts());
    });
    std::vector<uint8_t> data = encoder.finish();
    if (inPlace) {
        std::size_t buffer = std::max(shiftsAtByte.size(), data.size());
        for (std::size_t j = 0; j < shiftsAtByte.size(); ++j) {
            // The sum can pass the end of the data, where the decoder reads zeros without taking a
            // byte, hence the limit.
            const std::size_t taken = std::min(data.size(), 4 + shiftsAtByte[j]);
            // With 10 data bytes, output byte 9 written after 4 shifts has 8 bytes taken, so 9 + 1
            // + 10 - 8 = 12 bytes are needed: input starts at 2, the next unread byte is at 10,
            // and byte 9 is free.
            buffer = std::max(buffer, j + 1 + data.size() - taken);
        }
        *inPlace = buffer;
    }
    return data;
}

// Writes rowBytes(width, bpp) * height bytes to out and returns their number. Rows already written
// supply the contexts of the next one, so out must keep them unchanged. consumed gets, for each
// output byte, the input bytes taken by then.
std::size_t decode(const Model &model, const uint8_t *data, std::size_t size, int width,
    int height, uint8_t *out, std::vector<std::size_t> *consumed)
{
    if (width <= 0 || height <= 0)
        return 0;
    Decoder decoder(data, size);
    const int bpp = model.bpp;
    const int symbols = symbolCount(bpp);
    const int line = rowBytes(width, bpp);
    std::size_t written = 0;
    const auto store = [&](uint8_t *at, uint32_t byte) {
        *at = uint8_t(byte);
        ++written;
        if (consumed)
            consumed->push_back(decoder.taken());
    };
    const auto symbol = [&](uint32_t context) {
        const std::size_t slot = model.slotOf.empty() ? context : model.slotOf[context];
        return decoder.decodeSymbol(model.cumulative.data() + slot * symbols,
            model.guess.empty() ? nullptr : model.guess.data() + slot * GuessSteps);
    };
    if (bpp == 1) {
        const int nibbles = (width + 3) >> 2;
        // Clears the bits past the width in a row's last byte: width 10 gives 0xc0, width 8 gives
        // 0xff. The next row takes its context from this byte, and the encoder saw zeros there.
        const uint32_t lastMask = (0xffu << ((8 - (width & 7)) & 7)) & 0xff;
        for (int y = 0; y < height; ++y) {
            uint8_t *row = out + std::size_t(y) * line;
            const uint8_t *up = row - line;
            // Zero for the first row, so nothing is read through up and the row above counts as
            // empty.
            const int upLine = y >= 1 ? line : 0;
            uint32_t window = upLine > 0 ? up[0] : 0;
            uint32_t nibble = 0;
            for (int m = 0; m < line; ++m) {
                // Now bits 15 to 8 are the byte above, bits 7 to 0 the one to its right, and bit
                // 16 the last pixel of the one to its left.
                window = (window << 8) | (m + 1 < upLine ? up[m + 1] : 0);
                uint32_t byte = 0;
                for (int h = 0; h < 2; ++h) {
                    if (2 * m + h < nibbles) {
                        // The first nibble needs window bits 16 to 11, the second bits 12 to 7:
                        // one pixel left of the nibble, the four above it and one to the right.
                        // The low two bits of the previous nibble are the pixels to the left.
                        const uint32_t context
                            = ((window >> (h ? 7 : 11)) & 0x3f) << 2 | (nibble & 3);
                        nibble = uint32_t(symbol(context));
                    } else {
                        nibble = 0;
                    }
                    byte = byte << 4 | nibble;
                }
                store(row + m, m + 1 == line ? byte & lastMask : byte);
            }
        }
        return written;
    }
    const int perByte = 8 / bpp;
    const int top = (1 << bpp) - 1;
    const auto cls = [bpp](uint32_t level) { return uint32_t(levelClass(int(level), bpp)); };
    for (int y = 0; y < height; ++y) {
        uint8_t *row = out + std::size_t(y) * line;
        const uint8_t *up = row - line;
        const int upLine = y >= 1 ? line : 0;
        uint32_t window = upLine > 0 ? up[0] : 0;
        // Before the first pixel of a row, left and above left are zero, so only the classes above
        // and above right are set.
        uint32_t context = cls((window >> (8 - bpp)) & top) << 2 | cls((window >> (8 - 2 * bpp)) & top);
        for (int m = 0; m < line; ++m) {
            window = (window << 8) | (m + 1 < upLine ? up[m + 1] : 0);
            const int n = std::min(perByte, width - m * perByte);
            uint32_t acc = 0;
            // Points to the pixel above and two to the right, which is above right for the next
            // pixel. At four bits per pixel this is 4, then 0, both in the byte to the right.
            int shift = 16 - 3 * bpp;
            for (int p = 0; p < n; ++p, shift -= bpp) {
                const uint32_t s = uint32_t(symbol(context));
                acc = (acc << bpp) | s;
                // Moves on one pixel: the new level becomes left, above becomes above left, and
                // above right becomes above. The mask drops the old left and above left.
                context = cls(s) << 6 | ((context << 2) & 0x3c) | cls((window >> shift) & top);
            }
            // Moves a partly filled last byte to the high bits: at two bits per pixel and width 5,
            // the fifth pixel is shifted up by 6.
            store(row + m, (acc << (bpp * (perByte - n))) & 0xff);
        }
    }
    return written;
}

// Finds the size that encode() reports through inPlace by decoding into a separate buffer and
// looking at the input really taken. Without pixels it is just the size of the data.
std::size_t inPlaceBuffer(const Model &model, const std::vector<uint8_t> &data, int width,
    int height)
{
    const std::size_t packed = std::size_t(rowBytes(width, model.bpp)) * std::max(height, 0);
    std::vector<uint8_t> out(packed);
    std::vector<std::size_t> consumed;
    decode(model, data.data(), data.size(), width, height, out.data(), &consumed);
    // Output byte j overwrites buffer byte j, which must hold no input still to be read:
    // j < buffer - size + consumed[j].
    std::size_t buffer = std::max(packed, data.size());
    for (std::size_t j = 0; j < consumed.size(); ++j)
        buffer = std::max(buffer, j + 1 + data.size() - consumed[j]);
    return buffer;
}

} // namespace GlyphCodec
