// The C templates under writers/, read once from the resource and filled for each file.
#include "ctemplate.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QtDebug>

#include <vector>

// The templates are compiled into the core library, whose resource needs initialising by name
// (at global scope) before the first read.
static void initTemplateResource()
{
    Q_INIT_RESOURCE(templates);
}

namespace CTemplate {

namespace {

// Plain literals: a writer's own constants read templates while the program starts.
constexpr char Root[] = ":/writers/";
// sizeof counts the closing zero, so this is 10, and mid(10) turns ":/writers/compact/compact.c"
// into the key "compact/compact.c".
constexpr int RootLength = sizeof Root - 1;
const QLatin1String NamePlaceholder("FONTNAME");
const QLatin1String ImagePlaceholder("FONTNAME.bin");
const QLatin1String ValuePrefix("QV_");

// A hash has no fixed order, so the names are also listed as they appear; sections() returns that
// list.
struct Template
{
    QStringList order;
    QHash<QString, QString> texts;
};

using Library = QHash<QString, Template>;

// Goes through the source line by line and keeps what stands between markers. A marker counts only
// when it is the whole line, so an indented one, or one with a trailing blank or carriage return,
// is taken as ordinary text.
Template parsed(const QString &path, const QString &source)
{
    static const QRegularExpression begin(QStringLiteral("^/\\* ---- text (\\w+) ---- \\*/$"));
    const QString end = QStringLiteral("/* ---- end ---- */");
    Template result;
    QString current;
    bool inside = false;
    const QStringList lines = source.split(QLatin1Char('\n'));
    for (int k = 0; k < lines.size(); ++k) {
        const QString &line = lines.at(k);
        const QRegularExpressionMatch match = begin.match(line);
        if (match.hasMatch()) {
            if (inside)
                qWarning("C template %s: text %s opens inside another", qUtf8Printable(path),
                    qUtf8Printable(match.captured(1)));
            current = match.captured(1);
            inside = true;
            result.order << current;
            result.texts.insert(current, QString());
        } else if (line == end) {
            inside = false;
        } else if (inside) {
            QString &text = result.texts[current];
            text += line;
            // The piece after the last line feed had none of its own, so none is added: "a\nb"
            // comes back as "a\nb".
            if (k + 1 < lines.size())
                text += QLatin1Char('\n');
        }
    }
    // A text left open is still kept, with every line down to the end of the source.
    if (inside)
        qWarning("C template %s: text %s has no end", qUtf8Printable(path),
            qUtf8Printable(current));
    return result;
}

// Reads all templates on the first call and keeps them for the rest of the run. Being a local
// static, the table is ready whenever it is first asked for, even by another file's constants
// during start-up.
const Library &library()
{
    static const Library templates = [] {
        // Must come before the iterator, which finds no files under the root until the resource is
        // registered.
        initTemplateResource();
        Library all;
        QDirIterator it(QLatin1String(Root), { QStringLiteral("*.c") }, QDir::Files,
            QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            QFile in(file);
            if (!in.open(QIODevice::ReadOnly)) {
                qWarning("C template %s cannot be read", qUtf8Printable(file));
                continue;
            }
            const QString path = file.mid(RootLength);
            all.insert(path, parsed(path, QString::fromUtf8(in.readAll())));
        }
        return all;
    }();
    return templates;
}

// ASCII only, so a Chinese character next to a placeholder ends the word and the placeholder is
// still recognised.
bool isIdentifierChar(QChar ch)
{
    const ushort c = ch.unicode();
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
        || c == '_';
}

int identifierEnd(const QString &line, int from)
{
    int end = from;
    while (end < line.size() && isIdentifierChar(line.at(end)))
        ++end;
    return end;
}

void unknownPlaceholder(const QString &name)
{
    qWarning("C template: no value for %s", qUtf8Printable(name));
}

// One line without its line feed, filled.
QString filledLine(const QString &line, const Fill &fill)
{
    QString out;
    out.reserve(line.size() + 32);
    bool afterValue = false; // a QV_ placeholder was filled on this line
    for (int i = 0; i < line.size();) {
        const QChar ch = line.at(i);
        // Only a run of two or more blanks after a filled QV_ value is treated here; a single
        // blank, or a run after FONTNAME alone, is copied as it stands.
        if (ch == QLatin1Char(' ') && afterValue && i + 1 < line.size()
            && line.at(i + 1) == QLatin1Char(' ')) {
            int end = i;
            while (end < line.size() && line.at(end) == QLatin1Char(' '))
                ++end;
            // a comment after the blanks stays at its column in the template
            const QStringRef rest = line.midRef(end);
            // end is the comment's column in the template and out.size() the column reached. In "x
            // = QV_BPP;    // bits" the comment starts at 15; with the value 4, out holds 6
            // characters and gets 9 blanks. A value reaching past the column still leaves one
            // blank.
            if (rest.startsWith(QLatin1String("//")) || rest.startsWith(QLatin1String("/*")))
                out += QString(qMax(1, end - out.size()), QLatin1Char(' '));
            else
                out += line.midRef(i, end - i);
            i = end;
            continue;
        }
        if (!isIdentifierChar(ch)) {
            out += ch;
            ++i;
            continue;
        }
        const int end = identifierEnd(line, i);
        // Copying only the part before the name makes the next round start exactly at FONTNAME.
        // This comes before the QV_ test, so a placeholder's own name cannot contain FONTNAME.
        const int inside = line.midRef(i, end - i).indexOf(NamePlaceholder);
        if (inside > 0) { // the name inside a longer word: -DFONTNAME_ADDR
            out += line.midRef(i, inside);
            i += inside;
            continue;
        }
        // Tested before the bare name, which is its beginning and would otherwise match first. It
        // looks past end because the dot is no identifier character.
        if (line.midRef(i).startsWith(ImagePlaceholder)) {
            out += fill.imageFileName.isEmpty() ? fill.fontName + QStringLiteral(".bin")
                                                : fill.imageFileName;
            i += ImagePlaceholder.size();
        } else if (line.midRef(i, end - i).startsWith(NamePlaceholder)) {
            out += fill.fontName;
            // Steps over the name only, so the rest of the word, such as "_t", is handled by the
            // next round.
            i += NamePlaceholder.size();
        } else if (line.midRef(i, end - i).startsWith(ValuePrefix)) {
            const QString name = line.mid(i, end - i);
            const QString call = name + QLatin1Char('(');
            const QString wholeCall = call + QLatin1Char(')');
            const bool opens = end < line.size() && line.at(end) == QLatin1Char('(');
            // The most specific key wins: "QV_X()", then "QV_X(", then "QV_X". The empty
            // parentheses in the first stand for whatever arguments the template has.
            if (opens && fill.values.contains(wholeCall)) {
                // Finds the parenthesis that closes the call, counting nested ones: in
                // "QV_SLOT(f(a), b);" the depth goes 1, 2, 1, 0 and only ";" is left. The
                // arguments are dropped unfilled.
                int depth = 0;
                int close = end;
                for (; close < line.size(); ++close) {
                    if (line.at(close) == QLatin1Char('('))
                        ++depth;
                    else if (line.at(close) == QLatin1Char(')') && --depth == 0)
                        break;
                }
                out += fill.values.value(wholeCall);
                // Without a closing parenthesis on this line, close is already the line's size,
                // and the rest of the line goes with the call.
                i = qMin(close + 1, line.size());
            } else if (opens && fill.values.contains(call)) {
                // The value replaces the opening parenthesis too, so it has to supply its own. The
                // arguments and the closing parenthesis stay and are filled in later rounds.
                out += fill.values.value(call);
                i = end + 1;
            } else {
                if (!fill.values.contains(name))
                    unknownPlaceholder(name);
                // A placeholder without a value stays in the output under its own name, after the
                // warning.
                out += fill.values.value(name, name);
                i = end;
            }
            afterValue = true;
        } else {
            out += line.midRef(i, end - i);
            i = end;
        }
    }
    return out;
}

} // namespace

// Handles directives first, then drops lines in switched-off blocks, then fills the rest. A "#if
// QV_..." whose name is not among the conditions is treated as an ordinary #if and emitted.
QString fill(const QString &text, const Fill &fill)
{
    static const QRegularExpression condition(QStringLiteral("^#if (QV_\\w+)$"));
    static const QRegularExpression opening(QStringLiteral("^\\s*#\\s*if"));
    static const QRegularExpression closing(QStringLiteral("^\\s*#\\s*endif\\b"));
    struct Block
    {
        bool placeholder; // "#if QV_..."
        bool keep;
    };
    // The open #if blocks, innermost last. Ordinary ones are stacked too, so that their #endif is
    // not taken for the end of a placeholder block around them.
    std::vector<Block> blocks;
    const auto kept = [&blocks] {
        // One false condition at any depth drops the line, so a true block inside a false one
        // stays out.
        for (const Block &block : blocks) {
            if (block.placeholder && !block.keep)
                return false;
        }
        return true;
    };

    QString out;
    out.reserve(text.size() + text.size() / 4);
    int from = 0;
    while (from < text.size()) {
        int lineEnd = text.indexOf(QLatin1Char('\n'), from);
        const bool hasFeed = lineEnd >= 0;
        if (!hasFeed)
            lineEnd = text.size();
        const QString line = text.mid(from, lineEnd - from);
        from = lineEnd + 1;

        const QRegularExpressionMatch match = condition.match(line);
        if (match.hasMatch() && fill.conditions.contains(match.captured(1))) {
            blocks.push_back({ true, fill.conditions.value(match.captured(1)) });
            continue;
        }
        // Also matches #ifdef and #ifndef. It runs before the kept() test because nesting must be
        // followed inside dropped blocks as well.
        if (line.contains(opening)) {
            blocks.push_back({ false, true });
        } else if (line.contains(closing) && !blocks.empty()) {
            // An ordinary block's #endif goes on as a normal line and is emitted if the blocks
            // around it are kept.
            const bool placeholder = blocks.back().placeholder;
            blocks.pop_back();
            if (placeholder)
                continue;
        }
        if (!kept())
            continue;
        // Holds only for a placeholder starting in the first column. An indented one, like
        // QV_READ_STATEMENT in external.c, goes through filledLine() and keeps its indent and line
        // feed.
        if (line.startsWith(ValuePrefix) && identifierEnd(line, 0) == line.size()) {
            if (!fill.values.contains(line))
                unknownPlaceholder(line);
            // No line feed is added, since the value brings its own; an empty or absent value
            // removes the line altogether.
            out += fill.values.value(line); // whole lines
            continue;
        }
        out += filledLine(line, fill);
        if (hasFeed)
            out += QLatin1Char('\n');
    }
    return out;
}

// An unknown path or name gives a warning and an empty string, which filled() then passes through
// as empty output.
QString text(const QString &path, const QString &section)
{
    const Library &all = library();
    const auto found = all.constFind(path);
    if (found == all.constEnd() || !found->texts.contains(section)) {
        qWarning("C template %s has no text %s", qUtf8Printable(path), qUtf8Printable(section));
        return QString();
    }
    return found->texts.value(section);
}

QString filled(const QString &path, const QString &section, const Fill &values)
{
    return fill(text(path, section), values);
}

QStringList paths()
{
    QStringList all = library().keys();
    // Hash keys come in arbitrary order; sorting makes the list the same on every run.
    all.sort();
    return all;
}

QStringList sections(const QString &path)
{
    // An unknown path yields a default Template and so an empty list, without the warning text()
    // gives.
    return library().value(path).order;
}

} // namespace CTemplate
