// A conversion in order: plan the glyphs, check them against the type, draw each into the type's
// writer while the font model collects them, then let the writer finish from the model.
#include "conversiondriver.h"

#include "fixedtext.h"
#include "fontmodel.h"
#include "fonttype.h"
#include "fontwriter.h"
#include "glyphpass.h"
#include "missingreport.h"
#include "requestcheck.h"
#include "sourcefonts.h"
#include "textsink.h"

namespace {

const QChar LineFeed = QLatin1Char('\n');

} // namespace

ConversionResult::Status planGlyphs(const ConversionRequest &request, GlyphPlan &plan,
                                    QString &message)
{
    using Status = ConversionResult::Status;
    plan.characters = conversionCharacters(request.text, request.includeAscii);
    if (plan.characters.isEmpty())
        return Status::NothingToConvert;
    if (request.fontName.isEmpty())
        return Status::MissingFontName;
    if (const std::optional<ConversionResult> refused = refusedRequest(request)) {
        message = refused->message;
        return refused->status;
    }
    return planDrawing(request, plan, message);
}

ConversionResult writeFontSource(const ConversionRequest &request, TextSink &out,
                                 const ConversionProgress &progress)
{
    using Status = ConversionResult::Status;
    ConversionResult result;

    GlyphPlan plan;
    result.status = planGlyphs(request, plan, result.message);
    result.drawFont = plan.drawFont;
    result.fontHeight = plan.fontHeight;
    if (result.status != Status::Done)
        return result;
    const int total = plan.characters.size();
    result.planned = total;

    // A value no type has is written as the first type, whose text fontTypeText() gives it too.
    const FontTypeInfo *type = fontTypeInfo(request.type);
    const std::unique_ptr<FontWriter> writer
        = (type ? type : fontTypes().front())->makeWriter(request);
    result.message = writer->refusal(plan);
    const qint64 estimate = writer->estimatedLength(plan);
    result.estimatedLength = estimate;
    if (result.message.isEmpty() && out.lengthLimit() >= 0 && estimate > out.lengthLimit()) {
        result.overLengthLimit = true;
        result.message =
            QStringLiteral("生成的文件过大（约%1 MB）/The generated file would be too large "
                           "(about %1 MB)")
                .arg(estimate / (1000 * 1000));
    }
    if (!result.message.isEmpty()) {
        result.status = Status::TooLarge;
        return result;
    }

    // The first progress call comes before anything is written, so a cancel there leaves the
    // sink untouched.
    if (progress && !progress(0, total)) {
        result.status = Status::Cancelled;
        return result;
    }
    out.expect(estimate);
    FontModel model(plan, request.includeAscii, writer->modelContent());
    writer->begin(plan, out);
    bool first = true;
    result.drawn = runGlyphPass(
        plan,
        [&](int position, int total) {
            if (first) { // already asked above
                first = false;
                return true;
            }
            return !progress || progress(position, total);
        },
        [&](const SampledGlyph &glyph) {
            model.add(glyph);
            writer->glyph(glyph, out);
            result.lastCharacter = QString(glyph.character);
            result.lastAdvance = glyph.advance;
            if (glyph.inkCut) {
                if (result.cutGlyphs++ < CutCharactersListed)
                    result.cutCharacters += glyph.character;
            }
        });
    model.finish(result.drawn);
    // After a whole glyph pass the writer's finishing is asked about too, so that a cancel there
    // takes effect at once; it leaves no file. After a cancel in the pass, finishing the file of
    // the glyphs drawn is what the cancel asked for: it is told about as often (so that a window
    // keeps taking its events while a large compressed font is coded), but the answer is not
    // asked for again.
    if (progress && result.drawn == total) {
        writer->setKeepGoing([&progress, total] { return progress(total, total); });
    } else if (progress && result.drawn > 0) {
        const int drawn = result.drawn;
        writer->setKeepGoing([&progress, drawn, total] {
            progress(drawn, total);
            return true;
        });
    }
    writer->finish(model, out);
    if (writer->stopped()) {
        result.status = Status::Cancelled;
        result.drawn = 0;
        result.lastCharacter.clear();
        result.lastAdvance = 0;
        return result;
    }
    result.glyphs = model.foundCount();
    // A file cut short says so at the top: every type's file starts with the fixed header comment
    // and a line feed, which stay as they are, and the line follows them.
    if (result.drawn < total)
        out.insert(FixedText::headerComment().size() + 1,
                   partialFileLine(result.drawn, total) + LineFeed);
    result.binary = writer->binary();
    result.missingCharacters = missingCharactersOf(plan, result.drawn);
    if (!plan.sources.isEmpty()) {
        result.sourceProblems = fontSourceProblems(plan.sources);
        result.sourceCounts
            = sourceShares(plan.characters.left(result.drawn), plan.sourceOf.mid(0, result.drawn),
                           plan.sources)
                  .counts;
    }
    result.symbols = symbolEntriesOf(request, plan, result.drawn);
    result.glyphEditsNotApplied = plan.editsNotApplied;
    if (plan.edits) {
        for (int k = 0; k < result.drawn; ++k)
            if (glyphEditOf(plan, plan.characters.at(k).unicode()))
                ++result.glyphEditsApplied;
        result.glyphEditsAdded = qBound(0, result.drawn - (total - plan.editsAdded), plan.editsAdded);
    }
    result.status = result.drawn < total ? Status::Cancelled : Status::Done;
    return result;
}

ConversionResult writeFontSource(const ConversionRequest &request,
                                 const ConversionProgress &progress)
{
    QString text;
    StringSink sink(text);
    ConversionResult result = writeFontSource(request, sink, progress);
    if (result.status == ConversionResult::Status::Cancelled && result.drawn == 0)
        text.clear(); // what an unfinished writer left is no file
    result.text = std::move(text);
    return result;
}
