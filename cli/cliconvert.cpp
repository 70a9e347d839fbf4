// A run of the command line: from its inputs through the conversion to its outputs.
#include "cliconvert.h"

#include "cliinputs.h"
#include "climessages.h"
#include "clioutputs.h"
#include "clisettings.h"
#include "clisystem.h"
#include "glyphedits.h"
#include "missingreport.h"
#include "printabletext.h"
#include "sourcefonts.h"
#include "symbolsheader.h"
#include "textdecoding.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QMap>

#include <cstdio>
#include <limits>
#include <optional>

namespace {

using namespace Cli;

constexpr int MissingListed = 10; // missing characters named in the report
constexpr int MissingPlacesListed = 50; // lines naming where missing characters first appear
constexpr int ProgressIntervalMs = 100;
constexpr int ProgressBarWidth = 40;

QString missingReport(const QString &family, const QString &missing)
{
    QString report = QStringLiteral("the font %1 lacks %2 character%3, drawn from another font: %4")
                         .arg(quoted(family), QString::number(missing.size()),
                             missing.size() == 1 ? QString() : QStringLiteral("s"),
                             listedMissingCharacters(missing, MissingListed));
    if (missing.size() > MissingListed)
        report += QStringLiteral(" and %1 more").arg(missing.size() - MissingListed);
    return report;
}

QString aboveBmpReport(const QVector<uint> &codes)
{
    QString report = QStringLiteral("%1 character%2 above U+FFFF, which the 16-bit tables store as "
                                    "two halves that a firmware looking a character up by its "
                                    "code point will not find: %3")
                         .arg(QString::number(codes.size()),
                             codes.size() == 1 ? QString() : QStringLiteral("s"),
                             listedCharactersAboveBmp(codes, MissingListed));
    if (codes.size() > MissingListed)
        report += QStringLiteral(" and %1 more").arg(codes.size() - MissingListed);
    return report;
}

// A bar on standard error, redrawn in place, when standard error is a terminal.
class ProgressBar
{
public:
    ProgressBar()
        : m_enabled(standardErrorIsTerminal())
    {
        m_sinceDrawn.start();
    }
    ~ProgressBar()
    {
        if (m_drawn)
            std::fprintf(stderr, "\r%*s\r", ProgressBarWidth + 24, "");
    }

    bool update(int position, int total)
    {
        if (!m_enabled || total <= 0 || (m_drawn && m_sinceDrawn.elapsed() < ProgressIntervalMs))
            return true;
        const int filled = int(qint64(position) * ProgressBarWidth / total);
        const QByteArray bar = QByteArray(filled, '#') + QByteArray(ProgressBarWidth - filled, '-');
        std::fprintf(stderr, "\r[%s] %3d%% %d/%d", bar.constData(),
            int(qint64(position) * 100 / total), position, total);
        std::fflush(stderr);
        m_drawn = true;
        m_sinceDrawn.restart();
        return true;
    }

private:
    bool m_enabled;
    bool m_drawn = false;
    QElapsedTimer m_sinceDrawn;
};

// Lines in the form compilers use, "FILE:LINE: note: ...", naming where each missing character
// taken from a file first appears: --text-file, then --chars-from. Characters of --text, of a
// built-in set or of the ASCII block have no such place.
QStringList missingPlaceNotes(const QString &missing, const CliOptions &options,
                              const QString &fileText, const CharCollection &collection)
{
    QMap<QChar, CharacterPlace> placeOf;
    for (int i = 0; i < collection.added.size() && i < collection.places.size(); ++i)
        placeOf.insert(collection.added.at(i), collection.places.at(i));
    if (options.textFile && *options.textFile != QLatin1String("-") && !fileText.isEmpty()) {
        const LineIndex lines(fileText);
        for (const QChar c : missing) {
            const int at = fileText.indexOf(c);
            if (at >= 0)
                placeOf.insert(c, CharacterPlace { *options.textFile, lines.lineOf(at) });
        }
    }
    // One line per place, in the order the characters are missing.
    QStringList order;
    QMap<QString, QStringList> charactersAt;
    for (const QChar c : missing) {
        const auto place = placeOf.constFind(c);
        if (place == placeOf.constEnd())
            continue;
        const QString where = QStringLiteral("%1:%2")
                                  .arg(QDir::toNativeSeparators(place->path))
                                  .arg(place->line);
        if (!charactersAt.contains(where))
            order << where;
        charactersAt[where] << listedMissingCharacters(QString(c), 1);
    }
    QStringList notes;
    for (const QString &where : qAsConst(order)) {
        if (notes.size() == MissingPlacesListed) {
            notes << QStringLiteral("note: %1 more places not listed").arg(order.size() - notes.size());
            break;
        }
        const QStringList &characters = charactersAt[where];
        notes << QStringLiteral("%1: note: %2 first appear%3 here, not drawn by the font")
                     .arg(where, characters.join(QStringLiteral(", ")),
                         characters.size() == 1 ? QStringLiteral("s") : QString());
    }
    return notes;
}

} // namespace

namespace Cli {

int listOutputs(const CliOptions &options, SettingsRecord record)
{
    applyCliOptions(options, record);
    const bool external = writesImage(FontType(record.Type));
    QStringList outputs;
    if (options.output && *options.output != QLatin1String("-"))
        outputs << cleanPath(*options.output);
    if (external) {
        const QString image = imagePath(options);
        if (image.isEmpty())
            return fail(QStringLiteral("the flash image of an external font needs --bin-output "
                                       "when the source goes to standard output"));
        outputs << cleanPath(image);
    } else if (options.binOutput) {
        return fail(binOutputMisuse());
    }
    // One a line: a name holding a line break or another control character is shown escaped.
    for (const QString &output : qAsConst(outputs)) {
        const QString shown = hasControlCharacter(output)
            ? printableText(output, std::numeric_limits<int>::max())
            : output;
        std::printf("%s\n", QFile::encodeName(shown).constData());
    }
    return 0;
}

int convert(const CliOptions &options, SettingsRecord record, QStringList notices)
{
    QString text;
    if (options.textFile) {
        QByteArray bytes;
        QString problem;
        const QString source = *options.textFile == QLatin1String("-")
            ? QStringLiteral("standard input")
            : QStringLiteral("text file ") + quoted(*options.textFile);
        if (!readTextFile(*options.textFile, bytes, problem))
            return fail(QStringLiteral("cannot read %1: %2").arg(source, problem));
        if (!decodeInputText(bytes, text))
            return fail(QStringLiteral("%1 is not valid UTF-8, UTF-16 with a byte-order mark or "
                                       "GB 18030")
                            .arg(source));
    } else if (options.text) {
        text = normalizedInputText(*options.text);
    }
    const QString fileText = options.textFile ? text : QString();
    CharCollection collection;
    const QString sourceProblem = appendCharacterSources(options, text, &collection);
    if (!sourceProblem.isEmpty())
        return fail(sourceProblem);

    applyCliOptions(options, record);

    if (!record.FontFile.isEmpty()) {
        const QString &path = record.FontFile;
        const QString from = options.fontFile ? QString()
                                              : QStringLiteral(" (the settings file's FontFile)");
        QString problem;
        if (loadFontFile(path, nullptr, &problem).isEmpty())
            return fail(QStringLiteral("font file %1%2 cannot be loaded: %3")
                            .arg(quoted(path), from, problem));
        // --font-file without --family or --style takes the file's first face, as the window's
        // "从文件加载字体..." does; a settings file's FontFile keeps its family and style where the
        // file has them.
        const FontFileFace face = fontFileFace(path,
            options.fontFile && !options.family ? QString() : record.FontFamily,
            options.fontFile && !options.style ? QString() : record.FontStyle);
        // A --family the file does not hold is an installed one, drawn as it is named.
        if (!options.fontFile || !options.family
            || face.family.compare(record.FontFamily, Qt::CaseInsensitive) == 0) {
            record.FontFamily = face.family;
            record.FontStyle = face.style;
        }
    }

    if (conversionCharacters(text, record.Ansi).isEmpty())
        return fail(QStringLiteral("nothing to convert: give --text, --text-file, --chars-from or "
                                   "--charset, or --ascii"));
    if (record.FontName.isEmpty())
        return fail(QStringLiteral("the font name is empty; give one with --name"));

    QFont base = inputBoxFont();
    if (record.FontPoint <= 0) // the input box keeps its size when given none
        record.FontPoint = base.pointSize();
    const QFont font = conversionFont(record, base);
    // Without a single font the engine would draw every glyph blank.
    if (QFontDatabase().families().isEmpty())
        return fail(QStringLiteral("no font is installed where the system's font engine looks; "
                                   "font family %1 cannot be drawn")
                        .arg(quoted(record.FontFamily)));
    // Notes and warnings are printed once the output is written; a failure prints its one line.
    const QString usedFamily = QFontInfo(font).family();
    if (!substitutedFamily(font).isEmpty())
        notices << QStringLiteral("note: font family %1 is not installed; %2 is used instead")
                       .arg(quoted(record.FontFamily), quoted(usedFamily));

    ConversionRequest request = conversionRequestFor(record, text, font);
    request.dpi = conversionDpi(options, record); // --dpi wins over the file's
    const QString editsPath = glyphEditsPath(options, record);
    if (!editsPath.isEmpty()) {
        auto edits = std::make_shared<GlyphEdits>();
        QString problem;
        if (!readGlyphEditsFile(editsPath, *edits, problem))
            return fail(problem + QStringLiteral("; nothing written"));
        request.glyphEdits = std::move(edits);
        request.glyphEditsFile = editsPath;
    }
    // A source whose font is not there is an error here: a firmware build must not lose its
    // icons or its Latin letters without failing.
    const QStringList sourceProblems = fontSourceProblems(loadFontSources(request.sources, font),
                                                           SourceProblems::Refused);
    if (!sourceProblems.isEmpty())
        return fail(sourceProblems.join(QStringLiteral("; ")));
    const QString image = writesImage(request.type) ? imagePath(options) : QString();
    if (writesImage(request.type)) {
        if (image.isEmpty())
            return fail(QStringLiteral("the flash image of an external font needs --bin-output "
                                       "when the source goes to standard output"));
        // The source's comments name the image as it is saved.
        request.imageFileName = QFileInfo(image).fileName();
    } else if (options.binOutput) {
        return fail(binOutputMisuse());
    }
    // Nothing is drawn for outputs that would overwrite an input or each other.
    const QString clash
        = outputClash(options, image, editsPath, symbolsHeaderPath(options, record.FontName));
    if (!clash.isEmpty())
        return fail(clash);

    // A file gets the text as it is written; standard output, which cannot take anything back,
    // only once every check has passed.
    const bool standardOutput = !options.output || *options.output == QLatin1String("-");
    std::optional<OutputFileSink> fileSink;
    QString outputText;
    StringSink textSink(outputText);
    TextSink *sink = &textSink;
    if (!standardOutput)
        sink = &fileSink.emplace(*options.output);
    ConversionResult result;
    {
        ProgressBar bar;
        result = writeFontSource(request, *sink,
            [&bar](int position, int total) { return bar.update(position, total); });
    }

    switch (result.status) {
    case ConversionResult::Status::Done:
        break;
    case ConversionResult::Status::TooLarge:
    case ConversionResult::Status::InvalidRequest:
        return fail(result.message);
    case ConversionResult::Status::MissingFontName:
        return fail(QStringLiteral("the font name is empty; give one with --name"));
    case ConversionResult::Status::NothingToConvert:
    case ConversionResult::Status::Cancelled:
        return fail(QStringLiteral("nothing was converted"));
    }

    QStringList placeNotes;
    if (!result.missingCharacters.isEmpty()) {
        const QString report = missingReport(usedFamily, result.missingCharacters);
        placeNotes = missingPlaceNotes(result.missingCharacters, options, fileText, collection);
        if (options.strict) {
            const int status = fail(report + QStringLiteral("; nothing written (--strict)"));
            printPlain(placeNotes);
            return status;
        }
        notices << QStringLiteral("warning: ") + report;
    }
    const QString cut = cutGlyphsReport(request, result, true);
    if (!cut.isEmpty())
        notices << QStringLiteral("warning: ") + cut;
    if (!result.glyphEditsNotApplied.isEmpty()) {
        const QString report = quoted(editsPath) + QStringLiteral(": ") + result.glyphEditsNotApplied;
        if (options.strict)
            return fail(report + QStringLiteral("; nothing written (--strict)"));
        notices << QStringLiteral("warning: ") + report;
    }
    const QVector<uint> aboveBmp = charactersAboveBmp(text);
    if (!aboveBmp.isEmpty()) {
        const QString report = aboveBmpReport(aboveBmp);
        if (options.strict)
            return fail(report + QStringLiteral("; nothing written (--strict)"));
        notices << QStringLiteral("warning: ") + report;
    }

    // Every output of the run is put in place together, or none is: the source (or standard
    // output), the flash image, the icons' header and the dependency file.
    QByteArray rule;
    if (options.depfile) {
        QStringList outputs { *options.output };
        if (!result.binary.isEmpty())
            outputs << imagePath(options);
        QString problem;
        rule = dependencyFileText(options, outputs, collection, editsPath, problem);
        if (rule.isEmpty())
            return fail(problem);
    }
    QVector<Output> outputs;
    WholeFile standardOut;
    if (standardOutput) {
        if (standardOut.openStandardOutput())
            standardOut.write(outputText.toUtf8());
        outputs.append({ &standardOut, QStringLiteral("to standard output") });
    } else {
        outputs.append({ &fileSink->file(), quoted(*options.output) });
    }
    // A file that cannot be opened or written ends the list: the commit reports the first file
    // that could not be completed, in this order, and puts nothing in place.
    const auto addFile = [&outputs](WholeFile &file, const QString &path, const QByteArray &bytes,
                                    WholeFile::Mode mode, bool image) {
        outputs.append({ &file, quoted(path), image });
        return file.open(path, mode) && file.write(bytes);
    };
    WholeFile imageFile;
    WholeFile symbolsFile;
    WholeFile dependencyFile;
    QStringList removals;
    QString problem;
    bool ready = true;
    if (!result.binary.isEmpty())
        ready = addFile(imageFile, image, result.binary, WholeFile::Binary, true);
    const QString symbols = symbolsHeaderPath(options, record.FontName);
    if (ready && !symbols.isEmpty() && (options.symbolsHeader || !result.symbols.isEmpty())) {
        const QByteArray header = symbolsHeaderText(record.FontName, result.symbols).toUtf8();
        if (symbols == QLatin1String("-")) {
            outputs.append({ &symbolsFile, QStringLiteral("to standard output") });
            ready = symbolsFile.openStandardOutput() && symbolsFile.write(header);
        } else {
            ready = addFile(symbolsFile, symbols, header, WholeFile::Text, false);
        }
    } else if (!symbols.isEmpty() && result.symbols.isEmpty()) {
        // A header of icons this tool wrote beside the source before would stay stale.
        if (isGeneratedSymbolsHeader(symbols)) {
            removals << symbols;
            notices << QStringLiteral("note: the font holds no icons; %1 from an earlier run is "
                                      "removed")
                           .arg(quoted(symbols));
        }
    } else if (!result.symbols.isEmpty()) {
        notices << QStringLiteral("note: %1 private-use characters; give --symbols-header to "
                                  "write their macros")
                       .arg(result.symbols.size());
    }
    if (ready && options.depfile)
        ready = addFile(dependencyFile, *options.depfile, rule, WholeFile::Binary, false);
    if (!writeOutputs(outputs, removals, problem))
        return fail(problem);
    for (const QString &notice : qAsConst(notices))
        printLine("", notice);
    printPlain(placeNotes);
    return 0;
}

} // namespace Cli
