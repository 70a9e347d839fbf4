// Sampling a rendered glyph into packed rows and their preview text.
#include "glyphsampler.h"

#include <QImage>
#include <QVarLengthArray>

namespace {

const char hexDigits[] = "0123456789abcdef";

void appendByte(QString &out, int byte)
{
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
    return coverage * top / 255;
}

int bytesPerLine(int width, int bpp)
{
    const int bits = width * bpp;
    return bits / 8 + (bits % 8 != 0 ? 1 : 0);
}

QChar previewChar(int coverage)
{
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
    if (glyphHeight < imageHeight)
        return {((imageHeight - glyphHeight) >> 1) - vOffset, glyphHeight};
    return {-vOffset, imageHeight};
}

void appendGlyphRows(QString &out, const QImage &image, int width, int height,
                     const SampleParams &params, QByteArray *levels)
{
    Q_ASSERT(params.bpp == 1 || params.bpp == 2 || params.bpp == 4);
    Q_ASSERT(image.depth() == 32 || width == 0 || height == 0);
    Q_ASSERT(width <= image.width() && height <= image.height());

    if (levels)
        levels->clear();
    if (width <= 0 || height <= 0)
        return; // an empty glyph has no rows at all

    const VerticalWindow window = verticalWindow(height, params.glyphHeight, params.vOffset);
    const int bpp = params.bpp;
    const int top = topLevel(bpp);
    const CoverageFunc coverage = params.coverage;
    const int blank = coverage(0, 0, 0);
    if (levels)
        levels->reserve(window.rows * width);

    QVarLengthArray<QChar, 256> preview;
    for (int r = 0; r < window.rows; ++r) {
        const int y = window.firstRow + r;
        const QRgb *line = (y >= 0 && y < height)
                               ? reinterpret_cast<const QRgb *>(image.constScanLine(y))
                               : nullptr;
        if (r > 0)
            out.append(QLatin1Char('\n'));
        preview.resize(0);
        int accumulator = 0;
        int bits = 0;
        for (int x = 0; x < width; ++x) {
            const int value =
                line ? coverage(qRed(line[x]), qGreen(line[x]), qBlue(line[x])) : blank;
            preview.append(previewChar(value));
            const int level = levelFor(value, top);
            Q_ASSERT(level < (1 << bpp));
            if (levels)
                levels->append(char(level));
            accumulator = ((accumulator << bpp) | level) & 0xff;
            bits += bpp;
            if (bits % 8 == 0) {
                appendByte(out, accumulator);
                accumulator = 0;
            }
        }
        if (bits % 8 != 0) {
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

QString sampleGlyph(const QImage &image, int width, int height, const SampleParams &params,
                    QByteArray *levels)
{
    QString out;
    const int rows = verticalWindow(height, params.glyphHeight, params.vOffset).rows;
    out.reserve(qMax(0, rows) * (bytesPerLine(width, params.bpp) * 5 + 5 + width));
    appendGlyphRows(out, image, width, height, params, levels);
    return out;
}
