// Extra source fonts: the character lists, the source text and settings forms, and the choice of font.
#include "fontsources.h"

#include "pathsyntax.h"
#include "printabletext.h"

#include <QFileInfo>
#include <QJsonValue>
#include <QStringList>

#include <cmath>

namespace {

// The words for the two rules, both written by fontSourceRuleName() and compared with lower-cased
// input when read, so they must stay in lower case. Changing one would make the texts and settings
// already saved read differently.
const QLatin1String RuleOverride("override");
const QLatin1String RuleFill("fill");

// "U+F240" (any case of the U) as a code up to U+FFFF: one to four hexadecimal digits after
// "U+", nothing else (no "0x", no sign).
bool parseCode(const QStringRef &text, uint &code)
{
    // The length bounds stand for "U+" with one to four digits: "U+9" has 3 characters and
    // "U+F240" has 6.
    if (text.size() < 3 || text.size() > 6 || text.at(0).toUpper() != QLatin1Char('U')
        || text.at(1) != QLatin1Char('+'))
        return false;
    // The digits are tested one by one because toUInt() in base 16 would also accept a sign or a
    // "0x" in front.
    for (int i = 2; i < text.size(); ++i) {
        const ushort c = text.at(i).unicode();
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            return false;
    }
    bool ok = false;
    code = text.mid(2).toUInt(&ok, 16);
    return ok && code <= 0xffff;
}

// Looks at the prefix only. "U+XYZ" therefore counts as a code and is reported as a bad one,
// instead of being taken as five separate characters.
bool startsAsCode(const QString &item)
{
    return item.size() >= 2 && item.at(0).toUpper() == QLatin1Char('U')
        && item.at(1) == QLatin1Char('+');
}

QString codeText(uint code)
{
    return QStringLiteral("U+%1").arg(code, 4, 16, QLatin1Char('0')).toUpper();
}

// Whether a backslash in the value of key is a folder separator that stays as written, escaping
// only ',', '=' and '"' ("file=C:\fonts\a.ttf", "file=\\server\fonts\a.ttf" on Windows).
bool keepsBackslashes(const QString &key)
{
    // The key must already be trimmed and in lower case, as splitSourceText() passes it.
    return backslashSeparatesFolders() && key == QLatin1String("file");
}

// A value written with its ',' '=' '"' and '\' after a backslash (a path's folder separators on
// Windows as they are), and blanks at its ends kept by quotes.
QString escapedValue(const QString &value, bool pathValue = false)
{
    const bool keeps = pathValue && backslashSeparatesFolders();
    // Blanks at the ends would be trimmed when the text is read, so such a value goes into quotes.
    // Commas and equals signs need no backslash there, because the splitter takes them as plain
    // characters inside quotes.
    if (value != value.trimmed()) {
        QString inner = value;
        // Backslashes are doubled before the quotes are escaped; the other way round, the
        // backslash put before each quote would be doubled as well and the quote would end the
        // value.
        if (!keeps)
            inner.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
        inner.replace(QLatin1Char('"'), QLatin1String("\\\""));
        return quoted(inner);
    }
    QString out;
    out.reserve(value.size());
    // "A,B" becomes "A\,B", which the splitter reads back as one value.
    for (QChar ch : value) {
        if (ch == QLatin1Char(',') || ch == QLatin1Char('=') || ch == QLatin1Char('"')
            || (ch == QLatin1Char('\\') && !keeps))
            out += QLatin1Char('\\');
        out += ch;
    }
    return out;
}

// One key=value item split from a source text, the value unescaped.
struct SourceTextItem
{
    QString key;
    QString value;
    QString written; // the item as it stood in the source text, for messages
};

// Splits a source text into items at the commas that are neither escaped nor quoted.
bool splitSourceText(const QString &sourceText, QVector<SourceTextItem> &items, QString &error)
{
    // The text is read once, character by character. inKey tells whether characters go to the key
    // or the value, and inQuotes whether separators lose their meaning; sawEquals tells a missing
    // "=" from an empty value, so that "style=" is accepted and "style" is not.
    SourceTextItem item;
    bool inKey = true;
    bool inQuotes = false;
    bool sawEquals = false;
    // The value's characters, with the blanks that were written plainly marked, so that only
    // those are trimmed.
    QString value;
    // Runs beside value with one entry for each character. The two must grow and be cleared
    // together, since the trimming below reads both at the same index.
    QVector<bool> plain;
    int start = 0;
    // Closes the item that runs from start up to end, checks it, appends it and resets the state
    // for the next one. It is called at each separating comma and once more at the end of the
    // text.
    const auto finish = [&](int end) -> bool {
        item.written = sourceText.mid(start, end - start).trimmed();
        // Two commas in a row or a comma at the end leave an empty item, which is an error. Only
        // when the item spans the whole text is the text itself called empty.
        if (item.written.isEmpty()) {
            error = start == 0 && end == sourceText.size() ? QStringLiteral("the source text is empty")
                                                     : QStringLiteral("an empty item");
            return false;
        }
        if (!sawEquals) {
            error = QStringLiteral("%1 is not key=value").arg(quoted(item.written));
            return false;
        }
        // Trims only blanks that were neither quoted nor escaped: a value written as two blanks
        // and X gives "X", but the same in quotes keeps both blanks.
        int first = 0;
        int last = value.size();
        while (first < last && plain.at(first) && value.at(first).isSpace())
            ++first;
        while (last > first && plain.at(last - 1) && value.at(last - 1).isSpace())
            --last;
        item.key = item.key.trimmed().toLower();
        item.value = value.mid(first, last - first);
        items.append(item);
        item = SourceTextItem();
        value.clear();
        plain.clear();
        inKey = true;
        sawEquals = false;
        return true;
    };
    for (int i = 0; i < sourceText.size(); ++i) {
        const QChar ch = sourceText.at(i);
        // A second backslash is deliberately not in this list: in a path that keeps its
        // backslashes, the two that open a server name both stay.
        const bool escapes = i + 1 < sourceText.size()
            && QStringLiteral(",=\"").contains(sourceText.at(i + 1));
        // Must come before the general escape below, which would drop the backslash and turn
        // "C:\fonts" into "C:fonts". In front of a comma, an equals sign or a quote, a backslash
        // still escapes, even in a path.
        if (ch == QLatin1Char('\\') && !inKey && !escapes
            && keepsBackslashes(item.key.trimmed().toLower())) {
            value += ch;
            plain.append(false);
            continue;
        }
        // Tested before the quotes, so that an escaped quote inside them does not close them. The
        // next character is taken as it is, whatever it is, and skipped by the loop; in a value it
        // is marked as not plain, so an escaped blank at an end survives.
        if (ch == QLatin1Char('\\')) {
            if (i + 1 >= sourceText.size()) {
                error = QStringLiteral("a backslash ends the source text");
                return false;
            }
            const QChar next = sourceText.at(++i);
            (inKey ? item.key : value) += next;
            if (!inKey)
                plain.append(false);
            continue;
        }
        // Quotes may open and close anywhere in a value and are not part of it: My" Font" gives My
        // Font. Commas, equals signs and blanks between them belong to the value.
        if (inQuotes) {
            if (ch == QLatin1Char('"')) {
                inQuotes = false;
            } else {
                value += ch;
                plain.append(false);
            }
            continue;
        }
        if (ch == QLatin1Char(',')) {
            if (!finish(i))
                return false;
            start = i + 1;
        } else if (inKey && ch == QLatin1Char('=')) {
            // Only the first "=" of an item separates. Later ones fall through to the last branch
            // and join the value, so "family=a=b" has the value "a=b".
            inKey = false;
            sawEquals = true;
        } else if (!inKey && ch == QLatin1Char('"')) {
            inQuotes = true;
        } else {
            (inKey ? item.key : value) += ch;
            if (!inKey)
                plain.append(true);
        }
    }
    // start still points at the item with the open quote, because commas inside quotes do not
    // begin a new item; the message can therefore show it from its beginning.
    if (inQuotes) {
        error = QStringLiteral("a quote opened in %1 is not closed")
                    .arg(quoted(sourceText.mid(start).trimmed()));
        return false;
    }
    // The last item has no comma after it. An empty text or one ending in a comma fails here.
    return finish(sourceText.size());
}

// A value of another JSON type reads like a missing key, as an empty string.
QString jsonString(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isString() ? value.toString() : QString();
}

// A missing key or another JSON type gives fallback, while a number outside the range gives the
// nearer bound.
int jsonInt(const QJsonObject &object, const char *key, int low, int high, int fallback)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        return fallback;
    // Halves go upward: 12.5 gives 13 and -2.5 gives -2. The value is bounded while still a
    // double, since converting one outside the int range is undefined.
    const double rounded = std::floor(value.toDouble() + 0.5);
    return int(qBound(double(low), rounded, double(high)));
}

} // namespace

// The character lists are compared as text, so "AB" and "A B" make two sources differ although
// they list the same characters.
bool FontSource::operator==(const FontSource &other) const
{
    return family == other.family && style == other.style && file == other.file
        && size == other.size && pixels == other.pixels && offset == other.offset
        && characters == other.characters && rule == other.rule;
}

// Items are separated by white space, so a blank itself can only be listed as its code, U+0020. A
// text without items succeeds with no ranges, which listsCharacter() takes as every character.
// After a failure ranges holds what came before the bad item, so the result must be checked before
// it is used. Repeated and overlapping ranges are kept.
bool parseCharacterList(const QString &text, QVector<CharacterRange> &ranges, QString *error)
{
    ranges.clear();
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    const QStringList items = text.split(QRegExp(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    for (const QString &item : items) {
        if (!startsAsCode(item)) {
            // An item that does not begin with "U+" lists its characters one by one, so "AU+41"
            // gives five of them. The steps are UTF-16 units: a character above U+FFFF becomes two
            // ranges, one for each surrogate.
            for (int i = 0; i < item.size(); ++i) {
                const QChar ch = item.at(i);
                ranges.append({ ch.unicode(), ch.unicode() });
            }
            continue;
        }
        const int dash = item.indexOf(QLatin1Char('-'));
        uint first = 0;
        uint last = 0;
        if (dash < 0) {
            if (!parseCode(QStringRef(&item), first))
                return fail(QStringLiteral("%1 is not a code from U+0000 to U+FFFF").arg(quoted(item)));
            last = first;
        } else {
            // In "U+F000-U+F2E0" the dash is at index 6, which leaves "U+F000" before it and
            // "U+F2E0" after it. Both ends need their "U+", so "U+F000-F2E0" is refused.
            if (!parseCode(item.leftRef(dash), first) || !parseCode(item.midRef(dash + 1), last))
                return fail(QStringLiteral("%1 is not a range of codes from U+0000 to U+FFFF such "
                                           "as U+F000-U+F2E0")
                                .arg(quoted(item)));
            // Equal ends are allowed and give a range of one character.
            if (last < first)
                return fail(QStringLiteral("the range %1 ends before it starts").arg(quoted(item)));
        }
        ranges.append({ first, last });
    }
    return true;
}

bool listsCharacter(const QVector<CharacterRange> &ranges, uint code)
{
    if (ranges.isEmpty())
        return true;
    for (const CharacterRange &range : ranges) {
        if (range.contains(code))
            return true;
    }
    return false;
}

QString fontSourceRuleName(FontSource::Rule rule)
{
    return rule == FontSource::Rule::Override ? QString(RuleOverride) : QString(RuleFill);
}

// Splits the text, then reads the items in any order into a local source. Only a text that passes
// every check is copied to source, so a failure leaves the caller's value as it was.
bool parseFontSourceText(const QString &sourceText, FontSource &source, QString *error)
{
    QString problem;
    const auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    QVector<SourceTextItem> items;
    if (!splitSourceText(sourceText, items, problem))
        return fail(problem);

    FontSource parsed;
    QStringList seen;
    for (const SourceTextItem &item : qAsConst(items)) {
        const QString &key = item.key;
        // Keys arrive in lower case, so "Size=12,size=14" is refused as given twice rather than
        // letting the last one win.
        if (seen.contains(key))
            return fail(QStringLiteral("%1 is given twice").arg(quoted(key)));
        seen.append(key);
        const auto bad = [&](const QString &expected) {
            return fail(QStringLiteral("%1: %2").arg(quoted(item.written), expected));
        };
        if (key == QLatin1String("family")) {
            if (item.value.isEmpty())
                return bad(QStringLiteral("expects a family name"));
            parsed.family = item.value;
        } else if (key == QLatin1String("style")) {
            parsed.style = item.value;
        } else if (key == QLatin1String("file")) {
            if (item.value.isEmpty())
                return bad(QStringLiteral("expects the path of a font file"));
            parsed.file = item.value;
        } else if (key == QLatin1String("size")) {
            // The unit is cut off before the number is read: "16px" gives 16 with pixels set,
            // while "12pt" and "12" both give 12 points. The unit may be in either case.
            QString number = item.value.trimmed();
            const bool px = number.endsWith(QLatin1String("px"), Qt::CaseInsensitive);
            if (px || number.endsWith(QLatin1String("pt"), Qt::CaseInsensitive))
                number.chop(2);
            const std::optional<int> size = integerIn(number, MinSourceSize, MaxSourceSize);
            if (!size)
                return bad(QStringLiteral("expects a whole number of points from %1 to %2, or of "
                                          "pixels with px (16px)")
                               .arg(MinSourceSize)
                               .arg(MaxSourceSize));
            parsed.size = *size;
            parsed.pixels = px;
        } else if (key == QLatin1String("offset")) {
            const std::optional<int> offset
                = integerIn(item.value, -MaxSourceOffset, MaxSourceOffset);
            if (!offset)
                return bad(QStringLiteral("expects a whole number of pixels from %1 to %2")
                               .arg(-MaxSourceOffset)
                               .arg(MaxSourceOffset));
            parsed.offset = *offset;
        } else if (key == QLatin1String("chars")) {
            // The ranges are built only to check the list and to get the reason when it is bad.
            // The source keeps the text as written, so whoever needs the ranges parses it again.
            QVector<CharacterRange> ranges;
            QString why;
            if (!parseCharacterList(item.value, ranges, &why))
                return bad(why);
            parsed.characters = item.value;
        } else if (key == QLatin1String("rule")) {
            const QString rule = item.value.trimmed().toLower();
            if (rule == RuleOverride)
                parsed.rule = FontSource::Rule::Override;
            else if (rule == RuleFill)
                parsed.rule = FontSource::Rule::Fill;
            else
                return bad(QStringLiteral("expects override or fill"));
        } else {
            return fail(QStringLiteral("%1: unknown key %2 (the keys are family, style, file, size, "
                                       "offset, chars and rule)")
                            .arg(quoted(item.written), quoted(key)));
        }
    }
    // A style, a size or a character list alone cannot lead to a font. Giving both family and file
    // is accepted.
    if (parsed.family.isEmpty() && parsed.file.isEmpty())
        return fail(QStringLiteral("%1 names no font: give family= or file=").arg(quoted(sourceText)));
    source = parsed;
    return true;
}

// The counterpart of parseFontSourceText(): a pixel size of 16 for the file a.ttf, with nothing
// else set, gives "file=a.ttf,size=16px,rule=fill" under the fill rule. Empty texts and zeros are
// left out, but the rule is always written. A source with neither file nor family gives a text
// that the parser refuses.
QString formatFontSourceText(const FontSource &source)
{
    QStringList items;
    // Only the file is escaped as a path, matching the one key for which the splitter keeps
    // backslashes.
    if (!source.file.isEmpty())
        items << QStringLiteral("file=") + escapedValue(source.file, true);
    if (!source.family.isEmpty())
        items << QStringLiteral("family=") + escapedValue(source.family);
    if (!source.style.isEmpty())
        items << QStringLiteral("style=") + escapedValue(source.style);
    if (source.size > 0)
        items << QStringLiteral("size=") + QString::number(source.size)
                + (source.pixels ? QStringLiteral("px") : QString());
    if (source.offset != 0)
        items << QStringLiteral("offset=") + QString::number(source.offset);
    if (!source.characters.isEmpty())
        items << QStringLiteral("chars=") + escapedValue(source.characters);
    items << QStringLiteral("rule=") + fontSourceRuleName(source.rule);
    return items.join(QLatin1Char(','));
}

// Unlike the text form, every key is written, even with an empty or zero value.
// fontSourceFromJson() reads the same key names, so the two must change together.
QJsonObject fontSourceToJson(const FontSource &source)
{
    QJsonObject object;
    object.insert(QStringLiteral("Family"), source.family);
    object.insert(QStringLiteral("Style"), source.style);
    object.insert(QStringLiteral("File"), source.file);
    object.insert(QStringLiteral("Size"), source.size);
    object.insert(QStringLiteral("Pixels"), source.pixels);
    object.insert(QStringLiteral("Offset"), source.offset);
    object.insert(QStringLiteral("Chars"), source.characters);
    object.insert(QStringLiteral("Rule"), fontSourceRuleName(source.rule));
    return object;
}

// Never fails, unlike the text form: wrong types become empty or zero and numbers are bounded. It
// does not check that a font is named or that the character list can be parsed, so callers cannot
// take either for granted.
FontSource fontSourceFromJson(const QJsonObject &object)
{
    FontSource source;
    source.family = jsonString(object, "Family");
    source.style = jsonString(object, "Style");
    source.file = jsonString(object, "File");
    // The lower bound is 0 and not MinSourceSize, because 0 is the stored form of a source without
    // a size of its own, described below as "main size".
    source.size = jsonInt(object, "Size", 0, MaxSourceSize, 0);
    source.pixels = object.value(QLatin1String("Pixels")).toBool(false);
    source.offset = jsonInt(object, "Offset", -MaxSourceOffset, MaxSourceOffset, 0);
    source.characters = jsonString(object, "Chars");
    // Anything but "override", including a missing key, becomes fill, the rule that lets the main
    // font go first.
    source.rule = jsonString(object, "Rule").trimmed().toLower() == RuleOverride
        ? FontSource::Rule::Override
        : FontSource::Rule::Fill;
    return source;
}

// One line for people, not meant to be read back. A file source with a family, 16 pixels and no
// style reads like "a.ttf (Family), 16px, offset 0, fill".
QString fontSourceDescription(const FontSource &source)
{
    QStringList parts;
    if (source.isFile()) {
        QString name = QFileInfo(source.file).fileName();
        if (!source.family.isEmpty())
            name += QStringLiteral(" (") + source.family + QLatin1Char(')');
        parts << name;
    } else {
        parts << source.family;
    }
    if (!source.style.isEmpty())
        parts << source.style;
    if (source.size > 0)
        parts << QString::number(source.size) + (source.pixels ? QStringLiteral("px")
                                                               : QStringLiteral("pt"));
    else
        parts << QStringLiteral("main size");
    parts << QStringLiteral("offset %1").arg(source.offset);
    parts << fontSourceRuleName(source.rule);
    return parts.join(QStringLiteral(", "));
}

// The short form: the file's name without its folders, or else the family.
QString fontSourceName(const FontSource &source)
{
    return source.isFile() ? QFileInfo(source.file).fileName() : source.family;
}

// Picks the font for one character; the answer is an index into sources, MainFontSource or
// MissingSource. Take a fill source at 0 and an override source at 1, both listing the character
// and having it: the answer is 1. Without the override it is the main font if that has the
// character, else 0.
int chooseFontSource(bool mainHas, const QVector<SourceCandidate> &sources)
{
    // Runs before the main font is considered. The first override source that lists the character
    // wins, and whether it has the character is not asked.
    for (int k = 0; k < sources.size(); ++k) {
        const SourceCandidate &source = sources.at(k);
        if (source.rule == FontSource::Rule::Override && source.lists)
            return k;
    }
    if (mainHas)
        return MainFontSource;
    // A fill source must also have the character; one that lists it without having it is passed
    // over, so a later source can still supply it.
    for (int k = 0; k < sources.size(); ++k) {
        const SourceCandidate &source = sources.at(k);
        if (source.rule == FontSource::Rule::Fill && source.lists && source.has)
            return k;
    }
    return MissingSource;
}
