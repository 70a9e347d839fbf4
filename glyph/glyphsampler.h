// Sampling a rendered glyph: coverage, quantization to bpp levels, packing and the rows text.
#pragma once

#include "coverage.h"

#include <QByteArray>
#include <QString>

class QImage;

struct SampleParams
{
    int bpp = 1;           // 1, 2 or 4
    int glyphHeight = 999; // rows wanted ("字模高度")
    int vOffset = 0;       // moves the glyph down by this many rows ("垂直偏移")
    CoverageFunc coverage = coverageAverage;
};

// Packing contract: bpp is 1, 2 or 4; a level is below 1 << bpp; the first pixel of a row takes
// the most significant bits of its first byte; each row is padded with zero bits to whole bytes.
int topLevel(int bpp);
int levelFor(int coverage, int top);
int bytesPerLine(int width, int bpp);
QChar previewChar(int coverage);

// Rows of the image that a glyph keeps: H rows centred in the font height when H is smaller,
// all of them otherwise, shifted by the vertical offset.
struct VerticalWindow
{
    int firstRow = 0;
    int rows = 0;
};
VerticalWindow verticalWindow(int imageHeight, int glyphHeight, int vOffset);

// Samples the top-left width x height pixels of a 32-bit image and returns the glyph rows text:
// one line per row, "0x%02x," per byte, "  //" and a preview character per pixel. Rows outside
// the image read as black. When levels is given it receives width levels per sampled row.
QString sampleGlyph(const QImage &image, int width, int height, const SampleParams &params,
                    QByteArray *levels = nullptr);

// The levels and coverage values of the rows a glyph keeps, width of each per row, row after
// row; rows outside the image read as black. Both arrays are resized to rows x width.
void sampleLevels(const QImage &image, int width, int height, const SampleParams &params,
                  QByteArray &levels, QByteArray &coverage);

// The same for a glyph drawn from another font into an image of that font's height: the rows
// are those a glyph of cellHeight keeps, and row y of the cell reads row y - shift of the image
// (rows outside the image read as black). With shift 0 and imageHeight equal to cellHeight it
// samples exactly as sampleLevels.
void sampleShiftedLevels(const QImage &image, int width, int imageHeight, int cellHeight, int shift,
                         const SampleParams &params, QByteArray &levels, QByteArray &coverage);

// Whether the image holds ink (a pixel of a level above 0) in a row the same sampling leaves out:
// the glyph height or the vertical offset cut the glyph.
bool inkOutsideWindow(const QImage &image, int width, int imageHeight, int cellHeight, int shift,
                      const SampleParams &params);

// The rows text of sampled levels: bytes packed at bpp with the preview characters of the
// coverage values, one line per row, no line feed after the last.
void appendRowsText(QString &out, const uchar *levels, const uchar *coverage, int width, int rows,
                    int bpp);

// The same rows text, appended to out.
void appendGlyphRows(QString &out, const QImage &image, int width, int height,
                     const SampleParams &params, QByteArray *levels = nullptr);
