// What a run of the command line reads: the text file or standard input, the settings file, the
// glyph edits file and the characters of --chars-from and --charset.
#pragma once

#include "charcollector.h"
#include "clioptions.h"
#include "settingsrecord.h"

#include <QByteArray>
#include <QFont>
#include <QString>
#include <QStringList>

#include <limits>

namespace Cli {

// Reads at most maxSize bytes; a larger file (or a longer stream) is refused.
bool readFile(const QString &path, QByteArray &bytes, QString &problem,
    qint64 maxSize = std::numeric_limits<int>::max() - 1);

// The bytes of --text-file: a file, a pipe or a FIFO by its path, or standard input for "-".
bool readTextFile(const QString &path, QByteArray &bytes, QString &problem);

// Reads the settings file as the window reads it at start, held to the window's limits.
QString loadConfig(const CliOptions &options, SettingsRecord &record, QStringList &notices);

// The glyph edits file of the conversion: --glyph-edits, else the settings file's GlyphEdits
// (a relative one taken from the settings file's folder), else none.
QString glyphEditsPath(const CliOptions &options, const SettingsRecord &record);

// The font of the window's input box before the settings reach it.
QFont inputBoxFont();

// Appends the characters of --chars-from and --charset as the window's commands would. A file
// that cannot be read or decoded is an error; with --verbose the report goes to standard error.
// collected gets what --chars-from read and where each character came from.
QString appendCharacterSources(const CliOptions &options, QString &text,
                               CharCollection *collected = nullptr);

} // namespace Cli
