// Cropping a sampled glyph to the box of its ink, and packing that box, for the types that
// store only the ink of each glyph.
#pragma once

#include "glyphpass.h"

#include <QByteArray>

// The smallest box of the glyph's cell that holds every non-zero level, in pixels from the
// cell's top-left corner; a glyph without ink has an empty box (width and height 0, at 0, 0).
struct GlyphBox
{
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool isEmpty() const { return width == 0 || height == 0; }
};

GlyphBox inkBox(const SampledGlyph &glyph);

// The box's levels packed at bpp as the bitmap formats want them: the first pixel of a row in
// the most significant bits, each row padded with zero bits to whole bytes.
QByteArray packedBox(const SampledGlyph &glyph, const GlyphBox &box, int bpp);
