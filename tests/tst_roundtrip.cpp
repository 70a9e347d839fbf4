// Round trip: a generated file compiles as C and draws every character back to the sampled levels.
#include "fontsource/fontsourcewriter.h"
#include "glyph/glyphrenderer.h"
#include "glyph/glyphsampler.h"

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

// What the driver must print for one character: the advance, the glyph height and the levels
// that the sampler computed, row after row, as hexadecimal digits.
QByteArray expectedLine(QChar ch, GlyphRenderer &renderer, const QFontMetrics &metrics,
    const SampleParams &params, int ySize)
{
    const int advance = metrics.horizontalAdvance(QString(ch));
    const int height = advance > 0 ? metrics.height() : 0;
    renderer.render(QString(ch), advance, height);
    QByteArray levels;
    sampleGlyph(renderer.image(), advance, height, params, &levels);
    for (char &level : levels)
        level = "0123456789abcdef"[int(level)];
    return QByteArray::number(ch.unicode(), 16).rightJustified(4, '0') + ' '
        + QByteArray::number(advance) + ' ' + QByteArray::number(ySize) + ' ' + levels;
}

} // namespace

class TestRoundTrip : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void drawsBackTheSampledLevels_data();
    void drawsBackTheSampledLevels();

private:
    QString m_gcc;
};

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

    ConversionRequest request;
    request.text = text;
    request.includeAscii = ascii;
    request.fontName = QStringLiteral("rtFont");
    request.font = QFont(QStringLiteral("WenQuanYi Micro Hei"));
    request.font.setPointSize(12);
    request.bppIndex = bppIndex;
    request.glyphHeight = glyphHeight;
    request.vOffset = vOffset;
    request.coverage = coverageForMode(coverageMode);
    const ConversionResult result = writeFontSource(request);
    QCOMPARE(result.status, ConversionResult::Status::Done);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile source(dir.filePath(QStringLiteral("font.c")));
    QVERIFY(source.open(QIODevice::WriteOnly));
    QVERIFY(source.write(result.text.toUtf8()) > 0);
    source.close();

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
    QFile codeFile(dir.filePath(QStringLiteral("codes.txt")));
    QVERIFY(codeFile.open(QIODevice::WriteOnly) && codeFile.write(codes) == codes.size());
    codeFile.close();

    // -Wall includes -Wunused-const-variable for C, so with -Werror an entry or glyph array that
    // nothing reaches, a repeated name or a link to a missing entry all fail the build.
    // -Wmissing-braces stays off: the fixed descriptor initialises its pointer union without
    // braces of its own, which C allows and the file's fixed text cannot change.
    QByteArray output;
    const QStringList compile { QStringLiteral("-std=c99"), QStringLiteral("-Wall"),
        QStringLiteral("-Werror"), QStringLiteral("-Wno-missing-braces"),
        QStringLiteral("-I") + fixtures, QStringLiteral("-DFONT_NAME=rtFont"), QStringLiteral("-o"),
        QStringLiteral("driver"), QStringLiteral("font.c"),
        fixtures + QStringLiteral("/driver.c") };
    QVERIFY2(run(m_gcc, compile, dir.path(), &output), output.constData());
    QVERIFY2(run(dir.filePath(QStringLiteral("driver")), { QStringLiteral("codes.txt") },
                 dir.path(), &output),
        output.constData());

    QVERIFY2(!output.contains("FAULT:"), output.constData());
    const QList<QByteArray> lines = output.trimmed().split('\n');
    QCOMPARE(lines.size(), expected.size());
    for (int i = 0; i < lines.size(); ++i)
        QCOMPARE(lines[i], expected[i]);
}

QTEST_MAIN(TestRoundTrip)
#include "tst_roundtrip.moc"
