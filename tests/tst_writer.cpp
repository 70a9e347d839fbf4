// The source writer: fixed blocks, chain, rows and numbering, descriptor, refusals and cancel.
#include "fixedtext.h"
#include "conversiondriver.h"
#include "fonttype.h"
#include "internalwriter.h"
#include "textsink.h"
#include "glyphsampler.h"

#include <QFontMetrics>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

using Status = ConversionResult::Status;
// Registering Status and FontType as metatypes lets them travel in a QVariant, which the data
// tables need: addColumn<Status> and QFETCH(FontType, ...) do not compile without it. The macro
// has to stand at global scope, hence its place before the anonymous namespace.
Q_DECLARE_METATYPE(Status)
Q_DECLARE_METATYPE(FontType)

namespace {

// The expected widths and heights are measured with this same font, so the tests hold no pixel
// sizes of their own. The family and the default 12 points do appear literally in the descriptor
// rows, so a change here must be carried over there.
QFont testFont(int pointSize = 12)
{
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    font.setPointSize(pointSize);
    return font;
}

// Both ends are included, which makes 96 characters. With the block in front, the first other
// character therefore gets row 96 and entry 97, the numbers found in the chain and fault tables
// below.
QString asciiBlock()
{
    QString ascii;
    for (ushort code = 0x20; code <= 0x7f; ++code)
        ascii.append(QChar(code));
    return ascii;
}

// Fields not set here keep the defaults of ConversionRequest. checkerSeesFaults() depends on that:
// it compares such a file with an Expectation whose glyph height is 999, and the descriptor prints
// that number.
ConversionRequest request(const QString &text, bool ascii, int bppIndex = 0)
{
    ConversionRequest r;
    r.text = text;
    r.includeAscii = ascii;
    r.fontName = QStringLiteral("myFont");
    r.font = testFont();
    r.bppIndex = bppIndex;
    return r;
}

// A failed conversion is only logged here, so that the message shows up in the test output.
// Judging the status is left to the caller.
ConversionResult convert(const ConversionRequest &r)
{
    ConversionResult result = writeFontSource(r);
    if (result.status != Status::Done)
        qWarning("conversion failed: %d %s", int(result.status), qPrintable(result.message));
    return result;
}

// The lines from the first one starting with `from` up to (not including) the first one after it
// starting with `to`.
QStringList section(const QString &text, const QString &from, const QString &to)
{
    // If no line starts with `from`, first runs to the end and the result is empty. If no line
    // starts with `to`, the section reaches to the end of the text.
    const QStringList lines = text.split(QLatin1Char('\n'));
    int first = 0;
    while (first < lines.size() && !lines[first].startsWith(from))
        ++first;
    // The search for `to` begins at the first line itself, so a line that matches both prefixes
    // gives an empty section.
    int last = first;
    while (last < lines.size() && !lines[last].startsWith(to))
        ++last;
    return lines.mid(first, last - first);
}

// The section stops at the descriptor's first comment line and so includes the two blank lines
// that close the chain. That is why the expected lists end with two empty strings.
QStringList chainSection(const QString &text)
{
    return section(
        text, QStringLiteral("static const GUI_FONT_PROP"), QStringLiteral("//字体类型"));
}

// An entry for a single character: start and end are the same code, taken over exactly as passed,
// so the caller decides on upper or lower case. `link` is the whole link line with its comma, and
// the trailing empty string is the blank line after the entry.
QStringList entryLines(const QString &entry, const QString &code, int row, const QString &link)
{
    return { QStringLiteral("static const GUI_FONT_PROP myFont_Prop%1 = {").arg(entry),
        code + QStringLiteral(", /* start */"), code + QStringLiteral(", /* end */"),
        QStringLiteral("&myFont_CharInfo[%1],").arg(row), link, QStringLiteral("};"), QString() };
}

// The ASCII block is one range entry and not 96 single ones. Its end code is written 0x007F with a
// capital F, and verifyStructure() makes an exception for that value in its lower-case check.
QStringList asciiEntryLines(const QString &link)
{
    return { QStringLiteral("static const GUI_FONT_PROP myFont_Prop1 = {"),
        QStringLiteral("0x0020, /* start */"), QStringLiteral("0x007F, /* end */"),
        QStringLiteral("&myFont_CharInfo[0],"), link, QStringLiteral("};"), QString() };
}

// What a generated file must satisfy for a given character list; parses the text on its own
// terms and relates glyph arrays, table rows, range entries and the descriptor to each other.
struct Expectation
{
    QString name = QStringLiteral("myFont");
    QString characters; // table order
    // With the block on, characters below U+0020 still get arrays and rows, but the chain is
    // expected to leave them out.
    bool ascii = true;
    QFont font = testFont();
    int bppIndex = 0;
    // 999 exceeds the test font's height, so the smaller of the two, which becomes YSize, is the
    // font's own height.
    int glyphHeight = 999;
};

// One parsed line of the GUI_CHARINFO table. `position` and `shown` come from the row's trailing
// comment, the other fields from its initialiser.
struct Row
{
    int xSize, xDist, lineBytes;
    ushort code;
    int position;
    QString shown;
};

// One parsed GUI_FONT_PROP definition. `row` is the index into the table at which the range
// starts, so character c of the range belongs to row + c - first.
struct Entry
{
    int number, first, last, row, link; // link 0: the null pointer
    // Index in the file's lines of the entry's head. It is copied to i when the entries are
    // checked later, so that a failure message points at the right entry.
    int line;
};

// Leaves the enclosing function with a message, so it can be used only where a local i exists and
// a QString is returned. The do/while wrapper makes it one statement, which lets it be the body of
// a for loop without braces.
#define CHECK(cond, what)                                                                          \
    do {                                                                                           \
        if (!(cond))                                                                               \
            return QStringLiteral("line %1: %2").arg(i + 1).arg(what);                             \
    } while (false)

// Returns an empty string when the file is right, otherwise the first problem found. A single walk
// with i reads the whole text into arrays, rows and entries; only then are the three compared with
// each other and with the expected characters. Each stage leaves i at the first line of the next,
// so the stages cannot be reordered.
QString verifyStructure(const QString &text, const Expectation &e)
{
    // The name becomes part of the patterns below, so characters with a meaning in regular
    // expressions must be escaped.
    const QString name = QRegularExpression::escape(e.name);
    const int bpp = bppForIndex(e.bppIndex);
    const QFontMetrics metrics(e.font);
    // A requested height crops the glyphs but never stretches them: 10 gives 10 rows, 999 gives
    // the font's height, and 0 gives glyphs without rows.
    const int ySize = qMin(e.glyphHeight, metrics.height());
    const QStringList lines = text.split(QLatin1Char('\n'));
    int i = 0;

    // The text is split at line feeds alone, so a carriage return would stay attached to the end
    // of a line. It is ruled out first, before the line patterns can fail on it with a less
    // telling message.
    CHECK(!text.contains(QLatin1Char('\r')), "carriage return in the file");
    CHECK(!text.endsWith(QLatin1Char('\n')), "line feed after the last line");
    const QString head = FixedText::headerComment() + QLatin1Char('\n') + InternalType::declarations;
    CHECK(text.startsWith(head + QLatin1Char('\n')), "file does not open with the fixed blocks");
    // A text has one line more than it has line feeds, so this is the index of the first line
    // after the fixed blocks. With the 11 lines of the opening comment and the 26 of the
    // declarations, i becomes 37.
    i = head.count(QLatin1Char('\n')) + 1;

    // Glyph arrays.
    const QRegularExpression arrayHead(
        QStringLiteral("^static const unsigned char %1_([0-9a-f]{4,})\\[\\] = \\{$").arg(name));
    // A glyph row is its bytes, two blanks and a comment with one mark per pixel. Each byte takes
    // five characters, as in "0xff,", and the size check further down counts on that.
    const QRegularExpression rowLine(QStringLiteral("^((?:0x[0-9a-f]{2},)+)  //([.+%@]*)$"));
    // These three lists grow together, one element per glyph array, so the same index means the
    // same character in each.
    QVector<ushort> arrayCodes;
    QVector<QChar> arrayComments;
    QVector<QStringList> arrayRows;
    // value() gives an empty string past the last line. A file that breaks off therefore fails a
    // check instead of running past the end of the list.
    while (lines.value(i).startsWith(QLatin1String("/* "))) {
        if (lines[i] == QLatin1String("/* ") && lines.value(i + 1) == QLatin1String(" */")) {
            arrayComments.append(QLatin1Char('\n'));
            i += 2;
        } else {
            CHECK(lines[i].size() == 7 && lines[i].endsWith(QLatin1String(" */")), "glyph comment");
            arrayComments.append(lines[i].at(3));
            ++i;
        }
        const QRegularExpressionMatch m = arrayHead.match(lines.value(i));
        CHECK(m.hasMatch(), "glyph array head: " + lines.value(i));
        arrayCodes.append(ushort(m.captured(1).toUInt(nullptr, 16)));
        ++i;
        QStringList rows;
        while (i < lines.size() && lines[i] != QLatin1String("};"))
            rows.append(lines[i++]);
        // An array without glyph rows holds one blank line between its braces. It is turned into
        // an empty list here, so that the later check can expect 0 rows for a character without
        // width or for height 0.
        if (rows == QStringList { QString() })
            rows.clear();
        arrayRows.append(rows);
        ++i;
        CHECK(lines.value(i++).isEmpty(), "empty line after a glyph array");
    }
    CHECK(lines.value(i++).isEmpty() && lines.value(i++).isEmpty(), "two empty lines after glyphs");

    // Character-information table; a row for a line feed spans two lines.
    CHECK(lines.value(i++)
            == QStringLiteral("static const GUI_CHARINFO %1_CharInfo[] = {").arg(e.name),
        "table head");
    // The lines of the table are collected up to the closing brace and joined again, because the
    // row of a line feed character can only be matched across the line break in its comment.
    QStringList tableLines;
    while (i < lines.size() && lines[i] != QLatin1String("};"))
        tableLines.append(lines[i++]);
    ++i;
    const QString table = tableLines.join(QLatin1Char('\n'));
    const QRegularExpression rowPattern(QStringLiteral(
        "\\{(\\d+),(\\d+),(\\d+),%1_([0-9a-f]{4,}) \\},  /\\* (\\d+):([\\s\\S]) \\*/(\\n|$)")
                                            .arg(name));
    QVector<Row> rows;
    int at = 0;
    while (at < table.size()) {
        // The anchored match must begin exactly at `at`, so the rows have to follow one another
        // without anything in between. An ordinary search would skip over a damaged row.
        const QRegularExpressionMatch m = rowPattern.match(
            table, at, QRegularExpression::NormalMatch, QRegularExpression::AnchoredMatchOption);
        CHECK(m.hasMatch(), "table row: " + table.mid(at, 60));
        rows.append({ m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(),
            ushort(m.captured(4).toUInt(nullptr, 16)), m.captured(5).toInt(), m.captured(6) });
        // The match includes the line break after the row, so the next one starts at its opening
        // brace. Since each match takes up text, the loop comes to an end.
        at = m.capturedEnd();
    }
    CHECK(lines.value(i++).isEmpty() && lines.value(i++).isEmpty(), "two empty lines after table");

    // Range chain.
    const QRegularExpression entryHead(
        QStringLiteral("^static const GUI_FONT_PROP %1_Prop(\\d+) = \\{$").arg(name));
    // Both cases of the hex digits are accepted here so that a capital is reported by its own
    // check below and not as a malformed line.
    const QRegularExpression codeLine(
        QStringLiteral("^0x([0-9a-fA-F]{4}), /\\* (start|end) \\*/$"));
    const QRegularExpression rowRef(QStringLiteral("^&%1_CharInfo\\[(\\d+)\\],$").arg(name));
    // The number is captured only for a pointer to another entry. For the null pointer the group
    // stays empty, which is stored as link 0; no entry can be confused with it, as numbering
    // starts at 1.
    const QRegularExpression linkLine(
        QStringLiteral("^(?:\\(void\\*\\)0|&%1_Prop(\\d+)),$").arg(name));
    QVector<Entry> entries;
    // Entries stand in the file in an order of their own, for instance 98, 97, 1, so following the
    // links needs this lookup by number.
    QMap<int, int> entryIndex; // number -> index in entries
    while (lines.value(i).startsWith(QLatin1String("static const GUI_FONT_PROP "))) {
        Entry entry;
        entry.line = i;
        QRegularExpressionMatch m = entryHead.match(lines[i++]);
        CHECK(m.hasMatch(), "entry head");
        entry.number = m.captured(1).toInt();
        m = codeLine.match(lines.value(i++));
        CHECK(m.hasMatch() && m.captured(2) == QLatin1String("start"), "entry start");
        entry.first = m.captured(1).toInt(nullptr, 16);
        // toLower() leaves a lower-case code as it is, so any difference means a capital hex
        // digit.
        CHECK(m.captured(1) == m.captured(1).toLower(), "upper-case code in an entry");
        m = codeLine.match(lines.value(i++));
        CHECK(m.hasMatch() && m.captured(2) == QLatin1String("end"), "entry end");
        entry.last = m.captured(1).toInt(nullptr, 16);
        // The value 0x7f may be written either way here: as 0x007F when it ends the ASCII block,
        // and as 0x007f when it is a character of its own. The chain tests pin down which spelling
        // belongs to which case.
        CHECK(m.captured(1) == m.captured(1).toLower() || entry.last == 0x7f, "upper-case code");
        m = rowRef.match(lines.value(i++));
        CHECK(m.hasMatch(), "entry row");
        entry.row = m.captured(1).toInt();
        m = linkLine.match(lines.value(i++));
        CHECK(m.hasMatch(), "entry link");
        entry.link = m.captured(1).isEmpty() ? 0 : m.captured(1).toInt();
        CHECK(lines.value(i++) == QLatin1String("};") && lines.value(i++).isEmpty(), "entry end");
        CHECK(!entryIndex.contains(entry.number), "entry number twice");
        // C needs an entry defined before the entry that points to it.
        CHECK(
            entry.link == 0 || entryIndex.contains(entry.link), "link to an entry not yet defined");
        entryIndex.insert(entry.number, entries.size());
        entries.append(entry);
    }
    CHECK(lines.value(i++).isEmpty() && lines.value(i++).isEmpty(), "two empty lines after chain");

    // Descriptor and glue.
    const QStringList descriptor = {
        QStringLiteral("//字体类型：内部字体"),
        QStringLiteral("//%1,%2,%3")
            .arg(e.font.family(), e.font.styleName())
            .arg(e.font.pointSize()),
        QStringLiteral("//字模高度：%1,垂直偏移：0").arg(e.glyphHeight),
        QStringLiteral("const GUI_FONT %1_t = {").arg(e.name),
        QStringLiteral("%1, /* bpp */").arg(bpp),
        QStringLiteral("%1, /* height of font  */").arg(ySize),
        QStringLiteral("&%1_Prop1,").arg(e.name),
        QStringLiteral("};"),
        QString(),
    };
    // The vertical offset is fixed at 0 in the expected lines, so this check fits only requests
    // without an offset; descriptor() covers the others. mid() returns fewer lines when the file
    // is too short, and the comparison then fails.
    CHECK(lines.mid(i, descriptor.size()) == descriptor, "descriptor");
    i += descriptor.size();
    // All the remaining text must equal the glue block, so nothing may follow it.
    CHECK(lines.mid(i).join(QLatin1Char('\n')) == InternalType::glueBlock(e.name, e.bppIndex), "glue");

    // Arrays, rows and characters agree position by position.
    i = 0;
    const QString &chars = e.characters;
    // The counts are compared before the loop because it uses k as an index into the arrays, the
    // rows and the characters alike.
    CHECK(arrayCodes.size() == chars.size(),
        QStringLiteral("%1 arrays for %2 characters").arg(arrayCodes.size()).arg(chars.size()));
    CHECK(rows.size() == chars.size(),
        QStringLiteral("%1 rows for %2 characters").arg(rows.size()).arg(chars.size()));
    for (int k = 0; k < chars.size(); ++k) {
        const QChar ch = chars.at(k);
        const int advance = metrics.horizontalAdvance(QString(ch));
        // These checks compare several places of the file at once, so the message names the
        // position and code of the character; the line number is not of use here.
        const QString where = QStringLiteral("position %1 (U+%2)")
                                  .arg(k)
                                  .arg(ch.unicode(), 4, 16, QLatin1Char('0'));
        CHECK(arrayCodes[k] == ch.unicode() && arrayComments[k] == ch, "array at " + where);
        // For an unpaired surrogate the array comment holds the code unit itself, while the row
        // comment has been through UTF-8 and shows a replacement character. That is why the two
        // comments are compared in different ways.
        const Row &row = rows[k];
        CHECK(row.code == ch.unicode() && row.position == k, "row at " + where);
        // The row comment prints the character through its UTF-8 bytes.
        CHECK(row.shown == QString::fromUtf8(QString(ch).toUtf8()), "row comment at " + where);
        // Width and distance are both the font's horizontal advance, so no extra space is expected
        // between characters.
        CHECK(row.xSize == advance && row.xDist == advance, "advance at " + where);
        CHECK(row.lineBytes == bytesPerLine(advance, bpp), "bytes per line at " + where);
        // A character without advance has no rows at all, whatever the height.
        CHECK(arrayRows[k].size() == (advance > 0 ? ySize : 0), "rows of the array at " + where);
        for (const QString &glyphRow : arrayRows[k]) {
            const QRegularExpressionMatch m = rowLine.match(glyphRow);
            CHECK(m.hasMatch(), "glyph row at " + where + ": " + glyphRow);
            // Two bytes per line, for example, must give 10 characters of hex text. The picture in
            // the comment has exactly one mark per pixel of the advance, without marks for padding
            // bits.
            CHECK(m.captured(1).size() == 5 * row.lineBytes && m.captured(2).size() == advance,
                "glyph row size at " + where);
        }
    }
    // The arrays are named after their codes, so two equal codes would define the same C name
    // twice.
    CHECK(QSet<ushort>(arrayCodes.begin(), arrayCodes.end()).size() == arrayCodes.size(),
        "two arrays of the same name");

    // Entries: numbered by position, each pointing to its own row, reached one by one from
    // entry 1 in table order, covering every character a lookup can find.
    for (const Entry &entry : entries) {
        // From here on a failed check reports the line where this entry begins.
        i = entry.line;
        // Row 96 belongs to entry 97. Numbers may be left out, when a character has a row but no
        // entry, yet they are never shifted.
        CHECK(entry.number == entry.row + 1, "entry number and row disagree");
        // The last row of the range must exist before the loop below indexes it. For the ASCII
        // entry that is 0 + 0x7f - 0x20 = row 95.
        CHECK(entry.first <= entry.last && entry.row + entry.last - entry.first < rows.size(),
            "entry range");
        for (int c = entry.first; c <= entry.last; ++c)
            CHECK(rows[entry.row + c - entry.first].code == c, "entry does not point to its rows");
    }
    i = 0;
    // Collects the characters in the order in which the links reach them, to be compared with the
    // expected list at the end.
    QString reached;
    QSet<int> visited;
    int lastRow = -1;
    // The walk starts at entry 1 because the descriptor points to it, and it ends at link 0. Each
    // number is checked to exist and to be new, so a broken chain ends with a message and not in
    // an endless loop.
    for (int n = 1; n != 0;) {
        CHECK(entryIndex.contains(n), QStringLiteral("chain names a missing entry %1").arg(n));
        CHECK(!visited.contains(n), "chain loops");
        visited.insert(n);
        const Entry &entry = entries[entryIndex[n]];
        CHECK(entry.row > lastRow, "chain not in table order");
        lastRow = entry.row;
        for (int c = entry.first; c <= entry.last; ++c)
            reached.append(QChar(c));
        n = entry.link;
    }
    // The walk has seen each entry once, so equal counts mean that none is left out of the chain.
    CHECK(visited.size() == entries.size(), "an entry outside the chain");
    QString findable;
    // With the ASCII block on, "\t中" has a row for the tab but no entry, so the tab is left out of
    // what the chain must cover. With the block off, control characters have entries like all the
    // others.
    for (QChar ch : chars) {
        if (!e.ascii || ch.unicode() >= 0x20)
            findable.append(ch);
    }
    // Order counts as well as content. The message shows only the last 20 characters of each side,
    // which keeps it readable for long texts.
    CHECK(reached == findable,
        "chain covers " + reached.right(20) + " instead of " + findable.right(20));
    return QString();
}

#undef CHECK

} // namespace

// Qt Test runs the slots in the order of their declaration and calls a slot ending in _data first
// to fill the table of the test with the same name. The class has no data members, so no test
// depends on what another one left behind.
class TestWriter : public QObject
{
    Q_OBJECT

private slots:
    void headerComment();
    void declarations();
    void glueBlock_data();
    void glueBlock();
    void structure_data();
    void structure();
    void checkerSeesFaults_data();
    void checkerSeesFaults();
    void chain_data();
    void chain();
    void singleCharacter();
    void lineFeedIsACharacter();
    void descriptor_data();
    void descriptor();
    void conversionCharacters_data();
    void conversionCharacters();
    void refused_data();
    void refused();
    void tooLarge_data();
    void tooLarge();
    void tooLargeForItsName();
    void refusedRequests_data();
    void refusedRequests();
    void cancel_data();
    void cancel();
    void partialFileSaysSo_data();
    void partialFileSaysSo();
    void cancelWhileFinishing_data();
    void cancelWhileFinishing();
    void partialFileFinishingIsTold_data();
    void partialFileFinishingIsTold();
};

void TestWriter::headerComment()
{
    // The text ends with two line feeds, so splitting it gives two empty strings at the end, and
    // they count towards the 11 lines.
    const QStringList lines = FixedText::headerComment().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 11);
    QCOMPARE(lines[0], QStringLiteral("/*"));
    // The upper rule has 63 hyphens and the lower one 64. The difference belongs to the fixed
    // text, so the two must not be made equal.
    QCOMPARE(lines[1], QLatin1Char('*') + QString(63, QLatin1Char('-')));
    QCOMPARE(lines[2],
        QLatin1Char('*') + QString(24, QLatin1Char(' ')) + QStringLiteral("Quorva字体工具")
            + QString(27, QLatin1Char(' ')));
    QCOMPARE(lines[3], QLatin1Char('*') + QString(63, QLatin1Char(' ')));
    QCOMPARE(lines[4], QStringLiteral("* 注:支持抗锯齿") + QString(51, QLatin1Char(' ')));
    QCOMPARE(lines[5],
        QStringLiteral("* 注:本字体文件由Quorva字体工具 V0.1 生成")
            + QString(27, QLatin1Char(' ')));
    QVERIFY(lines[6].startsWith(QStringLiteral("* 作者:") + FixedText::authorName + QLatin1Char('(')
        + FixedText::authorContact + QLatin1Char(')')));
    // The length counts UTF-16 units and not columns on the screen: a Chinese character counts as
    // one. The blanks after the name and contact must make up the rest to 62.
    QCOMPARE(lines[6].size(), 62);
    QCOMPARE(lines[7], QLatin1Char('*') + QString(64, QLatin1Char('-')));
    QCOMPARE(lines[8], QStringLiteral("*/"));
    QCOMPARE(lines[9], QString());
    QCOMPARE(lines[10], QString());
}

void TestWriter::declarations()
{
    // The blanks at the ends of lines are part of the expected text; an editor that strips them
    // would make this test fail.
    const QStringList expected = {
        "#include \"Quorva.h\"",
        "",
        "",
        "typedef struct {",
        "    u8 XSize;                          //x width",
        "    u8 XDist;                          //x dist space between two lines of text",
        "    u8 BytesPerLine;                   //x byte per line   ",
        "    const unsigned char * pData; ",
        "} GUI_CHARINFO;//字体描述结构",
        "",
        "typedef struct FGUI_FONT_PROP {",
        "    u16 First;                         //first character",
        "    u16 Last;                          //last character  ",
        "    const GUI_CHARINFO * paCharInfo;        //address of first character",
        "    const struct FGUI_FONT_PROP * pNext;    //pointer to next",
        "} GUI_FONT_PROP;//字体查询结构",
        "",
        "typedef struct FGUI_FONT {",
        "    u8 bpp;",
        "    u8 YSize;                          //y height",
        "    union {",
        "        const void          * pFontData;",
        "        const GUI_FONT_PROP * pProp;",
        "    } p;",
        "} GUI_FONT;//字体结构",
        "",
    };
    const QStringList lines = InternalType::declarations.split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 26);
    QCOMPARE(lines, expected);
    // The line numbers in these lists count from 1. The columns are checked although the whole
    // text was compared above: if the writer and the expected list are edited together, the
    // comments must still line up.
    for (int line : { 5, 6, 7, 12, 13, 20 })
        QCOMPARE(lines[line - 1].indexOf(QLatin1String("//")), 39);
    for (int line : { 14, 15 })
        QCOMPARE(lines[line - 1].indexOf(QLatin1String("//")), 44);
}

void TestWriter::glueBlock_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("bppIndex");
    QTest::addColumn<QString>("format");

    QTest::newRow("1 bpp") << "myFont" << 0 << "BM_AL1";
    QTest::newRow("2 bpp") << "myFont" << 1 << "BM_AL2";
    QTest::newRow("4 bpp") << "myFont" << 2 << "BM_AL4";
    // glueBlock() puts in the name as it is, even one that is no C identifier. Refusing such names
    // is the task of writeFontSource(), tested in refusedRequests().
    QTest::newRow("name taken verbatim") << "my Font-2" << 2 << "BM_AL4";
}

void TestWriter::glueBlock()
{
    QFETCH(QString, name);
    QFETCH(int, bppIndex);
    QFETCH(QString, format);

    // In this template @ stands for the font name and # for the bitmap format; neither character
    // occurs in it otherwise. The text ends without a line feed, which is also how the whole file
    // must end.
    const QString glue = QStringLiteral(R"(static const GUI_CHARINFO * __get_charinfo(int ch)
{
    const GUI_FONT *font = &@_t;
    const GUI_FONT_PROP * pProp = font->p.pProp;

    for(; pProp; pProp = pProp->pNext)
    {
        if((ch >= pProp->First) && (ch <= pProp->Last))
        {
            const GUI_CHARINFO * pCharInfo = pProp->paCharInfo + (ch - pProp->First);
            return pCharInfo;
        }
    }
    return NULL;
}
static  BOOL __create_font(const void **handler, const void *pdata)
{
    return TRUE;
}
static  BOOL __delete_font(const void *handler)
{
    return TRUE;
}
static BOOL __get_font_info(const void *handler,FONT_INFO *ft_info)
{
    ft_info->Flag =0;
    ft_info->Height = @_t.YSize;
    return TRUE;
}
static BOOL __get_char_info(const void *handler,CHAR_INFO *chr_info,int chr)
{
    const GUI_CHARINFO * pCharInfo = (const GUI_CHARINFO *)__get_charinfo(chr);
    if ( pCharInfo!=NULL )
    {
        chr_info->Width  = pCharInfo->XSize;
        chr_info->Height = @_t.YSize;
        return TRUE;
    }
    return FALSE;
}
static BOOL __draw_char(const void *handler,HDC hdc,int x,int y,int chr,COLORREF color,CHAR_INFO *out_info)
{
    BITMAP bm;
    const GUI_CHARINFO * pCharInfo = (const GUI_CHARINFO *)__get_charinfo(chr);
    if(pCharInfo == NULL)
    {
        return FALSE;
    }
    bm.Format = #;
    bm.Width  = pCharInfo->XSize;
    bm.Height = @_t.YSize;
    bm.WidthBytes = pCharInfo->BytesPerLine;
    bm.Bits = (void*)pCharInfo->pData;
    bm.LUT = &color;
    DrawBitmap(hdc,x,y,&bm,NULL);
    out_info->Width  = bm.Width;
    return TRUE;
}

static const FONT_OPS font_xft_ops = {
    __create_font,
    __delete_font,
    __get_font_info,
    __get_char_info,
    __draw_char,
};

HFONT @;
void @_init(void)
{
    @ = CreateFont(&font_xft_ops, NULL);
}
//end font)");
    const QString text = InternalType::glueBlock(name, bppIndex);
    const QStringList lines = text.split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 73);
    QCOMPARE(text, QString(glue).replace(QLatin1Char('@'), name).replace(QLatin1Char('#'), format));
    // The name occurs seven times, once on each of the lines listed below, counted from 1. The
    // count shows that there are no others.
    QCOMPARE(text.count(name), 7);
    for (int line : { 3, 27, 36, 51, 68, 69, 71 })
        QVERIFY2(lines[line - 1].contains(name), qPrintable(lines[line - 1]));
    QCOMPARE(lines[48], QStringLiteral("    bm.Format = ") + format + QLatin1Char(';'));
}

void TestWriter::structure_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ascii");
    QTest::addColumn<int>("bppIndex");
    QTest::addColumn<int>("glyphHeight");
    // The expected table order: the ASCII block first if it is on, then the other characters in
    // the order of their first appearance.
    QTest::addColumn<QString>("characters");

    const QString a = asciiBlock();
    QTest::newRow("ascii on, 中文") << "中文" << true << 0 << 999 << a + "中文";
    QTest::newRow("ascii off, 中文") << "中文" << false << 0 << 999 << "中文";
    QTest::newRow("ascii on, empty text") << "" << true << 0 << 999 << a;
    QTest::newRow("ascii off, A") << "A" << false << 0 << 999 << "A";
    // The second line feed is dropped as a repeat, just as any other character would be.
    QTest::newRow("ascii off, line feeds") << "中\n文\n" << false << 0 << 999 << "中\n文";
    QTest::newRow("repeats dropped, first kept") << "文中文中中" << false << 0 << 999 << "文中";
    QTest::newRow("text opening with ascii") << "A中B文" << true << 0 << 999 << a + "中文";
    QTest::newRow("text of ascii only") << "Hello" << true << 0 << 999 << a;
    QTest::newRow("control character with ascii on") << "\t中" << true << 0 << 999 << a + "\t中";
    // Pieced together from QChar values, because a string literal converted as a C string would
    // end at the first null character.
    QTest::newRow("null characters dropped")
        << QString("中") + QChar(0) + "文" + QChar(0) << false << 0 << 999 << "中文";
    QTest::newRow("ascii text with ascii off") << "Hi!" << false << 0 << 999 << "Hi!";
    QTest::newRow("2 bpp, cropped height") << "中文abc" << true << 1 << 10 << a + "中文";
    QTest::newRow("4 bpp, odd width") << "一丁，ÿ" << false << 2 << 999 << "一丁，ÿ";
    // The glyph has a width but no rows, so the array is empty for a different reason than with a
    // character of no advance.
    QTest::newRow("height 0") << "中" << false << 2 << 0 << "中";
    QTest::newRow("unpaired surrogate")
        << QString(QChar(0xd83d)) + "中" << false << 0 << 999 << QString(QChar(0xd83d)) + "中";
}

void TestWriter::structure()
{
    QFETCH(QString, text);
    QFETCH(bool, ascii);
    QFETCH(int, bppIndex);
    QFETCH(int, glyphHeight);
    QFETCH(QString, characters);

    ConversionRequest r = request(text, ascii, bppIndex);
    r.glyphHeight = glyphHeight;
    const ConversionResult result = convert(r);
    QCOMPARE(result.status, Status::Done);
    // The leading :: is needed, since inside the class the plain name means the test slot.
    // Checking the list on its own shows whether a failure lies in choosing the characters or in
    // writing the file.
    QCOMPARE(::conversionCharacters(text, ascii), characters);

    Expectation e;
    e.characters = characters;
    e.ascii = ascii;
    e.bppIndex = bppIndex;
    e.glyphHeight = glyphHeight;
    const QString problem = verifyStructure(result.text, e);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

// The structure check above must fail on files with these faults.
void TestWriter::checkerSeesFaults_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");

    // In the file for 中文 with ASCII, the ASCII entry at row 0 links to entry 97. The changed link
    // names 99, which is not defined before it.
    QTest::newRow("link to an entry never written") << "&myFont_CharInfo[0],\n&myFont_Prop97,"
                                                    << "&myFont_CharInfo[0],\n&myFont_Prop99,";
    // Row 96 belongs to entry 97, so pointing it to row 95 breaks the rule that the number is the
    // row plus one.
    QTest::newRow("entry pointing to the wrong row") << "&myFont_CharInfo[96],"
                                                     << "&myFont_CharInfo[95],";
    // Only the head of the array has the brackets after the name, so the table row keeps its
    // reference. The array's code then no longer matches the character at position 96.
    QTest::newRow("repeated array name") << "myFont_4e2d[]"
                                         << "myFont_0041[]";
    QTest::newRow("row numbered off position") << "/* 97:文 */"
                                               << "/* 98:文 */";
}

void TestWriter::checkerSeesFaults()
{
    QFETCH(QString, from);
    QFETCH(QString, to);

    const ConversionResult result = convert(request(QStringLiteral("中文"), true));
    Expectation e;
    e.characters = asciiBlock() + QStringLiteral("中文");
    // The untouched file must pass first, and the text to be replaced must occur in it. Only then
    // does the failure below prove that the checker noticed this very fault.
    QVERIFY(verifyStructure(result.text, e).isEmpty());
    QVERIFY(result.text.contains(from));
    QVERIFY(!verifyStructure(QString(result.text).replace(from, to), e).isEmpty());
}

void TestWriter::chain_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ascii");
    QTest::addColumn<QStringList>("expected");

    // The entries are expected from last to first, since each one names the next and C wants that
    // one defined earlier. 中 has row 96 and entry 97, 文 has row 97 and entry 98, and the ASCII
    // entry comes last and links to 97.
    QTest::newRow("ascii on, 中文") << "中文" << true
                                    << entryLines("98", "0x6587", 97, "(void*)0,")
            + entryLines("97", "0x4e2d", 96, "&myFont_Prop98,") + asciiEntryLines("&myFont_Prop97,")
            + QStringList { QString(), QString() };
    QTest::newRow("ascii off, 中文") << "中文" << false
                                     << entryLines("2", "0x6587", 1, "(void*)0,")
            + entryLines("1", "0x4e2d", 0, "&myFont_Prop2,") + QStringList { QString(), QString() };
    QTest::newRow("ascii on, empty text")
        << "" << true << asciiEntryLines("(void*)0,") + QStringList { QString(), QString() };
    QTest::newRow("ascii on, text opening with ascii")
        << "A中" << true
        << entryLines("97", "0x4e2d", 96, "(void*)0,") + asciiEntryLines("&myFont_Prop97,")
            + QStringList { QString(), QString() };
    QTest::newRow("ascii on, only ascii in text")
        << "AB C" << true << asciiEntryLines("(void*)0,") + QStringList { QString(), QString() };
    // The line feed takes row 96 but gets no entry, so number 97 is skipped: 中 has row 97 and
    // entry 98, and the ASCII entry links straight to 98.
    QTest::newRow("ascii on, control character first")
        << "\n中" << true
        << entryLines("98", "0x4e2d", 97, "(void*)0,") + asciiEntryLines("&myFont_Prop98,")
            + QStringList { QString(), QString() };
    QTest::newRow("ascii off, repeats") << "中中文中" << false
                                        << entryLines("2", "0x6587", 1, "(void*)0,")
            + entryLines("1", "0x4e2d", 0, "&myFont_Prop2,") + QStringList { QString(), QString() };
    // U+007F on its own, outside the ASCII block, is written in lower case like other codes.
    QTest::newRow("lower-case codes") << "ÿ\x7f" << false
                                      << entryLines("2", "0x007f", 1, "(void*)0,")
            + entryLines("1", "0x00ff", 0, "&myFont_Prop2,") + QStringList { QString(), QString() };
}

void TestWriter::chain()
{
    QFETCH(QString, text);
    QFETCH(bool, ascii);
    QFETCH(QStringList, expected);

    const ConversionResult result = convert(request(text, ascii));
    QCOMPARE(result.status, Status::Done);
    QCOMPARE(chainSection(result.text), expected);
}

void TestWriter::singleCharacter()
{
    const ConversionResult result = convert(request(QStringLiteral("A"), false));
    QCOMPARE(result.status, Status::Done);
    const int advance = QFontMetrics(testFont()).horizontalAdvance(QStringLiteral("A"));
    // The blank at the end and the word static keep the pData member of the declarations from
    // being counted.
    QCOMPARE(result.text.count(QStringLiteral("static const unsigned char ")), 1);
    QVERIFY(result.text.contains(
        QStringLiteral("\n/* A */\nstatic const unsigned char myFont_0041[] = {\n")));
    // The section stops before the closing brace, so the whole table is its head and a single row.
    // In the expected row the advance fills both the width and the distance.
    QCOMPARE(
        section(result.text, QStringLiteral("static const GUI_CHARINFO"), QStringLiteral("};")),
        (QStringList { QStringLiteral("static const GUI_CHARINFO myFont_CharInfo[] = {"),
            QStringLiteral("{%1,%1,%2,myFont_0041 },  /* 0:A */")
                .arg(advance)
                .arg(bytesPerLine(advance, 1)) }));
    const QStringList blankLines { QString(), QString() };
    QCOMPARE(chainSection(result.text), entryLines("1", "0x0041", 0, "(void*)0,") + blankLines);
}

void TestWriter::lineFeedIsACharacter()
{
    const ConversionResult result = convert(request(QStringLiteral("\n"), false));
    QCOMPARE(result.status, Status::Done);
    // The character stands raw in the comment and splits it over two lines. The code in the name
    // has four digits, 000a.
    QVERIFY(result.text.contains(
        QStringLiteral("\n/* \n */\nstatic const unsigned char myFont_000a[] = {\n")));
    QVERIFY(result.text.contains(QStringLiteral(",myFont_000a },  /* 0:\n */\n};")));
    const QStringList blankLines { QString(), QString() };
    // Without the ASCII block a line feed gets a chain entry of its own, so a lookup finds it.
    QCOMPARE(chainSection(result.text), entryLines("1", "0x000a", 0, "(void*)0,") + blankLines);
}

void TestWriter::descriptor_data()
{
    QTest::addColumn<int>("bppIndex");
    QTest::addColumn<int>("glyphHeight");
    QTest::addColumn<int>("vOffset");
    QTest::addColumn<QString>("styleName");
    QTest::addColumn<QStringList>("expected"); // "%H": the font height

    QTest::newRow("defaults") << 0 << 999 << 0 << ""
                              << QStringList { "//字体类型：内部字体", "//WenQuanYi Micro Hei,,12",
                                     "//字模高度：999,垂直偏移：0", "const GUI_FONT myFont_t = {",
                                     "1, /* bpp */", "%H, /* height of font  */", "&myFont_Prop1,",
                                     "};", "" };
    QTest::newRow("cropped, offset, style, 4 bpp")
        << 2 << 12 << -3 << "Regular"
        << QStringList { "//字体类型：内部字体", "//WenQuanYi Micro Hei,Regular,12",
               "//字模高度：12,垂直偏移：-3", "const GUI_FONT myFont_t = {", "4, /* bpp */",
               "12, /* height of font  */", "&myFont_Prop1,", "};", "" };
    // The height -1 is a sign for descriptor() to request exactly the font's height; the number
    // itself never reaches the request.
    QTest::newRow("2 bpp, height equal to the font's")
        << 1 << -1 << 5 << ""
        << QStringList { "//字体类型：内部字体", "//WenQuanYi Micro Hei,,12",
               "//字模高度：%H,垂直偏移：5", "const GUI_FONT myFont_t = {", "2, /* bpp */",
               "%H, /* height of font  */", "&myFont_Prop1,", "};", "" };
}

void TestWriter::descriptor()
{
    QFETCH(int, bppIndex);
    QFETCH(int, glyphHeight);
    QFETCH(int, vOffset);
    QFETCH(QString, styleName);
    QFETCH(QStringList, expected);

    ConversionRequest r = request(QStringLiteral("中"), true, bppIndex);
    const QString height = QString::number(QFontMetrics(r.font).height());
    // The height is measured at run time because it depends on the font and the screen resolution.
    // For the same reason "%H" in the expected lines is filled in below.
    r.glyphHeight = glyphHeight < 0 ? height.toInt() : glyphHeight;
    r.vOffset = vOffset;
    r.font.setStyleName(styleName);
    const ConversionResult result = convert(r);
    QCOMPARE(result.status, Status::Done);
    for (QString &line : expected)
        line.replace(QLatin1String("%H"), height);
    // The section ends at the first line of the glue code, so the blank line that closes the
    // descriptor is part of the comparison.
    const QStringList lines = section(result.text, QStringLiteral("//字体类型"),
        QStringLiteral("static const GUI_CHARINFO * __get_charinfo"));
    QCOMPARE(lines, expected);
}

void TestWriter::conversionCharacters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ascii");
    QTest::addColumn<QString>("expected");

    const QString a = asciiBlock();
    QTest::newRow("first occurrence kept") << "文中文A中A" << false << "文中A";
    // The block counts as already present: A, the blank, a, ~ and U+007F are all dropped, and only
    // 中文 is added after it.
    QTest::newRow("ascii block counts as present") << "A中 a文~\x7f" << true << a + "中文";
    // Control characters lie below the block, so they are kept after it, each once.
    QTest::newRow("control characters stay") << "\n\t\n" << true << a + "\n\t";
    QTest::newRow("null dropped") << QString(QChar(0)) + "x" + QChar(0) << false << "x";
    QTest::newRow("only nulls") << QString(2, QChar(0)) << false << "";
    // The pairs are D83D DE00 and D83D DE01. Repeats are dropped by code unit, so the second D83D
    // goes and DE01 is left alone at the end.
    QTest::newRow("surrogates are code units")
        << "\U0001F600\U0001F601" << false << QString("\U0001F600") + QChar(0xde01);
}

void TestWriter::conversionCharacters()
{
    QFETCH(QString, text);
    QFETCH(bool, ascii);
    QFETCH(QString, expected);
    QCOMPARE(::conversionCharacters(text, ascii), expected);
}

void TestWriter::refused_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ascii");
    QTest::addColumn<QString>("name");
    QTest::addColumn<Status>("status");

    QTest::newRow("empty font name") << "中" << true << "" << Status::MissingFontName;
    // With the ASCII block on there is something to convert even for an empty text, so the missing
    // name is what gets reported.
    QTest::newRow("empty name, ascii only") << "" << true << "" << Status::MissingFontName;
    QTest::newRow("nothing to convert") << "" << false << "myFont" << Status::NothingToConvert;
    QTest::newRow("only nulls") << QString(QChar(0)) << false << "myFont"
                                << Status::NothingToConvert;
    // When both the characters and the name are missing, the empty conversion is reported first.
    QTest::newRow("nothing and no name") << "" << false << "" << Status::NothingToConvert;
}

void TestWriter::refused()
{
    QFETCH(QString, text);
    QFETCH(bool, ascii);
    QFETCH(QString, name);
    QFETCH(Status, status);

    ConversionRequest r = request(text, ascii);
    r.fontName = name;
    int calls = 0;
    // The comma expression counts the call and then answers true. The count staying at 0 shows
    // that the request was turned down before progress was first reported.
    const ConversionResult result = writeFontSource(r, [&](int, int) { return ++calls, true; });
    QCOMPARE(result.status, status);
    QVERIFY(result.text.isEmpty());
    QVERIFY(result.lastCharacter.isEmpty());
    QCOMPARE(calls, 0);
}

void TestWriter::tooLarge_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("pointSize");
    QTest::addColumn<int>("glyphHeight");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("named"); // the character named in the message, if any
    QTest::addColumn<QString>("value"); // "width", "height", "size" or "" for none

    // The glyph height of 100 fits in a u8, so only the width can be the reason. 一 comes first in
    // the text and is the character the message has to name.
    QTest::newRow("wide glyph") << "一中" << 200 << 100 << true << "一"
                                << "width";
    QTest::newRow("tall font") << "i" << 200 << 999 << true << ""
                               << "height";
    // 255 is the largest value a u8 holds, so this row must convert, and the next one with 256
    // must not.
    QTest::newRow("tall font cropped to 255") << "i" << 200 << 255 << false << ""
                                              << "";
    QTest::newRow("height 256") << "i" << 200 << 256 << true << ""
                                << "height";
    // Every glyph fits its u8 fields, but 20,902 of them at 255 rows would need gigabytes of text.
    QString hanzi;
    for (ushort code = 0x4e00; code <= 0x9fa5; ++code)
        hanzi.append(QChar(code));
    QTest::newRow("file too large") << hanzi << 180 << 255 << true << ""
                                    << "size";
}

void TestWriter::tooLargeForItsName()
{
    // Every code unit of the plane and a long name: the name alone, written five times for each
    // character, takes a thousand million characters of text. Refused before anything is drawn,
    // with the size in the message, instead of running out of memory half way.
    QString everything;
    // The counter is wider than 16 bits on purpose: a ushort would wrap from 0xffff to 0 and never
    // leave the loop. It starts at 1 because null characters are dropped anyway.
    for (uint code = 1; code <= 0xffff; ++code)
        everything.append(QChar(ushort(code)));
    ConversionRequest r = request(everything, false);
    r.fontName = QString(3300, QLatin1Char('a'));
    int calls = 0;
    const ConversionResult result = writeFontSource(r, [&](int, int) { return ++calls, true; });
    QCOMPARE(result.status, Status::TooLarge);
    QCOMPARE(calls, 0);
    QVERIFY2(result.message.contains(QStringLiteral(" MB)")), qPrintable(result.message));
}

void TestWriter::refusedRequests_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("style");
    QTest::addColumn<int>("pixelSize"); // 0: the test font's 12 pt
    QTest::addColumn<QString>("refusal"); // a part of the message; empty: converted

    const QString wqy = QStringLiteral("WenQuanYi Micro Hei");
    const QString regular = QStringLiteral("Regular");
    // Adds a row in which only the font name varies; family, style and size stay acceptable, so a
    // refusal can come only from the name. An empty refusal means that the conversion must
    // succeed.
    const auto name = [&](const char *tag, const QString &fontName, const QString &refusal) {
        QTest::newRow(tag) << fontName << wqy << regular << 0 << refusal;
    };
    const QString notIdentifier = QStringLiteral("is not a C identifier");
    const QString keyword = QStringLiteral("is a C keyword");
    const QString used = QStringLiteral("is a name the generated file already uses");
    name("underscore alone", "_", QString());
    name("letters, digits, underscores", "_lcd_16x2", QString());
    // Names are compared with case and as a whole, so neither createfont nor CreateFont2 clashes
    // with CreateFont.
    name("a header's name in other case", "createfont", QString());
    name("a header's name with more after it", "CreateFont2", QString());
    name("a blank", "a b", notIdentifier);
    name("a digit first", "9font", notIdentifier);
    name("a dot", "a.b", notIdentifier);
    name("a letter beyond ASCII", QStringLiteral("é"), notIdentifier);
    // Characters that cannot be shown are escaped in the message, so the expected text holds a
    // backslash and digits and not the null character itself.
    name("a NUL", QStringLiteral("a") + QChar(0) + QStringLiteral("b"), "\"a\\x00b\"");
    name("a line break", "a\nb", "\"a\\nb\"");
    // The message shows the first 40 of the 100 characters, then an ellipsis and the closing
    // quote.
    name("a very long one, shortened in the message", QString(100, QLatin1Char('-')),
        QString(40, QLatin1Char('-')) + QStringLiteral("…\""));
    name("keyword int", "int", keyword);
    name("keyword while", "while", keyword);
    name("keyword _Bool", "_Bool", keyword);
    name("C23 keyword bool", "bool", keyword);
    name("NULL", "NULL", used);
    name("BOOL", "BOOL", used);
    name("BM_AL4", "BM_AL4", used);
    name("DrawBitmap", "DrawBitmap", used);
    name("GUI_FONT", "GUI_FONT", used);
    name("FGUI_FONT_PROP", "FGUI_FONT_PROP", used);
    name("font_xft_ops", "font_xft_ops", used);
    name("__get_charinfo", "__get_charinfo", used);
    name("main", "main", used);

    QTest::newRow("family with a tab") << "myFont" << "WenQuanYi\tMicro Hei" << regular << 0
                                       << "The font family \"WenQuanYi\\tMicro Hei\" holds";
    QTest::newRow("family with a paragraph separator")
        << "myFont" << QStringLiteral("WenQuanYi Micro Hei\u2029#error x") << regular << 0
        << "\"WenQuanYi Micro Hei\\u2029#error x\"";
    QTest::newRow("style with a line break")
        << "myFont" << wqy << "Regular\n#error injected" << 0
        << "The font style \"Regular\\n#error injected\" holds";
    QTest::newRow("style with a next-line control")
        << "myFont" << wqy << QStringLiteral("Regular\u0085x") << 0 << "\"Regular\\u0085x\"";

    // The last accepted size and the first refused one, to pin down the limit from both sides.
    QTest::newRow("largest drawn pixel size") << "myFont" << wqy << regular << 65535 << QString();
    QTest::newRow("one pixel more") << "myFont" << wqy << regular << 65536
                                    << "pixel size 65536 (65536 px) is outside 1 to 65535";
}

// Names that would not compile, lines that would break the comment line, and sizes the renderer
// draws blank are refused before anything is measured or drawn; good ones go through.
void TestWriter::refusedRequests()
{
    QFETCH(QString, name);
    QFETCH(QString, family);
    QFETCH(QString, style);
    QFETCH(int, pixelSize);
    QFETCH(QString, refusal);

    // A zero-width space: even at the largest size it needs no drawing.
    ConversionRequest r = request(pixelSize ? QStringLiteral("\u200b") : QStringLiteral("A"), false);
    r.fontName = name;
    r.font.setFamily(family);
    r.font.setStyleName(style);
    if (pixelSize)
        r.font.setPixelSize(pixelSize);
    // With the default height of 999 the largest font would be refused as too tall. Ten rows fit,
    // so the pixel size and the names alone decide the outcome.
    r.glyphHeight = 10;
    int calls = 0;
    const ConversionResult result = writeFontSource(r, [&](int, int) { return ++calls, true; });
    if (refusal.isEmpty()) {
        QCOMPARE(result.status, Status::Done);
        // The name must reach the descriptor unchanged, with nothing replaced or cut off.
        QVERIFY(result.text.contains(QStringLiteral("const GUI_FONT ") + name + QStringLiteral("_t = {")));
        return;
    }
    QCOMPARE(result.status, Status::InvalidRequest);
    QVERIFY2(result.message.contains(refusal), qPrintable(result.message));
    // A name or style with a line break must still give a message of one line, with the break
    // shown as an escape.
    QVERIFY(!result.message.contains(QLatin1Char('\n')));
    QVERIFY(result.message.contains(QLatin1Char('/'))); // Chinese, then English after a slash
    QVERIFY(result.text.isEmpty());
    QCOMPARE(calls, 0);
}

void TestWriter::tooLarge()
{
    QFETCH(QString, text);
    QFETCH(int, pointSize);
    QFETCH(int, glyphHeight);
    QFETCH(bool, refused);
    QFETCH(QString, named);
    QFETCH(QString, value);

    ConversionRequest r = request(text, false);
    r.font = testFont(pointSize);
    r.glyphHeight = glyphHeight;
    const QFontMetrics metrics(r.font);
    // A precondition of the table: the font itself is taller than 255 pixels, so a request that
    // passes does so because of its cropping.
    QVERIFY(metrics.height() > 255);
    int calls = 0;
    const ConversionResult result = writeFontSource(r, [&](int, int) { return ++calls, true; });
    if (!refused) {
        QCOMPARE(result.status, Status::Done);
        // The height written is the cropped one and not the font's.
        QVERIFY(result.text.contains(QStringLiteral("\n255, /* height of font  */\n")));
        return;
    }
    QCOMPARE(result.status, Status::TooLarge);
    QVERIFY(result.text.isEmpty());
    QCOMPARE(calls, 0); // refused before anything is drawn
    if (!named.isEmpty())
        QVERIFY2(result.message.contains(named), qPrintable(result.message));
    if (value == QLatin1String("size")) {
        QVERIFY2(result.message.contains(QStringLiteral(" MB)")), qPrintable(result.message));
        return;
    }
    // The message must give the very number that was too large: the advance of the named
    // character, or the height after cropping. For a requested height of 256 that is 256.
    const int number = value == QLatin1String("width") ? metrics.horizontalAdvance(named)
                                                       : qMin(glyphHeight, metrics.height());
    QVERIFY(number > 255);
    QVERIFY2(result.message.contains(QString::number(number)), qPrintable(result.message));
}

void TestWriter::cancel_data()
{
    QTest::addColumn<int>("stopAt"); // position whose progress call returns false

    QTest::newRow("before the first glyph") << 0;
    QTest::newRow("inside the ascii block") << 50;
    // Position 97 is the second hanzi, so the partial file holds the ASCII block and 中.
    QTest::newRow("after the ascii block") << 97;
}

void TestWriter::cancel()
{
    QFETCH(int, stopAt);

    QVector<int> seen;
    int reportedTotal = -1;
    const ConversionResult result
        = writeFontSource(request(QStringLiteral("中文"), true), [&](int position, int total) {
              seen.append(position);
              reportedTotal = total;
              return position != stopAt;
          });
    QCOMPARE(result.status, Status::Cancelled);
    // Progress is asked before the glyph at that position is drawn, so a no at position 50 leaves
    // glyphs 0 to 49, that is 50 of them.
    QCOMPARE(result.drawn, stopAt);
    QCOMPARE(reportedTotal, 98);
    // Each position up to the cancel once; then, while the file of the glyphs drawn is finished,
    // only the number drawn.
    QVERIFY(seen.size() >= stopAt + 1);
    // For a stop at 50 the calls must read 0, 1, ... 50 and from then on 50 again and again.
    for (int k = 0; k < seen.size(); ++k)
        QCOMPARE(seen[k], qMin(k, stopAt));
    // With no glyph drawn there is nothing to finish, so there is neither a further call nor any
    // text.
    if (stopAt == 0) {
        QCOMPARE(seen.size(), 1);
        QVERIFY(result.text.isEmpty());
        return;
    }
    // A complete file of the characters drawn before the cancel: their arrays and rows, a chain
    // that names no other character, and the whole fixed end.
    QVERIFY(result.text.endsWith(QStringLiteral("//end font")));
    QCOMPARE(result.text.count(QStringLiteral("static const unsigned char ")), stopAt);
    // The blank after the number matches only the head of a definition, since a link has a comma
    // there.
    QVERIFY(!result.text.contains(QStringLiteral("myFont_Prop98 ")));
    // The range entry has to end at the last character drawn. For 50 glyphs that is 0x20 + 49 =
    // 0x51, written 0x0051; from 96 on it is the full block with its capital F.
    const QString asciiEnd = stopAt >= 96
        ? QStringLiteral("0x007F, /* end */")
        : QStringLiteral("0x%1, /* end */").arg(0x20 + stopAt - 1, 4, 16, QLatin1Char('0'));
    QVERIFY2(result.text.contains(asciiEnd), qPrintable(asciiEnd));
    // Entry 97 is the first hanzi and may exist only if more than the 96 ASCII characters were
    // drawn.
    QCOMPARE(result.text.contains(QStringLiteral("myFont_Prop97 ")), stopAt > 96);
}

namespace {

// Every type, the external ones with a read function.
void addTypeRows()
{
    // One row for each font type, named after its keyword, so a type added to fontTypes() is
    // tested by the functions below without a change here.
    QTest::addColumn<FontType>("type");
    for (const FontTypeInfo *type : fontTypes())
        QTest::newRow(type->keyword) << type->type;
}

// The ASCII block is on, so it adds 96 characters to the text in each count below. The read
// function is given for all types, whether they use it or not.
ConversionRequest typeRequest(const QString &text, FontType type)
{
    ConversionRequest r = request(text, true, 2);
    r.type = type;
    r.funText = QStringLiteral("memcpy(g_font_buf,pFontAddr+offset,size);");
    return r;
}

// Counts what a conversion writes, and what it wrote once a mark was set.
class CountingSink : public TextSink
{
public:
    // Keeps no text, only lengths. The test sets `marked` from inside the progress call that
    // answers no, so whatever arrives afterwards shows up in afterMark.
    void write(const QString &text) override
    {
        written += text.size();
        if (marked)
            afterMark += text.size();
    }
    qint64 written = 0;
    bool marked = false;
    qint64 afterMark = 0;
};

// Consecutive codes from U+4E00 on, so no character repeats and none is dropped: 300 of them plus
// the ASCII block make 396.
QString hanzi(int count)
{
    QString text;
    for (int k = 0; k < count; ++k)
        text.append(QChar(0x4e00 + k));
    return text;
}

} // namespace

// A file cut short by a cancel in the glyph pass says so on the line after its opening comment;
// a whole file of the same characters has no such line.
void TestWriter::partialFileSaysSo_data()
{
    addTypeRows();
}

void TestWriter::partialFileSaysSo()
{
    QFETCH(FontType, type);
    const ConversionRequest r = typeRequest(QStringLiteral("中文"), type);
    // Positions 0 to 96 are answered with yes and 97 with no, so the second hanzi is the only one
    // of the 98 characters not drawn.
    const ConversionResult partial
        = writeFontSource(r, [](int position, int) { return position != 97; });
    QCOMPARE(partial.status, Status::Cancelled);
    QCOMPARE(partial.drawn, 97);
    QCOMPARE(partial.planned, 98);
    const QString line = QStringLiteral("// Cancelled: 97 of 98 characters converted\n");
    // partialFileLine() returns the line without its line feed, so the line feed is added before
    // comparing.
    QCOMPARE(partialFileLine(97, 98) + QLatin1Char('\n'), line);
    const QString header = FixedText::headerComment() + QLatin1Char('\n');
    QVERIFY(partial.text.startsWith(header + line));
    QCOMPARE(partial.text.count(QStringLiteral("// Cancelled:")), 1);
    // Numbers from a thousand on are grouped with commas.
    QCOMPARE(partialFileLine(12997, 20998),
        QStringLiteral("// Cancelled: 12,997 of 20,998 characters converted"));

    const ConversionResult whole = writeFontSource(r, [](int, int) { return true; });
    QCOMPARE(whole.status, Status::Done);
    QCOMPARE(whole.planned, 98);
    QVERIFY(whole.text.startsWith(header));
    QVERIFY(!whole.text.contains(QStringLiteral("// Cancelled:")));
    // Passing a progress function that always agrees must not change the file in any way.
    QCOMPARE(whole.text, writeFontSource(r).text);
}

// Once every glyph is drawn, the writer finishing the file asks about once a glyph whether to go
// on; a no there ends the run at once: nothing more is asked or written, and no file is left.
void TestWriter::cancelWhileFinishing_data()
{
    addTypeRows();
}

void TestWriter::cancelWhileFinishing()
{
    QFETCH(FontType, type);
    const ConversionRequest r = typeRequest(hanzi(300), type);
    int asked = 0;
    // During the glyph pass the position stays below the total. A position equal to the total
    // marks the questions of the finishing phase, and this first run counts them so that the loop
    // below can pick which one to refuse.
    const ConversionResult whole = writeFontSource(r, [&](int position, int total) {
        if (position == total)
            ++asked;
        return true;
    });
    QCOMPARE(whole.status, Status::Done);
    QCOMPARE(whole.drawn, 96 + 300);
    QVERIFY2(asked >= whole.drawn, qPrintable(QString::number(asked)));

    // A no at the first question, in the middle and at the last one.
    for (const int no : { 1, asked / 2, asked }) {
        CountingSink sink;
        int questions = 0;
        int askedAfterNo = 0;
        const ConversionResult cancelled = writeFontSource(r, sink, [&](int position, int total) {
            // Any call that arrives after the no is counted, and the count has to stay at 0.
            if (sink.marked) {
                ++askedAfterNo;
                return false;
            }
            if (position < total)
                return true;
            // Answers yes until question number `no` is reached; that one sets the mark and is
            // refused.
            if (++questions < no)
                return true;
            sink.marked = true;
            return false;
        });
        // Shows that the run really got as far as the chosen question, without which the zeros
        // below would prove nothing.
        QCOMPARE(questions, no);
        QCOMPARE(askedAfterNo, 0);
        QCOMPARE(sink.afterMark, qint64(0));
        QCOMPARE(cancelled.status, Status::Cancelled);
        // Unlike a cancel in the glyph pass, this one reports no glyphs as drawn, although all of
        // them were, because no usable file remains.
        QCOMPARE(cancelled.drawn, 0);
        QVERIFY(cancelled.binary.isEmpty());
        QVERIFY(cancelled.lastCharacter.isEmpty());
    }

    // Through a string: no text is left either.
    bool said = false;
    const ConversionResult text = writeFontSource(r, [&said](int position, int total) {
        if (position == total)
            said = true;
        // Once the finishing phase has been seen, the answer stays no for good.
        return !said;
    });
    QCOMPARE(text.status, Status::Cancelled);
    QVERIFY(text.text.isEmpty());
}

// After a cancel in the glyph pass the writer finishes the file of the glyphs drawn, and the
// progress is told about that about once a glyph (so that the window keeps taking events while a
// large compressed font is coded), with the number drawn; its answers change nothing.
void TestWriter::partialFileFinishingIsTold_data()
{
    addTypeRows();
}

void TestWriter::partialFileFinishingIsTold()
{
    QFETCH(FontType, type);
    const ConversionRequest r = typeRequest(hanzi(300), type);
    // The ASCII block and 150 hanzi, 246 of the 396 characters, so the cancel falls well inside
    // the glyph pass.
    const int cancelAt = 96 + 150;
    // Runs one conversion that is cancelled at cancelAt and answers each later call with
    // laterAnswer. `told` counts those calls, and `elsewhere` counts the ones that report anything
    // but position 246 of 396.
    const auto partial = [&](bool laterAnswer, int *told, int *elsewhere) {
        bool cancelled = false;
        return writeFontSource(r, [&, laterAnswer](int position, int total) {
            if (cancelled) {
                ++*told;
                *elsewhere += position != cancelAt || total != 96 + 300;
                return laterAnswer;
            }
            // The flag is set by the very call that says no, so that call is not counted among the
            // later ones.
            cancelled = position == cancelAt;
            return !cancelled;
        });
    };
    int told = 0;
    int elsewhere = 0;
    const ConversionResult noes = partial(false, &told, &elsewhere);
    QCOMPARE(noes.status, Status::Cancelled);
    QCOMPARE(noes.drawn, cancelAt);
    QCOMPARE(noes.text.count(partialFileLine(cancelAt, 96 + 300)), 1);
    QVERIFY2(told >= cancelAt, qPrintable(QString::number(told)));
    QCOMPARE(elsewhere, 0);
    int toldAgain = 0;
    const ConversionResult yeses = partial(true, &toldAgain, &elsewhere);
    // Answering no or yes after the cancel must make no difference: the same number of calls, the
    // same text and the same binary data.
    QCOMPARE(toldAgain, told);
    QCOMPARE(yeses.text, noes.text);
    QCOMPARE(yeses.binary, noes.binary);
}

// Fonts and their metrics need a GUI application object, which this macro creates before it runs
// the tests. The moc file is included after it because a Q_OBJECT class defined in a .cpp file
// needs its generated code in the same unit.
QTEST_MAIN(TestWriter)
#include "tst_writer.moc"
