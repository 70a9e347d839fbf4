// The glyph edits file: every bad input refused with one "FILE:LINE: ..." message, and a file
// read and written back unchanged, its comments included.
#include "glyphedits.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Qt Test pairs each test function with the slot of the same name plus "_data": refusesBadInput()
// runs once for each row that refusesBadInput_data() adds, and a failing row is reported under its
// tag.
class TestGlyphEdits : public QObject
{
    Q_OBJECT

private slots:
    void refusesBadInput_data();
    void refusesBadInput();
    void refusesHugeAndMissingFiles();
    void readsAndWritesBack();
    void readsLevelsAndComments();
};

void TestGlyphEdits::refusesBadInput_data()
{
    // The line column counts from 1 and includes comment and blank lines, because it has to match
    // the place an editor shows.
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("message");

    const QByteArray cell = "# edits\ncell 2 1\n";
    QTest::newRow("short row") << cell + "U+0041 3\n@.@\n@.\n" << 5 << "row 2 of U+0041 is 2 pixels short; the advance is 3";
    QTest::newRow("long row") << cell + "U+0041 3\n@.@.\n@.@\n" << 4 << "row 1 of U+0041 is 4 pixels long; the advance is 3";
    // A glyph that ends too early is reported at its own code line, here 3, and not at the line
    // where the next glyph begins. The row after this one expects the same when the text simply
    // ends.
    QTest::newRow("too few rows") << cell + "U+0041 3\n@.@\n\nU+0042 1\n@\n@\n" << 3 << "U+0041 has 1 rows; the cell is 2 rows high";
    QTest::newRow("too few rows at the end") << cell + "U+0041 3\n@.@\n" << 3 << "U+0041 has 1 rows; the cell is 2 rows high";
    QTest::newRow("too many rows") << cell + "U+0041 3\n@.@\n@.@\n@.@\n" << 6 << "U+0041 has more than 2 rows; the cell is 2 rows high";
    QTest::newRow("unknown character") << cell + "U+0041 3\n@x@\n@.@\n" << 4 << "unknown character 'x' in row 1 of U+0041 (use '.', 1-9, A-F or '@')";
    QTest::newRow("lower-case level") << QByteArray("cell 1 4\nU+0041 2\na.\n") << 3 << "unknown character 'a' in row 1 of U+0041 (use '.', 1-9, A-F or '@')";
    QTest::newRow("space in row") << cell + "U+0041 3\n@.@\n@ @\n" << 5 << "unknown character a space in row 2 of U+0041 (use '.', 1-9, A-F or '@')";
    // The top level is 2^bpp - 1: 1 at 1 bpp, 3 at 2 bpp. The character '2' is a valid level in
    // itself, so it gets a different message from 'x' or 'a'.
    QTest::newRow("level above 1 bpp") << cell + "U+0041 3\n@.2\n@.@\n" << 4 << "level '2' in row 1 of U+0041 is above 1, the top at 1 bpp";
    QTest::newRow("level above 2 bpp") << QByteArray("cell 1 2\nU+0041 2\n3F\n") << 3 << "level 'F' in row 1 of U+0041 is above 3, the top at 2 bpp";
    QTest::newRow("code twice") << cell + "U+0041 1\n@\n@\nU+0041 1\n.\n.\n" << 6 << "U+0041 is given twice";
    QTest::newRow("code above U+FFFF") << cell + "U+1F600 1\n@\n@\n" << 3 << "U+1F600 is above U+FFFF; the font's codes are 16 bits";
    QTest::newRow("surrogate") << cell + "U+D83D 1\n@\n@\n" << 3 << "U+D83D is a surrogate, not a character";
    QTest::newRow("bad code") << cell + "U+00G1 1\n@\n@\n" << 3 << "expected 'U+XXXX ADVANCE'";
    QTest::newRow("no cell line") << QByteArray("# edits\nU+0041 1\n@\n") << 2 << "a glyph before the 'cell HEIGHT BPP' line";
    QTest::newRow("empty file") << QByteArray("# nothing\n") << 1 << "no 'cell HEIGHT BPP' line";
    QTest::newRow("second cell line") << cell + "U+0041 1\n@\n@\ncell 2 1\n" << 6 << "a second 'cell' line; a file holds edits for one height and bpp";
    QTest::newRow("bad bpp") << QByteArray("cell 16 3\n") << 1 << "bpp 3 is not 1, 2 or 4";
    QTest::newRow("zero height") << QByteArray("cell 0 1\n") << 1 << "cell height 0 is not in 1..255";
    QTest::newRow("malformed cell") << QByteArray("cell 16\n") << 1 << "expected 'cell HEIGHT BPP'";
    QTest::newRow("advance 0") << cell + "U+0041 0\n" << 3 << "advance 0 of U+0041 is not in 1..255";
    QTest::newRow("advance 256") << cell + "U+0041 256\n" << 3 << "advance 256 of U+0041 is not in 1..255";
    QTest::newRow("stray line") << cell + "hello\n" << 3 << "expected 'U+XXXX ADVANCE', a comment or a blank line";
    // The length is given because a QByteArray made from a plain literal stops at the first NUL.
    // "U+0041 1\n" is 9 bytes and "@\0\n" is 3, which makes 12.
    QTest::newRow("binary") << cell + QByteArray("U+0041 1\n@\0\n", 12) << 4 << "binary data (a NUL byte): the glyph edits file is text";
    QTest::newRow("not UTF-8") << cell + "U+0041 1\n@\n\xff\xfe\n" << 5 << "not UTF-8 text";
}

void TestGlyphEdits::refusesBadInput()
{
    QFETCH(QByteArray, text);
    QFETCH(int, line);
    QFETCH(QString, message);
    GlyphEdits edits;
    QString error;
    QVERIFY(!parseGlyphEdits(text, QStringLiteral("edits.txt"), edits, error));
    QCOMPARE(error, QStringLiteral("edits.txt:%1: %2").arg(line).arg(message));
    // A refused text leaves nothing half read behind. In "code twice" the cell line and a whole
    // glyph come before the error, and still the edits must be empty and bpp back at 0.
    QVERIFY(edits.isEmpty());
    QCOMPARE(edits.bpp, 0);

    // The same from a file, named by its path.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("edits.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
    // Closing writes out what QFile still buffers; without it the reader, which opens the path for
    // itself, could find a shorter file.
    file.close();
    QVERIFY(!readGlyphEditsFile(path, edits, error));
    QCOMPARE(error, QStringLiteral("%1:%2: %3").arg(path).arg(line).arg(message));
}

void TestGlyphEdits::refusesHugeAndMissingFiles()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("huge.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // One byte above the limit is the smallest size that has to be refused.
    QVERIFY(file.resize(GlyphEditsMaxBytes + 1)); // sparse: no 16 MiB written
    file.close();
    GlyphEdits edits;
    QString error;
    QVERIFY(!readGlyphEditsFile(path, edits, error));
    QCOMPARE(error, path + QStringLiteral(":1: the file is larger than 16 MiB; glyph edits are smaller"));

    // Failures that concern the file as a whole carry no line number. Of this message only the
    // start is compared, since the reason after it is not fixed by the test.
    QVERIFY(!readGlyphEditsFile(dir.filePath(QStringLiteral("none.txt")), edits, error));
    QVERIFY(error.startsWith(dir.filePath(QStringLiteral("none.txt: cannot read: "))));
    QVERIFY(!readGlyphEditsFile(dir.path(), edits, error));
    QCOMPARE(error, dir.path() + QStringLiteral(": is a folder, not a glyph edits file"));
}

void TestGlyphEdits::readsAndWritesBack()
{
    // Comments stand in three places here: before the cell line, before a glyph and after the last
    // glyph. The top level is spelled '@' and not 'F', because the writer gives '@' for 15 and an
    // 'F' would not come back byte for byte.
    const QByteArray text = "# Glyph edits for uiFont\n"
                            "# second comment\n"
                            "cell 3 4\n"
                            "\n"
                            "U+0041 4\n"
                            ".12.\n"
                            "9ABC\n"
                            "DE@.\n"
                            "\n"
                            "# the stroke closes up at 12 px\n"
                            "# (hand-drawn)\n"
                            "U+4E2D 2\n"
                            "@@\n"
                            "..\n"
                            ".@\n"
                            "\n"
                            "# end of the edits\n";
    GlyphEdits edits;
    QString error;
    QVERIFY2(parseGlyphEdits(text, QStringLiteral("e.txt"), edits, error), qPrintable(error));
    QCOMPARE(glyphEditsText(edits), text);

    // What the writer gives from edits built in code reads back as the same edits.
    GlyphEdits made;
    // The levels hold one byte per pixel, row after row, so advance 3 times height 2 needs 6
    // bytes: 0 1 2 becomes ".12" and 3 0 3 becomes "@.@". U+E001 is put in first, yet U+0031 must
    // be written first, in the order of the codes.
    made.height = 2;
    made.bpp = 2;
    made.glyphs[0xe001] = GlyphEdit { 0xe001, 3, QByteArray("\x00\x01\x02\x03\x00\x03", 6) };
    made.glyphs[0x0031] = GlyphEdit { 0x0031, 1, QByteArray("\x03\x00", 2) };
    const QByteArray written = glyphEditsText(made);
    QCOMPARE(written, QByteArray("cell 2 2\n\nU+0031 1\n@\n.\n\nU+E001 3\n.12\n@.@\n"));
    GlyphEdits back;
    QVERIFY2(parseGlyphEdits(written, QStringLiteral("e.txt"), back, error), qPrintable(error));
    QCOMPARE(back.height, 2);
    QCOMPARE(back.bpp, 2);
    QCOMPARE(back.count(), 2);
    QCOMPARE(back.find(0xe001)->levels, made.glyphs[0xe001].levels);
    QCOMPARE(back.find(0x0031)->levels, made.glyphs[0x0031].levels);
}

void TestGlyphEdits::readsLevelsAndComments()
{
    // A byte order mark, CRLF line ends, trailing blanks, comments between and inside glyphs, 'F'
    // and '@' both the top at 4 bpp.
    const QByteArray text = "\xef\xbb\xbf# top\r\ncell 2 4  \r\n# a glyph\r\nU+4E2D 3\r\n"
                            "F@1\r\n# inside\r\n..A\r\n";
    GlyphEdits edits;
    QString error;
    QVERIFY2(parseGlyphEdits(text, QStringLiteral("e.txt"), edits, error), qPrintable(error));
    QCOMPARE(edits.height, 2);
    QCOMPARE(edits.bpp, 4);
    QCOMPARE(edits.headerComments, QStringList { QStringLiteral("# top") });
    const GlyphEdit *glyph = edits.find(0x4e2d);
    QVERIFY(glyph);
    QCOMPARE(glyph->advance, 3);
    // "F@1" gives 15, 15, 1 and "..A" gives 0, 0, 10. The comment line between the two rows must
    // not end the glyph, or it would be one row short of the cell height 2.
    QCOMPARE(glyph->levels, QByteArray("\x0f\x0f\x01\x00\x00\x0a", 6));
    QVERIFY(!edits.find(0x41));
    // The comments between and inside glyphs are kept with the glyph, before its code line.
    QCOMPARE(glyph->comments, (QStringList { QStringLiteral("# a glyph"), QStringLiteral("# inside") }));
    // Writing brings the text into one form: the byte order mark, the carriage returns and the
    // trailing blanks are gone, 'F' has become '@', and a blank line precedes the glyph.
    QCOMPARE(glyphEditsText(edits), QByteArray("# top\ncell 2 4\n\n# a glyph\n# inside\nU+4E2D 3\n"
                                               "@@1\n..A\n"));
}

// The class is declared in this source file, so its moc output has to be included after it;
// otherwise the functions that Q_OBJECT declares would have no definition.
QTEST_MAIN(TestGlyphEdits)
#include "tst_glyphedits.moc"
