// Round trip: a generated file compiles as C and draws every character back to the sampled levels;
// the compact, the external and the compressed types draw exactly the cells of the internal type,
// the external types read their image as few times as they promise and know when the image is not
// their own, and the compressed types' decoders stay inside their data and buffer when a glyph's
// data are damaged.
#include "conversiondriver.h"
#include "fixedtext.h"
#include "fonttype.h"
#include "glyphnames.h"
#include "glyphrenderer.h"
#include "glyphsampler.h"
#include "previewpicture.h"
#include "programrun.h"
#include "roundtripexpect.h"
#include "sourcefonts.h"

#include <QFile>
#include <QFontMetrics>
#include <QProcess>
#include <QRegularExpression>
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

// Damage done to a compressed font's glyph data in the test of its decoder.
enum class Damage {
    FlippedBits, // every bit of one glyph's data inverted
    Scrambled, // every byte of every glyph's data changed
    Truncated, // one glyph's coded size halved
    Longer, // one glyph's coded size made larger
    OffsetPastTheEnd, // the data of a block of glyphs placed past the end of the data
    LastPastTheEnd, // the last glyph's coded size reaching past the end of the data
    BoxIndex, // one glyph's box index outside the table of boxes (the image's entries)
};

// The compressed types' entries at 12 pt: a box index and a coded size of one byte each.
const QRegularExpression entryLine(QStringLiteral("^(\\d+),(\\d+), +/\\* (\\d+): "));

// Damages the glyph data of a "压缩内部字体" file, in its text: the coded bytes, the entries or
// the block offsets. glyph is the glyph (in code order) that one-glyph damage hits.
bool damageInternal(QString &text, Damage damage, int glyph)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    enum { Other, Bitmaps, Glyphs, Blocks } section = Other;
    int current = -1, changed = 0;
    bool wideBlocks = false;
    for (QString &line : lines) {
        if (line.startsWith(QLatin1String("static const u8 rtFont_Bitmaps[]"))) {
            section = Bitmaps;
            continue;
        }
        if (line.startsWith(QLatin1String("static const u8 rtFont_Glyphs[]"))) {
            section = Glyphs;
            continue;
        }
        if (line.contains(QLatin1String(" rtFont_Blocks[] = {"))) {
            section = Blocks;
            wideBlocks = line.contains(QLatin1String("unsigned long"));
            continue;
        }
        if (line == QLatin1String("};")) {
            section = Other;
            continue;
        }
        if (section == Bitmaps) {
            if (line.startsWith(QLatin1String("/* "))) {
                ++current;
                continue;
            }
            if (damage != Damage::Scrambled && (damage != Damage::FlippedBits || current != glyph))
                continue;
            QStringList bytes = line.split(QLatin1Char(','), Qt::SkipEmptyParts);
            for (int k = 0; k < bytes.size(); ++k) {
                const int value = bytes[k].toInt(nullptr, 16);
                const int changedValue = damage == Damage::FlippedBits ? value ^ 0xff
                                                                      : (value * 73 + 41 + k) & 0xff;
                bytes[k] = QStringLiteral("0x%1").arg(changedValue, 2, 16, QLatin1Char('0'));
            }
            line = bytes.join(QLatin1Char(',')) + QLatin1Char(',');
            ++changed;
        } else if (section == Glyphs) {
            const QRegularExpressionMatch m = entryLine.match(line);
            if (!m.hasMatch())
                return false;
            const int index = m.captured(3).toInt();
            int size = m.captured(2).toInt();
            if (damage == Damage::Truncated && index == glyph)
                size /= 2;
            else if (damage == Damage::Longer && index == glyph)
                size = qMin(255, size + 100);
            else if (damage == Damage::LastPastTheEnd && line.contains(QLatin1String("/* "))
                && index == glyph)
                size = 255;
            else
                continue;
            line = m.captured(1) + QLatin1Char(',') + QString::number(size) + QLatin1Char(',')
                + line.mid(m.capturedEnd(2) + 1);
            ++changed;
        } else if (section == Blocks && damage == Damage::OffsetPastTheEnd) {
            static const QRegularExpression number(QStringLiteral("\\d+(UL)?"));
            line.replace(number,
                wideBlocks ? QStringLiteral("4000000000UL") : QStringLiteral("65535"));
            ++changed;
        }
    }
    text = lines.join(QLatin1Char('\n'));
    return changed > 0;
}

quint32 littleEndian(const QByteArray &bytes, int at, int length)
{
    quint32 value = 0;
    for (int k = length - 1; k >= 0; --k)
        value = value << 8 | uchar(bytes.at(at + k));
    return value;
}

// Damages the glyph data of a "压缩外部字体" image: records of 4 bytes of offset and 32 entries
// of 2 bytes (box index, coded size) after the 16-byte header.
bool damageImage(QByteArray &image, Damage damage, int glyph)
{
    constexpr int Header = 16, Record = 4 + 32 * 2;
    const int count = int(littleEndian(image, 6, 2));
    if (glyph >= count)
        return false;
    const int dataStart = int(littleEndian(image, Header, 4));
    const int record = Header + (glyph / 32) * Record;
    const int entry = record + 4 + (glyph % 32) * 2;
    int offset = int(littleEndian(image, record, 4));
    for (int k = 0; k < glyph % 32; ++k)
        offset += uchar(image.at(record + 4 + 2 * k + 1));
    const int size = uchar(image.at(entry + 1));
    switch (damage) {
    case Damage::FlippedBits:
        for (int k = offset; k < offset + size; ++k)
            image[k] = char(image.at(k) ^ 0xff);
        return size > 0;
    case Damage::Scrambled:
        for (int k = dataStart; k < image.size(); ++k)
            image[k] = char((uchar(image.at(k)) * 73 + 41 + k) & 0xff);
        return true;
    case Damage::Truncated:
        image[entry + 1] = char(size / 2);
        return true;
    case Damage::Longer:
        image[entry + 1] = char(qMin(255, size + 100));
        return true;
    case Damage::OffsetPastTheEnd:
        image[record] = image[record + 1] = image[record + 2] = char(0xf0);
        image[record + 3] = char(0xff);
        return true;
    case Damage::LastPastTheEnd:
        image[entry + 1] = char(0xff);
        return true;
    case Damage::BoxIndex:
        image[entry] = char(0xff);
        return true;
    }
    return false;
}

const QString awesomeFile
    = QStringLiteral("/usr/share/fonts/truetype/font-awesome/fontawesome-webfont.ttf");
const QString bitmapSongFile = QStringLiteral("/usr/share/fonts/X11/misc/wenquanyi_9pt.pcf");

// Ten icons of the icon font: home, music, cog, power, arrows, Wi-Fi, full battery.
const QVector<ushort> iconCodes { 0xf015, 0xf001, 0xf013, 0xf011, 0xf060,
                                  0xf061, 0xf062, 0xf063, 0xf1eb, 0xf240 };

// The line the driver prints for a character of another font than the main one: the character
// drawn alone with its own font at its own height, every row of it, then set into the cell so
// that its baseline lies on the main font's, moved down by offset, and cut to the rows the cell
// keeps.
QByteArray expectedSourceLine(QChar ch, const QFont &sourceFont, const QFont &mainFont, int offset,
                              const SampleParams &params, int ySize)
{
    const QFontMetrics metrics(sourceFont);
    const QFontMetrics mainMetrics(mainFont);
    const int advance = metrics.horizontalAdvance(QString(ch));
    GlyphRenderer renderer(drawingFont(sourceFont, params.bpp));
    SampleParams whole = params;
    whole.glyphHeight = 999;
    whole.vOffset = 0;
    QByteArray alone;
    if (advance > 0) {
        renderer.render(QString(ch), advance, metrics.height());
        sampleGlyph(renderer.image(), advance, metrics.height(), whole, &alone);
    }
    const int baselineMove = mainMetrics.ascent() + offset - metrics.ascent();
    QByteArray levels;
    if (advance > 0) {
        const VerticalWindow window
            = verticalWindow(mainMetrics.height(), params.glyphHeight, params.vOffset);
        for (int r = 0; r < window.rows; ++r) {
            const int y = window.firstRow + r - baselineMove;
            for (int x = 0; x < advance; ++x) {
                const int level = y >= 0 && y < metrics.height() ? alone.at(y * advance + x) : 0;
                levels += "0123456789abcdef"[level];
            }
        }
    }
    return QByteArray::number(ch.unicode(), 16).rightJustified(4, '0') + ' '
        + QByteArray::number(advance) + ' ' + QByteArray::number(ySize) + ' ' + levels;
}

} // namespace

// The glyph edits of the round trip, for a cell of height rows at bpp: 中 redrawn at its own
// advance, 'W' narrowed to 4 pixels, and U+E900, which no font of the test has, added.
GlyphEdits roundTripEdits(int height, int bpp, int hanziAdvance)
{
    GlyphEdits edits;
    edits.height = height;
    edits.bpp = bpp;
    const int top = topLevel(bpp);
    const auto add = [&](ushort code, int advance, auto level) {
        GlyphEdit &edit = edits.glyphs[code];
        edit.code = code;
        edit.advance = advance;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < advance; ++x)
                edit.levels.append(char(level(x, y)));
    };
    add(0x4e2d, hanziAdvance, [&](int x, int y) { return (x + 2 * y) % (top + 1); });
    add(QChar('W').unicode(), 4, [&](int x, int y) { return x == 0 || y == height - 1 ? top : 0; });
    add(0xe900, 5, [&](int x, int y) { return x == y % 5 ? top : (x + y) % 2; });
    return edits;
}

// What the driver prints for an edited glyph.
QByteArray editedLine(const GlyphEdit &edit, int height)
{
    QByteArray levels;
    for (char level : edit.levels)
        levels += "0123456789abcdef"[int(level)];
    return QByteArray::number(edit.code, 16).rightJustified(4, '0') + ' '
        + QByteArray::number(edit.advance) + ' ' + QByteArray::number(height) + ' ' + levels;
}

Q_DECLARE_METATYPE(FontType)
Q_DECLARE_METATYPE(Damage)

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
    void cachedGlyphsDrawTheSameCells_data();
    void cachedGlyphsDrawTheSameCells();
    void previewDrawsTheFileLevels_data();
    void previewDrawsTheFileLevels();
    void damagedGlyphDataStayInBounds_data();
    void damagedGlyphDataStayInBounds();
    void mergedSourcesDrawBack_data();
    void mergedSourcesDrawBack();
    void bitmapFontDrawsItsOwnBitmaps_data();
    void bitmapFontDrawsItsOwnBitmaps();
    void glyphEditsDrawBack_data();
    void glyphEditsDrawBack();

private:
    // Compiles source with a driver (driver.c unless given) and the given flags (warnings,
    // definitions, further sources) in dir and runs it on the codes; its lines go to lines.
    bool drawFont(const QString &dir, const QString &source, const QStringList &flags,
                  const QByteArray &codes, QList<QByteArray> *lines,
                  const QString &driver = QStringLiteral("driver.c"));
    // Runs the program that drawFont() built from source in dir again, on the same codes (a
    // type with an image reads it anew).
    bool drawAgain(const QString &dir, const QString &source, QList<QByteArray> *lines);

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
    const QStringList compile = QStringList { QStringLiteral("-std=c99") } + flags
        + QStringList { QStringLiteral("-I") + fixtures, QStringLiteral("-DFONT_NAME=rtFont"),
              QStringLiteral("-o"), base, source, fixtures + QLatin1Char('/') + driver };
    ProgramRun run = runProgram(m_gcc, compile, dir);
    if (run.ok())
        run = runProgram(base, { codeFile.fileName() }, dir);
    if (!run.ok()) {
        qWarning("%s", run.output.constData());
        return false;
    }
    *lines = run.output.trimmed().split('\n');
    return true;
}

bool TestRoundTrip::drawAgain(const QString &dir, const QString &source, QList<QByteArray> *lines)
{
    const QString base = QDir(dir).filePath(QFileInfo(source).completeBaseName());
    const ProgramRun run = runProgram(base, { base + QStringLiteral(".codes") }, dir);
    if (!run.ok()) {
        qWarning("%s", run.output.constData());
        return false;
    }
    *lines = run.output.trimmed().split('\n');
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

// The compact, the external and both compressed types keep the internal type's interface and
// draw the same pixels: the files go through the compositing driver for every code, present or
// not, and must print the same lines.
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
    // Boxes wider than 28 pixels: the compressed types' 1 bpp decoder reads the row above from
    // the rows it wrote instead of keeping it in one long.
    QTest::newRow("1 bpp, 24 pt") << cjk << true << 0 << 999 << 0 << -1 << false << 24;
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

    for (const FontType type : { FontType::Compact, FontType::External, FontType::Compressed,
             FontType::ExternalCompressed }) {
        const bool external
            = type == FontType::External || type == FontType::ExternalCompressed;
        request.type = type;
        request.incText = flashHeader;
        request.funText = memcpyRead;
        const ConversionResult cropped = writeFontSource(request, progress);
        QCOMPARE(cropped.status, status);
        QCOMPARE(cropped.drawn, internal.drawn);
        QCOMPARE(cropped.binary.isEmpty(), !external);

        // What a firmware's code sees stays: the header comment, the include, and the end.
        QVERIFY(cropped.text.startsWith(FixedText::headerComment() + QLatin1Char('\n')));
        QVERIFY(cropped.text.contains(QStringLiteral("\n#include \"Quorva.h\"\n")));
        QVERIFY(cropped.text.endsWith(QStringLiteral("\n//end font")));

        const QString name = QStringLiteral("type%1.c").arg(int(type));
        QVERIFY(writeSource(dir.filePath(name), cropped.text));
        QFile image(dir.filePath(QStringLiteral("font.bin")));
        QVERIFY(image.open(QIODevice::WriteOnly)
            && image.write(cropped.binary) == cropped.binary.size());
        image.close();
        QList<QByteArray> cells;
        QVERIFY(drawFont(dir.path(), name,
            external ? externalFlags() : compactFlags, codes, &cells));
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
    QTest::addColumn<FontType>("type");
    QTest::addColumn<QString>("funText");
    QTest::addColumn<int>("bppIndex");
    QTest::addColumn<int>("cache"); // glyphs of the compressed type's cache, 0 for none

    QTest::newRow("counted reads, 1 bpp") << FontType::External << countedRead << 0 << 0;
    QTest::newRow("counted reads, 4 bpp") << FontType::External << countedRead << 2 << 0;
    QTest::newRow("memcpy statement, 2 bpp") << FontType::External << memcpyRead << 1 << 0;
    QTest::newRow("compressed, counted reads, 1 bpp")
        << FontType::ExternalCompressed << countedRead << 0 << 0;
    QTest::newRow("compressed, counted reads, 2 bpp")
        << FontType::ExternalCompressed << countedRead << 1 << 0;
    QTest::newRow("compressed, counted reads, 4 bpp")
        << FontType::ExternalCompressed << countedRead << 2 << 0;
    QTest::newRow("compressed, memcpy statement, 4 bpp")
        << FontType::ExternalCompressed << memcpyRead << 2 << 0;
    QTest::newRow("compressed, counted reads, 4 bpp, cache of 5")
        << FontType::ExternalCompressed << countedRead << 2 << 5;
}

void TestRoundTrip::externalReadsAndChecks()
{
    QFETCH(FontType, type);
    QFETCH(QString, funText);
    QFETCH(int, bppIndex);
    QFETCH(int, cache);

    ConversionRequest request = harnessRequest(QStringLiteral("\u3000") + spreadCjk());
    request.bppIndex = bppIndex;
    request.type = type;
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
    QStringList flags = externalFlags();
    if (cache > 0)
        flags << QStringLiteral("-DrtFont_CACHE=%1").arg(cache);
    QVERIFY(drawFont(dir.path(), QStringLiteral("external.c"), flags, codes, &lines,
        QStringLiteral("flashchecks.c")));

    QList<QByteArray> expected;
    expected << (funText == countedRead ? "reads size 1 draw 2" : "reads size 0 draw 0")
             << "check 1 verify 1";
    for (int k = 0; k < 16; ++k)
        expected << "header " + QByteArray::number(k) + " 0";
    expected << "damaged 1 0";
    QCOMPARE(lines, expected);
}

// The cache of decoded glyphs of the compressed types (NAME_CACHE) changes nothing that is
// drawn: each code of the font drawn three times in an order that makes entries hit, miss and
// replace one another gives the cells of the same file without the cache.
void TestRoundTrip::cachedGlyphsDrawTheSameCells_data()
{
    QTest::addColumn<FontType>("type");
    QTest::addColumn<int>("bppIndex");
    QTest::addColumn<int>("cache");
    for (const FontType type : { FontType::Compressed, FontType::ExternalCompressed }) {
        const char *const name = type == FontType::Compressed ? "internal" : "external";
        for (int bppIndex : { 0, 1, 2 }) {
            for (int cache : { 1, 7 })
                QTest::addRow("%s, %d bpp, %d glyphs", name, bppForIndex(bppIndex), cache)
                    << type << bppIndex << cache;
        }
    }
}

void TestRoundTrip::cachedGlyphsDrawTheSameCells()
{
    QFETCH(FontType, type);
    QFETCH(int, bppIndex);
    QFETCH(int, cache);

    ConversionRequest request = harnessRequest(QStringLiteral("\u3000") + spreadCjk());
    request.bppIndex = bppIndex;
    request.type = type;
    request.incText = flashHeader;
    request.funText = memcpyRead;
    const ConversionResult result = writeFontSource(request);
    QCOMPARE(result.status, ConversionResult::Status::Done);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(writeSource(dir.filePath(QStringLiteral("cached.c")), result.text));
    QFile image(dir.filePath(QStringLiteral("font.bin")));
    QVERIFY(image.open(QIODevice::WriteOnly) && image.write(result.binary) == result.binary.size());
    image.close();

    // Forward, backward, then every third code forward again, with codes the font lacks.
    const QString characters = conversionCharacters(request.text, true);
    QByteArray codes;
    for (QChar ch : characters)
        codes += QByteArray::number(ch.unicode(), 16) + '\n';
    for (int k = int(characters.size()); k-- > 0;)
        codes += QByteArray::number(characters[k].unicode(), 16) + '\n';
    for (int k = 0; k < int(characters.size()); k += 3)
        codes += QByteArray::number(characters[k].unicode(), 16) + "\n1\n";

    const QStringList flags = type == FontType::Compressed ? compactFlags : externalFlags();
    QList<QByteArray> plain, cached;
    QVERIFY(drawFont(dir.path(), QStringLiteral("cached.c"), flags, codes, &plain));
    QVERIFY(drawFont(dir.path(), QStringLiteral("cached.c"),
        flags + QStringList { QStringLiteral("-DrtFont_CACHE=%1").arg(cache) }, codes, &cached));
    for (const QByteArray &line : cached)
        QVERIFY2(!line.startsWith("FAULT:"), line.constData());
    QVERIFY(plain.size() > 3 * 20);
    QCOMPARE(cached, plain);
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

// The compressed types' decoders under AddressSanitizer and UndefinedBehaviorSanitizer, with the
// data of a glyph damaged as a bad flash or a bad copy would: a damaged glyph may draw garbage,
// but nothing is read or written outside the font's arrays, its image and its buffer, and
// everything drawn stays inside its cell.
void TestRoundTrip::damagedGlyphDataStayInBounds_data()
{
    QTest::addColumn<FontType>("type");
    QTest::addColumn<int>("bppIndex");
    QTest::addColumn<Damage>("damage");

    const struct {
        const char *name;
        Damage damage;
        bool externalOnly;
    } damages[] = {
        { "flipped bits", Damage::FlippedBits, false },
        { "every glyph scrambled", Damage::Scrambled, false },
        { "truncated", Damage::Truncated, false },
        { "longer", Damage::Longer, false },
        { "block offset past the end", Damage::OffsetPastTheEnd, false },
        { "last glyph past the end", Damage::LastPastTheEnd, false },
        { "box index outside the table", Damage::BoxIndex, true },
    };
    for (const FontType type : { FontType::Compressed, FontType::ExternalCompressed }) {
        for (const auto &d : damages) {
            if (d.externalOnly && type == FontType::Compressed)
                continue;
            for (int bppIndex : { 0, 1, 2 }) {
                if (bppIndex == 1 && d.damage != Damage::Scrambled)
                    continue;
                QTest::addRow("%s, %d bpp, %s",
                    type == FontType::Compressed ? "internal" : "external",
                    bppForIndex(bppIndex), d.name)
                    << type << bppIndex << d.damage;
            }
        }
    }
}

void TestRoundTrip::damagedGlyphDataStayInBounds()
{
    QFETCH(FontType, type);
    QFETCH(int, bppIndex);
    QFETCH(Damage, damage);

    ConversionRequest request = harnessRequest(QStringLiteral("█\u3000") + spreadCjk());
    request.bppIndex = bppIndex;
    request.type = type;
    request.incText = flashHeader;
    request.funText = countedRead;
    const ConversionResult result = writeFontSource(request);
    QCOMPARE(result.status, ConversionResult::Status::Done);

    // Every character, then codes the font does not have.
    const QString characters = conversionCharacters(request.text, true);
    QByteArray codes;
    for (QChar ch : characters)
        codes += QByteArray::number(ch.unicode(), 16) + '\n';
    codes += "1\n4dff\n9fa6\nffff\n";
    // A hanzi in the middle of a block of 32 entries, or the last glyph.
    const int glyph = damage == Damage::LastPastTheEnd ? characters.size() - 1 : 150;
    QVERIFY(glyph < characters.size());

    const bool external = type == FontType::ExternalCompressed;
    QStringList flags = compactFlags
        + QStringList { QStringLiteral("-g"), QStringLiteral("-fsanitize=address,undefined"),
              QStringLiteral("-fno-sanitize-recover=all"), QStringLiteral("-fno-omit-frame-pointer") };
    if (external) {
        flags += externalFlags().mid(compactFlags.size());
        // Entries of a one-byte box index and a one-byte size, as damageImage takes them.
        QVERIFY(result.text.contains(QStringLiteral("one 68-byte record per 32 glyphs")));
    }

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString image = dir.filePath(QStringLiteral("font.bin"));
    QVERIFY(writeSource(dir.filePath(QStringLiteral("sound.c")), result.text));
    QFile bin(image);
    QVERIFY(bin.open(QIODevice::WriteOnly) && bin.write(result.binary) == result.binary.size());
    bin.close();
    QList<QByteArray> sound;
    QVERIFY(drawFont(dir.path(), QStringLiteral("sound.c"), flags, codes, &sound));

    // The external type's damage is in its image: the same program draws it again.
    QString text = result.text;
    QByteArray binary = result.binary;
    if (external)
        QVERIFY(damageImage(binary, damage, glyph));
    else
        QVERIFY(damageInternal(text, damage, glyph));
    QVERIFY(bin.open(QIODevice::WriteOnly) && bin.write(binary) == binary.size());
    bin.close();
    QList<QByteArray> lines;
    if (external) {
        QVERIFY(drawAgain(dir.path(), QStringLiteral("sound.c"), &lines));
    } else {
        QVERIFY(writeSource(dir.filePath(QStringLiteral("damaged.c")), text));
        QVERIFY(drawFont(dir.path(), QStringLiteral("damaged.c"), flags, codes, &lines));
    }
    for (const QByteArray &line : lines)
        QVERIFY2(!line.startsWith("FAULT:"), line.constData());
    QCOMPARE(lines.size(), sound.size());
    // Not hollow: the damage shows, except where the last glyph's data only seem to reach
    // further (the decoder then stops at the end of the data).
    if (damage != Damage::LastPastTheEnd)
        QVERIFY(lines != sound);
}

// Three fonts in one: DejaVu Sans overrides the ASCII letters, WenQuanYi Micro Hei is the main
// font for the hanzi, ten icons come from the icon font's file at another size and offset. Every
// type compiles and draws each character exactly as its own font draws it alone on the shared
// baseline; the icons' header compiles and its strings decode to the icons' codes.
void TestRoundTrip::mergedSourcesDrawBack_data()
{
    QTest::addColumn<int>("bppIndex");
    QTest::addColumn<int>("glyphHeight");
    QTest::addColumn<int>("vOffset");
    QTest::addColumn<int>("iconSize");
    QTest::addColumn<int>("iconOffset");

    QTest::newRow("1 bpp, icons at the main size") << 0 << 999 << 0 << 0 << 0;
    QTest::newRow("2 bpp, smaller icons moved down") << 1 << 999 << 0 << 10 << 2;
    QTest::newRow("4 bpp, larger icons moved up, cell cut and moved")
        << 2 << 14 << 1 << 16 << -3;
}

void TestRoundTrip::mergedSourcesDrawBack()
{
    QFETCH(int, bppIndex);
    QFETCH(int, glyphHeight);
    QFETCH(int, vOffset);
    QFETCH(int, iconSize);
    QFETCH(int, iconOffset);

    QString icons;
    for (ushort code : iconCodes)
        icons += QChar(code);
    const QString hanzi = QStringLiteral("中文字体的一是不了人我在有他这大来上个国到说们为子和你地");
    ConversionRequest request = harnessRequest(hanzi + icons);
    request.bppIndex = bppIndex;
    request.glyphHeight = glyphHeight;
    request.vOffset = vOffset;
    FontSource latin;
    latin.family = QStringLiteral("DejaVu Sans");
    latin.characters = QStringLiteral("U+0020-U+007E");
    latin.rule = FontSource::Rule::Override;
    FontSource iconSource;
    iconSource.file = awesomeFile;
    iconSource.size = iconSize;
    iconSource.offset = iconOffset;
    iconSource.characters = QStringLiteral("U+F000-U+F2E0");
    iconSource.rule = FontSource::Rule::Fill;
    request.sources = { latin, iconSource };

    // Each font as the test draws it alone.
    QFont latinFont = request.font;
    latinFont.setFamily(latin.family);
    QFont iconFont = request.font;
    const QStringList iconFamilies = loadFontFile(awesomeFile);
    QCOMPARE(iconFamilies.value(0), QStringLiteral("FontAwesome"));
    iconFont.setFamily(iconFamilies.first());
    if (iconSize > 0)
        iconFont.setPointSize(iconSize);

    const QString characters = conversionCharacters(request.text, true);
    const QFontMetrics mainMetrics(request.font);
    const int ySize = qMin(glyphHeight, mainMetrics.height());
    SampleParams params;
    params.bpp = bppForIndex(bppIndex);
    params.glyphHeight = glyphHeight;
    params.vOffset = vOffset;
    params.coverage = request.coverage;
    GlyphRenderer mainRenderer(drawingFont(request.font, params.bpp));
    QList<QByteArray> expected { "height " + QByteArray::number(ySize) };
    QByteArray codes;
    int differFromMain = 0;
    int inkedIcons = 0;
    for (QChar ch : characters) {
        codes += QByteArray::number(ch.unicode(), 16) + '\n';
        const QByteArray mainLine = expectedLine(ch, mainRenderer, mainMetrics, params, ySize);
        if (ch.unicode() >= 0x20 && ch.unicode() <= 0x7e) {
            expected.append(expectedSourceLine(ch, latinFont, request.font, 0, params, ySize));
            differFromMain += expected.last() != mainLine ? 1 : 0;
        } else if (iconCodes.contains(ch.unicode())) {
            expected.append(expectedSourceLine(ch, iconFont, request.font, iconOffset, params, ySize));
            const QByteArray levels = expected.last().split(' ').last();
            inkedIcons += levels.count('0') < levels.size() ? 1 : 0;
        } else {
            expected.append(mainLine);
        }
    }
    // Not hollow: most Latin glyphs are not the main font's, every icon has ink.
    QVERIFY2(differFromMain > 60, QByteArray::number(differFromMain).constData());
    QCOMPARE(inkedIcons, iconCodes.size());

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (const FontType type : { FontType::Internal, FontType::Compact, FontType::External,
             FontType::Compressed, FontType::ExternalCompressed }) {
        const bool external
            = type == FontType::External || type == FontType::ExternalCompressed;
        request.type = type;
        request.incText = flashHeader;
        request.funText = memcpyRead;
        const ConversionResult result = writeFontSource(request);
        QCOMPARE(result.status, ConversionResult::Status::Done);
        QVERIFY(result.sourceProblems.isEmpty());
        QCOMPARE(result.sourceCounts, (QVector<int> { 95, iconCodes.size() }));
        QVERIFY2(result.missingCharacters.isEmpty(), qPrintable(result.missingCharacters));
        // The header names every font and what it gave.
        QVERIFY(result.text.contains(QStringLiteral(" * 1: DejaVu Sans, Book, 12pt, offset 0, "
                                                    "override: 95 characters\n")));
        QVERIFY(result.text.contains(
            QStringLiteral(" * 2: fontawesome-webfont.ttf, Regular, %1pt, offset %2, fill: 10 "
                           "characters\n")
                .arg(iconSize > 0 ? iconSize : 12)
                .arg(iconOffset)));
        const QString name = QStringLiteral("font%1.c").arg(int(type));
        QVERIFY(writeSource(dir.filePath(name), result.text));
        QFile image(dir.filePath(QStringLiteral("font.bin")));
        QVERIFY(image.open(QIODevice::WriteOnly)
                && image.write(result.binary) == result.binary.size());
        image.close();
        QList<QByteArray> lines;
        QVERIFY(drawFont(dir.path(), name,
                         external                    ? externalFlags()
                             : type == FontType::Internal ? internalFlags
                                                          : compactFlags,
                         codes, &lines));
        QCOMPARE(lines.size(), expected.size());
        for (int i = 0; i < lines.size(); ++i)
            QCOMPARE(lines[i], expected[i]);

        // The icons' header: ten macros whose strings decode to the icons' codes.
        QCOMPARE(result.symbols.size(), iconCodes.size());
        if (type != FontType::Internal)
            continue;
        const QString header = symbolsHeaderText(QStringLiteral("rtFont"), result.symbols);
        QVERIFY(header.contains(QStringLiteral("#define rtFont_SYM_HOME \"\\xEF\\x80\\x95\" /* U+F015 */")));
        QVERIFY(writeSource(dir.filePath(QStringLiteral("rtFont_symbols.h")), header));
        QByteArray program = "#include \"rtFont_symbols.h\"\n#include <stdio.h>\n"
                             "static void print(const char *s)\n{\n"
                             "    const unsigned char *u = (const unsigned char *)s;\n"
                             "    printf(\"%04x\\n\", ((u[0] & 0x0fu) << 12) | ((u[1] & 0x3fu) << 6)"
                             " | (u[2] & 0x3fu));\n}\nint main(void)\n{\n";
        QByteArray wanted;
        for (const QString &line : header.split(QLatin1Char('\n'))) {
            if (line.startsWith(QLatin1String("#define rtFont_SYM_")))
                program += "    print(" + line.section(QLatin1Char(' '), 1, 1).toLatin1() + ");\n";
        }
        program += "    return 0;\n}\n";
        QVector<ushort> sorted = iconCodes;
        std::sort(sorted.begin(), sorted.end());
        for (ushort code : sorted)
            wanted += QByteArray::number(code, 16) + '\n';
        QVERIFY(writeSource(dir.filePath(QStringLiteral("symbols.c")), QString::fromLatin1(program)));
        const ProgramRun built = runProgram(m_gcc,
            { "-std=c99", "-Wall", "-Wextra", "-pedantic-errors", "-Werror", "-o", "symbols",
                "symbols.c" },
            dir.path());
        QVERIFY2(built.ok(), built.output.constData());
        const ProgramRun symbols = runProgram(dir.filePath(QStringLiteral("symbols")), {}, dir.path());
        QVERIFY(symbols.ok());
        QCOMPARE(symbols.output, wanted);
    }
}

// A bitmap font (PCF) as the main font at its own pixel size: every glyph of the file is the
// strike's bitmap as FreeType gives it, on the font's baseline, not scaled or smoothed.
void TestRoundTrip::bitmapFontDrawsItsOwnBitmaps_data()
{
    QTest::addColumn<int>("bppIndex");
    QTest::newRow("1 bpp") << 0;
    QTest::newRow("4 bpp") << 2;
}

void TestRoundTrip::bitmapFontDrawsItsOwnBitmaps()
{
    QFETCH(int, bppIndex);
    const QStringList families = loadFontFile(bitmapSongFile);
    QCOMPARE(families.value(0), QStringLiteral("WenQuanYi Bitmap Song"));
    ConversionRequest request
        = harnessRequest(QStringLiteral("中文字体的一是不了人我在有他这大来上个国到说们为子和你地"));
    request.font = QFont(families.first());
    request.font.setPixelSize(12);
    request.fontFile = bitmapSongFile;
    request.bppIndex = bppIndex;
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

    const QFontMetrics metrics(request.font);
    const int ascent = metrics.ascent();
    const char top = "0123456789abcdef"[(1 << bppForIndex(bppIndex)) - 1];
    int inked = 0;
    for (int i = 0; i < characters.size(); ++i) {
        const QChar ch = characters.at(i);
        if (ch.category() == QChar::Other_Control)
            continue; // U+007F: not in the font
        const FaceBitmap bitmap = faceBitmap(bitmapSongFile, 0, 12, ch.unicode());
        QVERIFY2(bitmap.ok, qPrintable(QString(ch)));
        const QList<QByteArray> fields = lines.at(i + 1).split(' ');
        QCOMPARE(fields.size(), 4);
        const int width = fields[1].toInt();
        const int height = fields[2].toInt();
        QCOMPARE(width, bitmap.advance);
        QCOMPARE(height, metrics.height());
        QByteArray wanted;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const int bx = x - bitmap.left;
                const int by = y - (ascent - bitmap.top);
                const bool ink = bx >= 0 && bx < bitmap.width && by >= 0 && by < bitmap.rows
                    && uchar(bitmap.pixels.at(by * bitmap.width + bx)) == 255;
                wanted += ink ? top : '0';
            }
        }
        QCOMPARE(fields[3], wanted);
        inked += wanted.count('0') < wanted.size() ? 1 : 0;
    }
    QVERIFY(inked > characters.size() / 2);
}

// Glyph edits replace the drawn cells of their characters and add the ones the text lacks, in
// every type and at every bpp: the file draws the edited cells exactly, wherever the vertical
// offset and the glyph height put the drawn ones, and every other character as the conversion
// without edits draws it.
void TestRoundTrip::glyphEditsDrawBack_data()
{
    QTest::addColumn<FontType>("type");
    QTest::addColumn<int>("bppIndex");
    QTest::addColumn<int>("glyphHeight");
    QTest::addColumn<int>("vOffset");

    const std::pair<FontType, const char *> types[] = { { FontType::Internal, "internal" },
        { FontType::Compact, "compact" }, { FontType::External, "external" },
        { FontType::Compressed, "compressed" },
        { FontType::ExternalCompressed, "external compressed" } };
    for (const auto &type : types) {
        QTest::addRow("%s, 1 bpp, cut and moved down", type.second) << type.first << 0 << 14 << 2;
        QTest::addRow("%s, 2 bpp", type.second) << type.first << 1 << 999 << 0;
        QTest::addRow("%s, 4 bpp, moved up", type.second) << type.first << 2 << 999 << -2;
    }
}

void TestRoundTrip::glyphEditsDrawBack()
{
    QFETCH(FontType, type);
    QFETCH(int, bppIndex);
    QFETCH(int, glyphHeight);
    QFETCH(int, vOffset);

    const QString text = QStringLiteral("中文字体W");
    ConversionRequest request = harnessRequest(text);
    request.type = type;
    request.bppIndex = bppIndex;
    request.glyphHeight = glyphHeight;
    request.vOffset = vOffset;
    request.incText = flashHeader;
    request.funText = memcpyRead;
    const bool external = type == FontType::External || type == FontType::ExternalCompressed;
    const QFontMetrics metrics(request.font);
    const int ySize = qMin(glyphHeight, metrics.height());
    const int bpp = bppForIndex(bppIndex);
    const ConversionResult plain = writeFontSource(request);
    QCOMPARE(plain.status, ConversionResult::Status::Done);

    const auto edits = std::make_shared<GlyphEdits>(
        roundTripEdits(ySize, bpp, metrics.horizontalAdvance(QChar(0x4e2d)) - 1));
    request.glyphEdits = edits;
    request.glyphEditsFile = QStringLiteral("/project/fonts/ui.glyphs");
    const ConversionResult edited = writeFontSource(request);
    QCOMPARE(edited.status, ConversionResult::Status::Done);
    QCOMPARE(edited.glyphEditsApplied, 3);
    QCOMPARE(edited.glyphEditsAdded, 1);
    QCOMPARE(edited.drawn, plain.drawn + 1);
    QVERIFY(edited.glyphEditsNotApplied.isEmpty());
    QVERIFY(edited.missingCharacters.isEmpty());
    QVERIFY2(edited.text.contains(
                 QStringLiteral("/* 字模编辑/Glyph edits: ui.glyphs: 3 glyphs (1 added) */\n")),
        qPrintable(edited.text.left(2000)));
    if (type != FontType::External && type != FontType::ExternalCompressed)
        QVERIFY(edited.text.contains(QStringLiteral(" (edited)")));

    // Every code of the table, the added one, and codes neither has.
    QByteArray codes;
    for (QChar ch : conversionCharacters(text, true))
        if (ch.unicode() >= 0x20)
            codes += QByteArray::number(ch.unicode(), 16) + '\n';
    codes += "e900\n4e2e\ne901\n";

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QList<QByteArray> drawn[2];
    const ConversionResult *results[2] = { &plain, &edited };
    for (int k = 0; k < 2; ++k) {
        const QString name = QStringLiteral("font%1.c").arg(k);
        QVERIFY(writeSource(dir.filePath(name), results[k]->text));
        QFile image(dir.filePath(QStringLiteral("font.bin")));
        QVERIFY(image.open(QIODevice::WriteOnly)
            && image.write(results[k]->binary) == results[k]->binary.size());
        image.close();
        QVERIFY(drawFont(dir.path(), name,
            external ? externalFlags() : type == FontType::Internal ? internalFlags : compactFlags,
            codes, &drawn[k]));
        for (const QByteArray &line : drawn[k])
            QVERIFY2(!line.startsWith("FAULT:"), line.constData());
    }
    QCOMPARE(drawn[1].size(), drawn[0].size());
    int editedSeen = 0;
    for (int i = 0; i < drawn[0].size(); ++i) {
        const ushort code = ushort(drawn[0][i].left(4).toUInt(nullptr, 16));
        const GlyphEdit *edit = i > 0 ? edits->find(code) : nullptr;
        if (!edit) {
            QCOMPARE(drawn[1][i], drawn[0][i]);
            continue;
        }
        ++editedSeen;
        QVERIFY(drawn[1][i] != drawn[0][i]);
        QCOMPARE(drawn[1][i], editedLine(*edit, ySize));
    }
    QCOMPARE(editedSeen, 3);
}

QTEST_MAIN(TestRoundTrip)
#include "tst_roundtrip.moc"
