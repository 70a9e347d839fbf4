// "外部字体": the layout of its flash image, for the tests that read one. The type itself (its
// row, writer and flash size) is externalwriter.cpp.
#pragma once

#include <QString>
#include <QtGlobal>

struct ConversionRequest;
struct GlyphPlan;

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

// Why the external types cannot take a request: its read function or header line, or an image
// that could pass 1 GB; empty when they can.
QString externalRefusal(const ConversionRequest &request, const GlyphPlan &plan);

// The CRC-32 of zlib and PNG (reflected polynomial 0xEDB88320), worked out by zlib.
quint32 crc32Of(const char *data, qint64 size);
