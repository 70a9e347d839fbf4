// Characters from the firmware's own files: what a source, a text file and a folder give, the
// encodings, the report, and the window's commands and drops that use them.
#include "mainwindow.h"
#include "charcollector.h"
#include "testsupport.h"

#include <QAction>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QTextCodec>
#include <QUrl>
#include <QRegularExpression>
#include <QtTest>

#include <QScopeGuard>

#include <algorithm>
#include <memory>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// One file to create, or an empty folder. The bytes are handed to writeAll as they stand, so the
// row itself decides the encoding, the byte-order mark and the line ends.
struct Fixture
{
    QString path; // relative to the test's folder; a name ending in '/' is an empty folder
    QByteArray bytes;
};
using Fixtures = QVector<Fixture>;

// Puts the byte-order mark first and then splits each UTF-16 code unit into two bytes: 日 (U+65E5)
// gives FF FE E5 65 in little-endian order and FE FF 65 E5 in big-endian. A character above U+FFFF
// comes out as its two surrogates, one after the other.
QByteArray utf16(const QString &text, bool littleEndian)
{
    QByteArray bytes = littleEndian ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
    for (const QChar unit : text) {
        const char high = char(unit.unicode() >> 8);
        const char low = char(unit.unicode() & 0xFF);
        bytes.append(littleEndian ? low : high).append(littleEndian ? high : low);
    }
    return bytes;
}

// GB 18030 extends GBK and gives the same bytes for the common characters used here: 中 is D6 D0 in
// both.
QByteArray gbk(const QString &text)
{
    return QTextCodec::codecForName("GB18030")->fromUnicode(text);
}

// Words for summary(), kept apart from the wording of the window's own report. The switch has no
// default, so a compiler that checks enum switches can point out a new reason left out here; such
// a value would give an empty name.
QString reasonName(SkippedFile::Reason reason)
{
    switch (reason) {
    case SkippedFile::Reason::Unreadable:
        return QStringLiteral("unreadable");
    case SkippedFile::Reason::NotText:
        return QStringLiteral("not text");
    case SkippedFile::Reason::BadEncoding:
        return QStringLiteral("bad encoding");
    case SkippedFile::Reason::TooLarge:
        return QStringLiteral("too large");
    case SkippedFile::Reason::LinkRepeated:
        return QStringLiteral("link repeated");
    }
    return QString();
}

// The counts of a collection as one line, paths relative to root.
QString summary(const CharCollection &c, const QString &root)
{
    QStringList words { QStringLiteral("read %1").arg(c.filesRead) };
    // Starts at 1 because encoding 0, UTF-8, is the usual case and goes without saying: one UTF-8
    // file and one GB 18030 file give "read 2; GB 18030 1".
    for (int e = 1; e < TextEncodingCount; ++e) {
        if (c.filesByEncoding[e] > 0)
            words << QStringLiteral("%1 %2")
                         .arg(textEncodingName(TextEncoding(e)))
                         .arg(c.filesByEncoding[e]);
    }
    // Written in the order the collection holds them, so a row's expected text also fixes that
    // order.
    for (const uint code : c.aboveBmp)
        words << QStringLiteral("above U+%1").arg(QString::number(code, 16).toUpper());
    // ", named" marks a file that was itself among the paths given, as against one found while
    // searching a folder.
    for (const SkippedFile &file : c.skipped)
        words << QStringLiteral("skipped %1 (%2%3)")
                     .arg(QDir(root).relativeFilePath(file.path), reasonName(file.reason),
                         file.named ? QStringLiteral(", named") : QString());
    return words.join(QStringLiteral("; "));
}

} // namespace

// QTest keeps table columns in QVariant, so types used with addColumn and QFETCH must be known to
// the meta-type system. The macro specialises a Qt template and therefore has to stand outside the
// unnamed namespace.
Q_DECLARE_METATYPE(Fixtures)
Q_DECLARE_METATYPE(QList<QByteArray>)

class TestCharSource : public QObject
{
    Q_OBJECT

private slots:
    // QtTest finds the private slots by name: this one runs once before the tests,
    // cleanupTestCase() once after them, init() before each row, and a slot ending in _data fills
    // the table for the test it is named after.
    void initTestCase();
    void cleanupTestCase();
    void init();

    void extraction_data();
    void extraction();
    void linksAndNames_data();
    void linksAndNames();
    void reportLines_data();
    void reportLines();
    void placesAndInputs_data();
    void placesAndInputs();
    void stopsWhenAsked();

    void menuItems();
    void fromFilesAndFolder_data();
    void fromFilesAndFolder();
    void dropOfTwoFiles();
    void dropOfTextStillInsertsIt();
    void reportIsTheOnlyDialog_data();
    void reportIsTheOnlyDialog();

private:
    void writeFixtures(const QString &root, const Fixtures &fixtures);
    // Finds the box by its object name, so renaming the widget in the window breaks the tests that
    // use it.
    QPlainTextEdit *input() const { return child<QPlainTextEdit>(m_window.get(), "pte_input"); }

    // Filled once and shared by the window tests, reportLines() and stopsWhenAsked(), whose
    // expected counts rest on its files. No test may change them; extraction(), linksAndNames()
    // and placesAndInputs() each make a folder of their own.
    std::unique_ptr<WorkingFolder> m_folder;
    std::unique_ptr<MainWindow> m_window;
    // The messages the window would have shown, caught by captureMessages(). Emptied before each
    // row, so a size of 1 means one message from that row.
    QVector<CapturedMessage> m_messages;
    QVector<MainWindow::OpenKind> m_asked; // what the window asked its open-names provider for
    // An empty list plays the part of a dialog the user cancelled.
    QStringList m_chosen;                  // what the provider answers, relative to m_folder
};

void TestCharSource::initTestCase()
{
    m_folder = std::make_unique<WorkingFolder>();
    QVERIFY(m_folder->isValid());
    m_window = std::make_unique<MainWindow>();
    captureMessages(*m_window, m_messages);
    // Takes the place of the file dialog. The names are read from m_chosen when the window asks,
    // not when the provider is set, so a test fills m_chosen first and triggers the action
    // afterwards.
    m_window->setOpenNamesProvider([this](MainWindow::OpenKind kind) {
        m_asked.append(kind);
        QStringList paths;
        for (const QString &name : qAsConst(m_chosen))
            paths.append(m_folder->filePath(name));
        return paths;
    });
    // Two files in two encodings, a folder with a build/ subfolder and a file that is not text.
    writeFixtures(m_folder->path(),
        { { "one.c", "// 注释\nshow(\"温度：\"); show(\"湿度😀\");" },
            { "two.txt", gbk("温度，气压") },
            { "proj/main.cpp", "tr(\"设置\")" }, { "proj/build/gen.cpp", "tr(\"生成\")" },
            { "proj/res/logo.txt", QByteArray("\x89PNG\0", 5) } });
}

// The window goes before the folder because its provider reads m_folder, and both go while the
// members that the provider uses still exist.
void TestCharSource::cleanupTestCase()
{
    m_window.reset();
    m_folder.reset();
}

// Clears only what the tests record or choose. The input box keeps its text from one row to the
// next, so each test that uses it sets or clears it first.
void TestCharSource::init()
{
    m_messages.clear();
    m_asked.clear();
    m_chosen.clear();
}

// QVERIFY returns from the function it stands in, so a failed write ends this helper and marks the
// test failed, but the caller carries on from the next line.
void TestCharSource::writeFixtures(const QString &root, const Fixtures &fixtures)
{
    for (const Fixture &fixture : fixtures) {
        const QString path = QDir(root).filePath(fixture.path);
        // One call serves both kinds of fixture: for "fw/b.md" path() is the parent folder "fw",
        // while for "fw/empty/" it is "fw/empty", the folder itself, and there is then no file to
        // write.
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        if (!fixture.path.endsWith(QLatin1Char('/')))
            QVERIFY(writeAll(path, fixture.bytes));
    }
}

void TestCharSource::extraction_data()
{
    QTest::addColumn<Fixtures>("files");
    QTest::addColumn<QStringList>("paths"); // what is opened or dropped, relative to the folder
    QTest::addColumn<QString>("existing");  // the input box's text before
    QTest::addColumn<QString>("added");
    QTest::addColumn<QString>("counts");    // as summary() writes them

    const QStringList a_c { "a.c" };

    // The apostrophes and quotes inside comments must not open a literal, and the '"' literal must
    // not open a string. What is left is 好, the quote itself and 字.
    QTest::newRow("comment holding a quote")
        << Fixtures { { "a.c",
               "// it's \"no\" text\n/* \"none\" either, it's */\n"
               "const char *s = \"好\"; // \"not\"\nchar c = '\"'; char d = '字';\n" } }
        << a_c << "" << "好\"字" << "read 1";
    // In \\\" the first pair is a backslash and the second a quote, so the literal goes on to ok.
    // The second quote and the second blank are repeats and are not added again.
    QTest::newRow("escaped quote and backslash")
        << Fixtures { { "a.c", R"(puts("say \"hi\\\" \'ok\'");)" } } << a_c << ""
        << R"(say "hi\'ok)" << "read 1";
    // \x41 and octal \101 are both A, so it is added once. \n, \t, \r, \a, \0 and \x7f are control
    // characters, which leaves 中, A and 上.
    QTest::newRow("escapes: control characters give nothing")
        << Fixtures { { "a.c", R"(s = "\u4E2D\x41\101\n\t\r\a\0\U00004E0A\x7f";)" } } << a_c << ""
        << "中A上" << "read 1";
    // The first literal's bytes are valid UTF-8. The second begins with BA, which cannot start a
    // UTF-8 sequence, so it is read as GBK: BA C3 is 好, and octal \061 is the digit 1.
    QTest::newRow("hex escapes holding UTF-8 or GBK bytes")
        << Fixtures { { "a.c", R"(a = "\xE4\xB8\xAD\xE6\x96\x87"; b = "\xBA\xC3\061";)" } }
        << a_c << "" << "中文好1" << "read 1";
    // The bytes of neighbouring literals are put together before they are decoded: E6 96 + 87 is
    // 文, E4 + B8 AD is 中, E5 AD + 97 is 字 and E7 + AC A6 is 符. Decoding each literal by itself
    // would lose all four.
    QTest::newRow("joined literals: one UTF-8 text across blanks, comments, lines and splices")
        << Fixtures { { "a.c",
               R"(s = "\xE6\x96" "\x87" "\xE4" /* c */ "\xB8\xAD")" "\n"
               R"(    // c)" "\n"
               R"(    "\xE5\xAD" \)" "\n"
               R"("\x97" u8"\xE7" "\xAC\xA6";)" } }
        << a_c << "" << "文中字符" << "read 1";
    QTest::newRow("joined literals holding GBK bytes")
        << Fixtures { { "a.c", R"(t = "\xD6\xD0" "\xCE\xC4";)" } } << a_c << "" << "中文"
        << "read 1";
    // E6 96 is also a well-formed GB 18030 pair, so falling back to that encoding would add a
    // character nobody wrote. The comma in b and the X in c keep their literals apart, and in d
    // the cut bytes are dropped while z is kept.
    QTest::newRow("a cut UTF-8 sequence gives nothing, never a GB 18030 character")
        << Fixtures { { "a.c",
               R"(a = "\xE6\x96"; b[] = { "\xE4\xB8", "\xAD" }; c = "\xE6\x96" X "\x87";)"
               R"( d = "\xE6\x96" "z";)" } }
        << a_c << "" << "z" << "read 1";
    // In a wide literal \xE4 is the code unit U+00E4, ä, expected here as its UTF-8 bytes C3 A4.
    // In a narrow literal the same escape would be a byte, the mere start of a sequence.
    QTest::newRow("wide literal: hex escape is a code unit")
        << Fixtures { { "a.cpp", R"(L"\x4E2D\xE4";)" } } << QStringList { "a.cpp" } << ""
        << QString::fromUtf8("中\xC3\xA4") << "read 1";
    // The )" after a does not close the literal, since the delimiter is x. Inside it the backslash
    // and the n are two plain characters and // starts no comment; the real line end adds nothing.
    QTest::newRow("raw string")
        << Fixtures { { "a.cpp", "auto r = R\"x(a\")b\\n\n// not a comment)x\"; u8R\"(八)\";" } }
        << QStringList { "a.cpp" } << "" << "a\")b\\n/ otcme八" << "read 1";
    // A backslash at the end of a line joins the next line to it, before LF and CR LF alike. That
    // continues the literals, and the // comment too, so "not this" is still a comment.
    QTest::newRow("multi-line literal and comment")
        << Fixtures {
               { "a.c", "s = \"abc\\\ndef\"; // tail \\\n \"not this\"\nt = \"gh\\\r\ni\";" } }
        << a_c << "" << "abcdefghi" << "read 1";
    // A literal left open ends with its line. If the quote before open, or the apostrophe in
    // don't, reached further, "ok" would be taken for the text between two literals and be lost.
    QTest::newRow("unclosed literal gives nothing")
        << Fixtures { { "a.c", "#if 1\n x = \"open\n don't \n y = \"ok\";\n#endif" } } << a_c
        << "" << "ok" << "read 1";
    // The prefixes L, u8, u and U belong to the literal and are not characters of it. 三十二 gives
    // only 三 and 二, as 十 has come from 十六.
    QTest::newRow("adjacent literals and prefixes")
        << Fixtures { { "a.cpp", "L\"宽\" u8\"八\" u\"十六\" U\"三十二\" \"x\" \"y\" u'c' L'w'" } }
        << QStringList { "a.cpp" } << "" << "宽八十六三二xycw" << "read 1";
    QTest::newRow("include paths, directives, identifiers, extern C")
        << Fixtures { { "a.h",
               "#include \"头.h\"\n  #  include <尾.h>\n#pragma message(\"编译\")\n"
               "#error \"错\"\nextern \"C\" {\nint 变量 = 1;\n#define T \"标题\"\n}" } }
        << QStringList { "a.h" } << "" << "标题" << "read 1";
    // Were the ' of 1'000'000 taken for an opening quote, '000' would add a 0. The last number
    // also has a sign in its exponent, so 1e+5'0 must be read as one number.
    QTest::newRow("digit separators are not character literals")
        << Fixtures { { "a.cpp", "int n = 1'000'000, m = 0x1'F; char c = 'Z'; float f = 1e+5'0;" } }
        << QStringList { "a.cpp" } << "" << "Z" << "read 1";
    // The inner #endif closes only the #ifdef within the block; the #else after it belongs to #if
    // 0 and turns reading on again. 0x1 starts with a 0 but is not zero, so 开 is read.
    QTest::newRow("#if 0 block gives nothing, its #else does")
        << Fixtures { { "a.c",
               "#if 0 // old\n\"旧\"\n#ifdef X\n\"更旧\"\n#endif\n#else\n\"新\"\n#endif\n"
               "#if 0x1\n\"开\"\n#endif" } }
        << a_c << "" << "新开" << "read 1";
    // An .ino file is read as source: were it read whole, the letters of setup and lcd.print would
    // be added as well.
    QTest::newRow("arduino sketch")
        << Fixtures { { "s.ino", "void setup() { lcd.print(\"温度\"); }" } }
        << QStringList { "s.ino" } << "" << "温度" << "read 1";
    // One stretch of bytes that is not UTF-8 decides for the whole file, which is then decoded as
    // GB 18030 and counted under that name.
    QTest::newRow("GBK-encoded source")
        << Fixtures { { "a.c", "/* 注释 */ s = \"" + gbk("中文") + "\";" } } << a_c << ""
        << "中文" << "read 1; GB 18030 1";
    QTest::newRow("UTF-16 LE and BE text with byte-order marks")
        << Fixtures { { "le.txt", utf16("日本", true) }, { "be.txt", utf16("語b", false) } }
        << QStringList { "le.txt", "be.txt" } << "" << "日本語b"
        << "read 2; UTF-16 LE 1; UTF-16 BE 1";
    QTest::newRow("UTF-8 byte-order mark is not added")
        << Fixtures { { "a.txt", "\xEF\xBB\xBF" "中" } } << QStringList { "a.txt" } << ""
        << "中" << "read 1";
    // The C++ literals are split before d and e because both are hex digits and would otherwise
    // lengthen the escape in front of them. CR, LF, tab, U+2028 and form feed give nothing; the
    // no-break space does give a character.
    QTest::newRow("text: line ends, control characters, no-break space")
        << Fixtures { { "a.txt", "a\r\nb\tc\xC2\xA0" "d\xE2\x80\xA8" "e\x0c" } }
        << QStringList { "a.txt" } << "" << "abc de" << "read 1";
    // Outside source files there are no literals to look for, so the k and the = count as text
    // too.
    QTest::newRow("any other extension is read whole")
        << Fixtures { { "strings.lang", "k=值" } } << QStringList { "strings.lang" } << ""
        << "k=值" << "read 1";
    // The box already holds 中, x, a blank and a, which leaves 文 and 国. The second 中 in the file is
    // a repeat in any case.
    QTest::newRow("characters already in the box, and repeats")
        << Fixtures { { "a.txt", "中文中国 a" } } << QStringList { "a.txt" } << "中\nx a"
        << "文国" << "read 1";
    // Each such character is listed once, in the order first met: 😀 comes twice in a.txt and again
    // in b.c, yet U+1F600 stands once, before the 𠀀 that follows it.
    QTest::newRow("above U+FFFF: counted, not added")
        << Fixtures { { "a.txt", "a😀b😀𠀀" }, { "b.c", R"(s = "\U0001F600\U0001F642";)" } }
        << QStringList { "a.txt", "b.c" } << "" << "ab"
        << "read 2; above U+1F600; above U+20000; above U+1F642";
    // none.txt heads the list though it is given fourth: a missing path is reported before any
    // file is read. caf\xE9 ends in half a sequence in UTF-8 and GB 18030 alike, odd.txt has one
    // byte after its mark where a unit needs two, lone.txt holds the single surrogate D800, and
    // bin.dat has a zero byte. Explicit lengths keep the zero bytes in the fixtures.
    QTest::newRow("invalid files")
        << Fixtures { { "latin1.txt", "caf\xE9" }, { "odd.txt", "\xFF\xFE" "a" },
               { "lone.txt", QByteArray("\xFF\xFE\x00\xD8", 4) }, { "ok.txt", "好" },
               { "bin.dat", QByteArray("ab\0cd", 5) } }
        << QStringList { "latin1.txt", "odd.txt", "lone.txt", "none.txt", "ok.txt", "bin.dat" }
        << "" << "好"
        << "read 1; skipped none.txt (unreadable, named); skipped latin1.txt (bad encoding, "
           "named); skipped odd.txt (bad encoding, named); skipped lone.txt (bad encoding, "
           "named); skipped bin.dat (not text, named)";
    // A folder's files come before its subfolders, in name order: a.po, b.md, then src/ui.c, which
    // is the order of the characters added. build, node_modules, hidden names, logo.png and
    // Makefile are passed over without a word; blob.txt has an extension that is read, so it is
    // reported.
    QTest::newRow("folder with build/ and hidden subfolders")
        << Fixtures { { "fw/src/ui.c", "x = \"界面\"; // 注释" },
               { "fw/build/gen.c", "x = \"生成\";" }, { "fw/.git/x.txt", "隐" },
               { "fw/node_modules/m.json", "{\"m\": \"模\"}" }, { "fw/.hidden.txt", "藏" },
               { "fw/b.md", "# 说明" }, { "fw/a.po", "msgstr \"译\"" },
               { "fw/logo.png", "图" }, { "fw/Makefile", "make" },
               { "fw/blob.txt", QByteArray("\0\x01", 2) }, { "fw/empty/", "" } }
        << QStringList { "fw" } << "" << "msgtr \"译#说明界面"
        << "read 3; skipped fw/blob.txt (not text)";
    // The paths are taken in the order given, so 乙 comes before 甲. A second reading of b.txt would
    // add no characters, and only the count "read 2" shows that it did not happen.
    QTest::newRow("a file given twice and inside a folder given is read once")
        << Fixtures { { "d/a.txt", "甲" }, { "d/b.txt", "乙" } }
        << QStringList { "d/b.txt", "d", "d/b.txt" } << "" << "乙甲" << "read 2";
}

// Each row runs in a temporary folder of its own, so no row sees another's files. The text added
// is compared in order, not as a set.
void TestCharSource::extraction()
{
    QFETCH(Fixtures, files);
    QFETCH(QStringList, paths);
    QFETCH(QString, existing);
    QFETCH(QString, added);
    QFETCH(QString, counts);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    writeFixtures(dir.path(), files);
    for (QString &path : paths)
        path = dir.filePath(path);

    const CharCollection collection = collectCharacters(paths, existing);
    QCOMPARE(collection.added, added);
    QCOMPARE(summary(collection, dir.path()), counts);
}

// Links to folders are followed once; a link the search has been through already is reported but
// is no error; a file whose name the file system's encoding cannot spell (made with the bytes of
// a GBK name) and a link to nothing are files that cannot be read.
void TestCharSource::linksAndNames_data()
{
    QTest::addColumn<Fixtures>("files");
    QTest::addColumn<QStringList>("links");       // "name=target", relative to the folder
    QTest::addColumn<QList<QByteArray>>("rawNames"); // files made by their bytes, holding "乙"
    QTest::addColumn<QString>("added");
    QTest::addColumn<QString>("counts");          // as summary() writes them
    QTest::addColumn<bool>("error");

    // shared lies beside fw, and only fw is searched, so 乙 can come from nowhere but a link.
    const Fixtures shared { { "fw/src/a.c", "s = \"甲\";" }, { "shared/s.txt", "乙" } };
    QTest::newRow("a link to a shared strings folder is followed")
        << shared << QStringList { "fw/strings=../shared" } << QList<QByteArray>() << "甲乙"
        << "read 2" << false;
    // A link's target is relative to the folder the link is in: .. from fw/sub is fw, which is
    // being searched already. Following it would go round for ever.
    QTest::newRow("a link back to a folder above: reported, not followed")
        << Fixtures { { "fw/a.txt", "甲" }, { "fw/sub/b.txt", "丙" } }
        << QStringList { "fw/sub/up=.." } << QList<QByteArray>() << "甲丙"
        << "read 2; skipped fw/sub/up (link repeated)" << false;
    QTest::newRow("a link to itself")
        << Fixtures { { "fw/a.txt", "甲" } } << QStringList { "fw/self=." } << QList<QByteArray>()
        << "甲" << "read 1; skipped fw/self (link repeated)" << false;
    // l1 and l2 sort before src, so 乙 is added before 甲 here, the reverse of the row with
    // fw/strings.
    QTest::newRow("two links to one folder: the second is reported")
        << shared << QStringList { "fw/l1=../shared", "fw/l2=../shared" } << QList<QByteArray>()
        << "乙甲" << "read 2; skipped fw/l2 (link repeated)" << false;
    // The link's name starts with z so that real is searched first and the link is the repeat.
    QTest::newRow("a link to a folder and the folder in the same search")
        << Fixtures { { "fw/a.txt", "甲" }, { "fw/real/b.txt", "乙" } }
        << QStringList { "fw/zlink=real" } << QList<QByteArray>() << "甲乙"
        << "read 2; skipped fw/zlink (link repeated)" << false;
    // D6 D0 is 中 in GBK but not valid UTF-8. The report spells such bytes as \xd6\xd0. The .png of
    // the same name is not reported, since its extension would not be read anyway.
    QTest::newRow("a GBK file name on a UTF-8 system")
        << Fixtures { { "fw/a.txt", "甲" } } << QStringList()
        << QList<QByteArray> { "fw/\xD6\xD0.txt", "fw/\xD6\xD0.png" } << "甲"
        << "read 1; skipped fw/\\xd6\\xd0.txt (unreadable)" << true;
    // The folder cannot be entered under a name that cannot be spelled, so it is reported once, as
    // itself, and the b.txt inside is not listed.
    QTest::newRow("a GBK folder name on a UTF-8 system")
        << Fixtures { { "fw/a.txt", "甲" } } << QStringList()
        << QList<QByteArray> { "fw/\xB2\xE2\xCA\xD4/b.txt" } << "甲"
        << "read 1; skipped fw/\\xb2\\xe2\\xca\\xd4 (unreadable)" << true;
    // Unlike a repeated link, this counts as an error: the name asks for a file and there is none
    // to read.
    QTest::newRow("a link to nothing")
        << Fixtures { { "fw/a.txt", "甲" } } << QStringList { "fw/gone.txt=missing.txt" }
        << QList<QByteArray>() << "甲" << "read 1; skipped fw/gone.txt (unreadable)" << true;
}

void TestCharSource::linksAndNames()
{
    QFETCH(Fixtures, files);
    QFETCH(QStringList, links);
    QFETCH(QList<QByteArray>, rawNames);
    QFETCH(QString, added);
    QFETCH(QString, counts);
    QFETCH(bool, error);

#ifdef Q_OS_UNIX
    // If the two bytes survive decoding and encoding, Qt can name the file after all and the row's
    // "unreadable" would not hold. Only the rows with raw names are skipped then.
    if (!rawNames.isEmpty()
        && QFile::encodeName(QFile::decodeName("\xD6\xD0")) == QByteArray("\xD6\xD0"))
        QSKIP("the file system's encoding here spells every byte");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    writeFixtures(dir.path(), files);
    for (const QString &link : links) {
        // "fw/sub/up=.." gives the link's name first and its target second; QFile::link takes them
        // the other way round. The target stays relative, to be resolved from the link's own
        // folder.
        const QStringList parts = link.split(QLatin1Char('='));
        QVERIFY(QFile::link(parts.at(1), dir.filePath(parts.at(0))));
    }
    // The bytes as the file system holds them, past Qt's names; QTemporaryDir cannot remove
    // what Qt cannot name, so they go first.
    const auto removeRawNames = qScopeGuard([&dir, &rawNames] {
        // The guard is declared after dir, so it runs before dir is removed, and also when a check
        // further down ends the test early. For a file directly in fw the rmdir fails, as fw still
        // holds a.txt, and that is ignored; it is there for the folder whose own name is raw.
        for (const QByteArray &name : rawNames) {
            const QByteArray path = QFile::encodeName(dir.path()) + '/' + name;
            ::unlink(path.constData());
            ::rmdir(path.left(path.lastIndexOf('/')).constData());
        }
    });
    for (const QByteArray &name : rawNames) {
        const QByteArray path = QFile::encodeName(dir.path()) + '/' + name;
        const QByteArray folder = path.left(path.lastIndexOf('/'));
        // Makes one level only, so the folder above must have come from the fixtures. For names
        // directly in fw the folder exists already, hence EEXIST is accepted.
        QVERIFY(::mkdir(folder.constData(), 0700) == 0 || errno == EEXIST);
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        QVERIFY(fd >= 0);
        // The three bytes are 乙 in UTF-8, perfectly good text. No raw-name row expects 乙, so its
        // absence shows that the name, not the content, kept the file from being read.
        QCOMPARE(::write(fd, "\xE4\xB9\x99", 3), ssize_t(3));
        QCOMPARE(::close(fd), 0);
    }

    const CharCollection collection = collectCharacters({ dir.filePath("fw") }, QString());
    QCOMPARE(collection.added, added);
    QCOMPARE(summary(collection, dir.path()), counts);
    QCOMPARE(collection.hasErrors(), error);
    // Each skipped file and link is named in the window's report and in --verbose.
    for (const SkippedFile &file : collection.skipped) {
        const QString name = QDir::toNativeSeparators(file.path);
        QVERIFY2(collectionReport(collection).contains(name), qPrintable(name));
        QVERIFY2(collectionReportLines(collection).join('\n').contains(name), qPrintable(name));
    }
#else
    QSKIP("links and file names as bytes are tried on Unix");
#endif
}

void TestCharSource::placesAndInputs_data()
{
    QTest::addColumn<Fixtures>("files");
    QTest::addColumn<QStringList>("paths"); // what is read, relative to the folder
    QTest::addColumn<QString>("places");    // "character file:line" for each character added
    QTest::addColumn<QString>("inputs");    // what the collection depends on

    QTest::newRow("text: LF, CR LF and CR end lines")
        << Fixtures { { "a.txt", "甲\r\n乙\r丙\n\n丁" } } << QStringList { "a.txt" }
        << "甲 a.txt:1, 乙 a.txt:2, 丙 a.txt:3, 丁 a.txt:5" << "a.txt";
    QTest::newRow("source: the literal's line, not a comment's")
        << Fixtures { { "a.c", "// 甲\nint x;\nshow(\"乙甲\");\n" } } << QStringList { "a.c" }
        << "乙 a.c:3, 甲 a.c:3" << "a.c";
    QTest::newRow("source: a prefixed, a raw and an escaped literal where each begins")
        << Fixtures { { "a.cpp", "auto a = u8\"甲\";\nauto b = R\"x(\n乙)x\";\n\nf(\"\\u4E19\");" } }
        << QStringList { "a.cpp" } << "甲 a.cpp:1, 乙 a.cpp:2, 丙 a.cpp:5" << "a.cpp";
    QTest::newRow("a character met again in a later file keeps its first place")
        << Fixtures { { "a.txt", "\n甲" }, { "b.txt", "甲\n\n乙" } }
        << QStringList { "a.txt", "b.txt" } << "甲 a.txt:2, 乙 b.txt:3" << "a.txt; b.txt";
    // logo.txt gives no characters but is still an input, because its content had to be looked at
    // to find that out. build, .hidden and f.png were never opened and are not listed. Both
    // folders come before the files.
    QTest::newRow("folder: each folder searched, then each file looked at")
        << Fixtures { { "d/a.txt", "甲" }, { "d/logo.txt", QByteArray("\x89PNG\0", 5) },
               { "d/sub/b.c", "s = \"乙\";" }, { "d/build/c.c", "s = \"丙\";" },
               { "d/.hidden/e.txt", "丁" }, { "d/f.png", "戊" } }
        << QStringList { "d" } << "甲 d/a.txt:1, 乙 d/sub/b.c:1"
        << "d; d/sub; d/a.txt; d/logo.txt; d/sub/b.c";
}

// Where each added character first appears, and everything the collection read.
void TestCharSource::placesAndInputs()
{
    QFETCH(Fixtures, files);
    QFETCH(QStringList, paths);
    QFETCH(QString, places);
    QFETCH(QString, inputs);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    writeFixtures(dir.path(), files);
    for (QString &path : paths)
        path = dir.filePath(path);

    const CharCollection collection = collectCharacters(paths, QString());
    // places runs parallel to added, one entry for each character. The sizes are compared first
    // because the loop below uses the same index for both.
    QCOMPARE(collection.places.size(), collection.added.size());
    QStringList found;
    for (int i = 0; i < collection.added.size(); ++i) {
        const CharacterPlace &place = collection.places.at(i);
        found << QStringLiteral("%1 %2:%3")
                     .arg(collection.added.at(i))
                     .arg(QDir(dir.path()).relativeFilePath(place.path))
                     .arg(place.line);
    }
    QCOMPARE(found.join(QStringLiteral(", ")), places);
    QStringList read;
    for (const QString &path : collection.inputs)
        read << QDir(dir.path()).relativeFilePath(path);
    QCOMPARE(read.join(QStringLiteral("; ")), inputs);
}

void TestCharSource::reportLines_data()
{
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QStringList>("commandLine");

    // With nothing but UTF-8 the report leaves out the list of encodings. The four characters are
    // 温, 度, ： and 湿; the second 度 is a repeat and the words in the comment do not count.
    QTest::newRow("all UTF-8") << QStringList { "one.c" }
        << "已读取1个文件/Read 1 file\n新加入4个字符/Added 4 new characters\n"
           "跳过1个超出U+FFFF的字符/Skipped 1 character above U+FFFF: 😀 U+1F600"
        << QStringList { "read 1 file, added 4 new characters",
               "skipped 1 character above U+FFFF (U+1F600)" };
    // Nine characters: four from one.c, then ，, 气 and 压 from two.txt, then 设 and 置 from
    // proj/main.cpp. proj/build is passed over, so three files are read, and the missing file
    // again comes first among those skipped.
    QTest::newRow("two encodings, a file that is not text, a missing file")
        << QStringList { "one.c", "two.txt", "proj", "none.txt" }
        << "已读取3个文件/Read 3 files (UTF-8: 2, GB 18030: 1)\n"
           "新加入9个字符/Added 9 new characters\n"
           "跳过1个超出U+FFFF的字符/Skipped 1 character above U+FFFF: 😀 U+1F600\n"
           "跳过2个文件/Skipped 2 files:\n"
           "@/none.txt: 无法读取/cannot be read (no such file or folder)\n"
           "@/proj/res/logo.txt: 不是文本/not text"
        << QStringList { "read 3 files (UTF-8: 2, GB 18030: 1), added 9 new characters",
               "skipped 1 character above U+FFFF (U+1F600) and 2 files (@/none.txt: cannot be "
               "read (no such file or folder); @/proj/res/logo.txt: not text)" };
}

void TestCharSource::reportLines()
{
    QFETCH(QStringList, paths);
    QFETCH(QString, window);
    QFETCH(QStringList, commandLine);

    for (QString &path : paths)
        path = m_folder->filePath(path);
    const CharCollection collection = collectCharacters(paths, QString());
    // "@/proj/res/logo.txt": the file in the test's folder, named with the system's separators.
    const auto placed = [this](QString text) {
        // A name runs up to the next colon, so each one in the table must be followed by a colon:
        // "@/none.txt: ..." captures "/none.txt".
        const QRegularExpression file(QStringLiteral("@(/[^:]*)"));
        // The replacement changes the length of the text, so each search is made afresh on the
        // changed text, from where the last match began.
        for (QRegularExpressionMatch match = file.match(text); match.hasMatch();
             match = file.match(text, match.capturedStart()))
            text.replace(match.capturedStart(), match.capturedLength(),
                         QDir::toNativeSeparators(m_folder->path() + match.captured(1)));
        return text;
    };
    QCOMPARE(collectionReport(collection), placed(window));
    for (QString &line : commandLine)
        line = placed(line);
    QCOMPARE(collectionReportLines(collection), commandLine);
}

// Stopping after the first file keeps what it gave, and the report says so.
void TestCharSource::stopsWhenAsked()
{
    QVector<int> totals;
    const CharCollection collection = collectCharacters(
        { m_folder->filePath("one.c"), m_folder->filePath("two.txt") }, QString(),
        [&totals](int done, int total) {
            // Asked before each file: done is 0 the first time, so one.c is read, and 1 the second
            // time, which stops the reading before two.txt. Hence two calls, both with the full
            // total of 2.
            totals << total;
            return done < 1;
        });
    QCOMPARE(totals, QVector<int>({ 2, 2 }));
    QVERIFY(collection.cancelled);
    QCOMPARE(collection.filesRead, 1);
    // All four characters come from one.c; any of ，气压 here would mean that two.txt had been read.
    QCOMPARE(collection.added, QStringLiteral("温度：湿"));
    QVERIFY(collectionReport(collection).startsWith(QStringLiteral("已取消")));
}

// The texts of the new items and one item per built-in set (their places: tst_layout).
void TestCharSource::menuItems()
{
    const auto *charset = child<QMenu>(m_window.get(), "menu_charset");
    QVERIFY(charset);
    QCOMPARE(charset->title(), QStringLiteral("加入字符集"));
    // Every action of the menu goes into the list, so the comparison fixes the order as well and
    // fails on an entry without data, such as a separator.
    QStringList sets;
    for (const QAction *action : charset->actions())
        sets << action->data().toString();
    QCOMPARE(sets,
        QStringList({ "gb2312-symbols", "gb2312-hanzi1", "gb2312-hanzi", "tgh-1", "tgh-2",
            "tgh-3", "big5-hanzi1", "jisx0208", "ksx1001-hangul" }));
    QCOMPARE(child<QAction>(m_window.get(), "action_addFromFiles")->text(),
        QStringLiteral("从文件加入文字..."));
    QCOMPARE(child<QAction>(m_window.get(), "action_addFromFolder")->text(),
        QStringLiteral("从文件夹加入文字..."));
}

void TestCharSource::fromFilesAndFolder_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("chosen");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("firstLine"); // of the report; empty: no report

    // 温 is in the box already, so 度：湿 from one.c and ，气压 from two.txt follow on a new line.
    QTest::newRow("two files")
        << "action_addFromFiles" << QStringList { "one.c", "two.txt" } << "温"
        << "温\n度：湿，气压" << "已读取2个文件/Read 2 files (UTF-8: 1, GB 18030: 1)";
    QTest::newRow("a folder, its build/ passed over")
        << "action_addFromFolder" << QStringList { "proj" } << "" << "设置"
        << "已读取1个文件/Read 1 file";
    // With nothing to add, the box is left exactly as it was, without a line end, but the report
    // still appears.
    QTest::newRow("nothing new") << "action_addFromFiles" << QStringList { "one.c" }
                                 << "温度：湿" << "温度：湿" << "已读取1个文件/Read 1 file";
    QTest::newRow("cancelled dialog") << "action_addFromFiles" << QStringList() << "ab"
                                      << "ab" << "";
}

void TestCharSource::fromFilesAndFolder()
{
    QFETCH(QString, action);
    QFETCH(QStringList, chosen);
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(QString, firstLine);

    input()->setPlainText(before);
    m_chosen = chosen;
    child<QAction>(m_window.get(), action)->trigger();
    // The window must ask exactly once, in the cancelled row too, and for the kind that fits the
    // action.
    QCOMPARE(m_asked.size(), 1);
    QCOMPARE(m_asked.first(),
        action == QLatin1String("action_addFromFolder") ? MainWindow::OpenKind::Folder
                                                       : MainWindow::OpenKind::Files);
    QCOMPARE(input()->document()->toPlainText(), after);
    if (firstLine.isEmpty()) {
        QVERIFY(m_messages.isEmpty());
        return;
    }
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages.first().title, QStringLiteral("提示/Notice"));
    // The new characters, after a line end when the box held text already.
    const int added = after.size() - before.size() - (before.isEmpty() || after == before ? 0 : 1);
    // Traced for the two files: 8 characters after, less 1 before, less 1 line end, is 6 added.
    // When nothing is new the line end is not taken off and the count is 0. The text stops before
    // the noun, so it fits both "character" and "characters".
    const QString counts = QStringLiteral("\n新加入%1个字符/Added %1 ").arg(added);
    QVERIFY2(m_messages.first().text.startsWith(firstLine + counts),
        qPrintable(m_messages.first().text));
}

// Dropping two files onto the input box adds their characters (not their addresses), and the
// drop is a copy, so the files stay where they are.
void TestCharSource::dropOfTwoFiles()
{
    input()->setPlainText(QStringLiteral("A"));
    QMimeData data;
    data.setUrls({ QUrl::fromLocalFile(m_folder->filePath("one.c")),
        QUrl::fromLocalFile(m_folder->filePath("two.txt")) });
    // A scroll area such as QPlainTextEdit gets its mouse and drag events through its viewport, so
    // the events are sent there and not to the box.
    QWidget *viewport = input()->viewport();
    const QPoint centre = viewport->rect().center();
    // A move is offered along with the copy on purpose: had the box taken the move, the program
    // the files were dragged from could remove them.
    QDragEnterEvent enter(centre, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
        Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    QVERIFY(enter.isAccepted());
    QCOMPARE(enter.dropAction(), Qt::CopyAction);
    QDropEvent drop(centre, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
        Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    QVERIFY(drop.isAccepted());
    QCOMPARE(drop.dropAction(), Qt::CopyAction);

    // The files are read from a queued call after the drop has been handled, so the report has to
    // be waited for.
    QTRY_COMPARE(m_messages.size(), 1);
    // The same seven characters as from the menu command, on a new line after the A, which shows
    // that drops and commands share the line-end rule.
    QCOMPARE(input()->document()->toPlainText(), QStringLiteral("A\n温度：湿，气压"));
    QCOMPARE(m_messages.first().icon, QMessageBox::Information);
    QCOMPARE(m_messages.first().text,
        QStringLiteral("已读取2个文件/Read 2 files (UTF-8: 1, GB 18030: 1)\n"
                       "新加入7个字符/Added 7 new characters\n"
                       "跳过1个超出U+FFFF的字符/Skipped 1 character above U+FFFF: 😀 U+1F600"));
    QVERIFY(QFile::exists(m_folder->filePath("one.c")));
}

void TestCharSource::dropOfTextStillInsertsIt()
{
    input()->clear();
    QMimeData data;
    data.setText(QStringLiteral("拖入"));
    QWidget *viewport = input()->viewport();
    QDragEnterEvent enter(viewport->rect().center(), Qt::CopyAction, &data, Qt::LeftButton,
        Qt::NoModifier);
    // The enter event comes first, as in a real drag, where a widget gets a drop only after it has
    // accepted the enter.
    QApplication::sendEvent(viewport, &enter);
    QDropEvent drop(viewport->rect().center(), Qt::CopyAction, &data, Qt::LeftButton,
        Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    // Text is inserted while the drop event is being handled, so it can be compared at once,
    // without waiting.
    QCOMPARE(input()->document()->toPlainText(), QStringLiteral("拖入"));
    // A drop of files reads them from a queued call; every queued call has run here.
    QCoreApplication::sendPostedEvents();
    QVERIFY(m_messages.isEmpty());
}

// The report of a command is the one dialog left once the reading is done: no progress dialog
// shows, and none is left behind that would show itself later over the report, so Return (sent
// through the window system, as a user's key) closes it.
void TestCharSource::reportIsTheOnlyDialog_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("chosen");

    QTest::newRow("from files, one small file") << "action_addFromFiles" << QStringList { "one.c" };
    QTest::newRow("from a folder") << "action_addFromFolder" << QStringList { "proj" };
}

void TestCharSource::reportIsTheOnlyDialog()
{
    QFETCH(QString, action);
    QFETCH(QStringList, chosen);

    m_window->setMessageSink({}); // the real message box
    // Puts the capturing sink back however the test ends; a later test would otherwise stop at a
    // real modal box with nobody to close it.
    const auto restore = qScopeGuard([this] { captureMessages(*m_window, m_messages); });
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    input()->clear();
    m_chosen = chosen;

    QString report;
    // These two start as true and closedByReturn as false, so that the checks at the end fail if
    // the timer never gets to see the box.
    bool progressShown = true;
    bool progressArmed = true; // a progress dialog whose timer would still show it
    bool closedByReturn = false;
    QTimer poll;
    // The message box runs an event loop of its own inside trigger(), so nothing after that call
    // runs while it is open. The timer fires within that loop, and that is where the box is
    // examined and closed.
    connect(&poll, &QTimer::timeout, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        // Stopped before the key is sent, since handling the key can run further events and a
        // second timeout would enter this function again.
        poll.stop();
        report = box->text();
        const auto dialogs = m_window->findChildren<QProgressDialog *>();
        progressShown = std::any_of(dialogs.begin(), dialogs.end(),
            [](const QProgressDialog *dialog) { return dialog->isVisible(); });
        // A QProgressDialog that is still hidden waits on a timer of its own, which shows it once
        // the minimum duration has passed. An active timer among its children therefore means a
        // dialog still to come.
        progressArmed = std::any_of(dialogs.begin(), dialogs.end(), [](const QProgressDialog *d) {
            const auto timers = d->findChildren<QTimer *>();
            return std::any_of(timers.begin(), timers.end(),
                [](const QTimer *timer) { return timer->isActive(); });
        });
        // Sent to the native window and not to the box, so the key goes to whatever really has the
        // input; a widget-level key would reach the box even with another dialog over it.
        if (QWindow *window = box->windowHandle())
            QTest::keyClick(window, Qt::Key_Return);
        // Noted before the fallback below closes the box, so a box that ignored Return still fails
        // the test.
        closedByReturn = !box->isVisible();
        if (!closedByReturn)
            box->done(0); // so that the test goes on
    });
    poll.start(10);
    // Returns only when the report has been closed, so the variables the timer's function holds by
    // reference are alive and final once the checks start.
    child<QAction>(m_window.get(), action)->trigger();

    QVERIFY2(report.startsWith(QStringLiteral("已读取1个文件/Read 1 file")), qPrintable(report));
    QVERIFY(!progressShown);
    QVERIFY(!progressArmed);
    QVERIFY(closedByReturn);
    // Checked again after the command has ended: by then no progress dialog may be left among the
    // window's children, hidden or not.
    QVERIFY(m_window->findChildren<QProgressDialog *>().isEmpty());
    m_window->hide();
}

// Supplies main() with the application object that the widgets need. The .moc file is included
// below because the Q_OBJECT class is defined in this .cpp and not in a header.
QTEST_MAIN(TestCharSource)
#include "tst_charsource.moc"
