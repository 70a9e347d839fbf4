// Measuring, drawing and sampling the characters of a conversion.
#include "glyphpass.h"

#include "glyph/glyphrenderer.h"
#include "requestcheck.h"

#include <QFontMetrics>

namespace {

// Plans a conversion and then walks its characters, handing each sampled glyph to a callback.
// planGlyphs collects the characters, applies the refusals and passes on to planDrawing, which
// fills in the fonts, heights, sampling parameters and advances. runGlyphPass takes its sizes from
// that plan, so planning has to end with Done first.
constexpr int U8Max = 255;

QString widthTooLargeMessage(QChar ch, int width)
{
    // Four hex digits, zero padded: the letter a gives "U+0061".
    const QString code = QStringLiteral("U+%1").arg(ch.unicode(), 4, 16, QLatin1Char('0')).toUpper();
    return QStringLiteral("字符“%1”(%2)的宽度%3超过255/The width of %2 is %3, above 255")
        .arg(printedCharacter(ch), code, QString::number(width));
}

} // namespace

void appendHex4(QString &out, ushort code)
{
    static const char digits[] = "0123456789abcdef";
    out.append(QLatin1Char(digits[(code >> 12) & 0xf]));
    out.append(QLatin1Char(digits[(code >> 8) & 0xf]));
    out.append(QLatin1Char(digits[(code >> 4) & 0xf]));
    out.append(QLatin1Char(digits[code & 0xf]));
}

QString printedCharacter(QChar ch)
{
    // A lone surrogate has no valid UTF-8 form, so the round trip swaps it for a substitute.
    if (ch.isSurrogate())
        return QString::fromUtf8(QString(ch).toUtf8());
    return QString(ch);
}

ConversionResult::Status planGlyphs(const ConversionRequest &request, GlyphPlan &plan,
                                    QString &message)
{
    using Status = ConversionResult::Status;
    plan.characters = conversionCharacters(request.text, request.includeAscii);
    if (plan.characters.isEmpty())
        return Status::NothingToConvert;
    // This status and the one above leave message untouched; the later refusals fill it.
    if (request.fontName.isEmpty())
        return Status::MissingFontName;
    if (const std::optional<ConversionResult> refused = refusedRequest(request)) {
        message = refused->message;
        return refused->status;
    }
    return planDrawing(request, plan, message);
}

ConversionResult::Status planDrawing(const ConversionRequest &request, GlyphPlan &plan,
                                     QString &message)
{
    using Status = ConversionResult::Status;
    plan.bpp = bppForIndex(request.bppIndex);
    plan.drawFont = drawingFont(request.font, plan.bpp);
    const QFontMetrics metrics(request.font);
    plan.fontHeight = metrics.height();
    // The smaller height wins: 20 asked of a font 16 high gives 16, and 12 gives 12. fontHeight
    // itself stays whole, because glyphs are rendered at that height.
    plan.ySize = qMin(request.glyphHeight, plan.fontHeight);
    plan.params.bpp = plan.bpp;
    plan.params.glyphHeight = request.glyphHeight;
    plan.params.vOffset = request.vOffset;
    plan.params.coverage = request.coverage ? request.coverage : coverageAverage;

    // The u8 fields of every output type's tables: a glyph too wide or too tall is refused
    // before anything is drawn.
    if (plan.ySize > U8Max) {
        message = QStringLiteral("字模高度%1超过255/The glyph height %1 is above 255").arg(plan.ySize);
        return Status::TooLarge;
    }
    const int total = plan.characters.size();
    plan.advances.resize(total);
    for (int k = 0; k < total; ++k) {
        const QChar ch = plan.characters.at(k);
        const int advance = metrics.horizontalAdvance(QString(ch));
        if (advance > U8Max) {
            message = widthTooLargeMessage(ch, advance);
            return Status::TooLarge;
        }
        // Advances share their index with plan.characters, which runGlyphPass relies on.
        plan.advances[k] = advance;
    }
    return Status::Done;
}

int runGlyphPass(const GlyphPlan &plan, const ConversionProgress &progress,
                 const std::function<void(const SampledGlyph &)> &visit)
{
    GlyphRenderer renderer(plan.drawFont);
    // One glyph object serves the whole pass, so a visitor that wants to keep its data has to copy
    // it.
    SampledGlyph glyph;
    const int total = plan.characters.size();
    for (int k = 0; k < total; ++k) {
        // Stopping here returns the number of glyphs already visited: a refusal at k = 3 means
        // glyphs 0 to 2 were handed over.
        if (progress && !progress(k, total))
            return k;
        glyph.position = k;
        glyph.character = plan.characters.at(k);
        glyph.advance = plan.advances[k];
        renderer.render(QString(glyph.character), glyph.advance, plan.fontHeight);
        // A character without width is sampled with height 0 and is still visited, so positions
        // stay in step.
        sampleLevels(renderer.image(), glyph.advance, glyph.advance > 0 ? plan.fontHeight : 0,
                     plan.params, glyph.levels, glyph.coverage);
        // Rows follow from the sample count: 120 levels at advance 10 make 12 rows. The test also
        // keeps a zero advance out of the division.
        glyph.rows = glyph.advance > 0 ? glyph.levels.size() / glyph.advance : 0;
        visit(glyph);
    }
    return total;
}
