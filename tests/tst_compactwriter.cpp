// The compact internal font's file: its summary, bitmaps, glyph table and ranges agree with each
// other and with the characters; what a firmware uses of the file stays as the internal type has
// it.
#include "fixedtext.h"
#include "conversiondriver.h"
#include "glyphsampler.h"

#include <QFontMetrics>
#include <QRegularExpression>
#include <QtTest>

#include <map>

namespace {

QFont testFont()
{
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    font.setPointSize(12);
    return font;
}

// The height and vertical offset keep the defaults of ConversionRequest unless the caller sets
// them, as layout() does with the height. bppIndex is an index for bppForIndex and not a depth:
// the 2 bpp case passes 1.
ConversionRequest compactRequest(const QString &text, bool ascii, int bppIndex)
{
    ConversionRequest r;
    r.text = text;
    r.includeAscii = ascii;
    r.fontName = QStringLiteral("myFont");
    r.font = testFont();
    r.bppIndex = bppIndex;
    r.type = FontType::Compact;
    return r;
}

// What the file says of one glyph in its bitmap comment, kept until the glyph table repeats it.
// The advance is the exception: it is measured from the font. A glyph without ink has only its
// code and advance set, and width 0 marks it as blank in the later checks.
struct Glyph
{
    ushort code = 0;
    int advance = 0, left = 0, top = 0, width = 0, height = 0;
    qint64 offset = 0;
};

// Leaves the enclosing function with the message, so it works only where the return type is
// QString and a line index i is in scope. The do/while makes it one statement, which lets it stand
// under an if or for without braces. The condition is evaluated once, so it may contain i++; the
// message is built only on failure.
#define CHECK(cond, what)                                                                          \
    do {                                                                                           \
        if (!(cond))                                                                               \
            return QStringLiteral("line %1: %2").arg(i + 1).arg(what);                             \
    } while (false)

// "U+4E2D 中", as the file names a glyph: blanks, control characters and surrogate halves by
// their code alone.
QString glyphName(QChar ch)
{
    // Upper case is applied before the character is appended, so the character keeps its own case:
    // 0x61 becomes "U+0061 a".
    QString name = QStringLiteral("U+%1").arg(ch.unicode(), 4, 16, QLatin1Char('0')).toUpper();
    if (!ch.isSurrogate() && !ch.isSpace() && ch.category() != QChar::Other_Control)
        name += QLatin1Char(' ') + ch;
    return name;
}

// Reads the file on its own terms and relates the summary, the bitmaps, the glyph table, the
// ranges and the descriptor to each other and to the characters a lookup must find (table
// order, as the internal type has them).
QString verifyCompact(const QString &text, const ConversionRequest &r, const QString &findable)
{
    // One index, i, walks down these lines and each section is checked where the previous one
    // ended, so the order of the sections is checked too. Past the end, lines.value(i) gives an
    // empty string, so a file that stops early fails a check; lines[i] needs the size test before
    // it.
    const QStringList lines = text.split(QLatin1Char('\n'));
    const int bpp = bppForIndex(r.bppIndex);
    const QFontMetrics metrics(r.font);
    // The cell is never higher than the font: a requested 999 gives the font's own height and 10
    // crops it. With 0 no box fits, so every glyph must be stated as having no ink.
    const int ySize = qMin(r.glyphHeight, metrics.height());
    const QString &name = r.fontName;
    int i = 0;

    // The characters sorted by code.
    std::vector<ushort> codes;
    // Each UTF-16 unit counts as a code of its own, surrogate halves included. Repeats are not
    // removed here: a character given twice would be expected as two glyphs, so the caller must
    // pass each once.
    for (QChar ch : findable)
        codes.push_back(ch.unicode());
    std::sort(codes.begin(), codes.end());

    CHECK(text.startsWith(FixedText::headerComment() + QLatin1Char('\n')), "header comment");
    CHECK(text.endsWith(QLatin1String("\n//end font")), "end of the file");
    // The index of the first line after the header comment: a comment of three lines has two line
    // breaks and takes the indexes 0 to 2, so i becomes 3.
    i = FixedText::headerComment().count(QLatin1Char('\n')) + 1;

    // The licence comment.
    CHECK(lines.value(i) == QStringLiteral("/* 许可/Licence:"), "licence comment");
    while (i < lines.size() && lines[i] != QLatin1String(" */"))
        ++i;
    // Steps over the closing line and the one after it, whose content is not compared.
    i += 2;

    // Summary.
    CHECK(lines.value(i++) == QLatin1String("/*"), "summary opening");
    // The figures by their label, from five labelled lines and the two counts of the heading line.
    // A label that occurs twice overwrites its entry and does not raise the size.
    std::map<QString, qint64> stated;
    const QRegularExpression figure(
        QStringLiteral("^ \\*   (bitmaps|glyph table|ranges|descriptor|in all) +([0-9,]+)( |$)"));
    const QRegularExpression count(
        QStringLiteral("^ \\* 紧凑内部字体: ([0-9,]+) glyphs in ([0-9,]+) ranges"));
    while (i < lines.size() && lines[i] != QLatin1String(" */")) {
        QRegularExpressionMatch m = figure.match(lines[i]);
        // The figures are written with thousands separators, "1,234", which toLongLong() would
        // reject.
        if (m.hasMatch())
            stated[m.captured(1)] = m.captured(2).remove(QLatin1Char(',')).toLongLong();
        m = count.match(lines[i]);
        if (m.hasMatch()) {
            stated[QStringLiteral("glyphs")] = m.captured(1).remove(QLatin1Char(',')).toLongLong();
            stated[QStringLiteral("range count")]
                = m.captured(2).remove(QLatin1Char(',')).toLongLong();
        }
        ++i;
    }
    i += 2;
    CHECK(lines.value(i) == QLatin1String("#include \"Quorva.h\""), "include after the summary");
    // Has to come before the look-ups below: operator[] would quietly add a missing label with the
    // value 0. The two patterns can give only seven different keys, so seven entries mean that all
    // are there.
    CHECK(stated.size() == 7, "summary figures");
    CHECK(stated[QStringLiteral("glyphs")] == qint64(codes.size()), "glyph count in the summary");

    // Offset width.
    const QRegularExpression offsetField(QStringLiteral("^    u8 Offset\\[([1-4])\\]; +//"));
    while (i < lines.size() && !offsetField.match(lines[i]).hasMatch())
        ++i;
    // Without a matching line, i stands past the end, the capture is empty and the width becomes
    // 0, which the next check reports.
    const int offsetBytes = offsetField.match(lines.value(i)).captured(1).toInt();
    CHECK(offsetBytes > 0, "offset field");

    // Bitmaps: a comment per glyph, then one line per row of its box with its preview.
    while (i < lines.size()
        && lines[i] != QStringLiteral("static const u8 %1_Bitmaps[] = {").arg(name))
        ++i;
    ++i;
    const QRegularExpression inked(
        QStringLiteral("^/\\* (.+): (\\d+)x(\\d+) at (\\d+),(\\d+), offset (\\d+) \\*/$"));
    const QRegularExpression blank(QStringLiteral("^/\\* (.+): no ink \\*/$"));
    // Each byte takes five characters, "0x3c,", and the preview has one character per pixel; the
    // row check below counts on both.
    const QRegularExpression rowLine(QStringLiteral("^((?:0x[0-9a-f]{2},)+)  //([.+%@]+)$"));
    std::vector<Glyph> glyphs;
    qint64 bitmapBytes = 0;
    // The loop is led by the expected codes and not by the file, so a glyph that is absent, extra
    // or out of order shows up as a wrong comment line.
    for (ushort code : codes) {
        Glyph g;
        g.code = code;
        g.advance = metrics.horizontalAdvance(QString(QChar(code)));
        const QString where = glyphName(QChar(code));
        QRegularExpressionMatch m = inked.match(lines.value(i));
        if (m.hasMatch()) {
            g.width = m.captured(2).toInt();
            g.height = m.captured(3).toInt();
            g.left = m.captured(4).toInt();
            g.top = m.captured(5).toInt();
            g.offset = m.captured(6).toLongLong();
            // bitmapBytes is the size of all boxes so far, so each box must start right where the
            // previous one ended, without gaps or shared bitmaps.
            CHECK(g.offset == bitmapBytes, "bitmaps not one after the other at " + where);
            CHECK(g.width > 0 && g.height > 0 && g.left + g.width <= g.advance
                    && g.top + g.height <= ySize,
                "box outside the cell at " + where);
        } else {
            m = blank.match(lines.value(i));
            CHECK(m.hasMatch(), "glyph comment at " + where + ": " + lines.value(i));
        }
        // m comes from either pattern here; both capture the name first.
        CHECK(m.captured(1) == glyphName(QChar(code)), "glyph comment names " + m.captured(1));
        ++i;
        const int lineBytes = bytesPerLine(g.width, bpp);
        // A blank glyph has height 0, so no row is read and the next line must be the next glyph's
        // comment.
        for (int row = 0; row < g.height; ++row, ++i) {
            m = rowLine.match(lines.value(i));
            CHECK(m.hasMatch() && m.captured(1).size() == 5 * lineBytes
                    && m.captured(2).size() == g.width,
                "bitmap row at " + where + ": " + lines.value(i));
        }
        bitmapBytes += qint64(lineBytes) * g.height;
        glyphs.push_back(g);
    }
    // Reached when no glyph has ink, as with only blanks or height 0. The one byte counts in the
    // summary, hence the minimum of 1 below.
    if (bitmapBytes == 0) // C has no empty arrays
        CHECK(lines.value(i++).startsWith(QLatin1String("0x00,  /* ")), "placeholder byte");
    CHECK(lines.value(i++) == QLatin1String("};"), "end of the bitmaps");
    CHECK(stated[QStringLiteral("bitmaps")] == qMax<qint64>(bitmapBytes, 1), "bitmap bytes");
    // Offsets grow with the table order, so the last glyph with ink has the largest. Blank glyphs
    // are passed over, as their offset stays 0.
    qint64 lastOffset = 0;
    for (const Glyph &g : glyphs)
        lastOffset = g.width > 0 ? g.offset : lastOffset;
    // Each comparison adds 0 or 1: a largest offset of 300 needs 2 bytes, 70000 needs 3. What
    // counts is where the last box starts, not the size of all bitmaps.
    CHECK(offsetBytes == 1 + (lastOffset > 0xff) + (lastOffset > 0xffff) + (lastOffset > 0xffffff),
        "offset field wider or narrower than the largest offset needs");

    // Glyph table: the same glyphs in the same order.
    CHECK(lines.value(i++).isEmpty(), "empty line after the bitmaps");
    CHECK(lines.value(i++) == QStringLiteral("static const GUI_CGLYPH %1_Glyphs[] = {").arg(name),
        "glyph table head");
    // Captures the five measures, the offset's bytes as one text, then the index and name from the
    // comment. A comma after the last byte would pass here but give an empty extra entry in the
    // split, which the byte count rejects.
    const QRegularExpression glyphRow(
        QStringLiteral("^\\{(\\d+),(\\d+),(\\d+),(\\d+),(\\d+),\\{((?:0x[0-9a-f]{2},?)+)\\}\\},  "
                       "/\\* (\\d+): (.+) \\*/$"));
    for (size_t k = 0; k < glyphs.size(); ++k, ++i) {
        const Glyph &g = glyphs[k];
        const QRegularExpressionMatch m = glyphRow.match(lines.value(i));
        CHECK(m.hasMatch(), "glyph row: " + lines.value(i));
        CHECK(m.captured(1).toInt() == g.advance && m.captured(2).toInt() == g.left
                && m.captured(3).toInt() == g.top && m.captured(4).toInt() == g.width
                && m.captured(5).toInt() == g.height,
            "glyph row disagrees with its bitmap");
        const QStringList bytes = m.captured(6).split(QLatin1Char(','));
        CHECK(bytes.size() == offsetBytes, "offset bytes");
        qint64 offset = 0;
        // The lowest byte comes first: {0x2c,0x01} is 0x2c + 0x01 * 256 = 300.
        for (int b = 0; b < bytes.size(); ++b)
            offset |= qint64(bytes[b].toInt(nullptr, 16)) << (8 * b);
        CHECK(offset == (g.width > 0 ? g.offset : 0), "offset of the glyph row");
        CHECK(m.captured(7).toInt() == int(k) && m.captured(8) == glyphName(QChar(g.code)),
            "glyph row comment");
    }
    CHECK(lines.value(i++) == QLatin1String("};"), "end of the glyph table");
    // A row takes five bytes for its measures plus the offset: 7 bytes with a two-byte offset, so
    // 70 for ten glyphs.
    CHECK(stated[QStringLiteral("glyph table")] == qint64(glyphs.size()) * (5 + offsetBytes),
        "glyph table bytes");

    // Ranges: one per run of consecutive codes, each naming the glyph of its first code.
    CHECK(lines.value(i++).isEmpty(), "empty line after the glyph table");
    CHECK(lines.value(i++) == QStringLiteral("static const GUI_CRANGE %1_Ranges[] = {").arg(name),
        "range head");
    const QRegularExpression rangeRow(
        QStringLiteral("^\\{0x([0-9a-f]{4}),0x([0-9a-f]{4}),(\\d+)\\},  /\\* U\\+[0-9A-F]{4}"));
    int ranges = 0;
    // k moves by a whole run at the end of the body, while the loop head counts the range and its
    // line.
    for (size_t k = 0; k < codes.size(); ++ranges, ++i) {
        const QRegularExpressionMatch m = rangeRow.match(lines.value(i));
        CHECK(m.hasMatch(), "range row: " + lines.value(i));
        size_t end = k + 1;
        // The sum is an int, so 0xffff + 1 does not wrap to 0. For 4e00, 4e01, 9000 the first
        // range ends at 4e01 with index 0 and the second starts with index 2. A run split over two
        // rows fails, since end always reaches the run's last code.
        while (end < codes.size() && codes[end] == codes[end - 1] + 1)
            ++end;
        CHECK(m.captured(1).toUInt(nullptr, 16) == codes[k]
                && m.captured(2).toUInt(nullptr, 16) == codes[end - 1]
                && m.captured(3).toUInt() == k,
            "range does not cover one run of consecutive codes");
        k = end;
    }
    CHECK(lines.value(i++) == QLatin1String("};"), "end of the ranges");
    CHECK(stated[QStringLiteral("range count")] == ranges, "range count in the summary");
    CHECK(stated[QStringLiteral("ranges")] == 6 * ranges, "range bytes");
    // The descriptor's size is checked only through this sum.
    CHECK(stated[QStringLiteral("in all")]
            == stated[QStringLiteral("bitmaps")] + stated[QStringLiteral("glyph table")]
                + stated[QStringLiteral("ranges")] + stated[QStringLiteral("descriptor")],
        "sum of the summary");

    // Descriptor and what the firmware calls.
    const QStringList descriptor = {
        QString(),
        QString(),
        QStringLiteral("//字体类型：紧凑内部字体"),
        QStringLiteral("//%1,%2,%3")
            .arg(r.font.family(), r.font.styleName())
            .arg(r.font.pointSize()),
        QStringLiteral("//字模高度：%1,垂直偏移：%2").arg(r.glyphHeight).arg(r.vOffset),
        QStringLiteral("const GUI_CFONT %1_t = {").arg(name),
        QStringLiteral("%1, /* bpp */").arg(bpp),
        QStringLiteral("%1, /* height of font  */").arg(ySize),
        QStringLiteral("%1, /* ranges */").arg(ranges),
    };
    // The nine lines must follow the ranges directly, starting with two empty ones. The comment
    // states the height as requested, the field the height after the limit by the font.
    CHECK(lines.mid(i, descriptor.size()) == descriptor, "descriptor");
    // These are looked for anywhere in the file, but as whole lines with their indentation.
    for (const QString &line :
        { QStringLiteral("HFONT %1;").arg(name), QStringLiteral("void %1_init(void)").arg(name),
            QStringLiteral("    %1 = CreateFont(&font_xft_ops, NULL);").arg(name),
            QStringLiteral("        bm.Format = %1;").arg(FixedText::bitmapFormat(r.bppIndex)) })
        CHECK(lines.contains(line), "missing line " + line);
    return QString();
}

#undef CHECK

} // namespace

// QtTest runs the private slots and calls layout() once for each row that layout_data() adds.
class TestCompactWriter : public QObject
{
    Q_OBJECT

private slots:
    void layout_data();
    void layout();
    void sameOperationsAsInternal();
};

// The values of a row must follow the columns in order and type, and layout() fetches them by
// these names.
void TestCompactWriter::layout_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ascii");
    QTest::addColumn<int>("bppIndex");
    QTest::addColumn<int>("glyphHeight");
    QTest::addColumn<QString>("name");

    QString hanzi;
    // Adds 700 consecutive codes from 0x4e00 to 0x50bb and, between them, 350 codes falling from
    // 0x4200 to 0x3f46 in steps of two. Sorted, that is one long run and 350 ranges of a single
    // code, so both kinds of range occur.
    for (ushort code = 0x4e00; code < 0x4e00 + 700; code += 2)
        hanzi.append(QChar(code)).append(QChar(code + 1)).append(QChar(0x9000 - code));
    QTest::newRow("ascii on, 中文") << "中文" << true << 0 << 999 << "myFont";
    QTest::newRow("ascii off, codes out of order, repeats")
        << "文中A文B\n一" << false << 2 << 999 << "myFont";
    QTest::newRow("control characters beside the ASCII block are left out")
        << "\t中\n\x01" << true << 1 << 999 << "myFont";
    QTest::newRow("only blanks") << "  \u3000" << false << 0 << 999 << "myFont";
    QTest::newRow("one glyph: a one-byte offset") << "A" << false << 0 << 999 << "myFont";
    QTest::newRow("glyph height 0") << "中文" << true << 2 << 0 << "myFont";
    QTest::newRow("cropped height, 2 bpp") << "中文gjpq" << true << 1 << 10 << "myFont";
    QTest::newRow("runs and three-byte offsets") << hanzi << true << 2 << 999 << "myFont";
    // The half sorts after "a" and must be named by its code alone. The other name shows whether
    // the arrays, handle and init function take theirs from the request.
    QTest::newRow("unpaired surrogate, another name")
        << QString(QChar(0xd800)) + "a" << false << 0 << 999 << "my_Font2";
}

void TestCompactWriter::layout()
{
    QFETCH(QString, text);
    QFETCH(bool, ascii);
    QFETCH(int, bppIndex);
    QFETCH(int, glyphHeight);
    QFETCH(QString, name);

    ConversionRequest r = compactRequest(text, ascii, bppIndex);
    r.glyphHeight = glyphHeight;
    r.fontName = name;
    const ConversionResult result = writeFontSource(r);
    QCOMPARE(result.status, ConversionResult::Status::Done);
    QString findable;
    for (QChar ch : conversionCharacters(text, ascii)) {
        // With the ASCII block on, codes below 0x20 are not expected in the file: of tab, 中, line
        // feed and 0x01 only 中 stays. With it off, all that conversionCharacters() returns must be
        // found.
        if (!ascii || ch.unicode() >= 0x20)
            findable.append(ch);
    }
    const QString problem = verifyCompact(result.text, r, findable);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

// The five operations, the handle and the init function keep their names, order and types.
void TestCompactWriter::sameOperationsAsInternal()
{
    // Both files come from the same request with only the type changed, so a difference in the
    // lines below is due to the type.
    ConversionRequest r = compactRequest(QStringLiteral("中"), true, 2);
    const QString compact = writeFontSource(r).text;
    r.type = FontType::Internal;
    const QString internal = writeFontSource(r).text;
    const QRegularExpression interface(QStringLiteral(
        "^(static +BOOL __\\w+\\(.*\\)|static const FONT_OPS font_xft_ops = \\{|    __\\w+,|"
        "HFONT \\w+;|void \\w+_init\\(void\\)|    \\w+ = CreateFont\\(.*\\);|//end font)$"));
    // Keeps the lines in file order, so the comparison notices a changed order as well as a
    // changed name or signature.
    const auto interfaceLines = [&interface](const QString &text) {
        QStringList found;
        for (const QString &line : text.split(QLatin1Char('\n'))) {
            if (interface.match(line).hasMatch())
                found << line;
        }
        return found;
    };
    // The internal type sets the expectation. Its count is checked first, because a pattern that
    // matched nothing would give two equal, empty lists.
    const QStringList expected = interfaceLines(internal);
    // Five functions, the table head and its five entries, the handle, the init function and
    // its one statement, the end.
    QCOMPARE(expected.size(), 15);
    QCOMPARE(interfaceLines(compact), expected);
}

// Creates the application object before the tests run, which QFont and QFontMetrics need; a main
// without one would not do.
QTEST_MAIN(TestCompactWriter)
#include "tst_compactwriter.moc"
