// Parsing the converter's command line: "--name value", "--name=value" and a few short forms.
#include "clioptions.h"

#include "charsource/charsets.h"
#include "fontsource/fonttype.h"
#include "fontsource/requestcheck.h"

#include <QTextCodec>

#include <functional>
#include <map>

namespace {

struct Range
{
    int low;
    int high;
};

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

std::optional<int> integerIn(const QString &text, Range range)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok || value < range.low || value > range.high)
        return std::nullopt;
    return value;
}

// The --type item of the usage text, from the type table: the keywords, then each type's selector
// text, the first one being the default.
QString typeUsage()
{
    QStringList keywords;
    QStringList described;
    for (const FontTypeInfo *type : fontTypes()) {
        keywords << QLatin1String(type->keyword);
        described << QStringLiteral("%1 (\"%2\"%3)")
                         .arg(QLatin1String(type->keyword), type->fileText(),
                             described.isEmpty() ? QStringLiteral(", the default") : QString());
    }
    QStringList lines { QStringLiteral("  --type ") + keywords.join(QLatin1Char('|')) };
    const QString indent(23, QLatin1Char(' '));
    QString line = indent + QStringLiteral("the kind of file:");
    const QStringList words = (described.join(QStringLiteral(", "))
                                  + QStringLiteral("; --type help says what each is for"))
                                  .split(QLatin1Char(' '));
    for (const QString &word : words) {
        if (line.size() + 1 + word.size() > 80) {
            lines << line;
            line = indent + word;
        } else {
            line += QLatin1Char(' ') + word;
        }
    }
    lines << line;
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace

QString cliUsage()
{
    return QStringLiteral(
        "Usage: quorva-fontgen-cli [options]\n"
        "Converts characters drawn with a desktop font into the C source of a bitmap font,\n"
        "byte for byte as the window's \"开始转换\" writes it.\n"
        "\n"
        "  --text TEXT          characters to convert\n"
        "  --text-file FILE     characters from a text file (UTF-8, UTF-16 with a byte-order\n"
        "                       mark, or GB 18030/GBK), read to its end: a pipe or a FIFO\n"
        "                       too; \"-\" reads standard input\n"
        "  --chars-from PATH    add the characters a file or folder uses (repeatable): the\n"
        "                       literals of C and C++ sources, every character of other text;\n"
        "                       folders are searched for .c .h .cpp .hpp .cc .cxx .hh .hxx .ino\n"
        "                       .txt .csv .json .xml .po .ts .ini .md .yaml .yml files, passing\n"
        "                       over hidden folders, build and node_modules\n"
        "  --charset NAME       add a built-in character set (repeatable); --charset help\n"
        "                       lists them. Characters follow in this order: --text or\n"
        "                       --text-file, --chars-from, --charset\n"
        "  --config FILE        settings from a settings file of the window (\"./config.ini\");\n"
        "                       options given on the command line win over it\n"
        "  --family NAME        font family (default \"微软雅黑\")\n"
        "  --style NAME         style name (default \"Regular\")\n"
        "  --point-size N       point size 1..4000 (default 12)\n"
        "  --font-file FILE     load a font file (TTF, OTF, TTC, or a bitmap PCF or BDF)\n"
        "                       without installing it; its family is used unless --family\n"
        "                       is given (a bitmap font: a point size that makes its pixel\n"
        "                       size at the DPI, 9 pt for 12 px at 96 DPI)\n"
        "  --add-font SOURCE    an extra source font (repeatable, in order; replaces the\n"
        "                       settings file's FontSources). SOURCE is key=value items\n"
        "                       separated by commas:\n"
        "                         family=NAME or file=PATH (file=PATH,family=NAME picks a\n"
        "                         face of a collection), style=NAME,\n"
        "                         size=N (points) or size=Npx (pixels; default: the main\n"
        "                         font's size), offset=N (pixels down, -99..99, default 0),\n"
        "                         chars=LIST (codes U+F240, ranges U+F000-U+F2E0 and typed\n"
        "                         characters, separated by blanks; default: all),\n"
        "                         rule=override|fill (default fill)\n"
        "                       override: the listed characters come from this font even\n"
        "                       where the main font has them; fill: those the main font and\n"
        "                       every earlier source lack. A ',' or '=' inside a value is\n"
        "                       written \\, or \\= (\\\\ for a backslash), or the value is put\n"
        "                       in double quotes: file=\"/fonts/a,b.ttf\". Example:\n"
        "                         --add-font 'family=DejaVu Sans,chars=U+0020-U+007E,rule=override'\n"
        "                         --add-font 'file=/usr/share/fonts/truetype/font-awesome/\n"
        "                           fontawesome-webfont.ttf,size=12,chars=U+F000-U+F2E0'\n"
        "                       All fonts share the main font's baseline and height\n"
        "  --height N           glyph height 0..999 (default 999: the font height)\n"
        "  --offset N           vertical offset -99..99 (default 0)\n"
        "  --bpp 1|2|4          bits per pixel (default 1)\n"
        "  --coverage 0..3      how red, green and blue become one coverage value:\n"
        "                       0 mean, 1 median, 2 maximum, 3 mean of the two largest\n"
        "  --name NAME          font name, the prefix of every identifier (default \"myFont\")\n")
        + typeUsage()
        + QStringLiteral(
        "  --ascii, --no-ascii  put U+0020..U+007F in front (default: yes)\n"
        "  --dpi N              logical DPI for point sizes (default: the DPI of the window\n"
        "                       that saved the settings file, else 96: 12 pt is 16 px)\n"
        "  --strict             a character the font lacks is an error; characters from files\n"
        "                       are listed with the file and line where each first appears\n"
        "  --verbose            say what --chars-from read and added\n"
        "  -o, --output FILE    where the source goes, written whole or not at all\n"
        "                       (default, or \"-\": standard output)\n"
        "  --bin-output FILE    where the external font's flash image goes (default: the\n"
        "                       --output path with .bin in place of its extension)\n"
        "  --symbols-header FILE\n"
        "                       where the icons' header goes: a macro with the UTF-8 text of\n"
        "                       each private-use character (U+E000..U+F8FF), named after its\n"
        "                       glyph (default: NAME_symbols.h beside --output, written when\n"
        "                       the font holds such characters)\n"
        "  --inc-text TEXT      external font: a line put after #include \"Quorva.h\", such as\n"
        "                       '#include \"w25q64.h\"' (settings key IncText)\n"
        "  --fun-text TEXT      external font: the statement that reads size bytes at offset of\n"
        "                       the image into g_font_buf; pFontAddr is where the image starts,\n"
        "                       e.g. 'memcpy(g_font_buf,pFontAddr+offset,size);' (key FunText)\n"
        "  --depfile FILE       write a dependency file for make, Ninja or CMake's DEPFILE: the\n"
        "                       outputs and every file and folder the conversion read\n"
        "  --list-outputs       print the paths of the source and (types with an image) the\n"
        "                       flash image a conversion would write, one a line, and stop\n"
        "  -h, --help           show this text\n"
        "  --version            show the version\n");
}

CliParseResult parseCliArguments(const QStringList &arguments)
{
    CliParseResult result;
    CliOptions &o = result.options;

    const auto store = [](std::optional<QString> &field) {
        return [&field](const QString &value) -> QString {
            field = value;
            return QString();
        };
    };
    const auto storeInt = [](std::optional<int> &field, Range range) {
        return [&field, range](const QString &value) -> QString {
            field = integerIn(value, range);
            if (!field)
                return QStringLiteral("expects a whole number from %1 to %2")
                    .arg(range.low)
                    .arg(range.high);
            return QString();
        };
    };
    using Setter = std::function<QString(const QString &)>;
    const std::map<QString, Setter> valued = {
        { QStringLiteral("--text"), store(o.text) },
        { QStringLiteral("--text-file"), store(o.textFile) },
        { QStringLiteral("--config"), store(o.configFile) },
        { QStringLiteral("--family"), store(o.family) },
        { QStringLiteral("--style"), store(o.style) },
        { QStringLiteral("--font-file"), store(o.fontFile) },
        { QStringLiteral("--name"), store(o.fontName) },
        { QStringLiteral("--output"), store(o.output) },
        { QStringLiteral("-o"), store(o.output) },
        { QStringLiteral("--bin-output"), store(o.binOutput) },
        { QStringLiteral("--depfile"), store(o.depfile) },
        { QStringLiteral("--inc-text"), store(o.incText) },
        { QStringLiteral("--fun-text"), store(o.funText) },
        { QStringLiteral("--point-size"), storeInt(o.pointSize, { MinPointSize, MaxPointSize }) },
        { QStringLiteral("--height"), storeInt(o.glyphHeight, { 0, 999 }) },
        { QStringLiteral("--offset"), storeInt(o.vOffset, { -99, 99 }) },
        { QStringLiteral("--coverage"), storeInt(o.coverageMode, { 0, 3 }) },
        { QStringLiteral("--bpp"),
            [&o](const QString &value) -> QString {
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
            } },
        { QStringLiteral("--type"),
            [&o](const QString &value) -> QString {
                const QString keyword = value.trimmed();
                if (keyword == QLatin1String("help")) {
                    o.typeHelp = true;
                    return QString();
                }
                const FontTypeInfo *type = fontTypeForKeyword(keyword);
                if (!type)
                    return QStringLiteral("expects ") + fontTypeKeywordList();
                o.type = int(type->type);
                return QString();
            } },
        { QStringLiteral("--symbols-header"), store(o.symbolsHeader) },
        { QStringLiteral("--add-font"),
            [&o](const QString &value) -> QString {
                FontSource source;
                QString problem;
                if (!parseFontSourceSpec(value, source, &problem))
                    return problem;
                o.fontSources.append(source);
                return QString();
            } },
        { QStringLiteral("--chars-from"),
            [&o](const QString &value) -> QString {
                if (value.isEmpty())
                    return QStringLiteral("expects a file or folder");
                o.charsFrom.append(value);
                return QString();
            } },
        { QStringLiteral("--charset"),
            [&o](const QString &value) -> QString {
                if (value.trimmed() == QLatin1String("help")) {
                    o.charsetHelp = true;
                    return QString();
                }
                const BuiltInCharset *set = builtInCharset(value);
                if (!set)
                    return QStringLiteral("no such character set; --charset help lists them");
                o.charsets.append(set->name);
                return QString();
            } },
        { QStringLiteral("--dpi"),
            [&o](const QString &value) -> QString {
                o.dpi = integerIn(value, { MinDpi, MaxDpi });
                if (!o.dpi)
                    return QStringLiteral("expects a whole number from %1 to %2")
                        .arg(MinDpi)
                        .arg(MaxDpi);
                return QString();
            } },
    };

    for (int i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == QLatin1String("-h") || argument == QLatin1String("--help")) {
            o.help = true;
        } else if (argument == QLatin1String("--version")) {
            o.version = true;
        } else if (argument == QLatin1String("--strict")) {
            o.strict = true;
        } else if (argument == QLatin1String("--verbose")) {
            o.verbose = true;
        } else if (argument == QLatin1String("--list-outputs")) {
            o.listOutputs = true;
        } else if (argument == QLatin1String("--ascii")
            || argument == QLatin1String("--no-ascii")) {
            const bool ascii = argument == QLatin1String("--ascii");
            if (o.includeAscii && *o.includeAscii != ascii) {
                result.error = QStringLiteral("--ascii and --no-ascii exclude each other");
                return result;
            }
            o.includeAscii = ascii;
        } else {
            QString name = argument;
            std::optional<QString> value;
            const int equals = argument.indexOf(QLatin1Char('='));
            if (argument.startsWith(QLatin1String("--")) && equals > 2) {
                name = argument.left(equals);
                value = argument.mid(equals + 1);
            }
            const auto option = valued.find(name);
            if (option == valued.end()) {
                if (argument.startsWith(QLatin1Char('-')) && argument.size() > 1)
                    result.error = QStringLiteral("unknown option %1").arg(name);
                else
                    result.error = QStringLiteral("unexpected argument %1").arg(quoted(argument));
                return result;
            }
            if (!value) {
                if (i + 1 >= arguments.size()) {
                    result.error = QStringLiteral("%1 needs a value").arg(name);
                    return result;
                }
                value = arguments.at(++i);
            }
            const QString problem = option->second(*value);
            if (!problem.isEmpty()) {
                result.error = QStringLiteral("%1 %2: %3").arg(name, quoted(*value), problem);
                return result;
            }
        }
    }

    if (o.text && o.textFile)
        result.error = QStringLiteral("--text and --text-file exclude each other");
    else if (o.family && o.family->trimmed().isEmpty())
        result.error = QStringLiteral("--family needs a family name");
    else if (o.depfile && (!o.output || *o.output == QLatin1String("-")))
        result.error = QStringLiteral("--depfile needs --output FILE: the rule names the files "
                                      "it describes");
    return result;
}

QString decodeArguments(int argc, const char *const *argv, QStringList &arguments)
{
    QTextCodec *codec = QTextCodec::codecForLocale();
    arguments.clear();
    for (int i = 1; i < argc; ++i) {
        const QByteArray bytes(argv[i]);
        QTextCodec::ConverterState state;
        const QString argument = codec->toUnicode(bytes.constData(), bytes.size(), &state);
        if (state.invalidChars > 0 || state.remainingChars > 0) {
            QString shown;
            for (const char byte : bytes) {
                const uchar c = uchar(byte);
                shown += c >= 0x20 && c < 0x7f ? QString(QLatin1Char(char(c)))
                                               : QStringLiteral("\\x%1").arg(c, 2, 16, QLatin1Char('0'));
            }
            const QString encoding = QString::fromLatin1(codec->name());
            const int equals = bytes.indexOf('=');
            if (bytes.startsWith("--") && equals > 2)
                return QStringLiteral("the value of %1 is not valid %2: \"%3\"")
                    .arg(QString::fromLatin1(bytes.left(equals)), encoding, shown);
            if (i > 1 && argv[i - 1][0] == '-')
                return QStringLiteral("the value of %1 is not valid %2: \"%3\"")
                    .arg(arguments.last(), encoding, shown);
            return QStringLiteral("argument %1 is not valid %2: \"%3\"").arg(i).arg(encoding, shown);
        }
        arguments.append(argument);
    }
    return QString();
}
