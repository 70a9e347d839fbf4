// Sampling a rendered glyph into packed rows and their preview text.
#include "glyphsampler.h"

#include <QImage>
#include <QVarLengthArray>

namespace {

const char hexDigits[] = "0123456789abcdef";

void appendByte(QString &out, int byte)
{
    // The byte must lie in 0..255, since its upper part indexes hexDigits directly. The five
    // characters are what sampleGlyph() reserves per byte.
    const QChar text[5] = {QLatin1Char('0'), QLatin1Char('x'), QLatin1Char(hexDigits[byte >> 4]),
                           QLatin1Char(hexDigits[byte & 0xf]), QLatin1Char(',')};
    out.append(text, 5);
}

} // namespace

int topLevel(int bpp)
{
    return (1 << bpp) - 1;
}

int levelFor(int coverage, int top)
{
    // The division truncates, so only full coverage reaches the top level: at 2 bpp (top 3) 84
    // gives 0, 85 gives 1, 170 gives 2 and 254 still 2.
    return coverage * top / 255;
}

int bytesPerLine(int width, int bpp)
{
    const int bits = width * bpp;
    return bits / 8 + (bits % 8 != 0 ? 1 : 0);
}

QChar previewChar(int coverage)
{
    // The character follows the coverage, not the packed level, so even at 1 bpp the preview shows
    // four shades: coverage 200 packs as 0 but shows '%'.
    if (coverage >= 255)
        return QLatin1Char('@');
    if (coverage >= 171)
        return QLatin1Char('%');
    if (coverage >= 86)
        return QLatin1Char('+');
    return QLatin1Char('.');
}

VerticalWindow verticalWindow(int imageHeight, int glyphHeight, int vOffset)
{
    // With a 24-row cell, a glyph height of 16 and an offset of 2, the window starts at (8 >> 1) -
    // 2 = 2 and keeps rows 2 to 17. Starting higher in the cell is what moves the glyph down. The
    // first row may be negative; the sampler reads such rows as black.
    if (glyphHeight < imageHeight)
        return {((imageHeight - glyphHeight) >> 1) - vOffset, glyphHeight};
    return {-vOffset, imageHeight};
}

void sampleLevels(const QImage &image, int width, int height, const SampleParams &params,
                  QByteArray &levels, QByteArray &coverage)
{
    sampleShiftedLevels(image, width, height, height, 0, params, levels, coverage);
}

void sampleShiftedLevels(const QImage &image, int width, int imageHeight, int cellHeight, int shift,
                         const SampleParams &params, QByteArray &levels, QByteArray &coverage)
{
    Q_ASSERT(params.bpp == 1 || params.bpp == 2 || params.bpp == 4);
    Q_ASSERT(image.depth() == 32 || width <= 0 || imageHeight <= 0);
    Q_ASSERT(width <= image.width() && imageHeight <= image.height());

    if (width <= 0 || cellHeight <= 0) {
        levels.resize(0);
        coverage.resize(0);
        return; // an empty glyph has no rows at all
    }
    const int height = imageHeight;
    const VerticalWindow window = verticalWindow(cellHeight, params.glyphHeight, params.vOffset);
    const int top = topLevel(params.bpp);
    const CoverageFunc coverageOf = params.coverage;
    // Rows outside the image take whatever the coverage function gives for black, so they match
    // black pixels inside it.
    const int blank = coverageOf(0, 0, 0);
    levels.resize(window.rows * width);
    coverage.resize(window.rows * width);
    // The pointers are taken after both resizes, which may move the arrays' storage.
    uchar *level = reinterpret_cast<uchar *>(levels.data());
    uchar *value = reinterpret_cast<uchar *>(coverage.data());
    for (int r = 0; r < window.rows; ++r) {
        // Window row to cell row to image row: with firstRow 2 and shift 3, r = 0 reads y = -1, a
        // blank row, and r = 1 reads image row 0.
        const int y = window.firstRow + r - shift;
        const QRgb *line = (y >= 0 && y < height)
                               ? reinterpret_cast<const QRgb *>(image.constScanLine(y))
                               : nullptr;
        for (int x = 0; x < width; ++x) {
            const int c = line ? coverageOf(qRed(line[x]), qGreen(line[x]), qBlue(line[x])) : blank;
            *value++ = uchar(c);
            *level++ = uchar(levelFor(c, top));
        }
    }
}

void appendRowsText(QString &out, const uchar *levels, const uchar *coverage, int width, int rows,
                    int bpp)
{
    Q_ASSERT(bpp == 1 || bpp == 2 || bpp == 4);
    QVarLengthArray<QChar, 256> preview;
    for (int r = 0; r < rows; ++r) {
        if (r > 0)
            out.append(QLatin1Char('\n'));
        // The preview is collected beside the bytes because it follows them on the line.
        preview.resize(0);
        int accumulator = 0;
        int bits = 0;
        for (int x = 0; x < width; ++x) {
            const int level = *levels++;
            Q_ASSERT(level < (1 << bpp));
            preview.append(previewChar(*coverage++));
            // Earlier pixels move towards the high bits: at 2 bpp the levels 3, 0, 1, 2 pack to
            // 0xc6.
            accumulator = ((accumulator << bpp) | level) & 0xff;
            bits += bpp;
            // As bpp divides 8, no pixel straddles two bytes and the count meets every byte
            // boundary exactly.
            if (bits % 8 == 0) {
                appendByte(out, accumulator);
                accumulator = 0;
            }
        }
        if (bits % 8 != 0) {
            // Shifts a partial last byte up to its high bits: 10 pixels at 1 bpp leave two in the
            // second byte, and levels 1, 1 there end as 0xc0.
            while (bits % 8 != 0) {
                accumulator = (accumulator << bpp) & 0xff;
                bits += bpp;
            }
            appendByte(out, accumulator);
        }
        out.append(QLatin1String("  //"));
        out.append(preview.constData(), preview.size());
    }
}

void appendGlyphRows(QString &out, const QImage &image, int width, int height,
                     const SampleParams &params, QByteArray *levels)
{
    QByteArray ownLevels;
    QByteArray &sampled = levels ? *levels : ownLevels;
    QByteArray coverage;
    sampleLevels(image, width, height, params, sampled, coverage);
    // Also guards the division by width below, as a width of 0 leaves the array empty.
    if (sampled.isEmpty())
        return;
    appendRowsText(out, reinterpret_cast<const uchar *>(sampled.constData()),
                   reinterpret_cast<const uchar *>(coverage.constData()), width,
                   sampled.size() / width, params.bpp);
}

bool inkOutsideWindow(const QImage &image, int width, int imageHeight, int cellHeight, int shift,
                      const SampleParams &params)
{
    if (width <= 0 || cellHeight <= 0)
        return false;
    const VerticalWindow window = verticalWindow(cellHeight, params.glyphHeight, params.vOffset);
    const int top = topLevel(params.bpp);
    // Unlike the sampling functions, this one accepts a null coverage function and uses the
    // average.
    const CoverageFunc coverageOf = params.coverage ? params.coverage : coverageAverage;
    const int rows = qMin(imageHeight, image.height());
    const int columns = qMin(width, image.width());
    for (int y = 0; y < rows; ++y) {
        // The inverse of the sampler's y = row - shift, so both agree on which rows are kept.
        const int row = y + shift; // the cell row this image row lands on
        if (row >= window.firstRow && row < window.firstRow + window.rows)
            continue;
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < columns; ++x) {
            // Ink is judged after quantization: at 1 bpp a coverage of 254 gives level 0 and does
            // not count as cut off.
            if (levelFor(coverageOf(qRed(line[x]), qGreen(line[x]), qBlue(line[x])), top) > 0)
                return true;
        }
    }
    return false;
}

QString sampleGlyph(const QImage &image, int width, int height, const SampleParams &params,
                    QByteArray *levels)
{
    QString out;
    const int rows = verticalWindow(height, params.glyphHeight, params.vOffset).rows;
    // Per row: five characters a byte, four for "  //", one line feed and the preview. 16 pixels
    // at 1 bpp need 2 * 5 + 5 + 16 = 31.
    out.reserve(qMax(0, rows) * (bytesPerLine(width, params.bpp) * 5 + 5 + width));
    appendGlyphRows(out, image, width, height, params, levels);
    return out;
}
