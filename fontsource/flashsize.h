// The flash each output type takes for a conversion's glyphs, worked out from the sampled glyphs
// without writing a file: the bytes of the bitmaps and tables as a C compiler lays them out for a
// target with the given pointer size. The code of the font's functions comes on top (a few
// hundred bytes, the same for any set of glyphs).
#pragma once

#include "glyphpass.h"

#include <vector>

struct FlashSizes
{
    int glyphs = 0; // characters a lookup finds
    qint64 internal = 0; // "内部字体": glyph arrays, table, range chain, descriptor
    qint64 compact = 0; // "紧凑内部字体": bitmaps, glyph table, ranges, descriptor
    qint64 externalImage = 0; // "外部字体": the .bin for the external flash
    qint64 externalInternal = 0; // "外部字体": what its C file keeps in internal flash
};

// Counts the sizes of a plan's glyphs. The internal type's size follows from the plan alone; the
// cropped types need every glyph's ink box, so they are exact once every glyph of the plan has
// been added (complete()).
class FlashSizeCounter
{
public:
    FlashSizeCounter(const GlyphPlan &plan, bool includeAscii, int pointerSize = 4);

    // The glyphs in plan order, as the glyph pass hands them over.
    void add(const SampledGlyph &glyph);
    int added() const { return m_added; }
    bool complete() const { return m_added == m_total; }

    FlashSizes sizes() const;

private:
    struct Cropped
    {
        ushort code;
        int boxBytes;
    };

    int m_bpp;
    int m_pointerSize;
    bool m_includeAscii;
    int m_total;
    int m_added = 0;
    qint64 m_internal = 0;
    std::vector<Cropped> m_cropped; // the glyphs a lookup finds
};

// Draws and samples count glyphs of the plan from position from on (fewer at its end) into the
// counter, so a window can spread the pass over several turns of its event loop. Returns the
// position after the last glyph drawn.
int addGlyphs(FlashSizeCounter &counter, const GlyphPlan &plan, int from, int count);
