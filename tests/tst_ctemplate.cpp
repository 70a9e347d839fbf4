// The C templates: how a text is filled (names, values, whole lines, columns, conditions, one
// pass), and that the templates built into the program are the writers' files, each with a
// default for every placeholder its texts use.
#include "ctemplate.h"

#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>
#include <QtTest>

// Checks CTemplate from two sides. The fill rows state, text by text, what one filled result must
// look like, while the other two tests walk the real templates and compare what the program holds
// with the writers' folder on disk. The helpers below read that folder directly, without
// CTemplate, so a fault in its own reading of a template can't hide itself.
class TestCTemplate : public QObject
{
    Q_OBJECT

private slots:
    void fill_data();
    void fill();
    void templatesAreTheWritersFiles();
    void everyPlaceholderHasADefault();
};

namespace {

using Values = QHash<QString, QString>;

QString writersFolder()
{
    return QDir::cleanPath(QStringLiteral(FONTGEN_TEST_DATA "/../../writers"));
}

// The QV_ placeholders a text uses, as written (a function-like one with its parenthesis).
QStringList placeholders(const QString &text)
{
    // The word boundary keeps names such as my_QV_A out, because an underscore counts as a word
    // character. The optional parenthesis makes QV_READ( and a bare QV_READ two different entries.
    static const QRegularExpression placeholder(QStringLiteral("\\bQV_\\w+\\(?"));
    QStringList found;
    for (auto it = placeholder.globalMatch(text); it.hasNext();) {
        const QString name = it.next().captured(0);
        if (!found.contains(name))
            found << name;
    }
    return found;
}

// A template's source with the sources of the templates it includes ("decoder.c").
QString templateSource(const QString &path)
{
    QFile file(QDir(writersFolder()).filePath(path));
    // A file that can't be opened gives an empty string. For an included file this shows later,
    // when a default it should hold isn't found.
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QString text = QString::fromUtf8(file.readAll());
    static const QRegularExpression include(QStringLiteral("^#include \"([^\"]+\\.c)\"$"),
        QRegularExpression::MultilineOption);
    // An include is resolved against the folder of the file that names it: "decoder.c" named in
    // "a/font.c" becomes "a/decoder.c".
    const QString folder = QFileInfo(path).path();
    // The iterator keeps its own copy of the subject, so appending to text doesn't disturb the
    // loop. The appended sources have already had their includes followed by the recursive call,
    // which relies on includes not forming a circle.
    for (auto it = include.globalMatch(text); it.hasNext();)
        text += templateSource(QDir::cleanPath(folder + QLatin1Char('/') + it.next().captured(1)));
    return text;
}

} // namespace

void TestCTemplate::fill_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("fontName");
    QTest::addColumn<QString>("imageFileName");
    QTest::addColumn<Values>("values");
    QTest::addColumn<bool>("condition");
    QTest::addColumn<QString>("expected");

    // The lambda takes its arguments in an order that lets the rare ones default. The stream below
    // it must follow the order of the columns above instead.
    const auto row = [](const char *name, const QString &text, const Values &values,
                         const QString &expected, bool condition = true,
                         const QString &fontName = QStringLiteral("uiFont"),
                         const QString &image = QString()) {
        QTest::newRow(name) << text << fontName << image << values << condition << expected;
    };
    // Unlike a QV_ name, FONTNAME is replaced inside a word too: -DFONTNAME_ADDR becomes
    // -DuiFont_ADDR.
    row("the name as a prefix and inside a word",
        "HFONT FONTNAME;\nFONTNAME_t.YSize -DFONTNAME_ADDR=0\n", {},
        "HFONT uiFont;\nuiFont_t.YSize -DuiFont_ADDR=0\n");
    // FONTNAME.bin is replaced as one unit by the image's file name, while FONTNAME_ADDR in the
    // same line still takes the font's name.
    row("the image's file name", "/* in FONTNAME.bin at FONTNAME_ADDR */\n", {},
        "/* in spi/ui font.bin at uiFont_ADDR */\n", true, QStringLiteral("uiFont"),
        QStringLiteral("spi/ui font.bin"));
    row("the image's file name by default", "/* FONTNAME.bin */\n", {}, "/* uiFont.bin */\n");
    row("values inside a line", "    bm.Width = (w * QV_BPP + 7) / 8; /* QV_BPP bpp */\n",
        { { "QV_BPP", "4" } }, "    bm.Width = (w * 4 + 7) / 8; /* 4 bpp */\n");
    row("a value for a function-like macro with its parenthesis",
        "    QV_READ(0, sizeof FONTNAME_header);\n", { { "QV_READ(", "rd(buf, " } },
        "    rd(buf, 0, sizeof uiFont_header);\n");
    // The key with both parentheses wins over the one with the opening parenthesis, and its value
    // replaces the name, the arguments and the closing parenthesis together.
    row("a value for a function-like macro's whole call",
        "        const unsigned int c_ = QV_SLOT(context);   \\\n",
        { { "QV_SLOT()", "myFont_Guess[(context)]" }, { "QV_SLOT(", "wrong(" } },
        "        const unsigned int c_ = myFont_Guess[(context)];   \\\n");
    // The call ends at the parenthesis that matches its first one, not at the first closing one,
    // so "(a + b) * (c)" goes and " + 1" stays.
    row("a whole call with parentheses inside", "x = QV_F((a + b) * (c)) + 1;\n",
        { { "QV_F()", "f" } }, "x = f + 1;\n");
    row("a function-like macro's name alone", "    QV_READ(offset, size);\n",
        { { "QV_READ", "__read_font" } }, "    __read_font(offset, size);\n");
    // The value brings its own last line feed, and the placeholder's line feed goes with its line;
    // otherwise a blank line would follow b().
    row("a placeholder line stands for whole lines", "{\nQV_BODY\n}\n",
        { { "QV_BODY", "    a();\n    b();\n" } }, "{\n    a();\n    b();\n}\n");
    row("an empty placeholder line leaves no line", "#include \"Quorva.h\"\nQV_LINE\nint x;\n",
        { { "QV_LINE", "" } }, "#include \"Quorva.h\"\nint x;\n");
    // The indent makes this an ordinary value: the line keeps its own blanks and line feed, and
    // the value's second line has to bring its own indent.
    row("an indented placeholder is a value inside its line", "{\n    QV_STATEMENT\n}\n",
        { { "QV_STATEMENT", "read(a,\n         b);" } }, "{\n    read(a,\n         b);\n}\n");
    // The value is three characters shorter than QV_N, so the seven blanks before the comment grow
    // to ten and both comments stay in column 27, counted from zero.
    row("a comment after a value keeps its column",
        "    u8 Offset[QV_N];       //first byte\n"
        "    u8 Top;                //rows\n",
        { { "QV_N", "3" } },
        "    u8 Offset[3];          //first byte\n"
        "    u8 Top;                //rows\n");
    // Realigning is for // comments. The backslash that continues a macro keeps its six blanks and
    // shifts with the value.
    row("other text after the blanks moves with the value",
        "        const unsigned int c_ = QV_SLOT;      \\\n", { { "QV_SLOT", "(context)" } },
        "        const unsigned int c_ = (context);      \\\n");
    // The value is 26 characters longer than its placeholder and two blanks can't absorb that, so
    // the comment moves right but stays one blank away from the code.
    row("a value too long for the column leaves one blank", "a[QV_N];  //x\n",
        { { "QV_N", "sizeof table / sizeof table[0]" } },
        "a[sizeof table / sizeof table[0]]; //x\n");
    row("blanks after a name stay as they are", "FONTNAME_t;    //x\n", {},
        "averyLongFontName_t;    //x\n", true, QStringLiteral("averyLongFontName"));
    row("blanks at the end of a line stay", "QV_A;   \nb;  \n", { { "QV_A", "a" } },
        "a;   \nb;  \n");
    row("a true condition keeps its lines, without the directives",
        "{\n#if QV_UNUSED\n    (void)handler;\n#endif\n    return TRUE;\n}\n", {},
        "{\n    (void)handler;\n    return TRUE;\n}\n");
    row("a false condition drops its lines",
        "{\n#if QV_UNUSED\n    (void)handler;\n#endif\n    return TRUE;\n}\n", {},
        "{\n    return TRUE;\n}\n", false);
    // Nesting has to be counted: the first #endif closes the text's own #ifndef and stays, the
    // second closes the condition and goes.
    row("directives of the text itself stay, inside a condition too",
        "#if QV_UNUSED\n#ifndef FONTNAME_ADDR\n#define FONTNAME_ADDR 0\n#endif\n#endif\n"
        "#ifndef B\n#endif\n",
        {}, "#ifndef uiFont_ADDR\n#define uiFont_ADDR 0\n#endif\n#ifndef B\n#endif\n");
    // The same count is needed while dropping lines. Stopping at the first #endif would leave the
    // second one in the result.
    row("directives of the text inside a false condition go with it",
        "#if QV_UNUSED\n#ifndef A\n#endif\n#endif\nint x;\n", {}, "int x;\n", false);
    // Inserted text isn't searched again. The value of QV_A keeps its QV_B and FONTNAME, and a
    // font named QV_A isn't taken for the placeholder.
    row("values are put in once", "QV_A QV_B FONTNAME_x\n",
        { { "QV_A", "QV_B FONTNAME" }, { "QV_B", "@NAME@" } }, "QV_B FONTNAME @NAME@ QV_A_x\n",
        true, QStringLiteral("QV_A"));
    row("QV_ inside a longer word is no placeholder", "xQV_A = my_QV_A;\n",
        { { "QV_A", "1" } }, "xQV_A = my_QV_A;\n");
    row("no line feed after the last line", "//end font", {}, "//end font");
}

void TestCTemplate::fill()
{
    QFETCH(QString, text);
    QFETCH(QString, fontName);
    QFETCH(QString, imageFileName);
    QFETCH(Values, values);
    QFETCH(bool, condition);
    QFETCH(QString, expected);
    CTemplate::Fill fill;
    fill.fontName = fontName;
    fill.imageFileName = imageFileName;
    fill.values = values;
    fill.conditions.insert(QStringLiteral("QV_UNUSED"), condition);
    QCOMPARE(CTemplate::fill(text, fill), expected);
}

// The resource holds every .c file under writers/ and nothing else, and each has texts.
void TestCTemplate::templatesAreTheWritersFiles()
{
    const QString folder = writersFolder();
    QStringList files;
    for (QDirIterator it(folder, { QStringLiteral("*.c") }, QDir::Files,
             QDirIterator::Subdirectories);
         it.hasNext();)
        files << QDir(folder).relativeFilePath(it.next());
    // The directory iterator promises no order, so the list is sorted before it is compared with
    // paths(), which must be in the same order.
    files.sort();
    // Without this, a wrong folder would give an empty list, and the loop below would check
    // nothing.
    QVERIFY2(!files.isEmpty(), qPrintable(folder));
    QCOMPARE(CTemplate::paths(), files);
    for (const QString &path : files) {
        QFile source(QDir(folder).filePath(path));
        QVERIFY(source.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(source.readAll());
        const QStringList sections = CTemplate::sections(path);
        QVERIFY2(!sections.isEmpty(), qPrintable(path));
        // Counting the opening and closing marks in the raw file catches a section that was
        // skipped, or one that was never closed.
        QCOMPARE(text.count(QStringLiteral("/* ---- text ")), sections.size());
        QCOMPARE(text.count(QStringLiteral("/* ---- end ---- */")), sections.size());
        // A section's text must occur in its file unchanged, line feeds and blanks included.
        for (const QString &section : sections)
            QVERIFY2(text.contains(CTemplate::text(path, section)),
                qPrintable(path + QLatin1Char(' ') + section));
    }
}

// Each placeholder a text uses has a default in its file or a template the file includes
// ("#define QV_X", for a condition too), and a text filled with a value for each leaves no
// placeholder behind.
void TestCTemplate::everyPlaceholderHasADefault()
{
    for (const QString &path : CTemplate::paths()) {
        const QString file = templateSource(path);
        QVERIFY2(!file.isEmpty(), qPrintable(path));
        for (const QString &section : CTemplate::sections(path)) {
            const QString text = CTemplate::text(path, section);
            CTemplate::Fill fill;
            fill.fontName = QStringLiteral("f");
            // The name is a copy because its parenthesis is taken off further down, after the
            // message has recorded it as written.
            for (QString name : placeholders(text)) {
                const QString where = path + QLatin1Char(' ') + section + QLatin1Char(' ') + name;
                const bool call = name.endsWith(QLatin1Char('('));
                // A name that stands alone after #if is a condition. It goes into conditions, not
                // values, and its default needs a blank after the name.
                if (text.contains(QStringLiteral("#if ") + name + QLatin1Char('\n'))) {
                    QVERIFY2(file.contains(QStringLiteral("#define ") + name + QLatin1Char(' ')),
                        qPrintable(where));
                    fill.conditions.insert(name, true);
                    continue;
                }
                // The parenthesis must go before the name enters the pattern, where it would open
                // a group.
                name.remove(QLatin1Char('('));
                // The character after the name may start a value, a parameter list or the next
                // line, for an empty default. Requiring one of them keeps QV_N from being
                // satisfied by a definition of QV_NAME.
                QVERIFY2(QRegularExpression(QStringLiteral("#define %1[ (\\n]").arg(name))
                             .match(file)
                             .hasMatch(),
                    qPrintable(where));
                fill.values.insert(call ? name + QLatin1Char('(') : name, QStringLiteral("v"));
            }
            // Neither "v" nor "f" contains the strings searched for below, so a match there is
            // something the filling left behind.
            const QString filled = CTemplate::fill(text, fill);
            QVERIFY2(!filled.contains(QLatin1String("QV_")), qPrintable(path + ' ' + section));
            QVERIFY2(!filled.contains(QLatin1String("FONTNAME")), qPrintable(path + ' ' + section));
        }
    }
}

QTEST_GUILESS_MAIN(TestCTemplate)
#include "tst_ctemplate.moc"
