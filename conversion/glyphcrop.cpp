// Ink boxes and their packed rows.
#include "glyphcrop.h"

// Finds the smallest rectangle around a sampled glyph's non-zero levels, then packs just that
// rectangle into bits. Both functions read the levels as one byte per pixel, advance bytes to a
// row, and packedBox needs a box that lies inside the cell.
GlyphBox inkBox(const SampledGlyph &glyph)
{
    const int width = glyph.advance;
    // The limits start inverted, so the first ink pixel sets all four, and right stays -1 without
    // ink.
    int left = width, right = -1, top = glyph.rows, bottom = -1;
    const char *levels = glyph.levels.constData();
    for (int y = 0; y < glyph.rows; ++y) {
        const char *row = levels + y * width;
        for (int x = 0; x < width; ++x) {
            if (row[x] == 0)
                continue;
            left = qMin(left, x);
            right = qMax(right, x);
            top = qMin(top, y);
            bottom = y;
        }
    }
    if (right < 0)
        return GlyphBox();
    return GlyphBox{left, top, right - left + 1, bottom - top + 1};
}

QByteArray packedBox(const SampledGlyph &glyph, const GlyphBox &box, int bpp)
{
    Q_ASSERT(bpp == 1 || bpp == 2 || bpp == 4);
    const int lineBytes = bytesPerLine(box.width, bpp);
    QByteArray packed(lineBytes * box.height, '\0');
    uchar *out = reinterpret_cast<uchar *>(packed.data());
    for (int y = 0; y < box.height; ++y) {
        const char *row = glyph.levels.constData() + (box.top + y) * glyph.advance + box.left;
        uchar *line = out + y * lineBytes;
        for (int x = 0; x < box.width; ++x) {
            const int bit = x * bpp;
            // At 2 bpp pixel 5 starts at bit 10, so it goes into byte 1 shifted left by 8 - 2 - 2
            // = 4. A level wider than bpp bits would spill into its neighbour.
            line[bit / 8] |= uchar(row[x] << (8 - bpp - bit % 8));
        }
    }
    return packed;
}
