// "压缩内部字体" and "压缩外部字体": the layout of the compressed external type's flash image,
// for the tests that read one. The two types themselves (their rows, writer and flash sizes) are
// compressedwriter.cpp: the compact and the external type with every glyph's ink box coded by
// GlyphCodec. Both keep the coder's model, the distinct boxes (advance, left, top, width, height)
// and the pages of codes in the C file; a glyph's entry is its box index and its coded size, with
// the data offset of every 32nd glyph. The internal one keeps everything in the C file, the
// external one the entries and the coded boxes in a flash image.
#pragma once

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
