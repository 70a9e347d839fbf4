// What a run of the command line writes: the source as it is produced, the flash image, the
// icons' header and the dependency file, put in place together or not at all, and the checks
// that no output overwrites an input or another output.
#pragma once

#include "charcollector.h"
#include "clioptions.h"
#include "conversion.h"
#include "printabletext.h"
#include "textsink.h"
#include "wholefile.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

namespace Cli {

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

// Where the external type's flash image goes: --bin-output, else beside the source with .bin in
// place of its extension; empty when the source goes to standard output.
QString imagePath(const CliOptions &options);

// An output that is the same file as an input or as the other output, or that a --chars-from
// folder's search would read; empty when none is. besideSymbols is the icons' header written
// beside the source when the font holds icons (without --symbols-header): never an input either.
QString outputClash(const CliOptions &options, const QString &image,
                    const QString &glyphEdits = QString(), const QString &besideSymbols = QString());

// One file of a run's outputs, with its name for the messages ("\"font.c\"", "to standard
// output").
struct Output
{
    WholeFile *file;
    QString name;
    bool image = false;
};

// The outputs of one run as one: all are written and the removals done, or the old files stay.
bool writeOutputs(const QVector<Output> &outputs, const QStringList &removals, QString &problem);

// Where the icons' header goes: --symbols-header ("-": standard output), else NAME_symbols.h
// beside the source; empty when the source goes to standard output.
QString symbolsHeaderPath(const CliOptions &options, const QString &fontName);

// The path as --list-outputs prints it: absolute, without "." and "..".
QString cleanPath(const QString &path);

// Whether a settings value's type writes a flash image beside the source.
bool writesImage(FontType type);

// The error for --bin-output with a type that writes no image, naming those that do.
QString binOutputMisuse();

// --depfile: the rule naming the outputs and every file and folder the conversion read, written
// with the outputs, so that a build never keeps an output whose inputs it does not know (that it
// overwrites none of them was checked before drawing). Empty with problem set when a path cannot
// be named in it.
QByteArray dependencyFileText(const CliOptions &options, const QStringList &outputs,
                              const CharCollection &collection, const QString &glyphEdits,
                              QString &problem);

} // namespace Cli
