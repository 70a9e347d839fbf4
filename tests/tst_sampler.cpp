// Coverage functions, levels, packing, preview characters and the vertical window.
#include "coverage.h"
#include "glyphsampler.h"

#include <QImage>
#include <QtTest>

namespace {

// A one-row image whose pixels have the given grey coverage values.
QImage greyRow(const QVector<int> &values, int height = 1)
{
    // Rows below the first stay black when height is above 1, since only row 0 is painted.
    QImage image(values.size(), height, QImage::Format_RGB32);
    image.fill(Qt::black);
    // Red, green and blue get the same value, so every coverage mode yields that value and a test
    // can ignore the mode; the "equal" row of coverageModes_data() shows this for 77.
    for (int x = 0; x < values.size(); ++x)
        image.setPixel(x, 0, qRgb(values[x], values[x], values[x]));
    return image;
}

} // namespace

// Qt Test runs each private slot as a test and calls the slot of the same name ending in _data
// first, to fill the rows that QFETCH then reads by column name.
class TestSampler : public QObject
{
    Q_OBJECT

private slots:
    void coverageModes_data();
    void coverageModes();
    void levels_data();
    void levels();
    void packedRow_data();
    void packedRow();
    void verticalWindow_data();
    void verticalWindow();
    void outsideRowsReadBlack();
    void emptyGlyphHasNoRows();
    void levelsMatchPackedBytes();
};

void TestSampler::coverageModes_data()
{
    QTest::addColumn<int>("red");
    QTest::addColumn<int>("green");
    QTest::addColumn<int>("blue");
    QTest::addColumn<QVector<int>>("expected"); // modes 0..3

    // The four results fit mean, median, maximum and the mean of the two larger channels:
    // (200+40+120)/3 = 120, 120, 200 and (200+120)/2 = 160.
    QTest::newRow("200,40,120") << 200 << 40 << 120 << QVector<int>{120, 120, 200, 160};
    QTest::newRow("10,250,30") << 10 << 250 << 30 << QVector<int>{96, 30, 250, 140};
    QTest::newRow("equal") << 77 << 77 << 77 << QVector<int>{77, 77, 77, 77};
    QTest::newRow("white") << 255 << 255 << 255 << QVector<int>{255, 255, 255, 255};
    // Division drops the fraction: (0+1+1)/3 gives 0, not 1.
    QTest::newRow("truncating") << 0 << 1 << 1 << QVector<int>{0, 1, 1, 1};
}

void TestSampler::coverageModes()
{
    QFETCH(int, red);
    QFETCH(int, green);
    QFETCH(int, blue);
    QFETCH(QVector<int>, expected);
    for (int mode = 0; mode < CoverageModeCount; ++mode)
        QCOMPARE(coverageTable[mode](red, green, blue), expected[mode]);
    // A mode outside the table, above or below, falls back to mode 0 instead of reading past the
    // array.
    QCOMPARE(coverageForMode(7)(red, green, blue), expected[0]);
    QCOMPARE(coverageForMode(-1)(red, green, blue), expected[0]);
}

void TestSampler::levels_data()
{
    QTest::addColumn<int>("bpp");
    QTest::addColumn<int>("coverage");
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("preview");

    // A level is coverage times the top level, divided by 255 and truncated. With 4 bits,
    // 16*15/255 gives 0 and 17*15/255 gives 1, so the top level needs the full 255.
    QTest::newRow("1bpp 254") << 1 << 254 << 0 << "%";
    QTest::newRow("1bpp 255") << 1 << 255 << 1 << "@";
    QTest::newRow("2bpp 84") << 2 << 84 << 0 << ".";
    QTest::newRow("2bpp 85") << 2 << 85 << 1 << ".";
    QTest::newRow("2bpp 169") << 2 << 169 << 1 << "+";
    QTest::newRow("2bpp 170") << 2 << 170 << 2 << "+";
    QTest::newRow("2bpp 254") << 2 << 254 << 2 << "%";
    QTest::newRow("2bpp 255") << 2 << 255 << 3 << "@";
    QTest::newRow("4bpp 16") << 4 << 16 << 0 << ".";
    QTest::newRow("4bpp 17") << 4 << 17 << 1 << ".";
    QTest::newRow("4bpp 86") << 4 << 86 << 5 << "+";
    QTest::newRow("4bpp 171") << 4 << 171 << 10 << "%";
    QTest::newRow("4bpp 254") << 4 << 254 << 14 << "%";
    QTest::newRow("4bpp 255") << 4 << 255 << 15 << "@";
}

void TestSampler::levels()
{
    QFETCH(int, bpp);
    QFETCH(int, coverage);
    QFETCH(int, level);
    QFETCH(QString, preview);
    QCOMPARE(levelFor(coverage, topLevel(bpp)), level);
    // The character depends on coverage alone, not on bpp: 85 is still ".", 86 and 170 are "+",
    // 171 and 254 are "%", and 255 is "@".
    QCOMPARE(QString(previewChar(coverage)), preview);
}

void TestSampler::packedRow_data()
{
    QTest::addColumn<int>("bpp");
    QTest::addColumn<QVector<int>>("pixels");
    QTest::addColumn<QString>("line");

    QTest::newRow("1bpp width 10, partial last byte")
        << 1 << QVector<int>{0, 0, 255, 255, 255, 255, 255, 255, 0, 0}
        << "0x3f,0x00,  //..@@@@@@..";
    QTest::newRow("1bpp width 10, bits in the top of the last byte")
        << 1 << QVector<int>{0, 0, 0, 0, 0, 0, 0, 0, 255, 255} << "0x00,0xc0,  //........@@";
    // The first pixel takes the high bits: levels 0, 15 and 140*15/255 = 8 pack to 0x0f and 0x80,
    // with the unused low half zero.
    QTest::newRow("4bpp three pixels") << 4 << QVector<int>{0, 255, 140} << "0x0f,0x80,  //.@+";
    QTest::newRow("2bpp five pixels") << 2 << QVector<int>{255, 170, 85, 0, 255}
                                      << "0xe4,0xc0,  //@+..@";
    QTest::newRow("1bpp exactly one byte") << 1 << QVector<int>{255, 0, 0, 0, 0, 0, 0, 255}
                                           << "0x81,  //@......@";
}

void TestSampler::packedRow()
{
    QFETCH(int, bpp);
    QFETCH(QVector<int>, pixels);
    QFETCH(QString, line);
    SampleParams params;
    params.bpp = bpp;
    const QImage image = greyRow(pixels);
    QCOMPARE(sampleGlyph(image, image.width(), 1, params), line);
    // Each byte is printed as five characters, such as "0x3f,", so the position of the two blanks
    // before the slashes divided by 5 is the byte count.
    QCOMPARE(bytesPerLine(image.width(), bpp), line.indexOf(QLatin1String("  //")) / 5);
}

void TestSampler::verticalWindow_data()
{
    QTest::addColumn<int>("fontHeight");
    QTest::addColumn<int>("glyphHeight");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("firstRow");
    QTest::addColumn<int>("rows");

    QTest::newRow("H above font height") << 21 << 999 << 0 << 0 << 21;
    QTest::newRow("H equal to font height") << 21 << 21 << 0 << 0 << 21;
    QTest::newRow("H equal, V 2") << 21 << 21 << 2 << -2 << 21;
    QTest::newRow("odd difference") << 21 << 16 << 0 << 2 << 16;
    // The first row is half the height difference, rounded down, minus the offset: (21-16)/2 = 2,
    // and 2-(-3) = 5.
    QTest::newRow("odd difference, V -3") << 21 << 16 << -3 << 5 << 16;
    QTest::newRow("even difference") << 20 << 16 << 0 << 2 << 16;
    QTest::newRow("H 0") << 21 << 0 << 0 << 10 << 0;
}

void TestSampler::verticalWindow()
{
    QFETCH(int, fontHeight);
    QFETCH(int, glyphHeight);
    QFETCH(int, offset);
    QFETCH(int, firstRow);
    QFETCH(int, rows);
    // The leading :: is needed because the test slot of the same name hides the free function
    // inside the class.
    const VerticalWindow window = ::verticalWindow(fontHeight, glyphHeight, offset);
    QCOMPARE(window.firstRow, firstRow);
    QCOMPARE(window.rows, rows);
}

void TestSampler::outsideRowsReadBlack()
{
    // Three rows, all white; V 2 moves the glyph down: the first two rows are blank.
    QImage image(3, 3, QImage::Format_RGB32);
    image.fill(Qt::white);
    SampleParams params;
    params.vOffset = 2;
    // The window starts at row -2, so it covers rows -2, -1 and 0, and only the last lies in the
    // image. Three set pixels fill the top bits: 11100000 is 0xe0.
    QCOMPARE(sampleGlyph(image, 3, 3, params),
             QStringLiteral("0x00,  //...\n0x00,  //...\n0xe0,  //@@@"));
    params.vOffset = -2;
    QCOMPARE(sampleGlyph(image, 3, 3, params),
             QStringLiteral("0xe0,  //@@@\n0x00,  //...\n0x00,  //..."));
    params.vOffset = 0;
    params.glyphHeight = 0;
    QCOMPARE(sampleGlyph(image, 3, 3, params), QString());
}

void TestSampler::emptyGlyphHasNoRows()
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::white);
    // The size passed in decides, not the image: a white 4x4 image still gives no text for a 0x0
    // glyph.
    QCOMPARE(sampleGlyph(image, 0, 0, SampleParams()), QString());
}

void TestSampler::levelsMatchPackedBytes()
{
    // Only a region of a larger reused image is sampled; pixels beyond it are ignored.
    QImage image(8, 2, QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setPixel(0, 0, qRgb(0, 0, 0));
    image.setPixel(1, 0, qRgb(200, 40, 120));
    SampleParams params;
    params.bpp = 4;
    params.coverage = coverageMax;
    QByteArray levels;
    // Under the maximum mode the second pixel counts as 200, and 200*15/255 gives level 11, the
    // 0x0b in the first byte.
    QCOMPARE(sampleGlyph(image, 3, 1, params, &levels), QStringLiteral("0x0b,0xf0,  //.%@"));
    // The length must be given, because the first level is a zero byte that would otherwise end
    // the string.
    QCOMPARE(levels, QByteArray("\x00\x0b\x0f", 3));
}

QTEST_APPLESS_MAIN(TestSampler)
#include "tst_sampler.moc"
