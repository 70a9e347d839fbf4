// What a run of the command line reads.
#include "cliinputs.h"

#include "charsets.h"
#include "climessages.h"
#include "clisettings.h"
#include "glyphedits.h"
#include "printabletext.h"
#include "streamread.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {

// The largest text file read: far more than every 16-bit code many times over, and little enough
// that its text is held in memory without trouble.
constexpr qint64 MaxTextFileSize = 64 * 1024 * 1024;

// readToEnd with its problem in words.
bool readToEnd(QFile &file, QByteArray &bytes, QString &problem, qint64 maxSize)
{
    // The leading :: calls the global reader, whose outcome this wrapper turns into text. problem
    // is written only when false is returned for a failure or an excess, so a caller may look at
    // it only then.
    switch (::readToEnd(file, bytes, maxSize)) {
    case StreamRead::Whole:
        return true;
    case StreamRead::Failed:
        problem = file.errorString();
        return false;
    case StreamRead::TooLong:
        // Only the limit can be named here: a stream's full length is not known when reading
        // stops, unlike the sized file readFile refuses.
        problem = QStringLiteral("it holds more than the %1 bytes it may hold").arg(maxSize);
        return false;
    }
    return false;
}

// What the window's input box holds after appending a block of characters: a new line unless
// the box is empty.
void appendBlock(QString &text, const QString &block)
{
    // An empty block must not leave a bare line break behind: "AB" stays "AB".
    if (block.isEmpty())
        return;
    // The break goes between blocks only: "" then "CD" gives "CD", "AB" then "CD" gives "AB\nCD".
    if (!text.isEmpty())
        text += QLatin1Char('\n');
    text += block;
}

} // namespace

namespace Cli {

bool readFile(const QString &path, QByteArray &bytes, QString &problem, qint64 maxSize)
{
    const QFileInfo info(path);
    // A regular file that is too large is refused before it is opened. The size of a pipe says
    // nothing about what it will deliver, so for it, and for a file that grows meanwhile, the
    // limit is kept by the bounded read below.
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

bool readTextFile(const QString &path, QByteArray &bytes, QString &problem)
{
    if (path != QLatin1String("-"))
        return readFile(path, bytes, problem, MaxTextFileSize);
    QFile in;
    // Opened on the existing descriptor, which QFile by default does not close, so standard input
    // stays open after this object is gone.
    if (!in.open(fileno(stdin), QIODevice::ReadOnly)) {
        problem = in.errorString();
        return false;
    }
    return readToEnd(in, bytes, problem, MaxTextFileSize);
}

QString loadConfig(const CliOptions &options, SettingsRecord &record, QStringList &notices)
{
    // Dereferenced without a test: call this only when configFile is set.
    const QString &path = *options.configFile;
    QByteArray bytes;
    QString problem;
    if (!readSettingsBytes(path, bytes, &problem))
        return QStringLiteral("cannot read settings file %1: %2").arg(quoted(path), problem);
    // The limits are applied only to a record that was read without a problem. Both functions'
    // problems follow the file name without a colon, so their text must continue that sentence.
    problem = settingsFromConfig(bytes, record);
    if (problem.isEmpty())
        problem = applyControlLimits(record);
    if (!problem.isEmpty())
        return QStringLiteral("settings file %1 %2").arg(quoted(path), problem);
    // The call is made whatever the options say; a given --point-size silences only the warning,
    // as the settings file's size is then not the one used.
    const QString ignored = ignoreUnusablePointSize(record);
    if (!ignored.isEmpty() && !options.pointSize)
        notices << QStringLiteral("warning: settings file %1: %2").arg(quoted(path), ignored);
    return QString();
}

QString glyphEditsPath(const CliOptions &options, const SettingsRecord &record)
{
    if (options.glyphEdits)
        return *options.glyphEdits;
    if (record.GlyphEdits.isEmpty())
        return QString();
    // Settings from standard input, or none at all, have no folder of their own, so the current
    // folder's config.ini stands in as the base for a relative path.
    const QString settings = options.configFile && *options.configFile != QLatin1String("-")
        ? *options.configFile
        : QDir::current().filePath(QStringLiteral("config.ini"));
    return glyphEditsPathOf(record.GlyphEdits, settings);
}

QFont inputBoxFont()
{
    // Needs the QApplication to exist. Only family and size are replaced; the other attributes
    // stay those the application gives this widget class.
    QFont font = QApplication::font("QPlainTextEdit");
    font.setFamily(defaultFontFamily());
    font.setPointSize(12);
    return font;
}

QString appendCharacterSources(const CliOptions &options, QString &text,
                               CharCollection *collected)
{
    if (!options.charsFrom.isEmpty()) {
        const CharCollection collection = collectCharacters(options.charsFrom, text);
        // Handed over before the errors are looked at, as is the verbose report, so both are
        // available for a failed run too.
        if (collected)
            *collected = collection;
        if (options.verbose) {
            for (const QString &line : collectionReportLines(collection))
                printLine("", line);
        }
        // Returning here leaves text as the caller passed it; neither the collected characters nor
        // the charsets have been appended yet.
        if (collection.hasErrors()) {
            int errors = 0;
            QString first;
            for (const SkippedFile &file : collection.skipped) {
                if (!file.isError())
                    continue;
                // Keeps the text of the first error while counting all: three errors read as the
                // first one "(and 2 more)".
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
    // The lookup is dereferenced untested because addCharset stores only names it found in the
    // same table. Code that fills charsets another way must keep to that.
    for (const QString &name : options.charsets)
        appendBlock(text, builtInCharset(name)->characters());
    return QString();
}

} // namespace Cli
