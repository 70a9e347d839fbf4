// The flash image of the external types: its layout, its header with the CRC-32 of the rest,
// the copy of that header and the functions that check it in the C file, and the image's file
// name in the file's comments.
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

struct ConversionRequest;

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

// Puts value into length bytes of bytes from at, the lowest byte first.
void putLittleEndian(QByteArray &bytes, int at, quint32 value, int length);

// Fills the 16-byte header at the start of a whole image (both external types lay it out so):
// the magic, the format version (u16), the glyph count (u16), the image's size (u32) and the
// CRC-32 of every byte after the header (u32), numbers little-endian.
void writeImageHeader(QByteArray &image, const char (&magic)[4], int format, int glyphCount);

// The C array NAME_header[16] with a copy of an image's header (magic, format, glyph count,
// size, CRC-32, as both external types lay it out), each field on a line with its meaning; the
// font name is fontName.
QString imageHeaderTable(const QByteArray &image, const QString &fontName);

// NAME_check() and NAME_verify() of a type with a flash image, for the font fontName: buffer
// is the array reads go to, readCall the start of a read's call before its offset and size
// ("__read_font(").
QString imageCheckFunctions(const QString &buffer, const QString &readCall,
    const QString &fontName);

// The flash image's file name as the comments of the types with an image give it: the request's
// imageFileName, or NAME.bin; control characters escaped and never a comment's end.
QString imageFileNameInComments(const ConversionRequest &request);

// The text of such a type with its image named fileName where the comments named the default
// NAME.bin (the window's save, when the source is saved under another name than NAME.c). Only
// "NAME.bin" standing alone is replaced, not as a part of a longer name.
QString withImageFileName(const QString &text, const QString &fontName, const QString &fileName);

// The CRC-32 of zlib and PNG (reflected polynomial 0xEDB88320), worked out by zlib.
quint32 crc32Of(const char *data, qint64 size);
