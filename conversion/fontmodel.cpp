// The font model and the chunks that hold its ink boxes.
#include "fontmodel.h"

#include "glyphsampler.h"
#include "memorypages.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>

namespace {

const char PreviewClasses[] = ".+%@"; // previewChar's characters by class

// The class of previewChar(coverage) for every coverage value.
const std::array<uchar, 256> &coverageClasses()
{
    static const std::array<uchar, 256> classes = [] {
        std::array<uchar, 256> table {};
        for (int coverage = 0; coverage < 256; ++coverage) {
            const char shown = previewChar(coverage).toLatin1();
            while (PreviewClasses[table[coverage]] != shown)
                ++table[coverage];
        }
        return table;
    }();
    return classes;
}

// How a glyph's preview classes are kept: the pixels whose class is not the one of their level
// (at 2 and 4 bpp only the two coverage values on a class boundary inside a level), or, where
// that list would be longer, every pixel's class at 2 bits.
enum PreviewKind : uchar { Exceptions = 0, EveryPixel = 1 };
constexpr int ExceptionBytes = 3; // pixel (u16, low byte first), class

int levelAt(const uchar *packed, int lineBytes, int bpp, int x, int y)
{
    const int bit = x * bpp;
    return (packed[y * lineBytes + bit / 8] >> (8 - bpp - bit % 8)) & ((1 << bpp) - 1);
}

} // namespace

// A chunk is pages of its own, so a released chunk goes back to the system at once; the
// allocator would keep a freed block inside its heap.
uchar *ByteChunks::allocate()
{
    return allocatePages(ChunkBytes);
}

void ByteChunks::Free::operator()(uchar *data) const
{
    releasePages(data, ChunkBytes);
}

qint64 ByteChunks::append(const uchar *data, int size)
{
    Q_ASSERT(size > 0 && size <= ChunkBytes);
    if (m_chunks.empty() || !m_chunks.back().data || m_chunks.back().used + size > ChunkBytes) {
        m_chunks.emplace_back();
        m_chunks.back().data.reset(allocate());
    }
    Chunk &chunk = m_chunks.back();
    const qint64 place = (qint64(m_chunks.size() - 1) << 20) | chunk.used;
    std::memcpy(chunk.data.get() + chunk.used, data, size_t(size));
    chunk.used += size;
    chunk.live += size;
    return place;
}

const uchar *ByteChunks::at(qint64 place) const
{
    const Chunk &chunk = m_chunks[size_t(place >> 20)];
    Q_ASSERT(chunk.data);
    return chunk.data.get() + (place & (ChunkBytes - 1));
}

void ByteChunks::release(qint64 place, int size)
{
    Chunk &chunk = m_chunks[size_t(place >> 20)];
    chunk.live -= size;
    if (chunk.live == 0)
        chunk.data.reset();
}

FontModel::FontModel(const GlyphPlan &plan, bool includeAscii, int content)
    : m_plan(&plan)
    , m_bpp(plan.bpp)
    , m_ySize(plan.ySize)
    , m_includeAscii(includeAscii)
    , m_content(content)
    , m_planned(plan.characters.size())
{
    m_glyphs.resize(size_t(m_planned));
    for (int k = 0; k < m_planned; ++k) {
        Glyph &glyph = m_glyphs[size_t(k)];
        glyph.code = plan.characters.at(k).unicode();
        glyph.advance = plan.advances[size_t(k)];
        glyph.rows = glyph.advance > 0 ? plan.ySize : 0;
        glyph.found = foundByLookup(glyph.code, includeAscii);
    }
    // A level's class is the one of its largest coverage; level 0 shows as '.' but for the
    // coverage values that 1 bpp rounds down from '+' and '%'.
    const int top = topLevel(m_bpp);
    for (int coverage = 0; coverage < 256; ++coverage)
        m_levelClass[levelFor(coverage, top)] = coverageClasses()[size_t(coverage)];
    m_levelClass[0] = 0;
}

void FontModel::add(const SampledGlyph &sampled)
{
    Q_ASSERT(m_added < m_planned);
    Glyph &glyph = m_glyphs[size_t(m_added++)];
    Q_ASSERT(sampled.character.unicode() == glyph.code && sampled.advance == glyph.advance);
    if (!(m_content & InkBoxes))
        return;
    glyph.box = inkBox(sampled);
    if (!glyph.found || glyph.box.isEmpty())
        return;
    if ((m_content & InkBitmaps) == InkBitmaps) {
        const QByteArray packed = packedBox(sampled, glyph.box, m_bpp);
        glyph.bitmap
            = m_bitmaps.append(reinterpret_cast<const uchar *>(packed.constData()), packed.size());
    }
    if ((m_content & InkPreview) == InkPreview)
        keepPreview(glyph, sampled);
}

void FontModel::keepPreview(Glyph &glyph, const SampledGlyph &sampled)
{
    const GlyphBox &box = glyph.box;
    const int pixels = box.width * box.height;
    const auto &classes = coverageClasses();
    const int everyBytes = 1 + (pixels + 3) / 4;
    // The list stops growing once it is as long as the map.
    m_previewBuffer.assign(size_t(2 * everyBytes + 3 + ExceptionBytes), 0);
    uchar *const every = m_previewBuffer.data();
    uchar *const exceptions = every + everyBytes; // kind 0, then the count, then the pixels
    int exceptionBytes = 3;
    every[0] = EveryPixel;
    for (int y = 0; y < box.height; ++y) {
        const int row = (box.top + y) * sampled.advance + box.left;
        const uchar *coverage = reinterpret_cast<const uchar *>(sampled.coverage.constData()) + row;
        const uchar *levels = reinterpret_cast<const uchar *>(sampled.levels.constData()) + row;
        for (int x = 0; x < box.width; ++x) {
            const int pixel = y * box.width + x;
            const uchar cls = classes[coverage[x]];
            every[1 + pixel / 4] |= uchar(cls << (2 * (pixel % 4)));
            if (cls != m_levelClass[levels[x]] && exceptionBytes < everyBytes) {
                exceptions[exceptionBytes++] = uchar(pixel & 0xff);
                exceptions[exceptionBytes++] = uchar(pixel >> 8);
                exceptions[exceptionBytes++] = cls;
            }
        }
    }
    if (exceptionBytes < everyBytes) {
        const int count = (exceptionBytes - 3) / ExceptionBytes;
        exceptions[0] = Exceptions;
        exceptions[1] = uchar(count & 0xff);
        exceptions[2] = uchar(count >> 8);
        glyph.preview = m_previews.append(exceptions, exceptionBytes);
    } else {
        glyph.preview = m_previews.append(every, everyBytes);
    }
}

void FontModel::finish(int drawn)
{
    Q_ASSERT(drawn <= m_added);
    m_glyphs.resize(size_t(drawn));
    m_byCode.clear();
    for (int k = 0; k < drawn; ++k) {
        if (m_glyphs[size_t(k)].found)
            m_byCode.push_back(k);
    }
    std::sort(m_byCode.begin(), m_byCode.end(),
        [this](int a, int b) { return m_glyphs[size_t(a)].code < m_glyphs[size_t(b)].code; });
    std::vector<ushort> codes;
    codes.reserve(m_byCode.size());
    m_offsets.assign(m_byCode.size(), 0);
    m_bitmapBytes = 0;
    m_lastOffset = 0;
    m_largestBitmap = 0;
    for (size_t i = 0; i < m_byCode.size(); ++i) {
        const Glyph &glyph = m_glyphs[size_t(m_byCode[i])];
        codes.push_back(glyph.code);
        if (glyph.box.isEmpty())
            continue;
        const int size = bitmapSize(glyph);
        m_offsets[i] = m_lastOffset = m_bitmapBytes;
        m_bitmapBytes += size;
        m_largestBitmap = qMax(m_largestBitmap, size);
    }
    m_runs = codeRanges(codes);
}

int FontModel::bitmapSize(const Glyph &glyph) const
{
    return bytesPerLine(glyph.box.width, m_bpp) * glyph.box.height;
}

const uchar *FontModel::bitmap(const Glyph &glyph) const
{
    Q_ASSERT(glyph.bitmap >= 0);
    return m_bitmaps.at(glyph.bitmap);
}

void FontModel::releaseBitmap(const Glyph &glyph)
{
    if (glyph.bitmap >= 0)
        m_bitmaps.release(glyph.bitmap, bitmapSize(glyph));
}

void FontModel::previewClasses(const Glyph &glyph, QByteArray &classes) const
{
    Q_ASSERT(glyph.preview >= 0);
    const GlyphBox &box = glyph.box;
    const int pixels = box.width * box.height;
    classes.resize(pixels);
    const uchar *kept = m_previews.at(glyph.preview);
    if (kept[0] == EveryPixel) {
        for (int pixel = 0; pixel < pixels; ++pixel)
            classes[pixel] = char((kept[1 + pixel / 4] >> (2 * (pixel % 4))) & 3);
        return;
    }
    const uchar *packed = bitmap(glyph);
    const int lineBytes = bytesPerLine(box.width, m_bpp);
    for (int y = 0; y < box.height; ++y) {
        for (int x = 0; x < box.width; ++x)
            classes[y * box.width + x]
                = char(m_levelClass[levelAt(packed, lineBytes, m_bpp, x, y)]);
    }
    const int count = kept[1] | kept[2] << 8;
    for (int k = 0; k < count; ++k) {
        const uchar *exception = kept + 3 + k * ExceptionBytes;
        classes[exception[0] | exception[1] << 8] = char(exception[2]);
    }
}

int addGlyphs(FontModel &model, const GlyphPlan &plan, int from, int count)
{
    // The plan itself, not a copy of a part of it: a glyph's font (sourceOf) is looked up by
    // its position in the whole plan.
    return runGlyphPass(
        plan, from, count, {}, [&model](const SampledGlyph &glyph) { model.add(glyph); });
}
