// Command-line front end: the same conversion as the window, without a display.
#include "clioptions.h"
#include "clisettings.h"
#include "clisystem.h"
#include "charcollector.h"
#include "charsets.h"
#include "depfile.h"
#include "fonttype.h"
#include "missingreport.h"
#include "requestcheck.h"
#include "sourcefonts.h"
#include "streamread.h"
#include "textsink.h"
#include "filepair.h"
#include "samefile.h"
#include "wholefile.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QFontDatabase>
#include <QFontInfo>
#include <QMap>

#include <cstdio>
#include <limits>
#include <new>

namespace {

const char programName[] = "quorva-fontgen-cli";
constexpr int ExitFailure = 1;
constexpr int ExitUsage = 2;
constexpr int MissingListed = 10; // missing characters named in the report
constexpr int MissingPlacesListed = 50; // lines naming where missing characters first appear
constexpr int ProgressIntervalMs = 100;
constexpr int ProgressBarWidth = 40;
// The largest text file read: far more than every 16-bit code many times over, and little enough
// that its text is held in memory without trouble.
constexpr qint64 MaxTextFileSize = 64 * 1024 * 1024;

// Prints one line on standard error: the line breaks, other control characters and NULs the
// text holds (from a value given by the user) shown escaped, so that a message stays one line and
// is never cut short.
void printLine(const char *kind, const QString &text)
{
    std::fprintf(stderr, "%s: %s%s\n", programName, kind,
                 printableText(text, std::numeric_limits<int>::max()).toUtf8().constData());
}

int fail(const QString &text, int exitCode = ExitFailure)
{
    printLine("error: ", text);
    return exitCode;
}

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// Qt's own diagnostics (font and platform chatter) would drown the tool's one-line messages;
// only its critical and fatal messages get through.
void qtMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        printLine("", message);
}

// readToEnd with its problem in words.
bool readToEnd(QFile &file, QByteArray &bytes, QString &problem, qint64 maxSize)
{
    switch (::readToEnd(file, bytes, maxSize)) {
    case StreamRead::Whole:
        return true;
    case StreamRead::Failed:
        problem = file.errorString();
        return false;
    case StreamRead::TooLong:
        problem = QStringLiteral("it holds more than the %1 bytes it may hold").arg(maxSize);
        return false;
    }
    return false;
}

// Reads at most maxSize bytes; a larger file (or a longer stream) is refused.
bool readFile(const QString &path, QByteArray &bytes, QString &problem,
    qint64 maxSize = std::numeric_limits<int>::max() - 1)
{
    const QFileInfo info(path);
    if (info.isFile() && info.size() > maxSize) {
        problem = QStringLiteral("it is %1 bytes, more than the %2 bytes it may hold")
                      .arg(info.size())
                      .arg(maxSize);
        return false;
    }
    QFile file;
    if (!openStream(file, path)) {
        problem = file.errorString();
        return false;
    }
    return readToEnd(file, bytes, problem, maxSize);
}

// The bytes of --text-file: a file, a pipe or a FIFO by its path, or standard input for "-".
bool readTextFile(const QString &path, QByteArray &bytes, QString &problem)
{
    if (path != QLatin1String("-"))
        return readFile(path, bytes, problem, MaxTextFileSize);
    QFile in;
    if (!in.open(fileno(stdin), QIODevice::ReadOnly)) {
        problem = in.errorString();
        return false;
    }
    return readToEnd(in, bytes, problem, MaxTextFileSize);
}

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

// The file text as UTF-8, into a file written whole or not at all as the writer produces it, so
// the text of a large font is never held in memory. The file is opened with the first piece, so a
// conversion refused before writing touches nothing.
class OutputFileSink : public TextSink
{
public:
    explicit OutputFileSink(const QString &path) : m_path(path) {}

    void write(const QString &text) override
    {
        if (m_failed || text.isEmpty())
            return;
        if (!m_opened) {
            m_opened = true;
            m_failed = !m_file.open(m_path);
        }
        m_failed = m_failed || !m_file.write(text.toUtf8());
    }

    // Puts the file in place; problem says why when it cannot be.
    bool commit(QString &problem)
    {
        if (!m_failed && m_opened && m_file.commit())
            return true;
        problem = QStringLiteral("cannot write %1: %2").arg(quoted(m_path), m_file.error().english);
        return false;
    }

    // The file as written so far, for saving it together with a flash image.
    WholeFile &file() { return m_file; }

private:
    QString m_path;
    WholeFile m_file;
    bool m_opened = false;
    bool m_failed = false;
};

// The text on standard output, every write and the last flush checked.
bool writeStandardOutput(const QString &text, QString &problem)
{
    WholeFile out;
    if (out.openStandardOutput() && out.write(text.toUtf8()) && out.commit())
        return true;
    problem = QStringLiteral("cannot write to standard output: ") + out.error().english;
    return false;
}

// Reads the settings file as the window reads it at start, held to the window's limits.
QString loadConfig(const CliOptions &options, SettingsRecord &record, QStringList &notices)
{
    const QString &path = *options.configFile;
    QByteArray bytes;
    QString problem;
    if (!readSettingsBytes(path, bytes, &problem))
        return QStringLiteral("cannot read settings file %1: %2").arg(quoted(path), problem);
    problem = settingsFromConfig(bytes, record);
    if (problem.isEmpty())
        problem = applyControlLimits(record);
    if (!problem.isEmpty())
        return QStringLiteral("settings file %1 %2").arg(quoted(path), problem);
    const QString ignored = ignoreUnusablePointSize(record);
    if (!ignored.isEmpty() && !options.pointSize)
        notices << QStringLiteral("warning: settings file %1: %2").arg(quoted(path), ignored);
    return QString();
}

// Where the external type's flash image goes: --bin-output, else beside the source with .bin in
// place of its extension; empty when the source goes to standard output.
QString imagePath(const CliOptions &options)
{
    if (options.binOutput)
        return *options.binOutput;
    if (!options.output || *options.output == QLatin1String("-"))
        return QString();
    return imagePathForSource(*options.output);
}

// The glyph edits file of the conversion: --glyph-edits, else the settings file's GlyphEdits
// (a relative one taken from the settings file's folder), else none.
QString glyphEditsPath(const CliOptions &options, const SettingsRecord &record)
{
    if (options.glyphEdits)
        return *options.glyphEdits;
    if (record.GlyphEdits.isEmpty())
        return QString();
    const QString settings = options.configFile && *options.configFile != QLatin1String("-")
        ? *options.configFile
        : QDir::current().filePath(QStringLiteral("config.ini"));
    return glyphEditsPathOf(record.GlyphEdits, settings);
}

// An output that is the same file as an input or as the other output, or that a --chars-from
// folder's search would read; empty when none is.
QString outputClash(const CliOptions &options, const QString &image,
                    const QString &glyphEdits = QString())
{
    QVector<NamedPath> outputs;
    if (options.output && *options.output != QLatin1String("-"))
        outputs.append({ *options.output, NamedPath::Kind::File, QStringLiteral("the source (-o)"),
                         QString() });
    if (!image.isEmpty())
        outputs.append({ image, NamedPath::Kind::File,
                         options.binOutput ? QStringLiteral("the flash image (--bin-output)")
                                           : QStringLiteral("the flash image"),
                         QString() });
    if (options.depfile)
        outputs.append({ *options.depfile, NamedPath::Kind::File,
                         QStringLiteral("the dependency file (--depfile)"), QString() });
    if (options.symbolsHeader && *options.symbolsHeader != QLatin1String("-"))
        outputs.append({ *options.symbolsHeader, NamedPath::Kind::File,
                         QStringLiteral("the icons' header (--symbols-header)"), QString() });
    QVector<NamedPath> inputs;
    const auto input = [&inputs](const std::optional<QString> &path, const char *words) {
        if (path && *path != QLatin1String("-"))
            inputs.append({ *path, NamedPath::Kind::File, QString::fromLatin1(words), QString() });
    };
    input(options.configFile, "the settings file (--config)");
    input(options.textFile, "the text file (--text-file)");
    input(options.fontFile, "the font file (--font-file)");
    if (!glyphEdits.isEmpty())
        inputs.append({ glyphEdits, NamedPath::Kind::File,
                        options.glyphEdits ? QStringLiteral("the glyph edits file (--glyph-edits)")
                                           : QStringLiteral("the glyph edits file (GlyphEdits)"),
                        QString() });
    for (const FontSource &source : options.fontSources) {
        if (!source.file.isEmpty())
            inputs.append({ source.file, NamedPath::Kind::File,
                            QStringLiteral("the font file (--add-font)"), QString() });
    }
    for (const QString &path : options.charsFrom)
        inputs.append({ path, NamedPath::Kind::Folder,
                        QFileInfo(path).isDir() ? QStringLiteral("the folder (--chars-from)")
                                                : QStringLiteral("the file (--chars-from)"),
                        QString() });
    const std::optional<OutputClash> clash = findOutputClash(outputs, inputs);
    return clash ? clash->english() + QStringLiteral("; nothing written") : QString();
}

// One file of a run's outputs, with its name for the messages ("\"font.c\"", "to standard
// output").
struct Output
{
    WholeFile *file;
    QString name;
    bool image = false;
};

// The outputs of one run as one: all are written and the removals done, or the old files stay.
bool writeOutputs(const QVector<Output> &outputs, const QStringList &removals, QString &problem)
{
    using Status = FileSetWrite::Status;
    QVector<WholeFile *> files;
    for (const Output &output : outputs)
        files.append(output.file);
    const FileSetWrite set = commitFileSet(files, removals);
    const QString failed = set.index >= 0 ? outputs.at(set.index).name : QStringLiteral("a file");
    switch (set.status) {
    case Status::Written:
        return true;
    case Status::StageFailed:
        problem = QStringLiteral("cannot write %1: %2").arg(failed, set.error.english);
        if (outputs.size() == 2 && set.index == 0 && outputs.at(1).image)
            problem += QStringLiteral("; the flash image was left as it was");
        else if (outputs.size() > 1)
            problem += QStringLiteral("; nothing written");
        break;
    case Status::CommitFailed: {
        if (outputs.size() == 1) {
            problem = QStringLiteral("cannot write %1: %2").arg(failed, set.error.english);
            break;
        }
        if (outputs.size() == 2 && set.index == 1 && outputs.at(1).image) {
            // The image is put in place first: nothing was replaced.
            problem = QStringLiteral("cannot write %1: %2; nothing written")
                          .arg(failed, set.error.english);
            break;
        }
        QStringList names;
        for (const Output &output : outputs) {
            if (!output.file->isStandardOutput())
                names << output.name;
        }
        const QString last = names.takeLast();
        problem = QStringLiteral("cannot put %1 in place: %2; the files already there were left "
                                 "as they were")
                      .arg(names.isEmpty() ? last
                                           : names.join(QStringLiteral(", "))
                                  + QStringLiteral(" and ") + last,
                           set.error.english);
        break;
    }
    case Status::Mixed: {
        QStringList replaced;
        for (const QString &path : set.replaced)
            replaced << quoted(path);
        problem = QStringLiteral("cannot put %1 in place: %2; %3 %4 written")
                      .arg(failed, set.error.english, replaced.join(QStringLiteral(", ")),
                           replaced.size() == 1 ? QStringLiteral("was") : QStringLiteral("were"));
        break;
    }
    }
    return false;
}

// Where the icons' header goes: --symbols-header ("-": standard output), else NAME_symbols.h
// beside the source; empty when the source goes to standard output.
QString symbolsHeaderPath(const CliOptions &options, const QString &fontName)
{
    if (options.symbolsHeader)
        return *options.symbolsHeader;
    if (!options.output || *options.output == QLatin1String("-"))
        return QString();
    return QFileInfo(*options.output).dir().filePath(symbolsHeaderFileName(fontName));
}

// The font of the window's input box before the settings reach it.
QFont inputBoxFont()
{
    QFont font = QApplication::font("QPlainTextEdit");
    font.setFamily(defaultFontFamily());
    font.setPointSize(12);
    return font;
}

// What the window's input box holds after appending a block of characters: a new line unless
// the box is empty.
void appendBlock(QString &text, const QString &block)
{
    if (block.isEmpty())
        return;
    if (!text.isEmpty())
        text += QLatin1Char('\n');
    text += block;
}

// Appends the characters of --chars-from and --charset as the window's commands would. A file
// that cannot be read or decoded is an error; with --verbose the report goes to standard error.
// collected gets what --chars-from read and where each character came from.
QString appendCharacterSources(const CliOptions &options, QString &text,
                               CharCollection *collected = nullptr)
{
    if (!options.charsFrom.isEmpty()) {
        const CharCollection collection = collectCharacters(options.charsFrom, text);
        if (collected)
            *collected = collection;
        if (options.verbose) {
            for (const QString &line : collectionReportLines(collection))
                printLine("", line);
        }
        if (collection.hasErrors()) {
            int errors = 0;
            QString first;
            for (const SkippedFile &file : collection.skipped) {
                if (!file.isError())
                    continue;
                if (errors++ == 0)
                    first = skippedFileText(file);
            }
            QString problem = QStringLiteral("cannot take characters from %1").arg(first);
            if (errors > 1)
                problem += QStringLiteral(" (and %1 more)").arg(errors - 1);
            return problem;
        }
        appendBlock(text, collection.added);
    }
    for (const QString &name : options.charsets)
        appendBlock(text, builtInCharset(name)->characters());
    return QString();
}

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

void printPlain(const QStringList &lines)
{
    for (const QString &line : lines)
        std::fprintf(stderr, "%s\n",
                     printableText(line, std::numeric_limits<int>::max()).toUtf8().constData());
}

QString cleanPath(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// Whether a settings value's type writes a flash image beside the source.
bool writesImage(FontType type)
{
    const FontTypeInfo *info = fontTypeInfo(type);
    return info && info->writesImage;
}

// The error for --bin-output with a type that writes no image, naming those that do.
QString binOutputMisuse()
{
    QStringList keywords;
    for (const FontTypeInfo *type : fontTypes()) {
        if (type->writesImage)
            keywords << QStringLiteral("--type ") + QLatin1String(type->keyword);
    }
    return QStringLiteral("--bin-output is for the types that write a flash image (%1)")
        .arg(keywords.join(QStringLiteral(", ")));
}

// --list-outputs: the source and, for a type that writes one, the flash image, one a line.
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

// --depfile: the rule naming the outputs and every file and folder the conversion read, written
// with the outputs, so that a build never keeps an output whose inputs it does not know (that it
// overwrites none of them was checked before drawing). Empty with problem set when a path cannot
// be named in it.
QByteArray dependencyFileText(const CliOptions &options, const QStringList &outputs,
                              const CharCollection &collection, const QString &glyphEdits,
                              QString &problem)
{
    QStringList inputs;
    if (options.configFile)
        inputs << *options.configFile;
    if (options.textFile && *options.textFile != QLatin1String("-"))
        inputs << *options.textFile;
    inputs << collection.inputs;
    if (options.fontFile)
        inputs << *options.fontFile;
    for (const FontSource &source : options.fontSources) {
        if (!source.file.isEmpty())
            inputs << source.file;
    }
    if (!glyphEdits.isEmpty())
        inputs << glyphEdits;
    QString why;
    const QByteArray rule = dependencyRule(outputs, inputs, &why);
    if (rule.isEmpty())
        problem = QStringLiteral("cannot write the dependency file %1: %2")
                      .arg(quoted(*options.depfile), why);
    return rule;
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
    const QString clash = outputClash(options, image, editsPath);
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

} // namespace

int main(int argc, char *argv[])
{
    prepareStandardStreams();
    QStringList arguments;
    const QString undecodable = commandLineArguments(argc, argv, arguments);
    if (!undecodable.isEmpty())
        return fail(undecodable);
    const CliParseResult parsed = parseCliArguments(arguments);
    if (!parsed.ok())
        return fail(parsed.error + QStringLiteral(" (see --help)"), ExitUsage);
    if (parsed.options.help) {
        std::fputs(cliUsage().toUtf8().constData(), stdout);
        return 0;
    }
    if (parsed.options.charsetHelp) {
        std::fputs(builtInCharsetHelp().toUtf8().constData(), stdout);
        return 0;
    }
    if (parsed.options.typeHelp) {
        std::fputs(fontTypeHelp().toUtf8().constData(), stdout);
        return 0;
    }
    if (parsed.options.version) {
        std::printf("%s %s\n", programName, FONTGEN_VERSION);
        return 0;
    }

    // The settings file comes first: the DPI it holds decides how point sizes become pixels.
    SettingsRecord record = firstStartSettings();
    QStringList notices;
    if (parsed.options.configFile) {
        const QString problem = loadConfig(parsed.options, record, notices);
        if (!problem.isEmpty())
            return fail(problem);
    }
    if (parsed.options.listOutputs)
        return listOutputs(parsed.options, record);

    // Drawing needs no display (on Windows the system's own platform, which needs none either),
    // and point sizes follow the DPI asked for. A desktop's scaling of its screens (say,
    // exported for the window) would change that DPI and the hinting.
    qputenv("QT_QPA_PLATFORM", conversionPlatform());
    qputenv("QT_FONT_DPI", QByteArray::number(conversionDpi(parsed.options, record)));
    for (const char *scaling : { "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS",
             "QT_AUTO_SCREEN_SCALE_FACTOR", "QT_ENABLE_HIGHDPI_SCALING", "QT_DEVICE_PIXEL_RATIO",
             "QT_USE_PHYSICAL_DPI" })
        qunsetenv(scaling);
    qInstallMessageHandler(qtMessages);
    int qtArgc = 1;
    char *qtArgv[] = { argv[0], nullptr };
    QApplication app(qtArgc, qtArgv);
    try {
        return convert(parsed.options, record, notices);
    } catch (const std::bad_alloc &) {
        return fail(QStringLiteral("not enough memory for this conversion"));
    }
}
