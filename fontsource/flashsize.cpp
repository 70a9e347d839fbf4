// Flash of the three output types, from the glyphs: the layouts the writers produce.
#include "flashsize.h"

#include "coderanges.h"
#include "externalwriter.h"
#include "glyphcrop.h"

#include <algorithm>

namespace {

// Bytes of a struct whose leading fields take `fields` bytes, followed by `pointers` pointers.
qint64 structWithPointers(int fields, int pointers, int pointerSize)
{
    const int aligned = (fields + pointerSize - 1) / pointerSize * pointerSize;
    return aligned + qint64(pointers) * pointerSize;
}

constexpr int OperationsPointers = 5; // the FONT_OPS table every type keeps

// Bytes the compact type's offsets take: as many as the largest offset needs, 1 to 4.
int offsetBytesFor(qint64 max)
{
    int bytes = 1;
    while (bytes < 4 && (max >> (8 * bytes)) != 0)
        ++bytes;
    return bytes;
}

} // namespace

FlashSizeCounter::FlashSizeCounter(const GlyphPlan &plan, bool includeAscii, int pointerSize)
    : m_bpp(plan.bpp)
    , m_pointerSize(pointerSize)
    , m_includeAscii(includeAscii)
    , m_total(plan.characters.size())
{
    // "内部字体": one array per glyph, a table row per glyph, one range entry per character
    // outside the ASCII block and one for the block, the descriptor and the operations.
    qint64 bitmaps = 0;
    int rangeEntries = includeAscii ? 1 : 0;
    for (int k = 0; k < m_total; ++k) {
        const int advance = plan.advances[k];
        if (advance > 0)
            bitmaps += qint64(plan.ySize) * bytesPerLine(advance, plan.bpp);
        if (!(includeAscii && plan.characters.at(k).unicode() <= 0x7f))
            ++rangeEntries;
    }
    m_internal = bitmaps + m_total * structWithPointers(3, 1, pointerSize)
        + rangeEntries * structWithPointers(4, 2, pointerSize)
        + structWithPointers(2, 1, pointerSize) + OperationsPointers * pointerSize;
    m_cropped.reserve(size_t(m_total));
}

void FlashSizeCounter::add(const SampledGlyph &glyph)
{
    ++m_added;
    const ushort code = glyph.character.unicode();
    if (!foundByLookup(code, m_includeAscii))
        return;
    const GlyphBox box = inkBox(glyph);
    m_cropped.push_back({ code, box.isEmpty() ? 0 : bytesPerLine(box.width, m_bpp) * box.height });
}

FlashSizes FlashSizeCounter::sizes() const
{
    FlashSizes sizes;
    sizes.internal = m_internal;
    sizes.glyphs = int(m_cropped.size());

    std::vector<Cropped> sorted = m_cropped;
    std::sort(sorted.begin(), sorted.end(),
        [](const Cropped &a, const Cropped &b) { return a.code < b.code; });
    std::vector<ushort> codes;
    codes.reserve(sorted.size());
    qint64 bitmaps = 0;
    qint64 lastOffset = 0;
    for (const Cropped &glyph : sorted) {
        codes.push_back(glyph.code);
        if (glyph.boxBytes > 0) {
            lastOffset = bitmaps;
            bitmaps += glyph.boxBytes;
        }
    }
    const qint64 ranges = qint64(codeRanges(codes).size());
    const qint64 count = qint64(sorted.size());

    // "紧凑内部字体": the bitmap array (C has no empty arrays), 5 bytes and the offset a glyph,
    // 6 bytes a range, the descriptor (two u8 and a u16, three pointers) and the operations.
    constexpr int CompactGlyphFixed = 5;
    constexpr int CompactRange = 6;
    sizes.compact = qMax<qint64>(bitmaps, 1)
        + count * (CompactGlyphFixed + offsetBytesFor(lastOffset)) + ranges * CompactRange
        + structWithPointers(4, 3, m_pointerSize) + OperationsPointers * m_pointerSize;

    // "外部字体": the image holds the header, an entry and the ink box of each glyph; the C file
    // keeps a copy of the header, 4 bytes a run, the operations and a 16-entry CRC table of
    // unsigned long (as wide as a pointer on the usual targets).
    using namespace ExternalImage;
    constexpr int RunBytes = 4;
    constexpr int CrcEntries = 16;
    sizes.externalImage = HeaderSize + count * EntrySize + bitmaps;
    sizes.externalInternal = HeaderSize + ranges * RunBytes + OperationsPointers * m_pointerSize
        + CrcEntries * m_pointerSize;
    return sizes;
}

int addGlyphs(FlashSizeCounter &counter, const GlyphPlan &plan, int from, int count)
{
    const int total = plan.characters.size();
    from = qBound(0, from, total);
    count = qBound(0, count, total - from);
    if (count == 0)
        return from;
    GlyphPlan part = plan;
    part.characters = plan.characters.mid(from, count);
    part.advances.assign(plan.advances.begin() + from, plan.advances.begin() + from + count);
    if (!plan.sourceOf.isEmpty())
        part.sourceOf = plan.sourceOf.mid(from, count);
    runGlyphPass(part, {}, [&counter](const SampledGlyph &glyph) { counter.add(glyph); });
    return from + count;
}
