// The compressed types' C decoder (the template writers/compressed/decoder.c) against the C++
// coder: a harness built once for each decoder, under AddressSanitizer and UBSan, decodes what
// GlyphCodec codes (random glyphs and drawn ones, each model sound) back to the glyphs' rows, and
// damaged data (flipped bits, cut short, made longer, scrambled) to the rows GlyphCodec's own
// decoder gives, reading nothing past a glyph's data and writing nothing past its rows; a
// damaged model is found unsound.
#include "glyphcodec.h"
#include "programrun.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <vector>

namespace {

// One level per pixel, row after row without padding, so pixel (x, y) is at y * width + x. Levels
// run from 0 to the top level of the bit depth.
struct Glyph
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> levels;
};

// One glyph as the harness receives it. The data may have been damaged after coding, and expected
// then holds what the C++ decoder makes of the damaged bytes.
struct Coded
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> data;
    std::vector<uint8_t> expected; // packed rows
};

enum class Damage { None, FlippedBits, Truncated, Longer, Scrambled };

// Packs rows without the codec's decoder, to give that decoder something independent to be
// compared with. Each row starts on a new byte, with the leftmost pixel in the highest bits.
std::vector<uint8_t> packed(const Glyph &g, int bpp)
{
    const int line = GlyphCodec::rowBytes(g.width, bpp);
    std::vector<uint8_t> rows(std::size_t(line) * g.height, 0);
    for (int y = 0; y < g.height; ++y) {
        for (int x = 0; x < g.width; ++x) {
            const int bit = x * bpp;
            // At 2 bpp pixel 5 starts at bit 10, which is byte 1 with a shift of 8 - 2 - 2 = 4.
            // Depths of 1, 2 and 4 divide 8, so a pixel never straddles two bytes; OR works
            // because the rows start as zeros.
            rows[std::size_t(y) * line + bit / 8]
                |= uint8_t(g.levels[std::size_t(y) * g.width + x] << (8 - bpp - bit % 8));
        }
    }
    return rows;
}

// Blobs of ink: runs of the top level and of random levels between empty stretches.
std::vector<Glyph> randomGlyphs(int bpp, int maxWidth, int count, quint32 seed)
{
    // The seed is given by the caller, so a failing run can be repeated with the same glyphs.
    QRandomGenerator random(seed);
    const int top = (1 << bpp) - 1;
    std::vector<Glyph> glyphs;
    for (int i = 0; i < count; ++i) {
        Glyph g;
        // Adding one rules out empty boxes. Both sizes must also fit the single byte harnessFile
        // gives them.
        g.width = 1 + int(random.bounded(maxWidth));
        g.height = 1 + int(random.bounded(40));
        g.levels.resize(std::size_t(g.width) * g.height);
        int run = 0;
        uint8_t level = 0;
        for (uint8_t &value : g.levels) {
            // The test comes before the decrement, so a drawn run of 3 covers this pixel and three
            // more: runs are 1 to 8 pixels long. They carry on across the end of a row.
            if (run-- <= 0) {
                run = int(random.bounded(8));
                const quint32 kind = random.bounded(4);
                // A quarter of the runs are empty, a quarter have the top level, and the rest take
                // a random level, which may be either of those again.
                level = kind == 0 ? 0 : kind == 1 ? uint8_t(top) : uint8_t(random.bounded(top + 1));
            }
            value = level;
        }
        glyphs.push_back(g);
    }
    return glyphs;
}

// Characters drawn with the setup's fonts, cropped to their ink and brought to bpp levels.
std::vector<Glyph> drawnGlyphs(int bpp, int maxWidth)
{
    std::vector<Glyph> glyphs;
    const int top = (1 << bpp) - 1;
    const struct {
        const char *family;
        int pixels;
        const char *text;
    } sets[] = {
        { "WenQuanYi Micro Hei", 16, "中文字体工具編碼龍鬱" },
        { "WenQuanYi Micro Hei", 26, "繁體字" },
        { "DejaVu Sans", 20, "AgW@%&ß" },
    };
    for (const auto &set : sets) {
        QFont font(QString::fromLatin1(set.family));
        font.setPixelSize(set.pixels);
        for (const QChar ch : QString::fromUtf8(set.text)) {
            // The canvas is twice the pixel size each way, which leaves room around the centred
            // character.
            QImage image(set.pixels * 2, set.pixels * 2, QImage::Format_Grayscale8);
            image.fill(0);
            QPainter painter(&image);
            painter.setFont(font);
            painter.setPen(Qt::white);
            painter.drawText(image.rect(), Qt::AlignCenter, QString(ch));
            painter.end();
            // The bounds start inside out, so the first inked pixel sets all four; right stays -1
            // if there is none.
            int left = image.width(), right = -1, upper = image.height(), lower = -1;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    // The same rounding down decides what is ink and which level is stored, so
                    // faint edges that would become 0 are cropped away. At 2 bpp a grey of 84
                    // gives 0 and 85 gives 1; at 1 bpp just 255 counts.
                    if (image.constScanLine(y)[x] * top / 255 > 0) {
                        left = qMin(left, x);
                        right = qMax(right, x);
                        upper = qMin(upper, y);
                        lower = qMax(lower, y);
                    }
                }
            }
            if (right < 0)
                continue;
            Glyph g;
            // Too wide a glyph loses its right side, since the decoder is built for boxes up to
            // maxWidth.
            g.width = qMin(right - left + 1, maxWidth);
            g.height = lower - upper + 1;
            for (int y = upper; y <= lower; ++y) {
                for (int x = left; x < left + g.width; ++x)
                    g.levels.push_back(uint8_t(image.constScanLine(y)[x] * top / 255));
            }
            glyphs.push_back(g);
        }
    }
    return glyphs;
}

void damage(std::vector<uint8_t> &data, Damage how, QRandomGenerator &random)
{
    switch (how) {
    case Damage::None:
        break;
    case Damage::FlippedBits:
        // The same bit may be drawn twice and flip back. Empty data is left alone, having no byte
        // to index.
        for (int k = 0; k < 3 && !data.empty(); ++k)
            data[random.bounded(quint32(data.size()))] ^= uint8_t(1u << random.bounded(8));
        break;
    case Damage::Truncated:
        // The half is rounded down, so five bytes become two and a single byte becomes none.
        data.resize(data.size() / 2);
        break;
    case Damage::Longer:
        for (int k = 0; k < 8; ++k)
            data.push_back(uint8_t(random.bounded(256)));
        break;
    case Damage::Scrambled:
        for (uint8_t &byte : data)
            byte = uint8_t(random.bounded(256));
        break;
    }
}

// Writes the lowest byte first whatever the host's byte order: 4096 in two bytes is 00 10.
void putLe(QByteArray &out, quint32 value, int bytes)
{
    for (int k = 0; k < bytes; ++k)
        out += char((value >> (8 * k)) & 0xff);
}

// The harness's file: the model's tables as the writer lays them out (an identity slot map for
// a model where every context has its own slot), then the glyphs.
QByteArray harnessFile(const GlyphCodec::Model &model, bool sound, const std::vector<Coded> &glyphs)
{
    const int symbols = GlyphCodec::symbolCount(model.bpp);
    QByteArray out;
    putLe(out, quint32(model.slotCount), 2);
    // The verdict the harness should reach about the model travels in the file with it.
    putLe(out, sound ? 1 : 0, 1);
    // Each slot takes as many two-byte values as there are symbols: 4096, then its cumulative
    // values except the last. With 16 symbols that is 4096 and 15 others.
    for (int c = 0; c < model.slotCount; ++c) {
        putLe(out, 4096, 2);
        for (int k = 0; k + 1 < symbols; ++k)
            putLe(out, model.cumulative[std::size_t(c) * symbols + k], 2);
    }
    // One more 4096 closes the table, so three slots of 16 symbols make 49 values.
    putLe(out, 4096, 2);
    // A slot number gets one byte per context. An empty slotOf means that context c uses slot c,
    // and the map is written out all the same.
    for (int c = 0; c < GlyphCodec::Contexts; ++c)
        putLe(out, model.slotOf.empty() ? quint32(c) : model.slotOf[std::size_t(c)], 1);
    // Nothing in the file says whether guesses follow; the reader has to know it from the bit
    // depth it was built for.
    if (symbols == 16) {
        for (uint8_t guess : model.guess)
            putLe(out, guess, 1);
    }
    putLe(out, quint32(glyphs.size()), 4);
    for (const Coded &g : glyphs) {
        // The expected rows carry no length of their own, so their size has to follow from the
        // width, the height and the bit depth.
        putLe(out, quint32(g.width), 1);
        putLe(out, quint32(g.height), 1);
        putLe(out, quint32(g.data.size()), 4);
        out.append(reinterpret_cast<const char *>(g.data.data()), int(g.data.size()));
        out.append(reinterpret_cast<const char *>(g.expected.data()), int(g.expected.size()));
    }
    return out;
}

} // namespace

Q_DECLARE_METATYPE(Damage)

class TestDecoder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void decodesWhatTheCoderCodes_data();
    void decodesWhatTheCoderCodes();

private:
    QString m_gcc;
};

// Skipping here skips the tests of the class as well, since nothing can be checked without a
// compiler for the harness.
void TestDecoder::initTestCase()
{
    m_gcc = QStandardPaths::findExecutable(QStringLiteral("gcc"));
    if (m_gcc.isEmpty())
        QSKIP("gcc is not installed");
}

void TestDecoder::decodesWhatTheCoderCodes_data()
{
    QTest::addColumn<int>("bpp");
    QTest::addColumn<int>("maxWidth"); // the widest box: up to 28 the 1 bpp decoder is the narrow one
    QTest::newRow("1 bpp, boxes up to 28 pixels wide") << 1 << 28;
    QTest::newRow("1 bpp, wider boxes") << 1 << 90;
    QTest::newRow("2 bpp") << 2 << 90;
    QTest::newRow("4 bpp") << 4 << 90;
}

void TestDecoder::decodesWhatTheCoderCodes()
{
    QFETCH(int, bpp);
    QFETCH(int, maxWidth);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());

    // The decoder's placeholders for the bit depth; the slots are the file's.
    QStringList classTable;
    // Packs the same classes as the table, two bits per level: level 3 lands in bits 6 and 7,
    // level 15 in bits 30 and 31. Levels above the top stay 0 in both forms.
    quint32 classes = 0;
    for (int level = 0; level < 16; ++level) {
        const int top = (1 << bpp) - 1;
        const int c = level <= top ? GlyphCodec::levelClass(level, bpp) : 0;
        classTable << QString::number(c);
        if (level <= top)
            classes |= quint32(c) << (2 * level);
    }
    const QString writers = QStringLiteral(FONTGEN_TEST_DATA "/../../writers/compressed");
    const QString harness = dir.filePath(QStringLiteral("harness"));
    // Not recovering from a sanitizer's finding makes the harness exit with an error, which is how
    // a stray read or write reaches run.ok().
    const QStringList flags { QStringLiteral("-std=c99"), QStringLiteral("-Wall"),
        QStringLiteral("-Wextra"), QStringLiteral("-pedantic-errors"), QStringLiteral("-Werror"),
        QStringLiteral("-g"), QStringLiteral("-O1"), QStringLiteral("-fsanitize=address,undefined"),
        QStringLiteral("-fno-sanitize-recover=all"), QStringLiteral("-fno-omit-frame-pointer"),
        QStringLiteral("-I" FONTGEN_TEST_DATA "/roundtrip"), QStringLiteral("-I") + writers,
        QStringLiteral("-DQV_BPP=%1").arg(bpp), QStringLiteral("-DQV_MAXWIDTH=%1").arg(maxWidth),
        QStringLiteral("-DQV_SLOTS=qv_slots"),
        QStringLiteral("-DQV_CLASSTABLE=") + classTable.join(QLatin1Char(',')),
        QStringLiteral("-DQV_CLASSES=0x%1UL").arg(classes, 0, 16),
        QStringLiteral(FONTGEN_TEST_DATA "/decoder/harness.c"), QStringLiteral("-o"), harness };
    const ProgramRun build = runProgram(m_gcc, flags, dir.path());
    QVERIFY2(build.ok(), build.output.constData());

    // Returns an empty string on success and a message otherwise. QVERIFY can't be used inside,
    // because it returns without a value; the callers check the string.
    const auto decode = [&](const char *what, const GlyphCodec::Model &model, bool sound,
                            const std::vector<Coded> &glyphs) {
        const QString file = dir.filePath(QString::fromLatin1(what).replace(' ', '_'));
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(harnessFile(model, sound, glyphs)) < 0)
            return QStringLiteral("%1: cannot write %2").arg(QLatin1String(what), file);
        // Closing flushes the file before the harness, a separate process, opens it.
        out.close();
        const ProgramRun run = runProgram(harness, { file }, dir.path());
        // A clean exit isn't enough: the harness must also report the full number of glyphs, so
        // stopping early counts as a failure.
        const QByteArray done = QByteArray::number(qulonglong(glyphs.size())) + " glyphs decoded";
        if (!run.ok() || !run.output.contains(done))
            return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromUtf8(run.output));
        return QString();
    };

    // A model of few glyphs (slots shared) and one of many (a slot of its own for most contexts).
    const struct {
        const char *name;
        std::vector<Glyph> glyphs;
    } sets[] = {
        { "few random glyphs", randomGlyphs(bpp, maxWidth, 6, 7) },
        { "many random glyphs", randomGlyphs(bpp, maxWidth, 400, 11) },
        { "drawn glyphs", drawnGlyphs(bpp, maxWidth) },
    };
    // One generator serves all sets in turn, so the damages repeat from run to run but change if
    // sets or kinds of damage are reordered.
    QRandomGenerator random(3);
    for (const auto &set : sets) {
        // The builder has to see all glyphs of the set before build(), as the model is made from
        // their statistics.
        GlyphCodec::ModelBuilder builder(bpp);
        for (const Glyph &g : set.glyphs)
            builder.add(g.levels.data(), g.width, g.height);
        const GlyphCodec::Model model = builder.build();
        for (Damage how : { Damage::None, Damage::FlippedBits, Damage::Truncated, Damage::Longer,
                 Damage::Scrambled }) {
            std::vector<Coded> coded;
            for (const Glyph &g : set.glyphs) {
                Coded c;
                c.width = g.width;
                c.height = g.height;
                // Coding afresh for each kind of damage keeps the damages from adding up.
                c.data = GlyphCodec::encode(model, g.levels.data(), g.width, g.height);
                // The damage must come before the C++ decoding, so that both decoders work from
                // the same bytes.
                damage(c.data, how, random);
                // The decoder gets no size for its output, so the buffer must already hold all the
                // rows.
                c.expected.resize(std::size_t(GlyphCodec::rowBytes(g.width, bpp)) * g.height);
                GlyphCodec::decode(model, c.data.data(), c.data.size(), g.width, g.height,
                    c.expected.data());
                // Undamaged data is the one case where the right rows are known beforehand. For
                // the others the two decoders are held to each other.
                if (how == Damage::None)
                    QCOMPARE(c.expected, packed(g, bpp)); // the C++ decoder itself
                coded.push_back(c);
            }
            // The kind appears as its number in the enum: "drawn glyphs, damage 2" is the
            // truncated data.
            const QString what = QStringLiteral("%1, damage %2").arg(QLatin1String(set.name)).arg(int(how));
            const QString fault = decode(qPrintable(what), model, true, coded);
            QVERIFY2(fault.isEmpty(), qPrintable(fault));
        }
        // A damaged model is found unsound: a slot's first entry, a frequency past 4096.
        GlyphCodec::Model damaged = model;
        damaged.cumulative[1] = 4097;
        // With no glyphs in the file, the verdict on the model is all that is tested.
        QString fault = decode("a frequency past 4096", damaged, false, {});
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        if (GlyphCodec::symbolCount(bpp) == 16) {
            damaged = model;
            // Guesses are symbols from 0 to 15, so 16 is the first value out of range.
            damaged.guess[5] = 16;
            fault = decode("a guess past the symbols", damaged, false, {});
            QVERIFY2(fault.isEmpty(), qPrintable(fault));
        }
        if (!model.slotOf.empty()) {
            // Starting again from the intact model leaves the slot map as the sole fault, so an
            // earlier change can't be what gets noticed.
            damaged = model;
            // Slots count from 0, so the slot count itself is the first number past the end.
            damaged.slotOf[9] = uint8_t(model.slotCount);
            fault = decode("a slot past the model", damaged, false, {});
            QVERIFY2(fault.isEmpty(), qPrintable(fault));
        }
    }
}

// A full GUI application is needed here because drawnGlyphs uses fonts and a painter.
QTEST_MAIN(TestDecoder)
#include "tst_decoder.moc"
