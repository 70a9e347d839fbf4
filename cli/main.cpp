// Command-line front end: the same conversion as the window, without a display.
#include "clioptions.h"
#include "clisettings.h"
#include "charsource/charcollector.h"
#include "charsource/charsets.h"
#include "fontsource/fonttype.h"
#include "fontsource/missingreport.h"
#include "fontsource/textsink.h"
#include "settings/wholefile.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFileInfo>
#include <QFontInfo>

#include <cstdio>
#include <functional>
#include <limits>
#include <new>
#include <unistd.h>

namespace {

const char programName[] = "quorva-fontgen-cli";
constexpr int ExitFailure = 1;
constexpr int ExitUsage = 2;
constexpr int MissingListed = 10; // missing characters named in the report
constexpr int ProgressIntervalMs = 100;
constexpr int ProgressBarWidth = 40;
// The largest text file read: far more than every 16-bit code many times over, and little enough
// that its text is held in memory without trouble.
constexpr qint64 MaxTextFileSize = 64 * 1024 * 1024;

void printLine(const char *kind, const QString &text)
{
    std::fprintf(stderr, "%s: %s%s\n", programName, kind, text.toUtf8().constData());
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

// Reads at most maxSize bytes, a piece at a time so that a pipe can be read too; a larger file
// (or a longer stream) is refused.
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
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        problem = file.errorString();
        return false;
    }
    constexpr qint64 PieceSize = 1 << 20;
    bytes.clear();
    while (!file.atEnd() && bytes.size() <= maxSize) {
        const QByteArray piece = file.read(qMin(PieceSize, maxSize + 1 - bytes.size()));
        if (file.error() != QFileDevice::NoError) {
            problem = file.errorString();
            return false;
        }
        if (piece.isEmpty())
            break;
        bytes += piece;
    }
    if (bytes.size() > maxSize) {
        problem = QStringLiteral("it holds more than the %1 bytes it may hold").arg(maxSize);
        return false;
    }
    return true;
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
        : m_enabled(isatty(STDERR_FILENO))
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

bool writeImage(const QString &path, const QByteArray &bytes, QString &problem)
{
    FileError error;
    if (writeWholeFile(path, bytes, &error, WholeFile::Binary) == WholeFileWrite::Written)
        return true;
    problem = QStringLiteral("cannot write %1: %2").arg(quoted(path), error.english);
    return false;
}

// Where the external type's flash image goes: --bin-output, else the source's path with .bin in
// place of its extension; empty when the source goes to standard output.
QString imagePath(const CliOptions &options)
{
    if (options.binOutput)
        return *options.binOutput;
    if (!options.output || *options.output == QLatin1String("-"))
        return QString();
    QString path = *options.output;
    const QString suffix = QFileInfo(path).suffix();
    if (!suffix.isEmpty())
        path.chop(suffix.size() + 1);
    return path + QLatin1String(".bin");
}

// The image first, then the source; when the source fails, the image that was there before is
// put back, so the two files on disk always belong together.
// The flash image first, then the source; when the source fails, the image that was there
// before is put back (or the new one removed).
bool writeSourceAndImage(const QString &image, const QByteArray &binary,
                         const std::function<bool(QString &)> &writeSource, QString &problem)
{
    QByteArray previous;
    QString unused;
    const bool hadImage = QFileInfo::exists(image);
    const bool previousRead = hadImage && readFile(image, previous, unused);
    if (!writeImage(image, binary, problem)) {
        problem += QStringLiteral("; nothing written");
        return false;
    }
    if (writeSource(problem))
        return true;
    const bool restored =
        hadImage ? previousRead && writeImage(image, previous, unused) : QFile::remove(image);
    problem += restored ? QStringLiteral("; the flash image was left as it was")
                        : QStringLiteral("; the flash image %1 was written").arg(quoted(image));
    return false;
}

// The font of the window's input box before the settings reach it.
QFont inputBoxFont()
{
    QFont font = QApplication::font("QPlainTextEdit");
    font.setFamily(QStringLiteral("微软雅黑"));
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
QString appendCharacterSources(const CliOptions &options, QString &text)
{
    if (!options.charsFrom.isEmpty()) {
        const CharCollection collection = collectCharacters(options.charsFrom, text);
        if (options.verbose) {
            for (const QString &line : collectionReportLines(collection))
                printLine("", line);
        }
        if (collection.hasErrors()) {
            int errors = 0;
            QString first;
            for (const SkippedFile &file : collection.skipped) {
                if (!file.named && file.reason == SkippedFile::Reason::NotText)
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

int convert(const CliOptions &options, SettingsRecord record, QStringList notices)
{
    QString text;
    if (options.textFile) {
        QByteArray bytes;
        QString problem;
        if (!readFile(*options.textFile, bytes, problem, MaxTextFileSize))
            return fail(QStringLiteral("cannot read text file %1: %2")
                            .arg(quoted(*options.textFile), problem));
        if (!decodeInputText(bytes, text))
            return fail(QStringLiteral("text file %1 is not valid UTF-8, UTF-16 with a "
                                       "byte-order mark or GB 18030")
                            .arg(quoted(*options.textFile)));
    } else if (options.text) {
        text = normalizedInputText(*options.text);
    }
    const QString sourceProblem = appendCharacterSources(options, text);
    if (!sourceProblem.isEmpty())
        return fail(sourceProblem);

    applyCliOptions(options, record);

    if (options.fontFile) {
        QByteArray bytes;
        QString problem;
        if (!readFile(*options.fontFile, bytes, problem))
            return fail(QStringLiteral("cannot read font file %1: %2")
                            .arg(quoted(*options.fontFile), problem));
        const int id = QFontDatabase::addApplicationFontFromData(bytes);
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (id < 0 || families.isEmpty())
            return fail(QStringLiteral("font file %1 holds no font that can be loaded "
                                       "(TTF, OTF or TTC)")
                            .arg(quoted(*options.fontFile)));
        if (!options.family)
            record.FontFamily = families.first();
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
    // Notes and warnings are printed once the output is written; a failure prints its one line.
    const QString usedFamily = QFontInfo(font).family();
    if (!substitutedFamily(font).isEmpty())
        notices << QStringLiteral("note: font family %1 is not installed; %2 is used instead")
                       .arg(quoted(record.FontFamily), quoted(usedFamily));

    const ConversionRequest request = conversionRequestFor(record, text, font);
    if (fontTypeInfo(request.type)->writesImage) {
        const QString image = imagePath(options);
        if (image.isEmpty())
            return fail(QStringLiteral("the flash image of an external font needs --bin-output "
                                       "when the source goes to standard output"));
        if (options.output && QFileInfo(image).absoluteFilePath()
                == QFileInfo(*options.output).absoluteFilePath())
            return fail(QStringLiteral("the source and the flash image would both be %1")
                            .arg(quoted(image)));
    } else if (options.binOutput) {
        return fail(QStringLiteral("--bin-output is for the external type only (--type external)"));
    }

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

    if (!result.missingCharacters.isEmpty()) {
        const QString report = missingReport(usedFamily, result.missingCharacters);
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

    QString problem;
    const auto writeSource = [&](QString &why) {
        return standardOutput ? writeStandardOutput(outputText, why) : fileSink->commit(why);
    };
    const bool written = result.binary.isEmpty()
        ? writeSource(problem)
        : writeSourceAndImage(imagePath(options), result.binary, writeSource, problem);
    if (!written)
        return fail(problem);
    for (const QString &notice : qAsConst(notices))
        printLine("", notice);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QStringList arguments;
    const QString undecodable = decodeArguments(argc, argv, arguments);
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

    // Drawing needs no display, and point sizes follow the DPI asked for.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_FONT_DPI", QByteArray::number(conversionDpi(parsed.options, record)));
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
