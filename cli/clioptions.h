// Command-line options of the converter: parsing arguments into options, with no side effects.
#pragma once

#include "fontsources.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

// What the command line asks for. An unset value means "as the settings say".
struct CliOptions
{
    bool help = false;
    bool version = false;
    bool strict = false;
    bool verbose = false;     // report what --chars-from read
    bool charsetHelp = false; // --charset help: list the built-in sets
    bool listOutputs = false; // print the files a conversion would write, and stop
    bool typeHelp = false;    // --type help: list the output types

    std::optional<QString> text;
    std::optional<QString> textFile;
    std::optional<QString> configFile;
    std::optional<QString> family;
    std::optional<QString> style;
    std::optional<QString> fontFile;
    std::optional<QString> fontName;
    std::optional<QString> output;
    std::optional<QString> binOutput; // where the external type's flash image goes
    std::optional<QString> depfile;   // where the rule naming every file read goes
    std::optional<QString> incText;   // the external type's header line ("IncText")
    std::optional<QString> funText;   // the external type's read statement ("FunText")
    std::optional<QString> glyphEdits; // the glyph edits file ("GlyphEdits")
    std::optional<int> pointSize;
    std::optional<int> glyphHeight;
    std::optional<int> vOffset;
    std::optional<int> bppIndex; // index of the bpp selector: 0, 1, 2 for 1, 2, 4 bpp
    std::optional<int> coverageMode;
    std::optional<int> type; // the settings value ("Type") of the --type keyword
    std::optional<bool> includeAscii;
    std::optional<int> dpi; // unset: the settings file's "Dpi", else DefaultDpi
    QStringList charsFrom; // files and folders whose characters follow the text, in order
    QStringList charsets;  // names of built-in sets appended after those, in order
    QVector<FontSource> fontSources; // --add-font, in order; replace the settings' FontSources
    std::optional<QString> symbolsHeader; // where the icons' header goes
};

struct CliParseResult
{
    CliOptions options;
    QString error; // empty when the arguments are valid
    bool ok() const { return error.isEmpty(); }
};

// Parses the arguments that follow the program name.
CliParseResult parseCliArguments(const QStringList &arguments);

// Decodes the arguments that follow the program name from the locale's encoding, as the system
// hands them over. Returns an error naming the first argument (or the option it is the value of)
// whose bytes are not valid in that encoding; empty when all are.
QString decodeArguments(int argc, const char *const *argv, QStringList &arguments);

// The text printed by --help.
QString cliUsage();
