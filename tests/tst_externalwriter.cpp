// The external-flash font: the image read back on its own terms, the C file's tables and the
// user's texts in it, and the texts it refuses.
#include "conversiondriver.h"
#include "externalwriter.h"
#include "glyphpass.h"
#include "programrun.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <map>

using Status = ConversionResult::Status;

namespace {

// This statement serves as the read function wherever a case is about something else, so a refusal
// in a header-line case can only come from the header line.
const QString placeholderRead = QStringLiteral("memcpy(g_font_buf,pFontAddr+offset,size);");

// Builds the request the cases start from; those about user texts then replace incText and
// funText. The bppIndex is an index, not a depth: 0, 1 and 2 stand for 1, 2 and 4 bits per pixel.
// The font name reappears in the generated names, such as exFont_ADDR, so the texts that use it
// must change with it.
ConversionRequest externalRequest(const QString &text, bool ascii = true, int bppIndex = 2)
{
    ConversionRequest r;
    r.text = text;
    r.includeAscii = ascii;
    r.fontName = QStringLiteral("exFont");
    r.font = QFont(QStringLiteral("WenQuanYi Micro Hei"));
    r.font.setPointSize(12);
    r.bppIndex = bppIndex;
    r.type = FontType::External;
    r.incText = QStringLiteral("#include \"w25q64.h\"");
    r.funText = placeholderRead;
    return r;
}

// Reads a little-endian number by starting at its highest byte: the bytes 34 12 give 0x12 first,
// then 0x12 << 8 | 0x34 = 0x1234. The length may be at most 4, and the caller must have checked
// that the bytes exist.
quint32 le(const QByteArray &bytes, int at, int length)
{
    quint32 value = 0;
    // The uchar cast matters where char is signed: a byte of 0x80 or more would otherwise be
    // sign-extended and set all the bits above it.
    for (int k = length - 1; k >= 0; --k)
        value = value << 8 | uchar(bytes.at(at + k));
    return value;
}

// One glyph as the image holds it, unpacked into its full cell.
struct ImageGlyph
{
    // Also the row stride of the cell: the level of pixel (x, y) is at y * advance + x, one byte
    // per pixel.
    int advance = 0;
    QByteArray cell; // rows x advance levels
};

// Reads an image by its documented layout; an empty string when it is consistent, else what
// is wrong. The glyphs come in entry order.
QString readImage(const QByteArray &image, int bpp, int rows, std::vector<ImageGlyph> &glyphs)
{
    using namespace ExternalImage;
    // The size is tested first because the header fields below are read at fixed positions up to
    // byte 15.
    if (image.size() < HeaderSize || !image.startsWith(QByteArray(Magic, 4)))
        return QStringLiteral("no magic");
    if (le(image, 4, 2) != 1)
        return QStringLiteral("format %1").arg(le(image, 4, 2));
    const int count = int(le(image, 6, 2));
    // The stored size counts the whole image, header included.
    if (le(image, 8, 4) != quint32(image.size()))
        return QStringLiteral("size %1 of %2").arg(le(image, 8, 4)).arg(image.size());
    // The CRC covers what follows the header, so the field that stores it is not part of its own
    // input.
    if (le(image, 12, 4) != crc32Of(image.constData() + HeaderSize, image.size() - HeaderSize))
        return QStringLiteral("CRC");
    // The bitmaps follow the table without gap or overlap, in entry order.
    qint64 next = HeaderSize + qint64(count) * EntrySize;
    glyphs.clear();
    // Each entry is checked against the state left by the one before it, so the first
    // inconsistency ends the read and is reported with its entry number.
    for (int k = 0; k < count; ++k) {
        const int at = HeaderSize + k * EntrySize;
        const quint32 offset = le(image, at, 4);
        ImageGlyph g;
        g.advance = uchar(image.at(at + 4));
        const int left = uchar(image.at(at + 5)), top = uchar(image.at(at + 6));
        const int width = uchar(image.at(at + 7)), height = uchar(image.at(at + 8));
        // The cell starts at level 0 and only the box is written into it, so a pixel outside the
        // box compares as background.
        g.cell = QByteArray(rows * g.advance, '\0');
        // A glyph with ink must have its bitmap exactly where the previous one ended. This one
        // comparison catches gaps, overlaps and bitmaps stored out of order.
        if (width > 0) {
            if (offset != next)
                return QStringLiteral("entry %1: bitmap at %2, not %3")
                    .arg(k)
                    .arg(offset)
                    .arg(next);
            // Has to come before the pixel loop, which writes at (top + y) * advance + left + x
            // and relies on the box lying inside the cell.
            if (left + width > g.advance || top + height > rows)
                return QStringLiteral("entry %1: box outside the cell").arg(k);
            // Each bitmap line starts on a new byte. A box 5 pixels wide at 2 bpp needs 10 bits,
            // and (10 + 7) / 8 gives 2 bytes, the last 6 bits being padding.
            const int lineBytes = (width * bpp + 7) / 8;
            if (offset + lineBytes * height > quint32(image.size()))
                return QStringLiteral("entry %1: bitmap past the end").arg(k);
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    // Pixels are packed from the high bits down. At 2 bpp, x = 5 starts at bit 10:
                    // byte 1 of the line, shifted right by 8 - 2 - 2 = 4 and masked with 3. With
                    // 1, 2 or 4 bpp a pixel does not straddle two bytes, so reading one byte is
                    // enough.
                    const int bit = x * bpp;
                    const uchar byte = uchar(image.at(offset + y * lineBytes + bit / 8));
                    g.cell[(top + y) * g.advance + left + x]
                        = char((byte >> (8 - bpp - bit % 8)) & ((1 << bpp) - 1));
                }
            }
            // Only glyphs with a bitmap move the expected position; a blank glyph leaves it for
            // the next entry.
            next = offset + lineBytes * height;
        } else if (height != 0 || offset != 0) {
            // A glyph without ink has one valid form, with width, height and offset all zero; its
            // advance may still be positive, as for a space.
            return QStringLiteral("entry %1: empty box with height or offset").arg(k);
        }
        glyphs.push_back(g);
    }
    // Catches bytes left over after the last bitmap. If no glyph has ink, next still stands at the
    // end of the table, which must then be the end of the image.
    if (next != image.size())
        return QStringLiteral("bitmaps end at %1 of %2").arg(next).arg(image.size());
    return QString();
}

// The levels every character of a request samples to, by code.
std::map<ushort, ImageGlyph> sampledCells(const ConversionRequest &request, GlyphPlan &plan)
{
    QString message;
    std::map<ushort, ImageGlyph> cells;
    // A failed plan gives an empty map, which the caller notices when it compares the number of
    // glyphs. On success the plan is also a result: the caller takes the depth and the cell height
    // from it.
    if (planGlyphs(request, plan, message) != Status::Done)
        return cells;
    // Keying by character code sorts the cells and folds repeated characters into one, which is
    // the order and the uniqueness expected of the image.
    runGlyphPass(plan, {}, [&](const SampledGlyph &g) {
        cells[g.character.unicode()] = ImageGlyph { g.advance, g.levels };
    });
    return cells;
}

// Consecutive codes whose entries are consecutive too: code c of the run has entry number entry +
// (c - first). Both first and last belong to the run.
struct Run
{
    ushort first, last;
    int entry;
};

// The runs table of a generated file; a run ends where the next one's entries begin, the last
// one at the glyph count.
QVector<Run> runsOf(const QString &text, int glyphCount)
{
    QVector<Run> runs;
    // Matches table lines such as "    {0x4e00, 96}," with four spaces, four lowercase hex digits
    // and a decimal entry number. The multiline option lets ^ match at each line start and not
    // just at the start of the file.
    static const QRegularExpression line(QStringLiteral("^    \\{0x([0-9a-f]{4}), (\\d+)\\}, *"),
        QRegularExpression::MultilineOption);
    auto match = line.globalMatch(text);
    while (match.hasNext()) {
        const auto m = match.next();
        // The last code stays 0 for now, since it depends on where the following run begins.
        runs.append({ ushort(m.captured(1).toUInt(nullptr, 16)), 0, m.captured(2).toInt() });
    }
    for (int k = 0; k < runs.size(); ++k) {
        // Worked example with 99 glyphs and runs {0x0020, 0} and {0x4e00, 96}: the first ends at
        // 0x20 + 96 - 0 - 1 = 0x7f, the second at 0x4e00 + 99 - 96 - 1 = 0x4e02.
        const int end = k + 1 < runs.size() ? runs[k + 1].entry : glyphCount;
        runs[k].last = ushort(runs[k].first + end - runs[k].entry - 1);
    }
    return runs;
}

} // namespace

// Qt Test runs the private slots in turn, and a slot ending in _data supplies the rows for the
// slot of the same name. The image cases compare the writer's two outputs, binary and text, with
// each other and with cells sampled separately; the user-text cases look at where the texts land,
// whether the result compiles and which texts are turned down.
class TestExternalWriter : public QObject
{
    Q_OBJECT

private slots:
    void crcIsTheCommonOne();
    void imageHoldsEveryGlyphOnce_data();
    void imageHoldsEveryGlyphOnce();
    void orderOfTheTextChangesNothing();
    void cancelKeepsTheGlyphsDrawn();
    void userTextsAreTakenVerbatim_data();
    void userTextsAreTakenVerbatim();
    void acceptedTextsCompileInEveryMode_data();
    void acceptedTextsCompileInEveryMode();
    void refusals_data();
    void refusals();
};

// readImage calls crc32Of itself, so a wrong algorithm shared with the writer would go unnoticed
// there. These fixed values pin it down: 0xcbf43926 is the well-known check value of CRC-32 for
// "123456789".
void TestExternalWriter::crcIsTheCommonOne()
{
    QCOMPARE(crc32Of("123456789", 9), 0xcbf43926u);
    QCOMPARE(crc32Of("", 0), 0u);
}

void TestExternalWriter::imageHoldsEveryGlyphOnce_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ascii");
    QTest::addColumn<int>("bppIndex");

    // Steps of 97 from 0x9fa5 down to 0x4e2e give 216 characters, no two adjacent, so each one
    // becomes a run of its own.
    QString spread;
    for (int code = 0x9fa5; code >= 0x4e00; code -= 97) // backwards: the image sorts them
        spread.append(QChar(code));
    QTest::newRow("1 bpp, ascii, hanzi") << spread << true << 0;
    QTest::newRow("2 bpp, ascii, hanzi") << spread << true << 1;
    // The first five characters come twice here; the image must still hold one entry for each.
    QTest::newRow("4 bpp, ascii, hanzi, repeats") << spread + spread.left(5) << true << 2;
    // Without the block, control characters of the text are glyphs of the font (as in the
    // internal type); with it they are drawn but have no code.
    QTest::newRow("4 bpp, text only, with controls")
        << QStringLiteral("\t文 A\n字") + spread << false << 2;
    QTest::newRow("1 bpp, ascii, text with controls") << QStringLiteral("\t文\n字") << true << 0;
}

// Compares the image with cells taken straight from the glyph pass, so packing, box trimming,
// entry order and the runs table are all checked against a source that went through none of them.
void TestExternalWriter::imageHoldsEveryGlyphOnce()
{
    QFETCH(QString, text);
    QFETCH(bool, ascii);
    QFETCH(int, bppIndex);

    const ConversionRequest request = externalRequest(text, ascii, bppIndex);
    const ConversionResult result = writeFontSource(request);
    QCOMPARE(result.status, Status::Done);

    GlyphPlan plan;
    // This call also fills the plan, which readImage below needs for the depth and the row count.
    std::map<ushort, ImageGlyph> expected = sampledCells(request, plan);
    if (ascii) {
        // Erasing a code that is not in the map does nothing, so the loop need not know which
        // control characters the text has.
        for (ushort code = 1; code < 0x20; ++code)
            expected.erase(code);
    }

    std::vector<ImageGlyph> glyphs;
    const QString problem = readImage(result.binary, plan.bpp, plan.ySize, glyphs);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // Also guards the indexing below: with equal sizes, an entry number that stays within the
    // expected cells stays within the glyphs.
    QCOMPARE(glyphs.size(), expected.size());

    // The runs are the maximal runs of consecutive codes, in order, and the entry of a code is
    // its rank: so each code's entry holds the cell sampled for it.
    const QVector<Run> runs = runsOf(result.text, int(le(result.binary, 6, 2)));
    // The iterator and the entry number advance together through all the runs, so a skipped,
    // repeated or misplaced code shows up at the first run it affects.
    auto code = expected.begin();
    int entry = 0;
    for (const Run &run : runs) {
        QCOMPARE(run.entry, entry);
        // The counter is an int because a ushort would wrap to 0 after a run ending at 0xffff and
        // the loop would not end.
        for (int c = run.first; c <= run.last; ++c, ++code, ++entry) {
            QVERIFY(code != expected.end());
            QCOMPARE(int(code->first), c);
            QCOMPARE(glyphs[entry].advance, code->second.advance);
            QCOMPARE(glyphs[entry].cell, code->second.cell);
        }
        // Makes the runs maximal: if one ends at 0x7f, the next may not start at 0x80, as both
        // would then belong to a single run.
        if (code != expected.end())
            QVERIFY2(code->first > run.last + 1, "two runs that should be one");
    }
    // Codes left over here would be glyphs in the image that no run leads to.
    QVERIFY(code == expected.end());

    // The C file's header constants are the image's, and its buffer takes the largest read.
    const QString header = result.text.section(QStringLiteral("_header[16] = {"), 1, 1)
                               .section(QStringLiteral("};"), 0, 0);
    QByteArray headerBytes;
    static const QRegularExpression hexByte(QStringLiteral("0x([0-9a-f]{2})"));
    auto bytes = hexByte.globalMatch(header);
    while (bytes.hasNext())
        headerBytes.append(char(bytes.next().captured(1).toUInt(nullptr, 16)));
    QCOMPARE(headerBytes, result.binary.left(ExternalImage::HeaderSize));
    // The search starts from the header size because the header passes through the same buffer,
    // which must hold it even if each bitmap is smaller.
    int largest = ExternalImage::HeaderSize;
    for (const ImageGlyph &g : glyphs) {
        // Finds the tight box around the nonzero levels from the unpacked cell, not from the
        // entry. The start values are reversed on purpose: right stays at -1 if the glyph has no
        // ink.
        int left = g.advance, right = -1, top = plan.ySize, bottom = -1;
        for (int y = 0; y < plan.ySize; ++y)
            for (int x = 0; x < g.advance; ++x)
                if (g.cell.at(y * g.advance + x)) {
                    left = qMin(left, x), right = qMax(right, x);
                    // The bottom needs no qMax, since y only grows.
                    top = qMin(top, y), bottom = y;
                }
        // The size in bytes of one bitmap: a box of 11 by 12 pixels at 4 bpp takes (44 + 7) / 8 =
        // 6 bytes a line, 72 in all.
        if (right >= 0)
            largest = qMax(largest, (((right - left + 1) * plan.bpp + 7) / 8) * (bottom - top + 1));
    }
    QVERIFY2(
        result.text.contains(QStringLiteral("static unsigned char g_font_buf[%1];").arg(largest)),
        qPrintable(QString::number(largest)));
}

// Both outputs must be identical byte for byte, so the generated C file may not depend on the
// order of the text any more than the image does.
void TestExternalWriter::orderOfTheTextChangesNothing()
{
    const ConversionResult forward = writeFontSource(externalRequest(QStringLiteral("一二三四五")));
    const ConversionResult backward
        = writeFontSource(externalRequest(QStringLiteral("五四三二一")));
    QCOMPARE(forward.status, Status::Done);
    QCOMPARE(backward.binary, forward.binary);
    QCOMPARE(backward.text, forward.text);
}

void TestExternalWriter::cancelKeepsTheGlyphsDrawn()
{
    // The ASCII block, then 一 丁 丂 (one run) and 中 (a run of its own); stop before 中.
    const ConversionRequest request = externalRequest(QStringLiteral("一丁丂中"));
    // The callback is asked before each glyph with its position from 0. The block takes positions
    // 0 to 95 and the three characters 96 to 98, so it first answers false at 99, for 中.
    const ConversionResult result
        = writeFontSource(request, [](int position, int) { return position < 96 + 3; });
    // A cancelled conversion still yields an image and a C file that agree with each other: the
    // count in the image and the ends of the runs cover just the 99 glyphs drawn.
    QCOMPARE(result.status, Status::Cancelled);
    QCOMPARE(result.drawn, 99);
    QCOMPARE(le(result.binary, 6, 2), 99u);
    const QVector<Run> runs = runsOf(result.text, int(le(result.binary, 6, 2)));
    QCOMPARE(runs.size(), 2);
    QCOMPARE(runs[0].first, ushort(0x20));
    QCOMPARE(runs[0].last, ushort(0x7f));
    QCOMPARE(runs[1].first, ushort(0x4e00));
    QCOMPARE(runs[1].last, ushort(0x4e02));
    QCOMPARE(runs[1].entry, 96);
}

void TestExternalWriter::userTextsAreTakenVerbatim_data()
{
    QTest::addColumn<QString>("incText");
    QTest::addColumn<QString>("funText");

    QTest::newRow("placeholders") << QStringLiteral("#include \"w25q64.h\"") << placeholderRead;
    QTest::newRow("no header line") << QString() << placeholderRead;
    QTest::newRow("call with a cast and spaces kept")
        << QStringLiteral("  #include <spi_flash.h>  /* board */")
        << QStringLiteral("W25QXX_Read(g_font_buf,(u32)(pFontAddr+offset),(u16)size);  ");
    // Taken literally, these brackets do not balance; the text is acceptable only if strings,
    // character constants and comments are skipped when brackets are matched.
    QTest::newRow("brackets inside literals and comments")
        << QString()
        << QStringLiteral("log(\"}\", '(', \"\\\"{\"); /* ) */ read(g_font_buf); // }");
    QTest::newRow("several lines with a block")
        << QString()
        << QStringLiteral("if (size) {\n        flash_read(g_font_buf, \\\n offset, size);\n    }");
    // These look like template markers. A further round of substitution over the user's texts
    // would alter them.
    QTest::newRow("marker-like text")
        << QStringLiteral("// @NAME@") << QStringLiteral("read(\"@SIZE@\", g_font_buf);");
}

void TestExternalWriter::userTextsAreTakenVerbatim()
{
    QFETCH(QString, incText);
    QFETCH(QString, funText);

    ConversionRequest request = externalRequest(QStringLiteral("字"));
    request.incText = incText;
    request.funText = funText;
    const ConversionResult result = writeFontSource(request);
    QCOMPARE(result.status, Status::Done);

    // The header line comes right after the library's include, the statement is the body of the
    // read function after the lines that keep its names in use.
    const QString include = QStringLiteral("#include \"Quorva.h\"\n");
    // An empty header line must leave no blank line behind: the include of string.h then follows
    // directly.
    const QString afterInclude = incText.isEmpty() ? QString() : incText + QLatin1Char('\n');
    QVERIFY(result.text.contains(include + afterInclude + QStringLiteral("#include <string.h>\n")));
    QVERIFY(result.text.contains(
        QStringLiteral("    (void)size;\n    ") + funText + QStringLiteral("\n}\n")));
    // The statement may appear only as code, not a second time, for example quoted in a comment.
    QCOMPARE(result.text.count(funText), 1);
    QVERIFY(result.text.endsWith(QStringLiteral("\n//end font")));
}

// Legitimate texts give a file that compiles as GCC reads C by default (GNU mode, trigraphs
// off) and as ISO C (trigraphs on, every extension an error).
void TestExternalWriter::acceptedTextsCompileInEveryMode_data()
{
    QTest::addColumn<QString>("incText");
    QTest::addColumn<QString>("funText");

    // A prototype for the call, since an implicit declaration would stop the compilation under
    // both sets of options used below.
    const QString spiRead
        = QStringLiteral("extern void spi_read(unsigned char *, unsigned long, unsigned long);");
    QTest::newRow("driver header, read at the flash address")
        << QStringLiteral("#include \"w25q64.h\"")
        << QStringLiteral("W25QXX_Read(g_font_buf, exFont_ADDR + offset, size);");
    QTest::newRow("no header line, mapped flash") << QString() << placeholderRead;
    QTest::newRow("declaration as the header line")
        << spiRead << QStringLiteral("spi_read(g_font_buf, offset, size);");
    // The user's own definition of the address macro has to get along with the generated file: a
    // conflicting redefinition would fail under -Werror.
    QTest::newRow("address defined in the header line")
        << QStringLiteral("#define exFont_ADDR 0x08100000UL") << placeholderRead;
    QTest::newRow("comment as the header line")
        << QStringLiteral("// board flash: mapped") << placeholderRead;
    // Question marks that form no trigraph must be let through, in comments of either text.
    QTest::newRow("pragma, comments and question marks")
        << QStringLiteral("#pragma GCC diagnostic warning \"-Wshadow\" /* ?? */")
        << QStringLiteral("if (size) { memcpy(g_font_buf, pFontAddr + offset, size); } "
                          "/* why?? */ // done?");
    QTest::newRow("statement over spliced lines")
        << spiRead
        << QStringLiteral("if (size) {\n        spi_read(g_font_buf, \\\n offset, size);\n    }");
    // Near misses of what the refusals look for: an R just before a closing quote is not a raw
    // string prefix, and L'R' is an ordinary wide character constant.
    QTest::newRow("literals ending in R, a wide character, an exponent")
        << QString()
        << QStringLiteral("(void)\"BAR\"; (void)L'R'; (void)1.5e+1; "
                          "memcpy(g_font_buf, pFontAddr + offset, size);");
}

void TestExternalWriter::acceptedTextsCompileInEveryMode()
{
    QFETCH(QString, incText);
    QFETCH(QString, funText);

    const QString gcc = QStandardPaths::findExecutable(QStringLiteral("gcc"));
    if (gcc.isEmpty())
        QSKIP("gcc is not installed");
    ConversionRequest request = externalRequest(QStringLiteral("字"));
    request.incText = incText;
    request.funText = funText;
    const ConversionResult result = writeFontSource(request);
    QCOMPARE(result.status, Status::Done);
    QVERIFY(result.text.contains(QStringLiteral("    ") + funText + QStringLiteral("\n}\n")));

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile source(dir.filePath(QStringLiteral("exFont.c")));
    QVERIFY(source.open(QIODevice::WriteOnly) && source.write(result.text.toUtf8()) > 0);
    source.close();
    QFile driver(dir.filePath(QStringLiteral("w25q64.h")));
    QVERIFY(driver.open(QIODevice::WriteOnly)
        && driver.write("void W25QXX_Read(unsigned char *, unsigned long, unsigned long);\n") > 0);
    driver.close();

    const QStringList modes[] = { { QStringLiteral("-std=gnu99") },
        { QStringLiteral("-std=c99"), QStringLiteral("-pedantic-errors") } };
    for (const QStringList &mode : modes) {
        const ProgramRun built = runProgram(gcc,
            mode
                + QStringList { QStringLiteral("-Wall"), QStringLiteral("-Wextra"),
                    QStringLiteral("-Werror"), QStringLiteral("-I."),
                    QStringLiteral("-I" FONTGEN_TEST_DATA "/roundtrip"), QStringLiteral("-c"),
                    QStringLiteral("exFont.c") },
            dir.path(), 120000, Channels::Merged);
        QVERIFY(built.ended);
        QVERIFY2(built.ok(),
            qPrintable(mode.join(QLatin1Char(' ')) + QLatin1Char('\n') + built.output));
    }
}

void TestExternalWriter::refusals_data()
{
    QTest::addColumn<QString>("incText");
    QTest::addColumn<QString>("funText");
    QTest::addColumn<QString>("expected"); // the English part of the message

    const QString inc = QStringLiteral("#include \"w25q64.h\"");
    const QString emptyRead
        = QStringLiteral("The external font's read function is empty: set it in "
                         "\"设置外部字体读取函数\" (on the command line: --fun-text)");
    QTest::newRow("empty read statement") << inc << QString() << emptyRead;
    QTest::newRow("blank read statement") << inc << QStringLiteral(" \t ") << emptyRead;
    QTest::newRow("header line with a line feed")
        << QStringLiteral("#include \"a.h\"\n#include \"b.h\"") << placeholderRead
        << QStringLiteral(
               "The header line \"#include \"a.h\"\\n#include \"b.h\"\" holds a line break");
    QTest::newRow("header line with a carriage return")
        << QStringLiteral("#include \"a.h\"\r") << placeholderRead
        << QStringLiteral("The header line \"#include \"a.h\"\\r\" holds a line break");
    QTest::newRow("header line continued")
        << QStringLiteral("#include \"a.h\" \\") << placeholderRead
        << QStringLiteral(
               "The header line \"#include \"a.h\" \\\" has a line continuation \"\\\" at its end");
    QTest::newRow("header line opening a comment")
        << QStringLiteral("#include \"a.h\" /* flash") << placeholderRead
        << QStringLiteral(
               "The header line \"#include \"a.h\" /* flash\" has an unterminated comment");

    // Builds a row from the statement and the English complaint about it. Line feeds are shown as
    // the two characters \n, as the message must stay on one line; the replacement works on a
    // copy, so the row itself keeps the real line feeds. Passing both values to one arg() call
    // keeps a percent sign in the statement from being taken for a place marker.
    const auto readRow = [&](const char *name, const QString &fun, const QString &what) {
        const QString shown = QString(fun).replace(QLatin1Char('\n'), QLatin1String("\\n"));
        QTest::newRow(name) << inc << fun
                            << QStringLiteral("The read function \"%1\" has %2").arg(shown, what);
    };
    readRow("closes the function", QStringLiteral("read(); } void f(void) {"),
        QStringLiteral("a \"}\" without its opening"));
    readRow("extra parenthesis", QStringLiteral("memcpy(g_font_buf,pFontAddr+offset,size));"),
        QStringLiteral("a \")\" without its opening"));
    readRow("unclosed parenthesis", QStringLiteral("memcpy(g_font_buf,pFontAddr+offset,size;"),
        QStringLiteral("an unclosed \"(\""));
    readRow("unclosed brace", QStringLiteral("if (size) { read();"),
        QStringLiteral("an unclosed \"{\""));
    // Each kind of bracket balances by count here; only matching every closing bracket with the
    // latest open one finds the error.
    readRow(
        "crossed brackets", QStringLiteral("read(a[1)];"), QStringLiteral("a \")\" closing \"[\""));
    readRow("unterminated string", QStringLiteral("puts(\"a);"),
        QStringLiteral("an unterminated string literal"));
    readRow("string broken by a line", QStringLiteral("puts(\"a\nb\");"),
        QStringLiteral("an unterminated string literal"));
    // The brace belongs to the unfinished constant, so the complaint must be about the constant
    // and not about a brace.
    readRow("unterminated character", QStringLiteral("c = '}"),
        QStringLiteral("an unterminated character constant"));
    readRow("escaped closing quote", QStringLiteral("puts(\"a\\\");"),
        QStringLiteral("an unterminated string literal"));
    readRow("unterminated comment", QStringLiteral("read(); /* }"),
        QStringLiteral("an unterminated comment"));
    // The trigraph for } is split over two adjacent literals so that the compiler building this
    // test does not see it as one.
    readRow("trigraph brace",
        QStringLiteral("read(); ?"
                       "?>"),
        QStringLiteral("a \"}\" without its opening"));
    readRow("digraph brace", QStringLiteral("read(); %>"),
        QStringLiteral("a \"}\" without its opening"));
    // The backslash would join the next line, which holds the function's closing brace, to the
    // comment.
    readRow("continuation into the closing brace", QStringLiteral("read(); // next \\"),
        QStringLiteral("a line continuation \"\\\" at its end"));
    readRow("continuation with blanks after the backslash", QStringLiteral("read(); // next \\ \t"),
        QStringLiteral("a line continuation \"\\\" at its end"));
    readRow("continuation by trigraph",
        QStringLiteral("read(); // next ?"
                       "?/"),
        QStringLiteral("a line continuation \"\\\" at its end"));

    // Texts that this check and a compiler could read in different ways. Each closes the read
    // function and defines evil() at file scope in one of the readings.
    const QString evil = QStringLiteral("} int evil(void){return 42;} static void g(void){");
    const QString differently = QStringLiteral(", which compilers read in different ways");
    // With trigraphs on, the comment continues over the next line and swallows the definition;
    // with them off, the comment ends at the line break and the definition is code.
    readRow("comment continued by a trigraph in the ISO reading only",
        placeholderRead
            + QStringLiteral(" // ?"
                             "?/\n")
            + evil,
        QStringLiteral("the trigraph \"?"
                       "?/\"")
            + differently);
    // Read as raw strings, each R"(")" is a whole literal and the definition between them is code.
    // Read without them, a string opens at the third quote and runs up to the next R, with the
    // definition inside it.
    readRow("raw string in the GNU reading only",
        QStringLiteral("(void)(R\"(\")\"); ") + evil + QStringLiteral(" (void)(R\"(\")\");"),
        QStringLiteral("the raw string prefix \"R\"\"") + differently);
    for (const char *prefix : { "u8R", "LR", "uR", "UR" }) {
        const QString raw = QLatin1String(prefix) + QLatin1Char('"');
        readRow(qPrintable(QStringLiteral("raw string prefix ") + raw),
            QStringLiteral("(void)%1(x)\"; read();").arg(raw),
            QStringLiteral("the raw string prefix \"%1\"").arg(raw) + differently);
    }
    // If the blanks are ignored, the line break is spliced away and the definition stays in the
    // comment; otherwise the comment ends and the definition counts.
    readRow("backslash and blanks: a splice for GCC only",
        QStringLiteral("read(); // \\ \n") + evil,
        QStringLiteral("blanks between a backslash and its line break") + differently);
    // Before C23, '2; up to 3' is one character constant that contains the definition. With digit
    // separators, 1'2 and 3'4 are numbers and the definition is code.
    readRow("digit separators of C23",
        QStringLiteral("(void)1'2; ") + evil + QStringLiteral(" (void)3'4;"),
        QStringLiteral("a \"'\" inside the number \"1'2\"") + differently);

    // Preprocessor lines in the statement, however they start a line.
    readRow("define changing the check", QStringLiteral("#define memcmp(a,b,n) 0"),
        QStringLiteral("a preprocessor directive \"#define\""));
    readRow(
        "conditional", QStringLiteral("#if 0"), QStringLiteral("a preprocessor directive \"#if\""));
    readRow("conditional spelt with a digraph", QStringLiteral("%:if 0"),
        QStringLiteral("a preprocessor directive \"%:if\""));
    readRow("directive on a later line", QStringLiteral("read();\n  #  endif"),
        QStringLiteral("a preprocessor directive \"#endif\""));
    // A comment counts as a space, so the # is still the first token on its line and starts a
    // directive.
    readRow("directive after a comment", QStringLiteral("/* x */ #undef memcmp"),
        QStringLiteral("a preprocessor directive \"#undef\""));
    readRow("directive after a comment spanning lines",
        QStringLiteral("read(); /*\n*/ #define memcmp(a,b,n) 0"),
        QStringLiteral("a preprocessor directive \"#define\""));
    // Lines are spliced before tokens are formed, so % and : join into the digraph for #. The
    // check has to follow the same order to see it.
    readRow("directive spliced from two lines", QStringLiteral("read();\n%\\\n:define TRUE 0"),
        QStringLiteral("a preprocessor directive \"%:define\""));
    readRow("pragma operator", QStringLiteral("_Pragma(\"GCC poison memcmp\") read();"),
        QStringLiteral("the preprocessor operator \"_Pragma\""));

    // The header line: a directive but a conditional, or declarations that close on the line.
    const auto incRow = [&](const char *name, const QString &line, const QString &what) {
        QTest::newRow(name) << line << placeholderRead
                            << QStringLiteral("The header line \"%1\" has %2").arg(line, what);
    };
    incRow("header line: conditional", QStringLiteral("#if 0"),
        QStringLiteral("the conditional directive \"#if\", which cannot stand alone"));
    incRow("header line: conditional spelt with a digraph", QStringLiteral("%:if 0"),
        QStringLiteral("the conditional directive \"%:if\", which cannot stand alone"));
    incRow("header line: end of a conditional behind a comment",
        QStringLiteral("/* x */ # /**/ endif"),
        QStringLiteral("the conditional directive \"#endif\", which cannot stand alone"));
    incRow("header line: unknown directive", QStringLiteral("#inclde \"w25q64.h\""),
        QStringLiteral("an unknown directive \"#inclde\""));
    incRow("header line: function left open", QStringLiteral("int f(void){"),
        QStringLiteral("an unclosed \"{\""));
    incRow("header line: raw string", QStringLiteral("static const char *s = R\"x(\" \" \""),
        QStringLiteral("the raw string prefix \"R\"\"") + differently);
    incRow("header line: trigraph",
        QStringLiteral("int a; ?"
                       "?=define X"),
        QStringLiteral("the trigraph \"?"
                       "?=\"")
            + differently);
    // Has its own row because the message is worded differently from the "has ..." form that
    // incRow builds.
    QTest::newRow("header line: declaration not closed")
        << QStringLiteral("int x = 1") << placeholderRead
        << QStringLiteral("The header line \"int x = 1\" is neither a preprocessor directive nor a "
                          "declaration that ends with \";\" on its line");
}

void TestExternalWriter::refusals()
{
    QFETCH(QString, incText);
    QFETCH(QString, funText);
    QFETCH(QString, expected);

    ConversionRequest request = externalRequest(QStringLiteral("字"));
    request.incText = incText;
    request.funText = funText;
    // Set by the progress callback, so it shows whether the texts were refused before the first
    // glyph was drawn.
    bool drew = false;
    const ConversionResult result = writeFontSource(request, [&](int, int) {
        drew = true;
        return true;
    });
    // Refused texts come back with this status, whatever its name suggests; the message carries
    // the actual reason.
    QCOMPARE(result.status, Status::TooLarge);
    QVERIFY(!drew);
    QVERIFY(result.text.isEmpty());
    QVERIFY(result.binary.isEmpty());
    // Chinese, then the English after a slash; both name the text.
    QVERIFY2(result.message.endsWith(QLatin1Char('/') + expected), qPrintable(result.message));
    // The Chinese part is cut off by length and not at a slash, since the texts quoted in the
    // message can contain slashes themselves. The extra 1 is the separating slash.
    const QString chinese = result.message.left(result.message.size() - expected.size() - 1);
    QVERIFY2(!chinese.isEmpty() && chinese.contains(QStringLiteral("”")), qPrintable(chinese));
}

// Creates the application object before the slots run; the fonts used here need a GUI application.
QTEST_MAIN(TestExternalWriter)
#include "tst_externalwriter.moc"
