// The converter's command line on QCommandLineParser: "--name value", "--name=value", "-o FILE"
// and "-h". One table holds every option: its names, its value name, the text --help shows for it
// and what it does with its value; the parsing and the usage text both read it.
#include "clioptions.h"

#include "charsets.h"
#include "fonttype.h"
#include "printabletext.h"
#include "requestcheck.h"
#include "settingsrecord.h"

#include <QCommandLineParser>
#include <QHash>
#include <QTextCodec>

#include <functional>
#include <vector>

namespace {

constexpr int DescriptionColumn = 23; // where --help starts the text of an option
constexpr int UsageWidth = 80;

// Both ends belong to the range: { 0, 3 } takes 0 and 3.
struct Range
{
    int low;
    int high;
};

// What an option does with its value (a flag gets an empty one). Returns what is wrong with the
// value, empty when it is taken; a flag's problem is the whole error text.
using Setter = std::function<QString(CliOptions &, const QString &)>;

// The same entry feeds the parser, the setter loop in parseCliArguments and the usage text, so an
// option is added or changed in one place.
struct CliOption
{
    QCommandLineOption option; // names, value name and the text --help shows
    Setter set;
    // The default lets a table entry leave this out; the --ascii entry fills it to name its hidden
    // counterpart as well.
    QString usage = QString(); // how --help names the option when not by its names and value name

    // The value name alone tells a valued option from a flag. An option that takes a value must
    // therefore have a non-empty one, or its value would be refused as a stray argument.
    bool takesValue() const { return !option.valueName().isEmpty(); }
};

QCommandLineOption valued(const QStringList &names, const QString &valueName, const QString &text)
{
    // QCommandLineOption wants the description before the value name, the reverse of this helper's
    // order.
    return QCommandLineOption(names, text, valueName);
}

QCommandLineOption flag(const QStringList &names, const QString &text)
{
    return QCommandLineOption(names, text);
}

// The returned setter takes any text, even an empty one, so an option given as "" stays distinct
// from one not given. When the option is repeated, the last value stands.
Setter store(std::optional<QString> CliOptions::*field)
{
    return [field](CliOptions &o, const QString &value) {
        o.*field = value;
        return QString();
    };
}

// The range is captured by value, so the setter can outlive the braces it was built from in the
// table.
Setter storeInt(std::optional<int> CliOptions::*field, Range range)
{
    return [field, range](CliOptions &o, const QString &value) {
        // The field is assigned before it is tested, so a refused value leaves it unset, even
        // after an earlier good one. With --coverage 4 and the range 0 to 3 the field is empty and
        // the message names 0 and 3; parsing then stops.
        o.*field = integerIn(value, range.low, range.high);
        if (!(o.*field))
            return QStringLiteral("expects a whole number from %1 to %2")
                .arg(range.low)
                .arg(range.high);
        return QString();
    };
}

Setter set(bool CliOptions::*field)
{
    // The value is ignored, and repeating a flag changes nothing.
    return [field](CliOptions &o, const QString &) {
        o.*field = true;
        return QString();
    };
}

// --ascii and --no-ascii: either may be repeated, not both given.
Setter setAscii(bool ascii)
{
    return [ascii](CliOptions &o, const QString &) {
        // includeAscii has three states. Unset accepts either flag; once set, only the same flag
        // is accepted again. --ascii --ascii passes, while --ascii --no-ascii is refused in either
        // order.
        if (o.includeAscii && *o.includeAscii != ascii)
            return QStringLiteral("--ascii and --no-ascii exclude each other");
        o.includeAscii = ascii;
        return QString();
    };
}

// Stores the position in the list 1, 2, 4 and not the number of bits: "4" gives bppIndex 2. The
// comparison is textual after trimming, so "04" is refused.
QString setBpp(CliOptions &o, const QString &value)
{
    const QString bpp = value.trimmed();
    if (bpp == QLatin1String("1"))
        o.bppIndex = 0;
    else if (bpp == QLatin1String("2"))
        o.bppIndex = 1;
    else if (bpp == QLatin1String("4"))
        o.bppIndex = 2;
    else
        return QStringLiteral("expects 1, 2 or 4");
    return QString();
}

QString setType(CliOptions &o, const QString &value)
{
    const QString keyword = value.trimmed();
    // A request for help is not an error and leaves type as it was; the caller has to look at
    // typeHelp.
    if (keyword == QLatin1String("help")) {
        o.typeHelp = true;
        return QString();
    }
    const FontTypeInfo *type = fontTypeForKeyword(keyword);
    if (!type)
        return QStringLiteral("expects ") + fontTypeKeywordList();
    // What is kept is the type's number, not its keyword.
    o.type = int(type->type);
    return QString();
}

// The source is appended only when it parsed, and in command-line order, which matters because a
// fill source gives way to the earlier ones.
QString addFontSource(CliOptions &o, const QString &value)
{
    FontSource source;
    QString problem;
    if (!parseFontSourceText(value, source, &problem))
        return problem;
    o.fontSources.append(source);
    return QString();
}

QString addCharsFrom(CliOptions &o, const QString &value)
{
    // Only a truly empty value is refused; the path is not trimmed, since blanks can belong to a
    // file name.
    if (value.isEmpty())
        return QStringLiteral("expects a file or folder");
    o.charsFrom.append(value);
    return QString();
}

QString addCharset(CliOptions &o, const QString &value)
{
    if (value.trimmed() == QLatin1String("help")) {
        o.charsetHelp = true;
        return QString();
    }
    const BuiltInCharset *set = builtInCharset(value);
    if (!set)
        return QStringLiteral("no such character set; --charset help lists them");
    // The table's own spelling of the name is stored, not the user's, so that
    // appendCharacterSources finds the set again. A set named twice is kept twice.
    o.charsets.append(set->name);
    return QString();
}

// Words filled into lines of at most UsageWidth columns that start at DescriptionColumn.
QString wrapped(const QStringList &words)
{
    // Lines are measured with the indent in place but returned without it, because the callers put
    // the indent in after each line break themselves. That leaves 80 - 23 = 57 columns for text.
    const QString indent(DescriptionColumn, QLatin1Char(' '));
    QStringList lines;
    // value(0) yields an empty string for an empty list, so no words give one empty line.
    QString line = indent + words.value(0);
    for (const QString &word : words.mid(1)) {
        // The 1 is the blank before the word. A line of 70 columns takes a word of 9 (70 + 1 + 9 =
        // 80) but not one of 10. A word longer than 57 is not broken and runs over the width on a
        // line of its own.
        if (line.size() + 1 + word.size() > UsageWidth) {
            lines << line.mid(DescriptionColumn);
            line = indent + word;
        } else {
            line += QLatin1Char(' ') + word;
        }
    }
    // The last line is still pending when the loop ends.
    lines << line.mid(DescriptionColumn);
    return lines.join(QLatin1Char('\n'));
}

// --type's value name and text, from the type table: the keywords, then each type's selector
// text, the first one being the default.
QString typeKeywords()
{
    QStringList keywords;
    for (const FontTypeInfo *type : fontTypes())
        keywords << QLatin1String(type->keyword);
    return keywords.join(QLatin1Char('|'));
}

QString typeText()
{
    // The list is still empty while the first type is being described, which is how that one alone
    // gets ", the default". Reordering fontTypes() moves the mark with it.
    QStringList described;
    for (const FontTypeInfo *type : fontTypes())
        described << QStringLiteral("%1 (\"%2\"%3)")
                         .arg(QLatin1String(type->keyword), type->fileText(),
                             described.isEmpty() ? QStringLiteral(", the default") : QString());
    // Split at every blank, so a selector text that holds blanks may itself be broken over two
    // lines.
    return wrapped((QStringLiteral("the kind of file: ") + described.join(QStringLiteral(", "))
        + QStringLiteral("; --type help says what each is for"))
                       .split(QLatin1Char(' ')));
}

// Every option, in the order --help lists them. A text's lines are broken where --help breaks
// them; --help indents them to the text column.
const std::vector<CliOption> &cliOptions()
{
    // Built once, on the first call, and never changed afterwards. parseCliArguments keeps
    // pointers to the entries, which would dangle if the vector could grow or be rebuilt.
    static const std::vector<CliOption> options = [] {
        // A named object because its flags are set after construction. It must still be in the
        // table for the parser to accept --no-ascii; hiding it affects only the help.
        QCommandLineOption noAscii = flag({ QStringLiteral("no-ascii") }, QString());
        noAscii.setFlags(QCommandLineOption::HiddenFromHelp); // listed with --ascii
        return std::vector<CliOption> {
            { valued({ QStringLiteral("text") }, QStringLiteral("TEXT"),
                  QStringLiteral("characters to convert")),
                store(&CliOptions::text) },
            { valued({ QStringLiteral("text-file") }, QStringLiteral("FILE"),
                  QStringLiteral("characters from a text file (UTF-8, UTF-16 with a byte-order\n"
                                 "mark, or GB 18030/GBK), read to its end: a pipe or a FIFO\n"
                                 "too; \"-\" reads standard input")),
                store(&CliOptions::textFile) },
            { valued({ QStringLiteral("chars-from") }, QStringLiteral("PATH"),
                  QStringLiteral("add the characters a file or folder uses (repeatable): the\n"
                                 "literals of C and C++ sources, every character of other text;\n"
                                 "folders are searched for .c .h .cpp .hpp .cc .cxx .hh .hxx .ino\n"
                                 ".txt .csv .json .xml .po .ts .ini .md .yaml .yml files, passing\n"
                                 "over hidden folders, build and node_modules")),
                addCharsFrom },
            { valued({ QStringLiteral("charset") }, QStringLiteral("NAME"),
                  QStringLiteral("add a built-in character set (repeatable); --charset help\n"
                                 "lists them. Characters follow in this order: --text or\n"
                                 "--text-file, --chars-from, --charset")),
                addCharset },
            { valued({ QStringLiteral("config") }, QStringLiteral("FILE"),
                  QStringLiteral("settings from a settings file of the window (\"./config.ini\");\n"
                                 "options given on the command line win over it")),
                store(&CliOptions::configFile) },
            { valued({ QStringLiteral("family") }, QStringLiteral("NAME"),
                  QStringLiteral("font family (default \"%1\")").arg(defaultFontFamily())),
                store(&CliOptions::family) },
            { valued({ QStringLiteral("style") }, QStringLiteral("NAME"),
                  QStringLiteral("style name (default \"Regular\")")),
                store(&CliOptions::style) },
            { valued({ QStringLiteral("point-size") }, QStringLiteral("N"),
                  QStringLiteral("point size 1..4000 (default 12)")),
                storeInt(&CliOptions::pointSize, { MinPointSize, MaxPointSize }) },
            { valued({ QStringLiteral("font-file") }, QStringLiteral("FILE"),
                  QStringLiteral("load a font file (TTF, OTF, TTC, or a bitmap PCF or BDF)\n"
                                 "without installing it; its family is used unless --family\n"
                                 "is given (a bitmap font: a point size that makes its pixel\n"
                                 "size at the DPI, 9 pt for 12 px at 96 DPI)")),
                store(&CliOptions::fontFile) },
            { valued({ QStringLiteral("add-font") }, QStringLiteral("SOURCE"),
                  QStringLiteral(
                      "an extra source font (repeatable, in order; replaces the\n"
                      "settings file's FontSources). SOURCE is key=value items\n"
                      "separated by commas:\n"
                      "  family=NAME or file=PATH (file=PATH,family=NAME picks a\n"
                      "  face of a collection), style=NAME,\n"
                      "  size=N (points) or size=Npx (pixels; default: the main\n"
                      "  font's size), offset=N (pixels down, -99..99, default 0),\n"
                      "  chars=LIST (codes U+F240, ranges U+F000-U+F2E0 and typed\n"
                      "  characters, separated by blanks; default: all),\n"
                      "  rule=override|fill (default fill)\n"
                      "override: the listed characters come from this font even\n"
                      "where the main font has them; fill: those the main font and\n"
                      "every earlier source lack. A ',' or '=' inside a value is\n"
                      "written \\, or \\= (\\\\ for a backslash), or the value is put\n"
                      "in double quotes: file=\"/fonts/a,b.ttf\". Example:\n"
                      "  --add-font 'family=DejaVu Sans,chars=U+0020-U+007E,rule=override'\n"
                      "  --add-font 'file=/usr/share/fonts/truetype/font-awesome/fontawesome-webfont.ttf,size=12,chars=U+F000-U+F2E0'\n"
                      "All fonts share the main font's baseline and height")),
                addFontSource },
            { valued({ QStringLiteral("height") }, QStringLiteral("N"),
                  QStringLiteral("glyph height 0..%1 (default %1: the font height)")
                      .arg(GlyphHeightMax)),
                storeInt(&CliOptions::glyphHeight, { 0, GlyphHeightMax }) },
            { valued({ QStringLiteral("offset") }, QStringLiteral("N"),
                  QStringLiteral("vertical offset -%1..%1 (default 0)").arg(VerticalOffsetLimit)),
                storeInt(&CliOptions::vOffset, { -VerticalOffsetLimit, VerticalOffsetLimit }) },
            { valued({ QStringLiteral("bpp") }, QStringLiteral("1|2|4"),
                  QStringLiteral("bits per pixel (default 1)")),
                setBpp },
            { valued({ QStringLiteral("coverage") }, QStringLiteral("0..3"),
                  QStringLiteral("how red, green and blue become one coverage value:\n"
                                 "0 mean, 1 median, 2 maximum, 3 mean of the two largest")),
                storeInt(&CliOptions::coverageMode, { 0, 3 }) },
            { valued({ QStringLiteral("name") }, QStringLiteral("NAME"),
                  QStringLiteral("font name, the prefix of every identifier (default \"myFont\")")),
                store(&CliOptions::fontName) },
            { valued({ QStringLiteral("type") }, typeKeywords(), typeText()), setType },
            { flag({ QStringLiteral("ascii") },
                  QStringLiteral("put U+0020..U+007F in front (default: yes)")),
                setAscii(true), QStringLiteral("--ascii, --no-ascii") },
            { noAscii, setAscii(false) },
            { valued({ QStringLiteral("dpi") }, QStringLiteral("N"),
                  QStringLiteral("logical DPI for point sizes (default: the settings file's\n"
                                 "Dpi, which the window converts at too, else 96: 12 pt is\n"
                                 "16 px)")),
                storeInt(&CliOptions::dpi, { MinDpi, MaxDpi }) },
            { flag({ QStringLiteral("strict") },
                  QStringLiteral("a character the font lacks is an error; characters from files\n"
                                 "are listed with the file and line where each first appears")),
                set(&CliOptions::strict) },
            { flag({ QStringLiteral("verbose") },
                  QStringLiteral("say what --chars-from read and added")),
                set(&CliOptions::verbose) },
            { valued({ QStringLiteral("o"), QStringLiteral("output") }, QStringLiteral("FILE"),
                  QStringLiteral("where the source goes, written whole or not at all\n"
                                 "(default, or \"-\": standard output)")),
                store(&CliOptions::output) },
            { valued({ QStringLiteral("bin-output") }, QStringLiteral("FILE"),
                  QStringLiteral("where the external font's flash image goes (default: the\n"
                                 "--output path with .bin in place of its extension)")),
                store(&CliOptions::binOutput) },
            { valued({ QStringLiteral("symbols-header") }, QStringLiteral("FILE"),
                  QStringLiteral("where the icons' header goes: a macro with the UTF-8 text of\n"
                                 "each private-use character (U+E000..U+F8FF), named after its\n"
                                 "glyph (default: NAME_symbols.h beside --output, written when\n"
                                 "the font holds such characters, and removed when it holds none\n"
                                 "and the file there is one this tool wrote; \"-\": standard\n"
                                 "output)")),
                store(&CliOptions::symbolsHeader) },
            { valued({ QStringLiteral("inc-text") }, QStringLiteral("TEXT"),
                  QStringLiteral("external font: a line put after #include \"Quorva.h\", such as\n"
                                 "'#include \"w25q64.h\"' (settings key IncText)")),
                store(&CliOptions::incText) },
            { valued({ QStringLiteral("fun-text") }, QStringLiteral("TEXT"),
                  QStringLiteral("external font: the statement that reads size bytes at offset of\n"
                                 "the image into g_font_buf; pFontAddr is where the image starts,\n"
                                 "e.g. 'memcpy(g_font_buf,pFontAddr+offset,size);' (key FunText)")),
                store(&CliOptions::funText) },
            { valued({ QStringLiteral("glyph-edits") }, QStringLiteral("FILE"),
                  QStringLiteral("glyphs edited by hand that replace the drawn ones and add\n"
                                 "characters no font has, for one glyph height and bpp (settings\n"
                                 "key GlyphEdits; this option wins over it)")),
                store(&CliOptions::glyphEdits) },
            { valued({ QStringLiteral("depfile") }, QStringLiteral("FILE"),
                  QStringLiteral("write a dependency file for make, Ninja or CMake's DEPFILE: the\n"
                                 "outputs and every file and folder the conversion read")),
                store(&CliOptions::depfile) },
            { flag({ QStringLiteral("list-outputs") },
                  QStringLiteral("print the paths of the source and (types with an image) the\n"
                                 "flash image a conversion would write, one a line, and stop")),
                set(&CliOptions::listOutputs) },
            { flag({ QStringLiteral("h"), QStringLiteral("help") },
                  QStringLiteral("show this text")),
                set(&CliOptions::help) },
            { flag({ QStringLiteral("version") }, QStringLiteral("show the version")),
                set(&CliOptions::version) },
        };
    }();
    return options;
}

// "-o" for a one-letter name, "--output" for the others.
QString spelled(const QString &name)
{
    // QCommandLineOption holds names without dashes. The same length rule decides in
    // parseCliArguments which dashes are accepted, so what is printed can be typed back.
    return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

// An option's lines of --help: its names and value name, then its text from the text column on.
QString optionUsage(const CliOption &entry)
{
    QString names = entry.usage;
    if (names.isEmpty()) {
        QStringList forms;
        for (const QString &name : entry.option.names())
            forms << spelled(name);
        names = forms.join(QStringLiteral(", "));
        if (entry.takesValue())
            names += QLatin1Char(' ') + entry.option.valueName();
    }
    const QString indent(DescriptionColumn, QLatin1Char(' '));
    QString text = QStringLiteral("  ") + names;
    // At least two blanks must separate the names from the text. "  --ascii, --no-ascii" has 21
    // columns and just fits (21 + 2 = 23); "  --symbols-header FILE" has 23 and sends its text to
    // the next line.
    if (text.size() + 2 > DescriptionColumn)
        text += QLatin1Char('\n') + indent;
    else
        text = text.leftJustified(DescriptionColumn);
    // Each line break in the text is followed by the indent, so the continuation lines stand under
    // the first one. The replacement works on a copy, as the table is const.
    text += QString(entry.option.description())
                .replace(QLatin1Char('\n'), QLatin1Char('\n') + indent);
    return text + QLatin1Char('\n');
}

} // namespace

QString cliUsage()
{
    QString text = QStringLiteral(
        "Usage: quorva-fontgen-cli [options]\n"
        "Converts characters drawn with a desktop font into the C source of a bitmap font,\n"
        "byte for byte as the window's \"开始转换\" writes it.\n"
        "\n");
    for (const CliOption &entry : cliOptions()) {
        // Skips entries that another entry's usage already names.
        if (!(entry.option.flags() & QCommandLineOption::HiddenFromHelp))
            text += optionUsage(entry);
    }
    // The types, a keyword each with what its file is for, and what the extra sources do.
    text += QStringLiteral("\nTypes of file (--type, or Type in the settings file):\n");
    const QString indent(DescriptionColumn, QLatin1Char(' '));
    for (const FontTypeInfo *type : fontTypes()) {
        // The number is filled in first; the two texts then go in together, so a percent sign in
        // one of them is not taken for a placeholder.
        const QString described = QStringLiteral("Type %1, \"%2\": %3")
                                      .arg(int(type->type))
                                      .arg(type->fileText(), QString::fromUtf8(type->summary));
        // The keyword is padded to the text column and wrapped() supplies lines without indent, so
        // the first starts right after the padding and the others get the indent here.
        text += (QStringLiteral("  ") + QLatin1String(type->keyword)).leftJustified(DescriptionColumn)
            + wrapped(described.split(QLatin1Char(' '))).replace(QLatin1Char('\n'),
                                                                 QLatin1Char('\n') + indent)
            + QLatin1Char('\n');
    }
    text += QStringLiteral(
        "\n"
        "Extra source fonts:\n"
        "The main font draws every character unless a source font is given for it: each\n"
        "--add-font (the window's \"字体来源...\", kept in the settings file's FontSources)\n"
        "names an installed family or a font file and the characters it gives. With\n"
        "rule=override those characters come from it even where the main font has them;\n"
        "with rule=fill only those that the main font and every earlier source lack. All\n"
        "are drawn on the main font's baseline within its height, and the file's header\n"
        "comment says how many characters each font gave. A source whose font is not\n"
        "installed or whose file cannot be read is an error: nothing is written. Private-use\n"
        "characters (icons) get a macro each in NAME_symbols.h (--symbols-header).\n");
    return text;
}

// Works in four steps: a scan of its own finds how far the line consists of known options, Qt's
// parser splits that part, the setters check the values in the order given, and rules that span
// several options come last. arguments must not hold the program's name. The first problem found
// ends up in error; options may then be only partly filled.
CliParseResult parseCliArguments(const QStringList &arguments)
{
    CliParseResult result;
    CliOptions &o = result.options;

    QCommandLineParser parser;
    // Makes a single-dash argument one whole name instead of a string of packed one-letter
    // options.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // Every spelling of an option leads to the same entry: "o" and "output" give one pointer,
    // which the counting below relies on.
    QHash<QString, const CliOption *> byName;
    for (const CliOption &entry : cliOptions()) {
        parser.addOption(entry.option);
        for (const QString &name : entry.option.names())
            byName.insert(name, &entry);
    }

    // The options end at the first argument that is not one: the rest of the line is refused.
    // QCommandLineParser would also take "-name" for "--name", "-o=FILE" and "--" (the end of
    // the options), and it does not tell where in the line an unknown option stood, which
    // decides whether it or a wrong value before it is reported.
    int end = 0;
    // Kept aside and not reported at once, because a wrong value earlier in the line has to be
    // reported first.
    QString stray;
    for (; end < arguments.size(); ++end) {
        const QString &argument = arguments.at(end);
        QString name = argument;
        const int equals = argument.indexOf(QLatin1Char('='));
        // Splits at the first '=' only, so --text=a=b has the value "a=b". The position must be
        // past 2 so that "--=x" does not count as an option with an empty name.
        const bool valueAttached = argument.startsWith(QLatin1String("--")) && equals > 2;
        if (valueAttached)
            name = argument.left(equals);
        const CliOption *entry = nullptr;
        // Two dashes need a name of at least two letters and one dash exactly one letter, so
        // "--o", "-output" and "--" find no entry. An unknown name gives a null pointer as well.
        if (name.startsWith(QLatin1String("--")) && name.size() > 3)
            entry = byName.value(name.mid(2));
        else if (name.size() == 2 && name.at(0) == QLatin1Char('-')
            && name.at(1) != QLatin1Char('-'))
            entry = byName.value(name.mid(1));
        // A flag with a value attached, such as --strict=1, is refused like an unknown name.
        if (!entry || (valueAttached && !entry->takesValue())) {
            // A lone "-" is a plain argument here; as the value of an option it never reaches this
            // test, being skipped with its option.
            if (argument.startsWith(QLatin1Char('-')) && argument.size() > 1)
                stray = QStringLiteral("unknown option %1").arg(name);
            else
                stray = QStringLiteral("unexpected argument %1").arg(quoted(argument));
            break;
        }
        // In "--text --strict" the second word is the text. When the value is missing, end runs
        // past the list, and mid() below cuts that back to what exists.
        if (entry->takesValue() && !valueAttached)
            ++end; // its value, whatever it looks like
    }
    // Fails only when the last option lacks its value, which the loop below finds.
    parser.parse(QStringList { QStringLiteral("quorva-fontgen-cli") } + arguments.mid(0, end));

    // The options in the order given, each value checked as it comes.
    QHash<const CliOption *, int> taken;
    // optionNames() lists each occurrence, in order and by the name that was typed, so messages
    // can repeat the user's spelling.
    for (const QString &name : parser.optionNames()) {
        const CliOption &entry = *byName.value(name);
        if (!entry.takesValue()) {
            // No option name is put in front here: a flag's setter returns the complete message,
            // as setAscii does.
            result.error = entry.set(o, QString());
        } else {
            const QStringList values = parser.values(entry.option);
            // values() returns the values of all the option's spellings together, so the count is
            // kept per entry. For "-o a --output b" the first round takes index 0, "a", and the
            // second index 1, "b".
            const int index = taken[&entry]++;
            // True only for a last option without its value: "--chars-from a --chars-from" has one
            // value, and the second round asks for index 1.
            if (index >= values.size()) {
                result.error = QStringLiteral("%1 needs a value").arg(spelled(name));
            } else {
                const QString problem = entry.set(o, values.at(index));
                if (!problem.isEmpty())
                    result.error = QStringLiteral("%1 %2: %3")
                                       .arg(spelled(name), quoted(values.at(index)), problem);
            }
        }
        // Stops at the first wrong value. "--bpp 3 --bogus" therefore reports --bpp, while
        // "--bogus --bpp 3" reports --bogus, since the scan stopped before --bpp was reached.
        if (!result.error.isEmpty())
            return result;
    }
    if (!stray.isEmpty()) {
        result.error = stray;
        return result;
    }

    // These rules need the finished options, as the order on the command line does not matter to
    // them. Only the first one broken is reported. A missing --output and "-" both mean standard
    // output, so they are tested together.
    if (o.text && o.textFile)
        result.error = QStringLiteral("--text and --text-file exclude each other");
    else if (o.family && o.family->trimmed().isEmpty())
        result.error = QStringLiteral("--family needs a family name");
    else if (o.depfile && (!o.output || *o.output == QLatin1String("-")))
        result.error = QStringLiteral("--depfile needs --output FILE: the rule names the files "
                                      "it describes");
    else if (o.symbolsHeader && *o.symbolsHeader == QLatin1String("-")
             && (!o.output || *o.output == QLatin1String("-")))
        result.error = QStringLiteral("--symbols-header - needs --output FILE: the source and the "
                                      "icons' header cannot both go to standard output");
    // An empty error means the options are complete and usable.
    return result;
}

// Returns an empty string on success. On failure arguments holds only those decoded before the bad
// one.
QString decodeArguments(int argc, const char *const *argv, QStringList &arguments)
{
    QTextCodec *codec = QTextCodec::codecForLocale();
    arguments.clear();
    // argv[0], the program's name, is left out, as parseCliArguments expects.
    for (int i = 1; i < argc; ++i) {
        const QByteArray bytes(argv[i]);
        // A fresh state for each argument keeps a sequence cut off at the end of one from running
        // into the next.
        QTextCodec::ConverterState state;
        const QString argument = codec->toUnicode(bytes.constData(), bytes.size(), &state);
        // Bytes that cannot occur in the encoding are counted in invalidChars, a character cut off
        // at the end in remainingChars; either makes the argument unusable.
        if (state.invalidChars > 0 || state.remainingChars > 0) {
            QString shown;
            for (const char byte : bytes) {
                // char may be signed, so the byte is made unsigned before the range test.
                // Printable ASCII is shown as it is and the rest as two hex digits: 0xE9 becomes
                // \xe9, a line feed \x0a.
                const uchar c = uchar(byte);
                shown += c >= 0x20 && c < 0x7f ? QString(QLatin1Char(char(c)))
                                               : QStringLiteral("\\x%1").arg(c, 2, 16, QLatin1Char('0'));
            }
            const QString encoding = QString::fromLatin1(codec->name());
            const int equals = bytes.indexOf('=');
            // The same test for an attached value as in parseCliArguments. The name is cut from
            // the raw bytes, as the argument as a whole did not decode.
            if (bytes.startsWith("--") && equals > 2)
                return QStringLiteral("the value of %1 is not valid %2: \"%3\"")
                    .arg(QString::fromLatin1(bytes.left(equals)), encoding, shown);
            // Nothing has been parsed yet, so a leading dash on the argument before is what marks
            // this one as a value. i > 1 keeps the program's name out of the test and guarantees
            // that arguments.last() exists.
            if (i > 1 && argv[i - 1][0] == '-')
                return QStringLiteral("the value of %1 is not valid %2: \"%3\"")
                    .arg(arguments.last(), encoding, shown);
            // Counted from 1 for the first argument after the program's name.
            return QStringLiteral("argument %1 is not valid %2: \"%3\"").arg(i).arg(encoding, shown);
        }
        arguments.append(argument);
    }
    return QString();
}
