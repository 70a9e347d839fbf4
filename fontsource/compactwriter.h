// "紧凑内部字体": the glyphs sorted by code, one range per run of consecutive codes found by a
// binary search, and every glyph's ink box in one bitmap array.
#pragma once

#include "coderanges.h"
#include "fontwriter.h"
#include "glyphcrop.h"

#include <vector>

class CompactWriter : public FontWriter
{
public:
    explicit CompactWriter(const ConversionRequest &request);

    qint64 estimatedLength(const GlyphPlan &plan) const override;
    void begin(const GlyphPlan &plan, TextSink &out) override;
    void glyph(const SampledGlyph &glyph, TextSink &out) override;
    void finish(int drawn, TextSink &out) override;

private:
    // A drawn glyph until the file is written: its box's packed levels and the row preview
    // classes of its pixels are kept in two shared buffers.
    struct Stored
    {
        ushort code = 0;
        int advance = 0;
        GlyphBox box;
        qint64 bits = 0; // first byte in m_bits
        qint64 preview = 0; // first pixel in m_preview
        int position = 0; // index in the plan's characters
    };

    // Where everything goes, worked out once the glyphs are sorted by code.
    struct Layout
    {
        std::vector<CodeRange> ranges;
        std::vector<qint64> offsets; // of each glyph's box in the bitmap array
        qint64 bitmapBytes = 0;
        int offsetBytes = 1; // bytes of a glyph's offset field
    };

    Layout layOut();
    void appendSummary(QString &text, const Layout &layout) const;
    void appendBitmaps(QString &text, const Layout &layout, TextSink &out) const;
    void appendBitmap(QString &text, const Stored &glyph) const;
    void appendGlyphTable(QString &text, const Layout &layout, TextSink &out) const;
    void appendRanges(QString &text, const Layout &layout, TextSink &out) const;
    void appendDescriptorAndGlue(QString &text, const Layout &layout) const;
    void flushIfLong(QString &text, TextSink &out) const;

    const ConversionRequest &m_request;
    const GlyphPlan *m_plan = nullptr;
    std::vector<Stored> m_glyphs;
    // 64-bit sizes: a file streamed to a device has no length limit, so the boxes of a large font
    // may pass 2 GB.
    std::vector<uchar> m_bits;
    std::vector<uchar> m_preview; // 2 bits a pixel: the class of previewChar, four pixels a byte
    qint64 m_previewPixels = 0;
    int m_leftOut = 0; // drawn characters that no lookup finds
};
