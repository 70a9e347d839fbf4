// The character-set commands on the input box, the built-in list of common hanzi and the
// built-in character sets of "加入字符集".
#include "mainwindow.h"
#include "charsetlists.h"
#include "charsets.h"
#include "testsupport.h"

#include <QAction>
#include <QMap>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QTextCodec>
#include <QtTest>

#include <memory>

namespace {

// The characters of the 通用规范汉字表 by their numbers, from the kTGH field of the Unihan
// database in Debian's unicode-data; empty when the machine lacks it.
QMap<int, uint> generalStandardNumbers()
{
    // The uncompressed file wins; bzip2 is started only when that file cannot be opened and a
    // ".bz2" file lies beside it.
    const QString plain = QStringLiteral("/usr/share/unicode/Unihan_OtherMappings.txt");
    QByteArray text;
    if (QFile file(plain); file.open(QIODevice::ReadOnly)) {
        text = file.readAll();
    } else if (QFile::exists(plain + QStringLiteral(".bz2"))) {
        QProcess bunzip;
        bunzip.start(QStringLiteral("bzip2"), { QStringLiteral("-dc"), plain + ".bz2" });
        // A bzip2 that is missing, fails, crashes or takes over a minute leaves text empty. That
        // gives an empty map, which the caller turns into a skip, not a failure.
        if (bunzip.waitForFinished(60000) && bunzip.exitStatus() == QProcess::NormalExit
            && bunzip.exitCode() == 0)
            text = bunzip.readAllStandardOutput();
    }
    QMap<int, uint> numbers;
    for (const QByteArray &line : text.split('\n')) {
        // A data line has three fields divided by tabs: "U+4E00", "kTGH", "2013:1" becomes the
        // entry 1 -> 0x4E00. Comment lines, blank lines and the other properties of the file fail
        // one of the tests here.
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() != 3 || fields.at(1) != "kTGH" || !fields.at(0).startsWith("U+"))
            continue;
        // A character may carry several numbers, divided by spaces, and each gets its own entry.
        // Without a colon indexOf() gives -1, so mid(0) takes the whole value.
        for (const QByteArray &value : fields.at(2).split(' ')) // "2013:NNNN"
            numbers.insert(value.mid(value.indexOf(':') + 1).toInt(),
                fields.at(0).mid(2).toUInt(nullptr, 16));
    }
    return numbers;
}

// Builds a string from raw UTF-16 code units, so that a row can hold control characters and lone
// surrogate halves that a literal could not show clearly.
QString units(std::initializer_list<ushort> codes)
{
    QString text;
    for (const ushort code : codes)
        text.append(QChar(code));
    return text;
}

} // namespace

// One window serves all the tests: Qt Test calls initTestCase() first and cleanupTestCase() last,
// and feeds each "_data" slot's rows to the slot of the same name. Text left in the input box
// carries over, so a test that uses the box must set or clear it first.
class TestCharset : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void commands_data();
    void commands();
    void commonListIsTheGb2312Hanzi();
    void fullRangeEnds();
    void builtInSets_data();
    void builtInSets();
    void builtInSetsMatchTheSystemsTables_data();
    void builtInSetsMatchTheSystemsTables();
    void generalStandardListsFollowUnihan_data();
    void generalStandardListsFollowUnihan();

private:
    // Declared before the window so that, even without cleanupTestCase(), the window is destroyed
    // first, while its working directory still exists.
    std::unique_ptr<WorkingFolder> m_folder;
    std::unique_ptr<MainWindow> m_window;
};

void TestCharset::initTestCase()
{
    // The folder must be current before the window is made, since the window keeps its
    // "./config.ini" in the working directory. If this check fails, Qt Test runs none of the test
    // slots.
    m_folder = std::make_unique<WorkingFolder>();
    QVERIFY(m_folder->isValid());
    m_window = std::make_unique<MainWindow>();
}

void TestCharset::cleanupTestCase()
{
    // Reverse order of the set-up: the window goes while its folder is still the working
    // directory, then the folder is left and removed.
    m_window.reset();
    m_folder.reset();
}

// Each row gives the text put into the box, the object names of the buttons or actions triggered
// in turn, and the exact text expected afterwards.
void TestCharset::commands_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<QString>("after");

    const QString delAscii = QStringLiteral("btn_delAscii");
    const QString delRepeat = QStringLiteral("btn_delRepeat");
    const QString comHz = QStringLiteral("btn_comHz");
    const QString allHz = QStringLiteral("btn_allHz");
    // The action's object name is "action_charset_" followed by the name that builtInCharset()
    // takes.
    const QString symbols = QStringLiteral("action_charset_gb2312-symbols");
    const QString big5 = QStringLiteral("action_charset_big5-hanzi1");
    // U+20000 less 0x10000 is 0x10000: its upper ten bits, 0x40, give the high surrogate 0xD840,
    // its lower ten bits, 0, the low one 0xDC00.
    const QString pair0 = units({ 0xD840, 0xDC00 }); // U+20000
    const QString pair1 = units({ 0xD840, 0xDC01 }); // U+20001, same high surrogate

    QTest::newRow("clear two lines") << "ab c\n中文" << QStringList { "btn_clrText" } << "";

    // The line break is U+000A, an ASCII character itself, so removing ASCII also joins the lines.
    QTest::newRow("no ascii: two lines to the hanzi on one line")
        << "Hello 42, x\n中文 z" << QStringList { delAscii } << "中文";
    QTest::newRow("no ascii: U+007F goes, U+0080 stays")
        << units({ 0x7F, 0x80, 0x41 }) << QStringList { delAscii } << units({ 0x80 });
    QTest::newRow("no ascii: accented, full-width and both surrogate halves stay")
        << "é\tａ０Ｚ" + pair0 + "~" << QStringList { delAscii } << "éａ０Ｚ" + pair0;
    QTest::newRow("no ascii: a no-break space reads as a space and goes")
        << QString("中") + QChar(0x00A0) + "文" << QStringList { delAscii } << "中文";
    QTest::newRow("no ascii: empty box") << "" << QStringList { delAscii } << "";

    // A line break counts as a character like the others: a, b, the first break and c are kept,
    // while the later a, b and the final break are repeats.
    QTest::newRow("no repeats: a b a / c a b and a final line break")
        << "aba\ncab\n"
        << QStringList { delRepeat } << "ab\nc";
    QTest::newRow("no repeats: first occurrences in order, not sorted")
        << "字c文b字 a c 文" << QStringList { delRepeat } << "字c文b a";
    // Repeats are judged by code unit, not by code point: of D840 DC00 D840 DC01 only the second
    // D840 goes, which leaves DC01 without its high half.
    QTest::newRow("no repeats: shared high surrogate goes, low surrogate stays")
        << pair0 + pair1 << QStringList { delRepeat } << units({ 0xD840, 0xDC00, 0xDC01 });
    // The document's toPlainText() gives U+00A0 back as U+0020, so the box reads "a b a" and the
    // second space and a are dropped.
    QTest::newRow("no repeats: a no-break space is the same as a space")
        << QString("a") + QChar(0x00A0) + "b a" << QStringList { delRepeat } << "a b";
    QTest::newRow("no repeats: empty box") << "" << QStringList { delRepeat } << "";

    const QString commonHanziList = gb2312Hanzi();
    QTest::newRow("common list on an empty box") << "" << QStringList { comHz } << commonHanziList;
    // The list starts on a new line only when the box already holds text; the row above expects no
    // leading break on an empty box.
    QTest::newRow("common list after a line")
        << "中文 ab" << QStringList { comHz } << "中文 ab\n" + commonHanziList;
    QTest::newRow("common list twice keeps both")
        << "" << QStringList { comHz, comHz } << commonHanziList + "\n" + commonHanziList;
    QTest::newRow("common list has no repeats")
        << "" << QStringList { comHz, delRepeat } << commonHanziList;

    QTest::newRow("full range on an empty box") << "" << QStringList { allHz } << hanziRange();
    QTest::newRow("full range after a line")
        << "ab" << QStringList { allHz } << "ab\n" + hanziRange();
    QTest::newRow("full range has no repeats")
        << "" << QStringList { allHz, delRepeat } << hanziRange();

    // The expected text comes from the same lists the application uses, so these rows test only
    // the appending; builtInSets() tests what the lists hold.
    const QString symbolList = builtInCharset("gb2312-symbols")->characters();
    const QString big5List = builtInCharset("big5-hanzi1")->characters();
    QTest::newRow("character set on an empty box") << "" << QStringList { symbols } << symbolList;
    QTest::newRow("character set after a line")
        << "中文" << QStringList { big5 } << "中文\n" + big5List;
    QTest::newRow("character set has no repeats")
        << "" << QStringList { symbols, delRepeat } << symbolList;

    // The largest input: both lists appended twice. The common hanzi all lie in the full range.
    const QSet<QChar> common(commonHanziList.begin(), commonHanziList.end());
    // After the common hanzi, the full range adds only what is new, in code order: 20902 - 6763 =
    // 14139 characters. The second copies and their line breaks are all repeats, so just one break
    // remains.
    QString rest;
    for (const QChar unit : hanziRange()) {
        if (!common.contains(unit))
            rest.append(unit);
    }
    QTest::newRow("both lists twice, then no repeats")
        << "" << QStringList { comHz, allHz, comHz, allHz, delRepeat }
        << commonHanziList + "\n" + rest;
    // The three breaks between the four lists are ASCII and vanish, which leaves 2 * (6763 +
    // 20902) = 55330 characters on one line.
    QTest::newRow("both lists twice, then no ascii")
        << "" << QStringList { comHz, allHz, comHz, allHz, delAscii }
        << commonHanziList + hanziRange() + commonHanziList + hanziRange();
}

void TestCharset::commands()
{
    QFETCH(QString, before);
    QFETCH(QStringList, buttons);
    QFETCH(QString, after);

    auto *input = m_window->findChild<QPlainTextEdit *>("pte_input");
    QVERIFY(input);
    // Replaces whatever the previous row left, so rows do not depend on their order.
    input->setPlainText(before);
    for (const QString &name : buttons) {
        // A name is looked up as an action first, then as a button; one that is neither fails the
        // row with the name in the message.
        if (auto *action = m_window->findChild<QAction *>(name)) {
            action->trigger();
            continue;
        }
        auto *button = m_window->findChild<QPushButton *>(name);
        QVERIFY2(button, qPrintable(name));
        button->click();
    }
    const QString text = input->document()->toPlainText();
    // Sizes come first, so that a wrong length is reported as two numbers and not as two texts of
    // thousands of characters.
    QCOMPARE(text.size(), after.size());
    QCOMPARE(text, after);
    // An empty document still has one block, and each line break opens another. This tells real
    // line breaks from U+2028, which toPlainText() also turns into "\n" but which opens no block.
    QCOMPARE(input->document()->blockCount(), after.count(QLatin1Char('\n')) + 1);
}

// Checks the generated literal against a fresh decode of the same GB 2312 rows with Qt's codec:
// every column of every row, 0xFE included (row 0xD7 ends at 0xF9).
void TestCharset::commonListIsTheGb2312Hanzi()
{
    QTextCodec *codec = QTextCodec::codecForName("GB2312");
    // GB 18030 contains GB 2312 with the same two-byte codes, so it can stand in where Qt offers
    // no codec of the first name.
    if (!codec)
        codec = QTextCodec::codecForName("GB18030");
    QVERIFY(codec);

    QByteArray codes;
    // 72 rows of 94 columns are 6768 codes; row 0xD7 lacks its last five, which leaves the 6763
    // expected below. Level 1 ends with that row: 40 * 94 - 5 = 3755.
    for (int row = 0xB0; row <= 0xF7; ++row) {
        const int lastColumn = row == 0xD7 ? 0xF9 : 0xFE;
        for (int column = 0xA1; column <= lastColumn; ++column)
            codes.append(char(row)).append(char(column));
    }
    const QString decoded = codec->toUnicode(codes);

    const QString commonHanziList = gb2312Hanzi();
    QCOMPARE(commonHanziList.size(), 6763);
    // Each hanzi lies between U+0800 and U+FFFF and so takes three bytes in UTF-8.
    QCOMPARE(commonHanziList.toUtf8().size(), 6763 * 3);
    QCOMPARE(commonHanziList.at(0), QChar(0x554A)); // 啊, 0xB0A1
    QCOMPARE(commonHanziList.at(3754), QChar(0x5EA7)); // 座, 0xD7F9, last of level 1
    QCOMPARE(commonHanziList.at(3755), QChar(0x4E8D)); // 亍, 0xD8A1, first of level 2
    QCOMPARE(commonHanziList.at(6762), QChar(0x9F44)); // 齄, 0xF7FE
    // Column 0xFE holds some of the most common hanzi.
    for (const QChar hanzi : QStringLiteral("二件政服湖宁晓威塔"))
        QVERIFY2(commonHanziList.contains(hanzi), qPrintable(QString(hanzi)));
    QCOMPARE(QSet<QChar>(commonHanziList.begin(), commonHanziList.end()).size(), 6763);
    QCOMPARE(decoded.size(), 6763);
    QCOMPARE(commonHanziList, decoded);
    // Level 1 on its own is the start of the same list.
    QCOMPARE(builtInCharset("gb2312-hanzi1")->characters(), commonHanziList.left(3755));
    QCOMPARE(builtInCharset("gb2312-hanzi")->characters(), commonHanziList);
}

void TestCharset::fullRangeEnds()
{
    auto *input = m_window->findChild<QPlainTextEdit *>("pte_input");
    input->clear();
    m_window->findChild<QPushButton *>("btn_allHz")->click();
    const QString text = input->document()->toPlainText();
    // 0x9FA5 - 0x4E00 + 1 = 20902. The number is written out here so that the test does not rest
    // on hanziRange(), which the rows of commands() use.
    QCOMPARE(text.size(), 20902);
    QCOMPARE(text.front(), QChar(0x4E00));
    QCOMPARE(text.back(), QChar(0x9FA5));
    // Each character must follow its predecessor by exactly one, which rules out gaps, repeats and
    // line breaks.
    for (int i = 1; i < text.size(); ++i)
        QCOMPARE(text.at(i).unicode(), ushort(text.at(i - 1).unicode() + 1));
}

// Each set: its count, its first and last characters in code order, no repeats, nothing below
// U+0020 and nothing that needs two code units.
void TestCharset::builtInSets_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("contains");

    QTest::newRow("GB 2312 symbols, rows 0xA1-0xA9")
        << "gb2312-symbols" << 682 << "\u3000" << "╋" << "，。：；（）“”、！？·—…《》";
    QTest::newRow("GB 2312 level-1 hanzi") << "gb2312-hanzi1" << 3755 << "啊" << "座" << "中文";
    QTest::newRow("GB 2312 level-1 and level-2 hanzi")
        << "gb2312-hanzi" << 6763 << "啊" << "齄" << "中文二亍";
    QTest::newRow("通用规范汉字 level 1") << "tgh-1" << 3500 << "一" << "矗" << "中文二";
    // The counts are the standard's numbers less the characters left out: 6500 - 3 = 6497 here and
    // 8105 - 196 = 7909 for all three levels.
    QTest::newRow("通用规范汉字 levels 1-2, 3 above U+FFFF left out")
        << "tgh-2" << 6497 << "一" << "齉" << "乂";
    QTest::newRow("通用规范汉字 levels 1-3, 196 above U+FFFF left out")
        << "tgh-3" << 7909 << "一" << "蠼" << "乂";
    QTest::newRow("Big5 level-1 hanzi") << "big5-hanzi1" << 5401 << "一" << "籲" << "體字";
    QTest::newRow("JIS X 0208: 524 non-kanji, 6355 kanji")
        << "jisx0208" << 524 + 6355 << "\u3000" << "熙" << "亜ぁア日本語";
    QTest::newRow("KS X 1001 Hangul") << "ksx1001-hangul" << 2350 << "가" << "힝" << "한국어";
}

void TestCharset::builtInSets()
{
    QFETCH(QString, name);
    QFETCH(int, count);
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(QString, contains);

    const BuiltInCharset *set = builtInCharset(name);
    QVERIFY(set);
    const QString list = set->characters();
    QCOMPARE(list.size(), count);
    QCOMPARE(QSet<QChar>(list.begin(), list.end()).size(), count);
    QCOMPARE(list.front(), first.front());
    QCOMPARE(list.back(), last.front());
    // Without surrogates each QChar is one whole character, so the size compared above really
    // counts characters.
    for (const QChar unit : list)
        QVERIFY2(unit.unicode() >= 0x20 && !unit.isSurrogate(), qPrintable(name));
    for (const QChar unit : contains)
        QVERIFY2(list.contains(unit), qPrintable(QString(unit)));
    // The menu text must state the set's size in plain digits, without a group separator: "3755",
    // not "3,755".
    QVERIFY(set->menuText.contains(QString::number(count)));
}

// The GB 2312 sets decoded again with the system's GB 18030 tables and the Hangul with its
// EUC-KR tables, row by row in code order.
void TestCharset::builtInSetsMatchTheSystemsTables_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("codec");
    QTest::addColumn<int>("firstRow");
    QTest::addColumn<int>("lastRow");

    QTest::newRow("GB 2312 symbols") << "gb2312-symbols" << QByteArray("GB18030") << 0xA1 << 0xA9;
    QTest::newRow("GB 2312 level-1 hanzi") << "gb2312-hanzi1" << QByteArray("GB18030") << 0xB0
                                           << 0xD7;
    QTest::newRow("KS X 1001 Hangul") << "ksx1001-hangul" << QByteArray("EUC-KR") << 0xB0 << 0xC8;
}

void TestCharset::builtInSetsMatchTheSystemsTables()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, codec);
    QFETCH(int, firstRow);
    QFETCH(int, lastRow);

    QTextCodec *tables = QTextCodec::codecForName(codec);
    if (!tables)
        QSKIP("the system has no such codec");
    const QString list = builtInCharset(name)->characters();
    // The system's decoders give the user-defined and unassigned codes of these rows as private
    // use characters or U+FFFD; the sets hold only assigned characters.
    QString decoded;
    for (int row = firstRow; row <= lastRow; ++row) {
        // All 94 columns are tried even in row 0xD7, where level 1 stops at 0xF9; the filter below
        // drops what the last five codes decode to.
        for (int column = 0xA1; column <= 0xFE; ++column) {
            const QString ch = tables->toUnicode(QByteArray(1, char(row)) + char(column));
            // A decoded character that is not in the set is passed over, not reported. What the
            // comparison proves is that the tables hold each character of the set, once and in the
            // same order.
            if (ch.size() == 1 && ch.at(0).category() != QChar::Other_PrivateUse
                && ch.at(0) != QChar(QChar::ReplacementCharacter) && list.contains(ch.at(0)))
                decoded += ch;
        }
    }
    QCOMPARE(decoded, list);
}

// Each list holds the characters numbered 1 to the level's end in the standard's order, less those
// above U+FFFF, which are counted.
void TestCharset::generalStandardListsFollowUnihan_data()
{
    // lastNumber counts from 1 through all the levels included, not within one level; aboveBmp is
    // how many of those characters the list must lack.
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("lastNumber");
    QTest::addColumn<int>("aboveBmp");

    QTest::newRow("level 1") << "tgh-1" << 3500 << 0;
    QTest::newRow("levels 1-2") << "tgh-2" << 6500 << 3;
    QTest::newRow("levels 1-3") << "tgh-3" << 8105 << 196;
}

void TestCharset::generalStandardListsFollowUnihan()
{
    QFETCH(QString, name);
    QFETCH(int, lastNumber);
    QFETCH(int, aboveBmp);

    // Static, so the file is read and parsed once for all the rows; an empty result is kept too,
    // and every row then skips.
    static const QMap<int, uint> numbers = generalStandardNumbers();
    if (numbers.isEmpty())
        QSKIP("no kTGH numbers: /usr/share/unicode/Unihan_OtherMappings.txt(.bz2) of Debian's "
              "unicode-data is not installed");
    // 8105 different keys from 1 to 8105 leave no gap, so value() below never falls back to 0 for
    // a missing number.
    QCOMPARE(numbers.size(), 8105);
    QCOMPARE(numbers.firstKey(), 1);
    QCOMPARE(numbers.lastKey(), 8105);
    QString expected;
    int above = 0;
    for (int number = 1; number <= lastNumber; ++number) {
        const uint code = numbers.value(number);
        // Such a character would need two code units, so it is counted and left out, and the order
        // of the others is unchanged.
        if (code > 0xFFFF)
            ++above;
        else
            expected.append(QChar(ushort(code)));
    }
    QCOMPARE(above, aboveBmp);
    const QString list = builtInCharset(name)->characters();
    QCOMPARE(list.size(), lastNumber - aboveBmp);
    // The ends are compared before the whole so that a shifted list fails with one character on
    // each side.
    QCOMPARE(list.front(), expected.front());
    QCOMPARE(list.back(), expected.back());
    QCOMPARE(list, expected);
}

// The window needs the QApplication that QTEST_MAIN creates. The .moc include after it is needed
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestCharset)
#include "tst_charset.moc"
