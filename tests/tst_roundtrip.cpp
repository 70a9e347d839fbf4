// Round trip: a generated file compiles as C and draws every character back to the sampled levels;
// the compact and the external type draw exactly the cells of the internal type, and the external
// type reads its image as few times as it promises and knows when the image is not its own.
#include "fontsource/fixedtext.h"
#include "fontsource/fontsourcewriter.h"
#include "fontsource/previewpicture.h"
#include "glyph/glyphrenderer.h"
#include "glyph/glyphsampler.h"
#include "roundtripexpect.h"

#include <QFile>
#include <QFontMetrics>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString fixtures = QStringLiteral(FONTGEN_TEST_DATA "/roundtrip");

// A few hundred ideographs spread over the whole CJK block, so glyphs of many shapes are drawn.
QString spreadCjk()
{
    QString text;
    for (ushort code = 0x4e00; code <= 0x9fa5; code += 70)
        text.append(QChar(code));
    return text;
}

bool run(
    const QString &program, const QStringList &arguments, const QString &dir, QByteArray *output)
{
    QProcess process;
    process.setWorkingDirectory(dir);
    process.start(program, arguments);
    if (!process.waitForFinished(300000))
        return false;
    *output = process.readAllStandardOutput() + process.readAllStandardError();
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// -Wall includes -Wunused-const-variable for C, so with -Werror an entry or glyph array that
// nothing reaches, a repeated name or a link to a missing entry all fail the build.
// -Wmissing-braces stays off for the internal type: its fixed descriptor initialises its pointer
// union without braces of its own, which C allows and the file's fixed text cannot change. The
// compact type's file is held to every warning.
const QStringList internalFlags { QStringLiteral("-Wall"), QStringLiteral("-Werror"),
    QStringLiteral("-Wno-missing-braces") };
const QStringList compactFlags { QStringLiteral("-Wall"), QStringLiteral("-Wextra"),
    QStringLiteral("-pedantic-errors"), QStringLiteral("-Werror") };

// The external type's file reads its image from the test's flash (flash.h, flash.c): the image
// is "font.bin" in the working folder, loaded into memory, and the font's address macro points
// at it. The header line includes the flash's header.
const QString flashHeader = QStringLiteral("#include \"flash.h\"");
const QString memcpyRead = QStringLiteral("memcpy(g_font_buf,pFontAddr+offset,size);");
const QString countedRead = QStringLiteral("flash_read(g_font_buf, offset, size);");
QStringList externalFlags()
{
    return compactFlags
        + QStringList { QStringLiteral("-DrtFont_ADDR=flash_image()"), fixtures + "/flash.c" };
}

// The request every round trip starts from: WenQuanYi Micro Hei at the given point size, font
// name "rtFont", the rest as a first start leaves it.
ConversionRequest harnessRequest(const QString &text, int pointSize = 12)
{
    ConversionRequest request;
    request.text = text;
    request.fontName = QStringLiteral("rtFont");
    request.font = QFont(QStringLiteral("WenQuanYi Micro Hei"));
    request.font.setPointSize(pointSize);
    return request;
}

bool writeSource(const QString &path, const QString &text)
{
    QFile source(path);
    const QByteArray bytes = text.toUtf8();
    return source.open(QIODevice::WriteOnly) && source.write(bytes) == bytes.size();
}

// Whether a cell line "cccc W H levels" has ink in its first and last row and column.
bool touchesEveryEdge(const QByteArray &line)
{
    const QList<QByteArray> fields = line.split(' ');
    if (fields.size() != 4)
        return false;
    const int width = fields[1].toInt();
    const int height = fields[2].toInt();
    const QByteArray &levels = fields[3];
    if (width == 0 || height == 0 || levels.size() != width * height)
        return false;
    bool top = false, bottom = false, left = false, right = false;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (levels[y * width + x] == '0')
                continue;
            top |= y == 0;
            bottom |= y == height - 1;
            left |= x == 0;
            right |= x == width - 1;
        }
    }
    return top && bottom && left && right;
}

} // namespace

class TestRoundTrip : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void drawsBackTheSampledLevels_data();
    void drawsBackTheSampledLevels();
    void croppedTypesDrawTheInternalCells_data();
    void croppedTypesDrawTheInternalCells();
    void externalReadsAndChecks_data();
    void externalReadsAndChecks();
    void previewDrawsTheFileLevels_data();
    void previewDrawsTheFileLevels();

private:
    // Compiles source with a driver (driver.c unless given) and the given flags (warnings,
    // definitions, further sources) in dir and runs it on the codes; its lines go to lines.
    bool drawFont(const QString &dir, const QString &source, const QStringList &flags,
                  const QByteArray &codes, QList<QByteArray> *lines,
                  const QString &driver = QStringLiteral("driver.c"));

    QString m_gcc;
};

bool TestRoundTrip::drawFont(const QString &dir, const QString &source, const QStringList &flags,
                             const QByteArray &codes, QList<QByteArray> *lines,
                             const QString &driver)
{
    const QString base = QDir(dir).filePath(QFileInfo(source).completeBaseName());
    QFile codeFile(base + QStringLiteral(".codes"));
    if (!codeFile.open(QIODevice::WriteOnly) || codeFile.write(codes) != codes.size())
        return false;
    codeFile.close();
    QByteArray output;
    const QStringList compile = QStringList { QStringLiteral("-std=c99") } + flags
        + QStringList { QStringLiteral("-I") + fixtures, QStringLiteral("-DFONT_NAME=rtFont"),
              QStringLiteral("-o"), base, source, fixtures + QLatin1Char('/') + driver };
    if (!run(m_gcc, compile, dir, &output) || !run(base, { codeFile.fileName() }, dir, &output)) {
        qWarning("%s", output.constData());
        return false;
    }
    *lines = output.trimmed().split('\n');
    return true;
}

void TestRoundTrip::initTestCase()
{
    m_gcc = QStandardPaths::findExecutable(QStringLiteral("gcc"));
    if (m_gcc.isEmpty())
        QSKIP("gcc is not installed");
}

void TestRoundTrip::drawsBackTheSampledLevels_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ascii");
    QTest::addColumn<int>("bppIndex");
    QTest::addColumn<int>("glyphHeight");
    QTest::addColumn<int>("vOffset");
    QTest::addColumn<int>("coverageMode");

    const QString cjk = spreadCjk();
    QTest::newRow("1 bpp") << cjk << true << 0 << 999 << 0 << 0;
    QTest::newRow("2 bpp") << cjk << true << 1 << 999 << 0 << 0;
    QTest::newRow("4 bpp") << cjk << true << 2 << 999 << 0 << 0;
    QTest::newRow("4 bpp, cropped and moved down") << cjk << true << 2 << 12 << 3 << 3;
    QTest::newRow("2 bpp, moved up, taller than the font") << cjk << true << 1 << 40 << -2 << 2;
    // Repeats, ASCII and control characters in the text must still give a file that compiles.
    QTest::newRow("1 bpp, text with repeats and ascii")
        << QStringLiteral("Hello, 世界!\n世界 ") + cjk + cjk.left(9) << true << 0 << 999 << 0 << 0;
    QTest::newRow("4 bpp, no ascii block")
        << QStringLiteral("A\n文 ") + cjk << false << 2 << 999 << 0 << 1;
}

void TestRoundTrip::drawsBackTheSampledLevels()
{
    QFETCH(QString, text);
    QFETCH(bool, ascii);
    QFETCH(int, bppIndex);
    QFETCH(int, glyphHeight);
    QFETCH(int, vOffset);
    QFETCH(int, coverageMode);

    ConversionRequest request = harnessRequest(text);
    request.includeAscii = ascii;
    request.bppIndex = bppIndex;
    request.glyphHeight = glyphHeight;
    request.vOffset = vOffset;
    request.coverage = coverageForMode(coverageMode);
    const ConversionResult result = writeFontSource(request);
    QCOMPARE(result.status, ConversionResult::Status::Done);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(writeSource(dir.filePath(QStringLiteral("font.c")), result.text));

    // Expected output, and the codes to ask for: every character of the table, then codes the
    // font must not know.
    const QString characters = conversionCharacters(text, ascii);
    const QFontMetrics metrics(request.font);
    const int ySize = qMin(glyphHeight, metrics.height());
    const int bpp = bppForIndex(bppIndex);
    SampleParams params;
    params.bpp = bpp;
    params.glyphHeight = glyphHeight;
    params.vOffset = vOffset;
    params.coverage = request.coverage;
    GlyphRenderer renderer(drawingFont(request.font, bpp));

    QList<QByteArray> expected { "height " + QByteArray::number(ySize) };
    QByteArray codes;
    auto absent = [&](ushort code) {
        codes += QByteArray::number(code, 16) + '\n';
        expected.append(QByteArray::number(code, 16).rightJustified(4, '0') + " absent");
    };
    for (QChar ch : characters) {
        // With the ASCII block on, control characters of the text have rows but no range entry.
        if (ascii && ch.unicode() < 0x20) {
            absent(ch.unicode());
            continue;
        }
        codes += QByteArray::number(ch.unicode(), 16) + '\n';
        expected.append(expectedLine(ch, renderer, metrics, params, ySize));
        // An ideograph that samples to nothing would make the comparison hollow.
        const QByteArray levels = expected.last().split(' ').last();
        if (ch.unicode() >= 0x4e00)
            QVERIFY2(levels.count('0') < levels.size(), expected.last().constData());
    }
    for (ushort code : { 0x0001, 0x001f, 0x0080, 0x4dff, 0x4e01, 0x9fa6, 0xffff })
        absent(code);
    if (!ascii)
        absent(0x0042);
    QList<QByteArray> lines;
    QVERIFY(drawFont(dir.path(), QStringLiteral("font.c"), internalFlags, codes, &lines));
    for (const QByteArray &line : lines)
        QVERIFY2(!line.startsWith("FAULT:"), line.constData());
    QCOMPARE(lines.size(), expected.size());
    for (int i = 0; i < lines.size(); ++i)
        QCOMPARE(lines[i], expected[i]);
}

// The compact and the external type keep the internal type's interface and draw the same pixels:
// the files go through the compositing driver for every code, present or not, and must print the
// same lines.
void TestRoundTrip::croppedTypesDrawTheInternalCells_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ascii");
    QTest::addColumn<int>("bppIndex");
    QTest::addColumn<int>("glyphHeight");
    QTest::addColumn<int>("vOffset");
    QTest::addColumn<int>("cancelAt"); // position whose progress call cancels; -1: none
    QTest::addColumn<bool>("edgeGlyph"); // a glyph's ink touches every edge of its cell
    QTest::addColumn<int>("pointSize");

    // A full block, an ideographic space (a blank) and a few hundred hanzi.
    const QString cjk = QStringLiteral("█\u3000") + spreadCjk();
    QTest::newRow("1 bpp") << cjk << true << 0 << 999 << 0 << -1 << false << 12;
    QTest::newRow("2 bpp, moved up") << cjk << true << 1 << 999 << -3 << -1 << false << 12;
    QTest::newRow("4 bpp, moved down") << cjk << true << 2 << 999 << 3 << -1 << false << 12;
    QTest::newRow("4 bpp, below the font height")
        << cjk << true << 2 << 12 << 1 << -1 << true << 12;
    QTest::newRow("1 bpp, below the font height")
        << cjk << true << 0 << 9 << -2 << -1 << true << 12;
    QTest::newRow("2 bpp, above the font height")
        << cjk << true << 1 << 40 << 2 << -1 << false << 12;
    QTest::newRow("4 bpp, glyph height 0") << cjk << true << 2 << 0 << 0 << -1 << false << 12;
    QTest::newRow("control characters of the text beside the ASCII block")
        << QStringLiteral("\t中\n文\u0001") + cjk << true << 2 << 999 << 0 << -1 << false << 12;
    QTest::newRow("no ASCII block: control characters, blanks, codes out of order")
        << QStringLiteral("文A\n\t \u00a0z") + cjk << false << 2 << 999 << 0 << -1 << false << 12;
    QTest::newRow("cancelled inside the ASCII block")
        << cjk << true << 1 << 999 << 0 << 40 << false << 12;
    // The bitmaps of 32 px hanzi pass 64 KB: offsets of three bytes.
    QTest::newRow("4 bpp, 24 pt") << cjk << true << 2 << 999 << 0 << -1 << false << 24;
    QTest::newRow("cancelled among the hanzi")
        << cjk << true << 2 << 999 << 0 << 150 << false << 12;
}

void TestRoundTrip::croppedTypesDrawTheInternalCells()
{
    QFETCH(QString, text);
    QFETCH(bool, ascii);
    QFETCH(int, bppIndex);
    QFETCH(int, glyphHeight);
    QFETCH(int, vOffset);
    QFETCH(int, cancelAt);
    QFETCH(bool, edgeGlyph);
    QFETCH(int, pointSize);

    ConversionRequest request = harnessRequest(text, pointSize);
    request.includeAscii = ascii;
    request.bppIndex = bppIndex;
    request.glyphHeight = glyphHeight;
    request.vOffset = vOffset;
    const auto progress = [cancelAt](int position, int) { return position != cancelAt; };
    const ConversionResult internal = writeFontSource(request, progress);
    const auto status =
        cancelAt < 0 ? ConversionResult::Status::Done : ConversionResult::Status::Cancelled;
    QCOMPARE(internal.status, status);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(writeSource(dir.filePath(QStringLiteral("internal.c")), internal.text));

    // Every 16-bit code, then codes beyond 16 bits that a truncated comparison would find, and -1.
    QByteArray codes;
    for (int code = 0; code <= 0xffff; ++code)
        codes += QByteArray::number(code, 16) + '\n';
    codes += "10000\n14e2d\n10041\nffffffff\n";

    QList<QByteArray> internalCells;
    QVERIFY(drawFont(
        dir.path(), QStringLiteral("internal.c"), internalFlags, codes, &internalCells));
    for (const QByteArray &line : internalCells)
        QVERIFY2(!line.startsWith("FAULT:"), line.constData());

    for (const FontType type : { FontType::Compact, FontType::External }) {
        request.type = type;
        request.incText = flashHeader;
        request.funText = memcpyRead;
        const ConversionResult cropped = writeFontSource(request, progress);
        QCOMPARE(cropped.status, status);
        QCOMPARE(cropped.drawn, internal.drawn);
        QCOMPARE(cropped.binary.isEmpty(), type != FontType::External);

        // What a firmware's code sees stays: the header comment, the include, and the end.
        QVERIFY(cropped.text.startsWith(FixedText::headerComment() + QLatin1Char('\n')));
        QVERIFY(cropped.text.contains(QStringLiteral("\n#include \"Quorva.h\"\n")));
        QVERIFY(cropped.text.endsWith(QStringLiteral("\n//end font")));

        const QString name = type == FontType::External ? QStringLiteral("external.c")
                                                        : QStringLiteral("compact.c");
        QVERIFY(writeSource(dir.filePath(name), cropped.text));
        QFile image(dir.filePath(QStringLiteral("font.bin")));
        QVERIFY(image.open(QIODevice::WriteOnly)
            && image.write(cropped.binary) == cropped.binary.size());
        image.close();
        QList<QByteArray> cells;
        QVERIFY(drawFont(dir.path(), name,
            type == FontType::External ? externalFlags() : compactFlags, codes, &cells));
        for (const QByteArray &line : cells)
            QVERIFY2(!line.startsWith("FAULT:"), line.constData());
        QCOMPARE(cells.size(), internalCells.size());
        for (int i = 0; i < internalCells.size(); ++i)
            QCOMPARE(cells[i], internalCells[i]);
    }

    int present = 0, inked = 0;
    bool edges = false;
    for (int i = 1; i < internalCells.size(); ++i) {
        const QByteArray &line = internalCells[i];
        if (line.endsWith(" absent"))
            continue;
        ++present;
        const QByteArray levels = line.split(' ').value(3);
        inked += levels.count('0') < levels.size() ? 1 : 0;
        edges |= touchesEveryEdge(line);
    }
    // The comparison is not hollow: every drawn character but the control characters beside the
    // ASCII block is found, most with ink, and the full block touches its cell's edges when cut.
    int found = 0;
    for (QChar ch : conversionCharacters(text, ascii).left(internal.drawn))
        found += ascii && ch.unicode() < 0x20 ? 0 : 1;
    QCOMPARE(present, found);
    if (glyphHeight > 0)
        QVERIFY(inked > present / 2);
    if (edgeGlyph)
        QVERIFY(edges);
}

// The external type's promises on the target: a size query reads the image once, a drawn
// character at most twice (entry, then ink box), a character the font lacks not at all; the
// check finds every changed header byte, the verification also a changed glyph byte. The reads
// are counted with a read function declared in the header line's file, the check runs with both
// that and the memcpy statement.
void TestRoundTrip::externalReadsAndChecks_data()
{
    QTest::addColumn<QString>("funText");
    QTest::addColumn<int>("bppIndex");

    QTest::newRow("counted reads, 1 bpp") << countedRead << 0;
    QTest::newRow("counted reads, 4 bpp") << countedRead << 2;
    QTest::newRow("memcpy statement, 2 bpp") << memcpyRead << 1;
}

void TestRoundTrip::externalReadsAndChecks()
{
    QFETCH(QString, funText);
    QFETCH(int, bppIndex);

    ConversionRequest request = harnessRequest(QStringLiteral("\u3000") + spreadCjk());
    request.bppIndex = bppIndex;
    request.type = FontType::External;
    request.incText = flashHeader;
    request.funText = funText;
    const ConversionResult result = writeFontSource(request);
    QCOMPARE(result.status, ConversionResult::Status::Done);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(writeSource(dir.filePath(QStringLiteral("external.c")), result.text));
    QFile image(dir.filePath(QStringLiteral("font.bin")));
    QVERIFY(image.open(QIODevice::WriteOnly) && image.write(result.binary) == result.binary.size());
    image.close();

    QByteArray codes;
    for (QChar ch : conversionCharacters(request.text, true))
        codes += QByteArray::number(ch.unicode(), 16) + '\n';
    codes += "1\n4dff\n9fa6\nffff\n";
    QList<QByteArray> lines;
    QVERIFY(drawFont(dir.path(), QStringLiteral("external.c"), externalFlags(), codes, &lines,
        QStringLiteral("flashchecks.c")));

    QList<QByteArray> expected;
    expected << (funText == countedRead ? "reads size 1 draw 2" : "reads size 0 draw 0")
             << "check 1 verify 1";
    for (int k = 0; k < 16; ++k)
        expected << "header " + QByteArray::number(k) + " 0";
    expected << "damaged 1 0";
    QCOMPARE(lines, expected);
}

// The preview draws each character with exactly the levels a firmware gets from the generated
// file: the picture (1x, white ink on black, no grid or frames) is read back into levels cell by
// cell and compared with the cells the driver draws through the file's own functions.
void TestRoundTrip::previewDrawsTheFileLevels_data()
{
    QTest::addColumn<int>("bppIndex");
    QTest::addColumn<int>("coverageMode");
    QTest::addColumn<int>("glyphHeight");
    QTest::addColumn<int>("vOffset");

    // Every bit depth with every coverage mode, each with another height and offset: the full
    // font height, cropped (odd and even difference) and moved, taller than the font, moved up.
    const struct {
        int height;
        int offset;
    } shapes[] = { { 999, 0 }, { 12, 3 }, { 40, -2 }, { 17, 0 }, { 9, -2 }, { 999, 4 } };
    int shape = 0;
    for (int bppIndex = 0; bppIndex < 3; ++bppIndex) {
        for (int mode = 0; mode < CoverageModeCount; ++mode) {
            const auto &s = shapes[shape++ % 6];
            QTest::addRow("%d bpp, mode %d, height %d, offset %d", bppForIndex(bppIndex), mode,
                s.height, s.offset)
                << bppIndex << mode << s.height << s.offset;
        }
    }
}

void TestRoundTrip::previewDrawsTheFileLevels()
{
    QFETCH(int, bppIndex);
    QFETCH(int, coverageMode);
    QFETCH(int, glyphHeight);
    QFETCH(int, vOffset);

    // ASCII and a hundred ideographs spread over the CJK block.
    QString cjk;
    for (ushort code = 0x4e00; cjk.size() < 100; code += 209)
        cjk.append(QChar(code));
    ConversionRequest request = harnessRequest(cjk);
    request.includeAscii = true;
    request.bppIndex = bppIndex;
    request.glyphHeight = glyphHeight;
    request.vOffset = vOffset;
    request.coverage = coverageForMode(coverageMode);
    const ConversionResult result = writeFontSource(request);
    QCOMPARE(result.status, ConversionResult::Status::Done);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(writeSource(dir.filePath(QStringLiteral("font.c")), result.text));
    const QString characters = conversionCharacters(request.text, true);
    QByteArray codes;
    for (QChar ch : characters)
        codes += QByteArray::number(ch.unicode(), 16) + '\n';
    QList<QByteArray> lines;
    QVERIFY(drawFont(dir.path(), QStringLiteral("font.c"), internalFlags, codes, &lines));
    QCOMPARE(lines.size(), characters.size() + 1);

    const PreviewGlyphs glyphs = PreviewGlyphs::sample(request, characters);
    QVERIFY2(glyphs.isValid(), qPrintable(glyphs.message()));
    QCOMPARE(QByteArray("height ") + QByteArray::number(glyphs.lineHeight()), lines.first());
    QVERIFY(glyphs.missing().isEmpty());
    QVERIFY(glyphs.outsideFont().isEmpty());
    const PreviewLayout layout = layOutPreview(characters, glyphs);
    QCOMPARE(layout.cells.size(), characters.size());
    PreviewStyle style;
    style.grid = false;
    style.frames = false;
    const QImage picture = drawPreview(glyphs, layout, style);
    const int top = glyphs.topLevel();
    int inked = 0;
    for (int i = 0; i < layout.cells.size(); ++i) {
        const PreviewCell &cell = layout.cells[i];
        const int width = glyphs.glyph(cell.character)->advance;
        const int height = width > 0 ? glyphs.lineHeight() : 0;
        QByteArray drawn = QByteArray::number(cell.character.unicode(), 16).rightJustified(4, '0')
            + ' ' + QByteArray::number(width) + ' ' + QByteArray::number(glyphs.lineHeight())
            + ' ';
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const QRgb pixel = picture.pixel(cell.position + QPoint(x, y));
                QCOMPARE(qRed(pixel), qBlue(pixel));
                const int level = (qRed(pixel) * top + 127) / 255;
                QCOMPARE(blendedColor(level, top, qRgb(255, 255, 255), qRgb(0, 0, 0)), pixel);
                drawn += "0123456789abcdef"[level];
            }
        }
        inked += drawn.count('0') < drawn.size() - 12 ? 1 : 0;
        QCOMPARE(drawn, lines[i + 1]);
    }
    // Not hollow: most cells have ink; under sub-pixel anti-aliasing (the second run of this
    // test) another coverage mode gives other levels at 2 and 4 bpp.
    QVERIFY(inked > characters.size() / 2);
    if (qEnvironmentVariableIntValue("FONTGEN_TEST_SUBPIXEL") == 1 && coverageMode != 0
        && bppIndex > 0) {
        ConversionRequest average = request;
        average.coverage = coverageForMode(0);
        const PreviewGlyphs other = PreviewGlyphs::sample(average, characters);
        bool differs = false;
        for (QChar ch : characters)
            differs |= other.glyph(ch)->levels != glyphs.glyph(ch)->levels;
        QVERIFY(differs);
    }
}

QTEST_MAIN(TestRoundTrip)
#include "tst_roundtrip.moc"
