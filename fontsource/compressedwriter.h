// "压缩内部字体" and "压缩外部字体": the compact and the external type with every glyph's ink box
// coded by GlyphCodec. Both keep the font's model, the distinct boxes (advance, left, top,
// width, height) and the pages of codes in the C file; a glyph's entry is its box index and its
// coded size, with the data offset of every 32nd glyph. The internal one keeps everything in
// the C file, the external one the entries and the coded boxes in a flash image (binary()).
#pragma once

#include "fontwriter.h"
#include "glyphcodec.h"
#include "glyphcrop.h"

#include <array>
#include <vector>

// The external image, numbers little-endian:
//   0   magic "QVEZ", format version (u16), glyph count (u16), image size (u32), CRC-32 of
//       every byte after the header (u32)
//   16  one record per 32 glyphs in code order: the image offset of the block's first coded
//       box (u32), then per glyph its box index and coded size (EntryBytes each)
//   ... the coded boxes in code order; a glyph without ink has none
namespace CompressedImage {
constexpr char Magic[4] = { 'Q', 'V', 'E', 'Z' };
constexpr int FormatVersion = 1;
constexpr int HeaderSize = 16;
constexpr int BlockGlyphs = 32;
} // namespace CompressedImage

class CompressedWriter : public FontWriter
{
public:
    CompressedWriter(const ConversionRequest &request, bool external);

    QString refusal(const GlyphPlan &plan) const override;
    qint64 estimatedLength(const GlyphPlan &plan) const override;
    void begin(const GlyphPlan &plan, TextSink &out) override;
    void glyph(const SampledGlyph &glyph, TextSink &out) override;
    void finish(int drawn, TextSink &out) override;
    QByteArray binary() const override { return m_image; }

private:
    struct Stored
    {
        ushort code = 0;
        int advance = 0;
        GlyphBox box;
        qint64 coded = 0; // first byte of its coded box in m_coded
        int codedSize = 0;
    };
    struct Page
    {
        int high = 0;
        int first = 0; // glyph index of its first code
        int count = 0;
        int data = 0; // where its list (in lows) or bitmap (in bitWords) starts
    };
    struct Layout
    {
        GlyphCodec::Model model;
        std::vector<int> boxOf; // box index of each glyph
        std::vector<std::array<int, 5>> boxes; // advance, left, top, width, height
        std::vector<int> sizes; // coded bytes of each glyph
        std::vector<qint64> blockOffsets; // of glyph 32k's data, then the total
        std::vector<Page> pages;
        std::vector<uchar> lows;
        std::vector<quint32> bitWords;
        int boxBytes = 1; // bytes of a box index in an entry
        int sizeBytes = 1; // bytes of a coded size
        int largestBox = 0; // packed bytes of the largest box
        qint64 buffer = 0;
    };

    void encodeAll(Layout &layout);
    Layout layOut();
    QString internalText(const Layout &layout, TextSink &out) const;
    QString externalText(const Layout &layout) const;
    void buildImage(const Layout &layout);
    QString commonTables(const Layout &layout, bool withEntries, QString &text,
        TextSink *out) const;
    QString filled(QString piece, const Layout &layout) const;
    QString fontLines() const;

    const ConversionRequest &m_request;
    const bool m_external;
    const GlyphPlan *m_plan = nullptr;
    std::vector<Stored> m_glyphs;
    // The packed boxes in drawing order until the model is known, compressed a chunk at a time
    // to keep the memory low; then their coded boxes.
    std::unique_ptr<GlyphCodec::ModelBuilder> m_model;
    std::vector<QByteArray> m_chunks;
    QByteArray m_pending;
    std::vector<uchar> m_coded;
    int m_leftOut = 0;
    QByteArray m_image;
};
