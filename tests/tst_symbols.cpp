// The icons' header: macro names from glyph names, the text it writes, that it compiles as strict
// C99 and that its strings decode to the icons' codes; the glyph names FreeType reads.
#include "glyphnames.h"
#include "programrun.h"
#include "symbolsheader.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// Feeds glyph names, code lists and font files to the icon header functions and compares the
// results with fixed answers. Two table-driven tests check the macro name and the text of the
// header. A third writes the generated header to a temporary folder, builds a small C program
// around it with gcc and runs that. The last reads fonts installed on the machine. The tests share
// no state, so each stands alone; registering the vector type here lets it be a column of test
// data.
Q_DECLARE_METATYPE(QVector<SymbolEntry>)

namespace {

const QString AwesomeFile = QStringLiteral("/usr/share/fonts/truetype/font-awesome/fontawesome-webfont.ttf");

// True only when the file opened and every byte was accepted. The file is closed on return, so a
// program started afterwards can read it.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

// Qt Test runs the private slots in the order declared; a slot ending in _data is not a test but
// fills the rows for the slot of the same name.
class TestSymbols : public QObject
{
    Q_OBJECT

private slots:
    void namePart_data();
    void namePart();
    void headerLines_data();
    void headerLines();
    void compilesAndDecodes();
    void glyphNamesOfAnIconFont();
};

void TestSymbols::namePart_data()
{
    QTest::addColumn<QString>("glyphName");
    QTest::addColumn<QString>("expected");

    QTest::newRow("plain name") << "home" << "HOME";
    QTest::newRow("hyphens and dots") << "battery-full.alt" << "BATTERY_FULL_ALT";
    // A leading digit may stay because the header puts a prefix such as icons_SYM_ before the
    // part.
    QTest::newRow("digits kept") << "500px" << "500PX";
    // The accented letter becomes one underscore, counted as a character and not as its two UTF-8
    // bytes.
    QTest::newRow("non-ASCII letter") << "caféx" << "CAF_X";
    // From here on the expected part is empty, meaning that the glyph name gives nothing usable;
    // the header then names the macro after its code.
    QTest::newRow("empty") << "" << "";
    QTest::newRow(".notdef") << ".notdef" << "";
    QTest::newRow("uni code") << "uniF2E0" << "";
    QTest::newRow("u code") << "u1F600" << "";
    QTest::newRow("numbered glyph") << "glyph12" << "";
    QTest::newRow("underscore number") << "_540" << "";
    QTest::newRow("no letter") << "-_-" << "";
}

void TestSymbols::namePart()
{
    QFETCH(QString, glyphName);
    QFETCH(QString, expected);
    QCOMPARE(symbolNamePart(glyphName), expected);
}

void TestSymbols::headerLines_data()
{
    QTest::addColumn<QVector<SymbolEntry>>("entries");
    QTest::addColumn<QStringList>("defines"); // the #define lines, in order

    // The input is out of order on purpose. U+F015 splits into the bits 1111, 000000 and 010101,
    // which gives the bytes EF 80 95.
    QTest::newRow("sorted by code, fallback to the code")
        << QVector<SymbolEntry> { { 0xf240, QStringLiteral("_540") }, { 0xf015, QStringLiteral("home") } }
        << QStringList { "#define icons_SYM_HOME \"\\xEF\\x80\\x95\" /* U+F015 */",
                         "#define icons_SYM_F240 \"\\xEF\\x89\\x80\" /* U+F240 */" };
    // Numbers count uses of one name, not entries: "Star" upper-cases to STAR and gets _2, "star-"
    // becomes the distinct STAR_, and the last "star" gets _3. For the repeated U+E002 the first
    // entry wins, so "other" yields no macro.
    QTest::newRow("clashes numbered, a repeated code once")
        << QVector<SymbolEntry> { { 0xe000, QStringLiteral("star") },
                                  { 0xe001, QStringLiteral("Star") },
                                  { 0xe002, QStringLiteral("star-") },
                                  { 0xe002, QStringLiteral("other") },
                                  { 0xe003, QStringLiteral("star") } }
        << QStringList { "#define icons_SYM_STAR \"\\xEE\\x80\\x80\" /* U+E000 */",
                         "#define icons_SYM_STAR_2 \"\\xEE\\x80\\x81\" /* U+E001 */",
                         "#define icons_SYM_STAR_ \"\\xEE\\x80\\x82\" /* U+E002 */",
                         "#define icons_SYM_STAR_3 \"\\xEE\\x80\\x83\" /* U+E003 */" };
    // U+DFFF and U+F900 lie just outside the accepted range, while U+F8FF is its last code. With
    // no glyph name it is called F8FF.
    QTest::newRow("outside the private-use area left out")
        << QVector<SymbolEntry> { { 0x41, QStringLiteral("A") }, { 0xdfff, QString() },
                                  { 0xf8ff, QString() }, { 0xf900, QString() } }
        << QStringList { "#define icons_SYM_F8FF \"\\xEF\\xA3\\xBF\" /* U+F8FF */" };
}

void TestSymbols::headerLines()
{
    QFETCH(QVector<SymbolEntry>, entries);
    QFETCH(QStringList, defines);
    const QString text = symbolsHeaderText(QStringLiteral("icons"), entries);
    QStringList found;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        // The underscore after SYM keeps the include guard, icons_SYMBOLS_H, out of the list.
        if (line.startsWith(QLatin1String("#define icons_SYM_")))
            found << line;
    }
    QCOMPARE(found, defines);
    QVERIFY(text.contains(QLatin1String("#ifndef icons_SYMBOLS_H\n#define icons_SYMBOLS_H\n")));
    QVERIFY(text.endsWith(QLatin1String("#endif /* icons_SYMBOLS_H */\n")));
    QCOMPARE(symbolsHeaderFileName(QStringLiteral("icons")), QStringLiteral("icons_symbols.h"));
}

// Included twice under strict C99, every macro's bytes decoded as UTF-8 give its code back.
void TestSymbols::compilesAndDecodes()
{
    const QString gcc = QStandardPaths::findExecutable(QStringLiteral("gcc"));
    if (gcc.isEmpty())
        QSKIP("gcc is not installed");
    QVector<SymbolEntry> entries;
    QByteArray checks;
    // Both ends of the range are covered, and only U+F015 has a glyph name, so named and
    // code-based macros are both compiled.
    for (const uint code : { 0xe000u, 0xe7ffu, 0xf015u, 0xf240u, 0xf8ffu }) {
        entries.append({ code, code == 0xf015 ? QStringLiteral("home") : QString() });
    }
    const QString header = symbolsHeaderText(QStringLiteral("uiFont"), entries);
    for (const QString &line : header.split(QLatin1Char('\n'))) {
        if (!line.startsWith(QLatin1String("#define uiFont_SYM_")))
            continue;
        // The second space-separated field is the macro name and the four digits after "U+" are
        // the code, giving a line such as check(uiFont_SYM_HOME, 0xF015u);
        const QString name = line.section(QLatin1Char(' '), 1, 1);
        const QString code = line.section(QStringLiteral("/* U+"), 1).left(4);
        checks += "    check(" + name.toLatin1() + ", 0x" + code.toLatin1() + "u);\n";
    }
    // The folder is deleted with this object, so it must live until the built program has run.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(writeFile(dir.filePath(QStringLiteral("uiFont_symbols.h")), header.toUtf8()));
    // The decoder accepts just one three-byte sequence followed by the terminator; anything else
    // leaves 0, which matches none of the codes. EF 80 95 gives 0xF000 | 0 | 0x15 = 0xF015.
    const QByteArray program = "#include \"uiFont_symbols.h\"\n"
                               "#include \"uiFont_symbols.h\"\n"
                               "#include <stdio.h>\n"
                               "static int failures;\n"
                               "static void check(const char *text, unsigned code)\n"
                               "{\n"
                               "    const unsigned char *s = (const unsigned char *)text;\n"
                               "    unsigned decoded = 0;\n"
                               "    if (s[0] >= 0xe0 && s[0] < 0xf0 && s[3] == 0)\n"
                               "        decoded = ((s[0] & 0x0fu) << 12) | ((s[1] & 0x3fu) << 6) | (s[2] & 0x3fu);\n"
                               "    if (decoded != code) {\n"
                               "        printf(\"U+%04X decodes to U+%04X\\n\", code, decoded);\n"
                               "        ++failures;\n"
                               "    }\n"
                               "}\n"
                               "int main(void)\n"
                               "{\n"
                               + checks
                               + "    printf(\"%d checked\\n\", " + QByteArray::number(entries.size()) + ");\n"
                               "    return failures != 0;\n"
                               "}\n";
    QVERIFY(writeFile(dir.filePath(QStringLiteral("main.c")), program));
    const ProgramRun built = runProgram(gcc,
        { "-std=c99", "-Wall", "-Wextra", "-pedantic-errors", "-Werror", "-o", "check", "main.c" },
        dir.path(), 120000);
    QVERIFY2(built.ok(), built.output.constData());
    const ProgramRun check = runProgram(dir.filePath(QStringLiteral("check")), {}, dir.path(), 120000);
    QVERIFY2(check.ok(), check.output.constData());
    QCOMPARE(check.output.trimmed(), QByteArray("5 checked"));
    // The program prints the number of entries, not of calls made, so this confirms that each
    // entry did produce a check.
    QCOMPARE(checks.count("check("), entries.size());
}

void TestSymbols::glyphNamesOfAnIconFont()
{
    const QHash<uint, QString> names = glyphNamesFor(AwesomeFile, 0, { 0xf015, 0xf001, 0xf240, 0x4e2d });
    QCOMPARE(names.value(0xf015), QStringLiteral("home"));
    QCOMPARE(names.value(0xf001), QStringLiteral("music"));
    QVERIFY(names.contains(0xf240)); // named "_540" in this font: the header falls back to the code
    // value() would return an empty string for a missing key, so contains() is what tells an
    // absent glyph.
    QVERIFY(!names.contains(0x4e2d)); // no glyph
    QVERIFY(glyphNamesFor(QStringLiteral("/nonexistent.ttf"), 0, { 0xf015 }).isEmpty());

    QString file;
    int index = -1;
    QVERIFY(installedFontFile(QStringLiteral("FontAwesome"), QString(), file, index));
    QVERIFY2(file.contains(QLatin1String("font-awesome")) || file.contains(QLatin1String("fontawesome")),
             qPrintable(file));
    QVERIFY(!installedFontFile(QStringLiteral("No Such Family 42"), QString(), file, index));
    // Faces in a collection count from 0, so the Mono family is the second face of this file.
    QCOMPARE(faceIndexOfFamily(QStringLiteral("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"),
                               QStringLiteral("WenQuanYi Micro Hei Mono")),
             1);
}

// The moc include below has to follow the class, since a class with Q_OBJECT is defined in this
// source file.
QTEST_MAIN(TestSymbols)
#include "tst_symbols.moc"
