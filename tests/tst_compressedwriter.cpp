// The compressed types: the glyph coder decodes what it codes (and knows how much buffer an
// in-place decode needs), the file's header comment adds up and names its shared buffer, the
// external image is laid out as its file says, and what a firmware uses of the file stays as the
// internal type has it.
#include "compressedlayout.h"
#include "compressedwriter.h"
#include "externalwriter.h"
#include "conversiondriver.h"
#include "fonttype.h"
#include "glyphcodec.h"
#include "glyphcrop.h"
#include "fontmodel.h"
#include "glyphpass.h"

#include <QRegularExpression>
#include <QtTest>

#include <map>
#include <memory>
#include <set>
#include <random>

using Status = ConversionResult::Status;

namespace {

ConversionRequest compressedRequest(const QString &text, FontType type, int bppIndex = 2)
{
    ConversionRequest r;
    r.text = text;
    r.fontName = QStringLiteral("zFont");
    r.font = QFont(QStringLiteral("WenQuanYi Micro Hei"));
    r.font.setPointSize(12);
    r.bppIndex = bppIndex;
    r.type = type;
    r.funText = QStringLiteral("memcpy(g_font_buf,pFontAddr+offset,size);");
    return r;
}

// Hanzi spread over the CJK block.
QString spreadHanzi(int step = 61)
{
    QString text;
    for (int code = 0x4e00; code <= 0x9fa5; code += step)
        text.append(QChar(code));
    return text;
}

quint32 le(const QByteArray &bytes, qint64 at, int length)
{
    quint32 value = 0;
    for (int k = length - 1; k >= 0; --k)
        value = value << 8 | uchar(bytes.at(at + k));
    return value;
}

// The boxes of a request's glyphs, in drawing order: width, height and levels.
struct Box
{
    int width = 0, height = 0;
    std::vector<uint8_t> levels;
};

std::vector<Box> sampledBoxes(const ConversionRequest &request)
{
    GlyphPlan plan;
    QString message;
    std::vector<Box> boxes;
    if (planGlyphs(request, plan, message) != Status::Done)
        return boxes;
    runGlyphPass(plan, {}, [&](const SampledGlyph &g) {
        const GlyphBox box = inkBox(g);
        Box b { box.width, box.height, {} };
        for (int y = 0; y < box.height; ++y)
            for (int x = 0; x < box.width; ++x)
                b.levels.push_back(uint8_t(g.levels.at((box.top + y) * g.advance + box.left + x)));
        boxes.push_back(b);
    });
    return boxes;
}

// A font model of the request with every glyph drawn and its ink boxes packed.
std::unique_ptr<FontModel> drawnModel(const ConversionRequest &request, GlyphPlan &plan)
{
    QString message;
    if (planGlyphs(request, plan, message) != Status::Done)
        return nullptr;
    auto model = std::make_unique<FontModel>(plan, request.includeAscii, FontModel::InkBitmaps);
    const int drawn = runGlyphPass(plan, {}, [&](const SampledGlyph &g) { model->add(g); });
    model->finish(drawn);
    return model;
}

// The box's levels packed as DrawBitmap takes them.
std::vector<uint8_t> packed(const Box &box, int bpp)
{
    const int line = GlyphCodec::rowBytes(box.width, bpp);
    std::vector<uint8_t> bytes(std::size_t(line) * box.height, 0);
    for (int y = 0; y < box.height; ++y)
        for (int x = 0; x < box.width; ++x)
            bytes[std::size_t(y) * line + x * bpp / 8]
                |= uint8_t(box.levels[std::size_t(y) * box.width + x] << (8 - bpp - x * bpp % 8));
    return bytes;
}

} // namespace

Q_DECLARE_METATYPE(FontType)

class TestCompressedWriter : public QObject
{
    Q_OBJECT

private slots:
    void codecRoundTrip_data();
    void codecRoundTrip();
    void summaryAddsUp_data();
    void summaryAddsUp();
    void imageIsLaidOutAsStated_data();
    void imageIsLaidOutAsStated();
    void sameOperationsAsInternal_data();
    void sameOperationsAsInternal();
    void orderOfTheTextChangesNothing_data();
    void orderOfTheTextChangesNothing();
    void externalRefusesAsTheExternalType();
    void layoutOfAFontModel_data();
    void layoutOfAFontModel();
};

void TestCompressedWriter::codecRoundTrip_data()
{
    QTest::addColumn<int>("bppIndex");
    QTest::addColumn<bool>("noise");

    for (int bppIndex : { 0, 1, 2 }) {
        QTest::addRow("%d bpp, glyphs", bppForIndex(bppIndex)) << bppIndex << false;
        QTest::addRow("%d bpp, glyphs and noise", bppForIndex(bppIndex)) << bppIndex << true;
    }
}

// Every glyph (and boxes of random levels, which the model predicts badly) decodes back to its
// packed rows; the in-place buffer the encoder reports is the one decoding finds, and no larger
// than the rows and the data need.
void TestCompressedWriter::codecRoundTrip()
{
    QFETCH(int, bppIndex);
    QFETCH(bool, noise);
    const int bpp = bppForIndex(bppIndex);

    std::vector<Box> boxes = sampledBoxes(
        compressedRequest(QStringLiteral("█gjpq") + spreadHanzi(), FontType::Compressed, bppIndex));
    QVERIFY(boxes.size() > 400);
    std::mt19937 random(7);
    if (noise) {
        for (int k = 0; k < 40; ++k) {
            Box b { 1 + int(random() % 40), 1 + int(random() % 30), {} };
            for (int p = 0; p < b.width * b.height; ++p)
                b.levels.push_back(uint8_t(random() % (1u << bpp)));
            boxes.push_back(b);
        }
    }
    GlyphCodec::ModelBuilder builder(bpp);
    for (const Box &b : boxes)
        builder.add(b.levels.data(), b.width, b.height);
    const GlyphCodec::Model model = builder.build();

    std::size_t codedBytes = 0, packedBytes = 0;
    for (const Box &b : boxes) {
        std::size_t inPlace = 0;
        const std::vector<uint8_t> data
            = GlyphCodec::encode(model, b.levels.data(), b.width, b.height, &inPlace);
        const std::vector<uint8_t> rows = packed(b, bpp);
        std::vector<uint8_t> out(rows.size() + 1, 0xa5);
        QCOMPARE(GlyphCodec::decode(model, data.data(), data.size(), b.width, b.height,
                     out.data()),
            rows.size());
        QCOMPARE(out.back(), uint8_t(0xa5));
        out.pop_back();
        QVERIFY(out == rows);
        if (b.width == 0)
            continue;
        QCOMPARE(inPlace, GlyphCodec::inPlaceBuffer(model, data, b.width, b.height));
        QVERIFY(inPlace >= rows.size() && inPlace >= data.size());
        QVERIFY(inPlace <= rows.size() + data.size());
        // Decoded in place: the data at the end of a buffer of that size.
        std::vector<uint8_t> buffer(inPlace, 0);
        std::copy(data.begin(), data.end(), buffer.end() - std::ptrdiff_t(data.size()));
        GlyphCodec::decode(model, buffer.data() + inPlace - data.size(), data.size(), b.width,
            b.height, buffer.data());
        QVERIFY(std::equal(rows.begin(), rows.end(), buffer.begin()));
        codedBytes += data.size();
        packedBytes += rows.size();
    }
    // The glyphs shrink: a context model that predicts nothing would not.
    if (!noise)
        QVERIFY2(codedBytes * 10 < packedBytes * 8,
            qPrintable(QStringLiteral("%1 of %2").arg(codedBytes).arg(packedBytes)));
}

void TestCompressedWriter::summaryAddsUp_data()
{
    QTest::addColumn<FontType>("type");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("bppIndex");

    QTest::newRow("internal, 1 bpp") << FontType::Compressed << spreadHanzi() << 0;
    QTest::newRow("internal, 4 bpp, control characters")
        << FontType::Compressed << QStringLiteral("\t中\n") + spreadHanzi() << 2;
    QTest::newRow("internal, only blanks") << FontType::Compressed << QStringLiteral(" \u3000") << 1;
    QTest::newRow("external, 2 bpp") << FontType::ExternalCompressed << spreadHanzi() << 1;
}

// The header comment names the type and the glyph count, its figures add up, the shared buffer
// is declared with the size it states, and that size holds the largest glyph.
void TestCompressedWriter::summaryAddsUp()
{
    QFETCH(FontType, type);
    QFETCH(QString, text);
    QFETCH(int, bppIndex);

    const ConversionRequest request = compressedRequest(text, type, bppIndex);
    const ConversionResult result = writeFontSource(request);
    QCOMPARE(result.status, Status::Done);
    int glyphs = 0;
    for (QChar ch : conversionCharacters(text, true))
        glyphs += ch.unicode() >= 0x20 ? 1 : 0;

    const QRegularExpression count(
        QStringLiteral("\\n \\* %1: ([0-9,]+) glyphs, ").arg(fontTypeText(request.type)));
    const QRegularExpressionMatch m = count.match(result.text);
    QVERIFY2(m.hasMatch(), qPrintable(result.text.left(2000)));
    QCOMPARE(m.captured(1).remove(QLatin1Char(',')).toInt(), glyphs);

    const QRegularExpression ram(
        QStringLiteral("RAM: zFont_buf, ([0-9]+) bytes.* It is shared"),
        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch r = ram.match(result.text);
    QVERIFY(r.hasMatch());
    const int buffer = r.captured(1).toInt();
    QVERIFY(result.text.contains(QStringLiteral("static u8 zFont_buf[%1];").arg(buffer)));
    const int bpp = bppForIndex(bppIndex);
    int largest = 1;
    for (const Box &b : sampledBoxes(request))
        largest = qMax(largest, GlyphCodec::rowBytes(b.width, bpp) * b.height);
    QVERIFY(buffer >= largest);
    if (type == FontType::Compressed)
        QCOMPARE(buffer, largest);

    if (type == FontType::Compressed) {
        std::map<QString, qint64> stated;
        const QRegularExpression figure(QStringLiteral(
            "\\n \\*   (bitmaps|glyph table|boxes|codes|model|decoder|in all) +([0-9,]+)"));
        auto figures = figure.globalMatch(result.text);
        while (figures.hasNext()) {
            const QRegularExpressionMatch f = figures.next();
            stated[f.captured(1)] = f.captured(2).remove(QLatin1Char(',')).toLongLong();
        }
        QCOMPARE(int(stated.size()), 7);
        QCOMPARE(stated["in all"],
            stated["bitmaps"] + stated["glyph table"] + stated["boxes"] + stated["codes"]
                + stated["model"] + stated["decoder"]);
        // The model's arrays as declared.
        qint64 model = 0;
        const QRegularExpression array(
            QStringLiteral("\\nstatic const (u8|u16) zFont_(Model|Guess|Slot|Class)\\[([0-9]+)\\] = \\{"));
        auto arrays = array.globalMatch(result.text);
        while (arrays.hasNext()) {
            const QRegularExpressionMatch a = arrays.next();
            model += a.captured(3).toLongLong() * (a.captured(1) == QLatin1String("u16") ? 2 : 1);
        }
        QVERIFY(model > 0);
        QCOMPARE(stated["model"], model);
    }
}

void TestCompressedWriter::imageIsLaidOutAsStated_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("bppIndex");

    QTest::newRow("1 bpp") << spreadHanzi() << 0;
    QTest::newRow("4 bpp, blanks") << QStringLiteral(" \u3000") + spreadHanzi(97) << 2;
}

// The image's header, records and coded boxes agree with each other and with the C file.
void TestCompressedWriter::imageIsLaidOutAsStated()
{
    QFETCH(QString, text);
    QFETCH(int, bppIndex);

    const ConversionResult result
        = writeFontSource(compressedRequest(text, FontType::ExternalCompressed, bppIndex));
    QCOMPARE(result.status, Status::Done);
    const QByteArray &image = result.binary;
    QVERIFY(image.startsWith("QVEZ"));
    QCOMPARE(le(image, 4, 2), quint32(CompressedImage::FormatVersion));
    const int count = int(le(image, 6, 2));
    QCOMPARE(le(image, 8, 4), quint32(image.size()));
    QCOMPARE(le(image, 12, 4),
        crc32Of(image.constData() + CompressedImage::HeaderSize,
            image.size() - CompressedImage::HeaderSize));
    QVERIFY(result.text.contains(QStringLiteral("#define zFont_GLYPHS %1UL").arg(count)));
    QVERIFY(result.text.contains(QStringLiteral("#define zFont_SIZE %1UL").arg(image.size())));

    const QRegularExpressionMatch record
        = QRegularExpression(QStringLiteral("one ([0-9]+)-byte record per 32 glyphs"))
              .match(result.text);
    QVERIFY(record.hasMatch());
    const int recordBytes = record.captured(1).toInt();
    const int entry = (recordBytes - 4) / 32;
    QCOMPARE(recordBytes, 4 + 32 * entry);
    QVERIFY(entry == 2); // a one-byte box index and a one-byte size at 12 pt
    const int blocks = (count + 31) / 32;
    const qint64 dataStart = CompressedImage::HeaderSize + qint64(blocks - 1) * recordBytes + 4
        + qint64(count - (blocks - 1) * 32) * entry;
    // The coded boxes follow the records without a gap, each block's offset is the sum of the
    // sizes before it, and the last box ends at the end of the image.
    qint64 offset = dataStart;
    int inked = 0;
    for (int g = 0; g < count; ++g) {
        const qint64 at = CompressedImage::HeaderSize + qint64(g / 32) * recordBytes;
        if (g % 32 == 0)
            QCOMPARE(qint64(le(image, at, 4)), offset);
        const int size = uchar(image.at(at + 4 + (g % 32) * entry + 1));
        inked += size > 0 ? 1 : 0;
        offset += size;
    }
    QCOMPARE(offset, qint64(image.size()));
    QVERIFY(inked > count / 2);
}

void TestCompressedWriter::sameOperationsAsInternal_data()
{
    QTest::addColumn<FontType>("type");
    QTest::newRow("压缩内部字体") << FontType::Compressed;
    QTest::newRow("压缩外部字体") << FontType::ExternalCompressed;
}

// The five operations, the handle and the init function keep their names, order and types.
void TestCompressedWriter::sameOperationsAsInternal()
{
    QFETCH(FontType, type);
    ConversionRequest r = compressedRequest(QStringLiteral("中"), type);
    const QString compressed = writeFontSource(r).text;
    r.type = FontType::Internal;
    const QString internal = writeFontSource(r).text;
    const QRegularExpression interface(QStringLiteral(
        "^(static +BOOL __\\w+\\(.*\\)|static const FONT_OPS font_xft_ops = \\{|    __\\w+,|"
        "HFONT \\w+;|void \\w+_init\\(void\\)|    \\w+ = CreateFont\\(.*\\);|//end font)$"));
    const auto interfaceLines = [&interface](const QString &text) {
        QStringList found;
        for (const QString &line : text.split(QLatin1Char('\n'))) {
            if (interface.match(line).hasMatch())
                found << line;
        }
        return found;
    };
    const QStringList expected = interfaceLines(internal);
    QCOMPARE(expected.size(), 15);
    QCOMPARE(interfaceLines(compressed), expected);
    QVERIFY(compressed.contains(QStringLiteral("//字体类型：") + fontTypeText(type) + '\n'));
}

void TestCompressedWriter::orderOfTheTextChangesNothing_data()
{
    sameOperationsAsInternal_data();
}

void TestCompressedWriter::orderOfTheTextChangesNothing()
{
    QFETCH(FontType, type);
    const ConversionResult forward
        = writeFontSource(compressedRequest(QStringLiteral("一二三四五"), type));
    const ConversionResult backward
        = writeFontSource(compressedRequest(QStringLiteral("五四三二一"), type));
    QCOMPARE(forward.status, Status::Done);
    QCOMPARE(backward.binary, forward.binary);
    QCOMPARE(backward.text, forward.text);
}

// The external compressed type takes the read function's texts as the external type does.
void TestCompressedWriter::externalRefusesAsTheExternalType()
{
    ConversionRequest request = compressedRequest(QStringLiteral("字"), FontType::ExternalCompressed);
    for (const QString &fun : { QString(), QStringLiteral("read(); }"),
             QStringLiteral("memcpy(g_font_buf,pFontAddr+offset,size;") }) {
        request.funText = fun;
        ConversionRequest external = request;
        external.type = FontType::External;
        const ConversionResult result = writeFontSource(request);
        QCOMPARE(result.status, Status::TooLarge);
        QVERIFY(result.text.isEmpty() && result.binary.isEmpty());
        QCOMPARE(result.message, writeFontSource(external).message);
    }
}

void TestCompressedWriter::layoutOfAFontModel_data()
{
    QTest::addColumn<int>("bppIndex");
    QTest::addColumn<bool>("external");
    for (int bppIndex : { 0, 1, 2 }) {
        QTest::addRow("internal, %d bpp", 1 << bppIndex) << bppIndex << false;
        QTest::addRow("external, %d bpp", 1 << bppIndex) << bppIndex << true;
    }
}

// The layout alone, from a font model: every found glyph in code order with its coded box (which
// decodes to the model's packed box), each distinct box once, the offsets of every 32nd glyph
// and of the 8th, 16th and 24th after it, and the three kinds of page: the ASCII block as a
// bitmap, a few hanzi as a list of low bytes, and a whole page of 256 codes.
void TestCompressedWriter::layoutOfAFontModel()
{
    QFETCH(int, bppIndex);
    QFETCH(bool, external);
    QString text = QStringLiteral("中丰丹为主");
    for (int code = 0x4f00; code <= 0x4fff; ++code)
        text.append(QChar(code));
    GlyphPlan plan;
    const std::unique_ptr<FontModel> model
        = drawnModel(compressedRequest(text, FontType::Compressed, bppIndex), plan);
    QVERIFY(model);
    const Compressed::Layout layout = Compressed::layOut(*model, external, nullptr);
    const int bpp = 1 << bppIndex;
    QCOMPARE(layout.bpp, bpp);
    QCOMPARE(int(layout.glyphs.size()), model->foundCount());

    qint64 offset = 0;
    std::set<std::array<int, 5>> distinct;
    for (std::size_t i = 0; i < layout.glyphs.size(); ++i) {
        const Compressed::CodedGlyph &g = layout.glyphs[i];
        const FontModel::Glyph &found = model->foundGlyph(int(i));
        QCOMPARE(g.code, found.code);
        QVERIFY(i == 0 || layout.glyphs[i - 1].code < g.code);
        QCOMPARE(g.coded, offset);
        QCOMPARE(layout.sizes[i], g.codedSize);
        if (i % CompressedImage::BlockGlyphs == 0)
            QCOMPARE(layout.blockOffsets[i / CompressedImage::BlockGlyphs], offset);
        else if (i % 8 == 0)
            QCOMPARE(layout.eighths[i / CompressedImage::BlockGlyphs * 3 + i % 32 / 8 - 1],
                offset - layout.blockOffsets[i / CompressedImage::BlockGlyphs]);
        const std::array<int, 5> box { g.advance, g.box.left, g.box.top, g.box.width,
            g.box.height };
        QCOMPARE(layout.boxes[std::size_t(layout.boxOf[i])], box);
        distinct.insert(box);
        if (!g.box.isEmpty()) {
            const int bytes = GlyphCodec::rowBytes(g.box.width, bpp) * g.box.height;
            std::vector<uint8_t> decoded(std::size_t(bytes) + 8, 0xee);
            QCOMPARE(int(GlyphCodec::decode(layout.model, layout.coded.data() + g.coded,
                         std::size_t(g.codedSize), g.box.width, g.box.height, decoded.data())),
                bytes);
            QVERIFY2(std::equal(decoded.begin(), decoded.begin() + bytes, model->bitmap(found)),
                qPrintable(QStringLiteral("U+%1").arg(g.code, 4, 16, QLatin1Char('0'))));
        }
        offset += g.codedSize;
    }
    QCOMPARE(layout.codedBytes(), offset);
    QCOMPARE(qint64(layout.coded.size()), offset);
    QCOMPARE(layout.boxes.size(), distinct.size());
    QCOMPARE(layout.boxBytes, layout.boxes.size() > 256 ? 2 : 1);

    // Page 0x00 (the ASCII block): a bitmap; 0x4e: a list; 0x4f: whole.
    QCOMPARE(int(layout.pages.size()), 3);
    const int highs[] = { 0x00, 0x4e, 0x4f };
    int first = 0;
    for (int k = 0; k < 3; ++k) {
        const Compressed::Page &page = layout.pages[std::size_t(k)];
        QCOMPARE(page.high, highs[k]);
        QCOMPARE(page.first, first);
        std::set<int> lows;
        for (int i = page.first; i < page.first + page.count; ++i) {
            QCOMPARE(layout.glyphs[std::size_t(i)].code >> 8, page.high);
            lows.insert(layout.glyphs[std::size_t(i)].code & 0xff);
        }
        if (page.count < Compressed::ListLimit) {
            QCOMPARE(page.high, 0x4e);
            const std::set<int> listed(layout.lows.begin() + page.data,
                layout.lows.begin() + page.data + page.count);
            QCOMPARE(listed, lows);
        } else if (page.count < 256) {
            QCOMPARE(page.high, 0x00);
            std::set<int> set;
            for (int low = 0; low < 256; ++low)
                if (layout.bitWords[std::size_t(page.data + low / 32)] >> (low % 32) & 1)
                    set.insert(low);
            QCOMPARE(set, lows);
        } else {
            QCOMPARE(page.high, 0x4f);
            QCOMPARE(page.count, 256);
        }
        first += page.count;
    }
    QCOMPARE(first, int(layout.glyphs.size()));

    // The arrays' bytes: the coded boxes and the entries are in the C file of the internal type
    // only.
    const Compressed::CompressedBytes bytes = Compressed::compressedBytes(layout, external);
    QCOMPARE(bytes.bitmaps, external ? 0 : qMax<qint64>(1, offset));
    QCOMPARE(bytes.entries == 0, external);
    QCOMPARE(bytes.boxes, qint64(layout.boxes.size()) * 5);
    QCOMPARE(bytes.model, qint64(layout.model.tableBytes()) + (bpp == 4 ? 16 : 0));
}

QTEST_MAIN(TestCompressedWriter)
#include "tst_compressedwriter.moc"
