// Measuring, drawing and sampling the characters of a conversion.
#include "glyphpass.h"

#include "glyphrenderer.h"
#include "glyphnames.h"
#include "fontdpi.h"
#include "missingreport.h"
#include "printabletext.h"

#include <QFileInfo>
#include <QFontInfo>
#include <QFontMetrics>

#include <limits>
#include <memory>

namespace {

constexpr int U8Max = 255;

QString widthTooLargeMessage(QChar ch, int width)
{
    const QString code = QStringLiteral("U+%1").arg(ch.unicode(), 4, 16, QLatin1Char('0')).toUpper();
    return QStringLiteral("字符“%1”(%2)的宽度%3超过255/The width of %2 is %3, above 255")
        .arg(printedCharacter(ch), code, QString::number(width));
}

// Text for inside a C block comment: control characters escaped, no "*/", no "/*" (which
// -Wcomment warns of) and no trigraph "??/" that would join the next line.
QString commentSafe(const QString &text, int maxLength = 200)
{
    QString safe = printableText(text, maxLength);
    safe.replace(QLatin1String("*/"), QLatin1String("* /"));
    safe.replace(QLatin1String("/*"), QLatin1String("/ *"));
    safe.replace(QLatin1String("?\?/"), QLatin1String("?\? /"));
    return safe;
}

// The fonts of the extra sources and the font of each character.
void planSources(const ConversionRequest &request, const QFont &mainFont,
                 const QFontMetrics &mainMetrics, GlyphPlan &plan)
{
    plan.sources = loadFontSources(request.sources, mainFont, request.dpi);
    plan.sourceOf = assignCharacterSources(plan.characters, mainFont, plan.sources);
    plan.sourceHeights.fill(0, plan.sources.size());
    plan.sourceShifts.fill(0, plan.sources.size());
    for (int s = 0; s < plan.sources.size(); ++s) {
        const LoadedFontSource &source = plan.sources.at(s);
        if (!source.usable())
            continue;
        const QFontMetrics metrics(source.font);
        plan.sourceHeights[s] = metrics.height();
        plan.sourceShifts[s] = mainMetrics.ascent() + source.source.offset - metrics.ascent();
    }
}


// The edits of the request that apply to the plan's height and bpp, with the characters they
// add to the plan's end in code order; or why they do not apply.
void planGlyphEdits(const ConversionRequest &request, GlyphPlan &plan)
{
    if (plan.edits && plan.editsAdded > 0)
        plan.characters.chop(plan.editsAdded);
    plan.edits.reset();
    plan.editsFile.clear();
    plan.editsAdded = 0;
    plan.editsNotApplied.clear();
    const std::shared_ptr<const GlyphEdits> &edits = request.glyphEdits;
    if (!edits || edits->isEmpty())
        return;
    if (edits->height != plan.ySize || edits->bpp != plan.bpp) {
        const int count = edits->count();
        plan.editsNotApplied
            = QStringLiteral("%1 glyph edit%2 %3 for %4 px, %5 bpp; this conversion is %6 px, "
                             "%7 bpp: not applied")
                  .arg(count)
                  .arg(count == 1 ? QString() : QStringLiteral("s"))
                  .arg(count == 1 ? QStringLiteral("is") : QStringLiteral("are"))
                  .arg(edits->height)
                  .arg(edits->bpp)
                  .arg(plan.ySize)
                  .arg(plan.bpp);
        return;
    }
    plan.edits = edits;
    plan.editsFile = request.glyphEditsFile;
    for (const GlyphEdit &edit : edits->glyphs) {
        const QChar ch(edit.code);
        if (!plan.characters.contains(ch)) {
            plan.characters.append(ch);
            ++plan.editsAdded;
        }
    }
}

} // namespace

const GlyphEdit *glyphEditOf(const GlyphPlan &plan, ushort code)
{
    return plan.edits ? plan.edits->find(code) : nullptr;
}

QString glyphEditNote(const GlyphPlan &plan, ushort code)
{
    return glyphEditOf(plan, code) ? QStringLiteral(" (edited)") : QString();
}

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
    if (ch.isSurrogate())
        return QString::fromUtf8(QString(ch).toUtf8());
    return QString(ch);
}

ConversionResult::Status planDrawing(const ConversionRequest &request, GlyphPlan &plan,
                                     QString &message)
{
    using Status = ConversionResult::Status;
    plan.bpp = bppForIndex(request.bppIndex);
    const QFont mainFont = fontAtDpi(request.font, request.dpi);
    plan.drawFont = drawingFont(mainFont, plan.bpp);
    const QFontMetrics metrics(mainFont);
    plan.fontHeight = metrics.height();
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
    planGlyphEdits(request, plan);
    const int total = plan.characters.size();
    plan.sources.clear();
    plan.sourceOf.clear();
    plan.sourceHeights.clear();
    plan.sourceShifts.clear();
    if (!request.sources.isEmpty())
        planSources(request, mainFont, metrics, plan);
    std::vector<std::unique_ptr<QFontMetrics>> sourceMetrics(plan.sources.size());
    for (int s = 0; s < plan.sources.size(); ++s) {
        if (plan.sources.at(s).usable())
            sourceMetrics[s] = std::make_unique<QFontMetrics>(plan.sources.at(s).font);
    }
    plan.advances.resize(total);
    for (int k = 0; k < total; ++k) {
        const QChar ch = plan.characters.at(k);
        const int source = sourceOfCharacter(plan, k);
        const QFontMetrics &drawn = source >= 0 ? *sourceMetrics[source] : metrics;
        if (const GlyphEdit *edit = glyphEditOf(plan, ch.unicode())) {
            plan.advances[k] = edit->advance;
            continue;
        }
        const int advance = drawn.horizontalAdvance(QString(ch));
        if (advance > U8Max) {
            message = widthTooLargeMessage(ch, advance);
            return Status::TooLarge;
        }
        plan.advances[k] = advance;
    }
    return Status::Done;
}

ConversionResult::Status drawnCellOf(const ConversionRequest &request, QChar ch, DrawnCell &cell,
                                     QString &message)
{
    cell = DrawnCell();
    cell.character = ch;
    ConversionRequest drawn = request;
    drawn.glyphEdits.reset();
    drawn.glyphEditsFile.clear();
    GlyphPlan plan;
    plan.characters = QString(ch);
    const ConversionResult::Status status = planDrawing(drawn, plan, message);
    if (status != ConversionResult::Status::Done)
        return status;
    cell.bpp = plan.bpp;
    cell.rows = plan.ySize;
    const VerticalWindow window
        = verticalWindow(plan.fontHeight, plan.params.glyphHeight, plan.params.vOffset);
    cell.baseline = QFontMetrics(fontAtDpi(request.font, request.dpi)).ascent() - window.firstRow;
    cell.missing = !missingCharactersOf(plan, 1).isEmpty();
    runGlyphPass(plan, {}, [&cell](const SampledGlyph &glyph) {
        cell.advance = glyph.advance;
        cell.levels = glyph.levels;
        cell.source = glyph.source;
    });
    return status;
}

int runGlyphPass(const GlyphPlan &plan, const ConversionProgress &progress,
                 const std::function<void(const SampledGlyph &)> &visit)
{
    return runGlyphPass(plan, 0, plan.characters.size(), progress, visit);
}

int runGlyphPass(const GlyphPlan &plan, int from, int count, const ConversionProgress &progress,
                 const std::function<void(const SampledGlyph &)> &visit)
{
    GlyphRenderer renderer(plan.drawFont);
    // A renderer for each extra source, made when its first character comes.
    std::vector<std::unique_ptr<GlyphRenderer>> sourceRenderers(plan.sources.size());
    SampledGlyph glyph;
    const int total = plan.characters.size();
    from = qBound(0, from, total);
    const int end = from + qBound(0, count, total - from);
    for (int k = from; k < end; ++k) {
        if (progress && !progress(k, total))
            return k;
        glyph.position = k;
        glyph.character = plan.characters.at(k);
        glyph.advance = plan.advances[k];
        glyph.source = sourceOfCharacter(plan, k);
        if (const GlyphEdit *edit = glyphEditOf(plan, glyph.character.unicode())) {
            // The cell as edited: no drawing, and neither the offset nor the height moves it.
            const int top = topLevel(plan.bpp);
            glyph.advance = edit->advance;
            glyph.rows = plan.ySize;
            glyph.levels = edit->levels;
            glyph.coverage.resize(glyph.levels.size());
            for (int p = 0; p < glyph.levels.size(); ++p)
                glyph.coverage[p] = char(uchar(qBound(0, int(glyph.levels.at(p)), top) * 255 / top));
            visit(glyph);
            continue;
        }
        if (glyph.source >= 0) {
            const int s = glyph.source;
            if (!sourceRenderers[s])
                sourceRenderers[s] = std::make_unique<GlyphRenderer>(
                    drawingFont(plan.sources.at(s).font, plan.bpp));
            GlyphRenderer &drawer = *sourceRenderers[s];
            drawer.render(QString(glyph.character), glyph.advance, plan.sourceHeights[s]);
            sampleShiftedLevels(drawer.image(), glyph.advance, plan.sourceHeights[s],
                                glyph.advance > 0 ? plan.fontHeight : 0, plan.sourceShifts[s],
                                plan.params, glyph.levels, glyph.coverage);
            glyph.inkCut = inkOutsideWindow(drawer.image(), glyph.advance, plan.sourceHeights[s],
                                            glyph.advance > 0 ? plan.fontHeight : 0,
                                            plan.sourceShifts[s], plan.params);
            glyph.rows = glyph.advance > 0 ? glyph.levels.size() / glyph.advance : 0;
            visit(glyph);
            continue;
        }
        renderer.render(QString(glyph.character), glyph.advance, plan.fontHeight);
        sampleLevels(renderer.image(), glyph.advance, glyph.advance > 0 ? plan.fontHeight : 0,
                     plan.params, glyph.levels, glyph.coverage);
        glyph.inkCut = inkOutsideWindow(renderer.image(), glyph.advance, plan.fontHeight,
                                        glyph.advance > 0 ? plan.fontHeight : 0, 0, plan.params);
        glyph.rows = glyph.advance > 0 ? glyph.levels.size() / glyph.advance : 0;
        visit(glyph);
    }
    return end;
}

int sourceOfCharacter(const GlyphPlan &plan, int position)
{
    if (position < 0 || position >= plan.sourceOf.size())
        return MainFontSource;
    const int source = plan.sourceOf.at(position);
    return source >= 0 && !plan.sources.at(source).usable() ? MissingSource : source;
}

QString missingCharactersOf(const GlyphPlan &plan, int count)
{
    count = qBound(0, count, int(plan.characters.size()));
    QString missing = plan.sources.isEmpty()
        ? charactersMissingFrom(plan.drawFont, plan.characters.leftRef(count))
        : sourceShares(plan.characters.left(count), plan.sourceOf.mid(0, count), plan.sources)
              .missing;
    // An edited character has the cell its edit gives, whatever the fonts hold.
    if (plan.edits) {
        QString kept;
        for (const QChar ch : qAsConst(missing))
            if (!glyphEditOf(plan, ch.unicode()))
                kept += ch;
        missing = kept;
    }
    return missing;
}

QString glyphSourceNote(const GlyphPlan &plan, int position)
{
    if (plan.sources.isEmpty())
        return QString();
    const int source = sourceOfCharacter(plan, position);
    if (source >= 0)
        return commentSafe(fontSourceName(plan.sources.at(source).source));
    const QString main = commentSafe(plan.drawFont.family());
    return source == MissingSource ? main + QStringLiteral(" (missing)") : main;
}

QString fontSourcesComment(const GlyphPlan &plan, const QFont &mainFont)
{
    QString edits;
    if (plan.edits) {
        const int count = plan.edits->count();
        edits = QStringLiteral("/* 字模编辑/Glyph edits: ")
            + commentSafe(QFileInfo(plan.editsFile).fileName()) + QStringLiteral(": ")
            + QString::number(count) + (count == 1 ? QStringLiteral(" glyph") : QStringLiteral(" glyphs"))
            + (plan.editsAdded > 0 ? QStringLiteral(" (%1 added)").arg(plan.editsAdded) : QString())
            + QStringLiteral(" */\n\n");
    }
    if (plan.sources.isEmpty())
        return edits;
    const SourceShares shares = sourceShares(plan.characters, plan.sourceOf, plan.sources);
    const auto count = [](int n) {
        return QString::number(n) + (n == 1 ? QStringLiteral(" character") : QStringLiteral(" characters"));
    };
    QString text = edits + QStringLiteral("/* 字体来源/Font sources:\n");
    // A family that is not installed: the one drawn in its place.
    const QString substitute = substitutedFamily(mainFont);
    text += QStringLiteral(" * main: ")
            + commentSafe(substitute.isEmpty() ? mainFont.family() : substitute)
            + QStringLiteral(", ")
            + commentSafe(substitute.isEmpty() ? mainFont.styleName()
                                               : QFontInfo(mainFont).styleName())
            + QStringLiteral(", ")
            + (mainFont.pixelSize() > 0 ? QString::number(mainFont.pixelSize()) + QStringLiteral("px")
                                        : QString::number(mainFont.pointSize()) + QStringLiteral("pt"))
            + QStringLiteral(": ") + count(shares.mainCount) + QLatin1Char('\n');
    for (int s = 0; s < plan.sources.size(); ++s) {
        const LoadedFontSource &source = plan.sources.at(s);
        FontSource shown = source.source;
        if (source.usable() && shown.style.isEmpty())
            shown.style = source.raw.styleName();
        if (source.usable() && shown.size <= 0) { // the main font's size
            shown.pixels = mainFont.pixelSize() > 0;
            shown.size = shown.pixels ? mainFont.pixelSize() : mainFont.pointSize();
        }
        text += QStringLiteral(" * %1: ").arg(s + 1) + commentSafe(fontSourceDescription(shown))
                + QStringLiteral(": ")
                + (source.usable() ? count(shares.counts.at(s))
                                   : QStringLiteral("not used, ") + commentSafe(source.problem))
                + QLatin1Char('\n');
    }
    if (!shares.missing.isEmpty())
        text += QStringLiteral(" * missing (drawn by the main font): ") + count(shares.missing.size())
                + QLatin1Char('\n');
    text += QStringLiteral(" */\n\n");
    return text;
}

namespace {

// The file and face a font is drawn from: the file it was loaded from, else the one fontconfig
// finds for its family and style.
bool fontFileOf(const QString &loadedFile, const QFont &font, QString &file, int &face)
{
    if (!loadedFile.isEmpty()) {
        file = loadedFile;
        face = faceIndexOfFamily(file, font.family());
        return true;
    }
    return installedFontFile(font.family(), font.styleName(), file, face);
}

} // namespace

QVector<SymbolEntry> symbolEntriesOf(const ConversionRequest &request, const GlyphPlan &plan,
                                     int drawn)
{
    // The private-use codes of each font: index 0 is the main font, s + 1 the source s.
    QVector<QVector<uint>> codes(plan.sources.size() + 1);
    for (int k = 0; k < drawn && k < plan.characters.size(); ++k) {
        const uint code = plan.characters.at(k).unicode();
        if (isPrivateUseCode(code))
            codes[qMax(sourceOfCharacter(plan, k), MainFontSource) + 1].append(code);
    }
    QVector<SymbolEntry> entries;
    for (int font = 0; font < codes.size(); ++font) {
        if (codes.at(font).isEmpty())
            continue;
        QString file;
        int face = 0;
        QHash<uint, QString> names;
        const bool found = font == 0
            ? fontFileOf(request.fontFile, request.font, file, face)
            : fontFileOf(plan.sources.at(font - 1).source.file, plan.sources.at(font - 1).font,
                         file, face);
        if (found)
            names = glyphNamesFor(file, face, codes.at(font));
        for (const uint code : codes.at(font))
            entries.append({ code, names.value(code) });
    }
    return entries;
}

QString licenceNote(const QString &text)
{
    QString line = text.simplified();
    if (line.isEmpty())
        return QStringLiteral("not stated");
    if (line.size() > MaxLicenceNote) {
        int cut = line.lastIndexOf(QLatin1Char(' '), MaxLicenceNote);
        if (cut < MaxLicenceNote / 2)
            cut = MaxLicenceNote;
        if (line.at(cut - 1).isHighSurrogate())
            --cut;
        line = line.left(cut).trimmed() + QStringLiteral("...");
    }
    return commentSafe(line, std::numeric_limits<int>::max());
}

QString licenceComment(const ConversionRequest &request, const GlyphPlan &plan)
{
    QString text = QStringLiteral(
        "/* 许可/Licence:\n"
        " * 代码/Code: the code this tool writes into this file (decoders, lookups, glue) is yours "
        "to use without conditions.\n"
        " * 字形/Glyphs: drawn from the fonts below, whose licences apply.\n");
    // A font not loaded from a file is named and looked up as the face Qt draws it with, which
    // for a family that is not installed is another one.
    const auto fontLines = [&text](QString name, const QString &loadedFile, QFont font) {
        if (loadedFile.isEmpty()) {
            const QFontInfo drawn(font);
            font.setFamily(drawn.family());
            font.setStyleName(drawn.styleName());
            if (name.isEmpty()) {
                name = commentSafe(drawn.family());
                if (!drawn.styleName().isEmpty())
                    name += QStringLiteral(", ") + commentSafe(drawn.styleName());
            }
        }
        QString file;
        int face = 0;
        const FontLicence licence
            = fontFileOf(loadedFile, font, file, face) ? fontLicenceOf(file, face) : FontLicence();
        text += QStringLiteral(" * ") + name;
        if (licence.opened)
            text += QStringLiteral(" (") + commentSafe(QFileInfo(file).fileName())
                + QLatin1Char(')');
        text += QStringLiteral(":\n");
        if (!licence.opened) {
            text += QStringLiteral(" *   copyright and licence: not stated (font file not found)\n");
            return;
        }
        if (licence.copyright.trimmed().isEmpty() && licence.licence.trimmed().isEmpty()
            && licence.licenceUrl.trimmed().isEmpty()) {
            text += QStringLiteral(" *   copyright and licence: not stated\n");
            return;
        }
        text += QStringLiteral(" *   copyright: ") + licenceNote(licence.copyright)
            + QStringLiteral("\n *   licence: ") + licenceNote(licence.licence)
            + QStringLiteral("\n *   licence URL: ") + licenceNote(licence.licenceUrl)
            + QLatin1Char('\n');
    };

    // The main font draws its own characters and those no font has; a source that gives no
    // glyph is left out.
    SourceShares shares;
    if (!plan.sources.isEmpty())
        shares = sourceShares(plan.characters, plan.sourceOf, plan.sources);
    if (plan.sources.isEmpty() || shares.mainCount > 0 || !shares.missing.isEmpty()) {
        QString name;
        if (!request.fontFile.isEmpty()) {
            name = commentSafe(request.font.family());
            if (!request.font.styleName().isEmpty())
                name += QStringLiteral(", ") + commentSafe(request.font.styleName());
        }
        fontLines(name, request.fontFile, request.font);
    }
    for (int s = 0; s < plan.sources.size(); ++s) {
        const LoadedFontSource &source = plan.sources.at(s);
        if (source.usable() && shares.counts.value(s) > 0)
            fontLines(commentSafe(fontSourceName(source.source)), source.source.file, source.font);
    }
    text += QStringLiteral(" */\n\n");
    return text;
}
