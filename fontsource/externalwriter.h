// "外部字体": the glyphs go into a flash image (binary()); the C file keeps the runs of codes, a
// read function made of the settings' header line and read statement, and the glue that reads
// each glyph from the image when it is drawn.
#pragma once

#include "fontwriter.h"
#include "glyphcrop.h"

#include <vector>

// The image, numbers little-endian:
//   0   magic "QVEF", format version (u16), glyph count (u16), image size (u32), CRC-32 of
//       every byte after the header (u32)
//   16  one entry per glyph in code order: bitmap offset in the image (u32), advance, ink box
//       left, top, width, height (u8 each)
//   ... the ink boxes, packed as DrawBitmap takes them; a glyph without ink has none
namespace ExternalImage {
constexpr char Magic[4] = { 'Q', 'V', 'E', 'F' };
constexpr int FormatVersion = 1;
constexpr int HeaderSize = 16;
constexpr int EntrySize = 9;
} // namespace ExternalImage

// The CRC-32 of zlib and PNG (reflected polynomial 0xEDB88320).
quint32 crc32(const char *data, qint64 size);

class ExternalWriter : public FontWriter
{
public:
    explicit ExternalWriter(const ConversionRequest &request);

    QString refusal(const GlyphPlan &plan) const override;
    qint64 estimatedLength(const GlyphPlan &plan) const override;
    void begin(const GlyphPlan &plan, TextSink &out) override;
    void glyph(const SampledGlyph &glyph, TextSink &out) override;
    void finish(int drawn, TextSink &out) override;
    QByteArray binary() const override { return m_image; }

private:
    struct StoredGlyph
    {
        ushort code;
        uchar advance;
        GlyphBox box;
        int bitmapStart; // in m_bitmaps
        int bitmapSize;
    };

    void buildImage(std::vector<StoredGlyph> &glyphs);
    QString sourceText(const std::vector<StoredGlyph> &glyphs) const;

    const ConversionRequest &m_request;
    const GlyphPlan *m_plan = nullptr;
    std::vector<StoredGlyph> m_glyphs;
    QByteArray m_bitmaps; // packed boxes in drawing order
    QByteArray m_image;
    int m_largestBitmap = 0;
};
