// A conversion in order: plan the glyphs, check them against the type, then draw each into the
// type's writer.
#include "fontsourcewriter.h"

#include "compactwriter.h"
#include "compressedwriter.h"
#include "externalwriter.h"
#include "glyphpass.h"
#include "internalwriter.h"
#include "missingreport.h"
#include "textsink.h"

#include <vector>

namespace {

const QChar LineFeed = QLatin1Char('\n');

} // namespace

int bppForIndex(int bppIndex)
{
    // Index 0 and any index other than 1 and 2 give 1 bit per pixel, so the result is 1, 2 or 4
    // for every input.
    switch (bppIndex) {
    case 1:
        return 2;
    case 2:
        return 4;
    default:
        return 1;
    }
}

QString conversionCharacters(const QString &text, bool includeAscii)
{
    // One flag per UTF-16 unit finds repeats without searching the result, and the first
    // occurrence fixes a character's place: "BAB" without the ASCII block gives "BA". Marking 0 as
    // seen keeps NUL out of the result.
    std::vector<bool> seen(0x10000, false);
    seen[0] = true;
    QString characters;
    characters.reserve(text.size() + 96);
    // The block goes in first and is marked as seen, so the text's own characters from 0x20 to
    // 0x7f add nothing. It has 0x7f - 0x20 + 1 = 96 characters, the extra room reserved above.
    if (includeAscii) {
        for (ushort code = 0x20; code <= 0x7f; ++code) {
            characters.append(QChar(code));
            seen[code] = true;
        }
    }
    for (QChar ch : text) {
        if (seen[ch.unicode()])
            continue;
        seen[ch.unicode()] = true;
        characters.append(ch);
    }
    return characters;
}

QString normalizedInputText(QString text)
{
    if (text.startsWith(QChar(0xfeff)))
        text.remove(0, 1);
    // Pairs have to collapse before the loop, which turns a lone carriage return into a line feed:
    // "a\r\nb" would otherwise end up with two line ends.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    for (QChar &ch : text) {
        switch (ch.unicode()) {
        case '\r':
        case QChar::ParagraphSeparator:
        case QChar::LineSeparator:
        case 0xfdd0: // the document's frame markers read as line ends too
        case 0xfdd1:
            ch = LineFeed;
            break;
        case QChar::Nbsp:
            ch = QLatin1Char(' ');
            break;
        default:
            break;
        }
    }
    return text;
}

QString fontTypeText(FontType type)
{
    switch (type) {
    case FontType::Internal:
        // Internal leaves the switch and takes the return at the end, as would a value outside the
        // enum. Without a default label, a compiler that checks enum switches can report a new
        // type that has no case.
        break;
    case FontType::Compact:
        return QStringLiteral("紧凑内部字体");
    case FontType::External:
        return QStringLiteral("外部字体");
    case FontType::Compressed:
        return QStringLiteral("压缩内部字体");
    case FontType::ExternalCompressed:
        return QStringLiteral("压缩外部字体");
    }
    return QStringLiteral("内部字体");
}

std::unique_ptr<FontWriter> makeFontWriter(const ConversionRequest &request)
{
    switch (request.type) {
    case FontType::Internal:
        break;
    case FontType::Compact:
        return std::make_unique<CompactWriter>(request);
    case FontType::External:
        return std::make_unique<ExternalWriter>(request);
    case FontType::Compressed:
        return std::make_unique<CompressedWriter>(request, false);
    case FontType::ExternalCompressed:
        return std::make_unique<CompressedWriter>(request, true);
    }
    return std::make_unique<InternalWriter>(request);
}

ConversionResult writeFontSource(const ConversionRequest &request, TextSink &out,
                                 const ConversionProgress &progress)
{
    using Status = ConversionResult::Status;
    ConversionResult result;

    GlyphPlan plan;
    result.status = planGlyphs(request, plan, result.message);
    // Copied before the status check, so a caller sees the font and height held by the plan even
    // when planning did not succeed.
    result.drawFont = plan.drawFont;
    result.fontHeight = plan.fontHeight;
    if (result.status != Status::Done)
        return result;

    const std::unique_ptr<FontWriter> writer = makeFontWriter(request);
    // The message doubles as the refusal flag: any text in it ends the conversion as TooLarge. A
    // refusal by the type goes before the length check, and overLengthLimit is then not set here.
    result.message = writer->refusal(plan);
    const qint64 estimate = writer->estimatedLength(plan);
    result.estimatedLength = estimate;
    // A negative limit means no limit, and an estimate equal to the limit still passes.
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
    if (progress && !progress(0, plan.characters.size())) {
        result.status = Status::Cancelled;
        return result;
    }
    out.expect(estimate);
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
            writer->glyph(glyph, out);
            result.lastCharacter = QString(glyph.character);
            result.lastAdvance = glyph.advance;
        });
    // Runs after a cancel too, since the writer has to close its tables for the glyphs drawn. The
    // binary is fetched only afterwards, when the writer has its final count.
    writer->finish(result.drawn, out);
    result.binary = writer->binary();
    result.missingCharacters = missingCharactersOf(plan, result.drawn);
    if (!plan.sources.isEmpty()) {
        result.sourceProblems = fontSourceProblems(plan.sources);
        // Both lists are cut to the drawn count, so entry k of one still belongs to entry k of the
        // other.
        result.sourceCounts
            = sourceShares(plan.characters.left(result.drawn), plan.sourceOf.mid(0, result.drawn),
                           plan.sources)
                  .counts;
    }
    result.symbols = symbolEntriesOf(request, plan, result.drawn);
    // The count decides, not the progress answer: a conversion that drew every planned glyph is
    // Done.
    result.status = result.drawn < plan.characters.size() ? Status::Cancelled : Status::Done;
    return result;
}

ConversionResult writeFontSource(const ConversionRequest &request,
                                 const ConversionProgress &progress)
{
    // The sink fills this string during the call, so it is moved into the result only after that.
    // A conversion that ends before the writer begins leaves it empty.
    QString text;
    StringSink sink(text);
    ConversionResult result = writeFontSource(request, sink, progress);
    result.text = std::move(text);
    return result;
}
