// The table of output types, the names each type reserves, and the font model the writers and
// the flash sizes read.
#include "fontsource/fontmodel.h"
#include "fontsource/fontsourcewriter.h"
#include "fontsource/fonttype.h"
#include "glyph/glyphsampler.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

ConversionRequest request(const QString &text, FontType type, int bppIndex = 0)
{
    ConversionRequest r;
    r.text = text;
    r.font = QFont(QStringLiteral("WenQuanYi Micro Hei"));
    r.font.setPointSize(12);
    r.bppIndex = bppIndex;
    r.type = type;
    r.funText = QStringLiteral("memcpy(g_font_buf,pFontAddr+offset,size);");
    return r;
}

// Runs gcc on a source file; true when it compiled.
bool compiles(
    const QString &gcc, const QString &source, const QString &standard, QByteArray &output)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(gcc,
        { QStringLiteral("-std=") + standard, QStringLiteral("-fsyntax-only"),
            QStringLiteral("-I") + QStringLiteral(FONTGEN_TEST_DATA "/roundtrip"), source });
    process.waitForFinished(60000);
    output = process.readAll();
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace

class TestFontTypes : public QObject
{
    Q_OBJECT

private slots:
    void typeTable();
    void reservedNames_data();
    void reservedNames();
    void modelKeepsTheInk_data();
    void modelKeepsTheInk();
};

// Every row is found by its settings value and its keyword, in selector order; the keywords are
// what --type and CMake's TYPE can pass, and the texts are those of the selector.
void TestFontTypes::typeTable()
{
    const std::vector<const FontTypeInfo *> &types = fontTypes();
    QVERIFY(!types.empty());
    QSet<int> values;
    QSet<QString> keywords;
    QStringList listed;
    const QRegularExpression keywordShape(QStringLiteral("^[a-z][a-z0-9-]*$"));
    for (size_t i = 0; i < types.size(); ++i) {
        const FontTypeInfo &type = *types[i];
        const QString keyword = QLatin1String(type.keyword);
        QVERIFY2(keywordShape.match(keyword).hasMatch(), type.keyword);
        QVERIFY2(keyword != QLatin1String("help"), "--type help lists the types");
        QVERIFY(!values.contains(int(type.type)) && int(type.type) >= 0);
        QVERIFY(!keywords.contains(keyword));
        values << int(type.type);
        keywords << keyword;
        listed << keyword;
        QCOMPARE(fontTypeInfo(type.type), &type);
        QCOMPARE(fontTypeForKeyword(keyword), &type);
        QCOMPARE(fontTypeIndex(type.type), int(i));
        QCOMPARE(fontTypeText(type.type), type.fileText());
        QVERIFY(!type.fileText().isEmpty() && qstrlen(type.summary) > 0);
        QVERIFY(type.makeWriter && type.flashSize && type.reservedNames);
        QVERIFY(
            fontTypeHelp().split(QLatin1Char('\n'))[int(i)].startsWith(keyword + QLatin1Char(' ')));
    }
    QCOMPARE(fontTypeKeywordList().split(QRegularExpression(QStringLiteral(", | or "))), listed);
    QCOMPARE(fontTypeInfo(FontType(-1)), nullptr);
    QCOMPARE(fontTypeForKeyword(QStringLiteral("help")), nullptr);
    QCOMPARE(fontTypeIndex(FontType(1000)), -1);
    QCOMPARE(fontTypeText(FontType(1000)), types.front()->fileText());
    // The settings values the window has always written.
    QCOMPARE(QLatin1String(fontTypeInfo(FontType::Internal)->keyword), QLatin1String("internal"));
    QCOMPARE(QLatin1String(fontTypeInfo(FontType::Compact)->keyword), QLatin1String("compact"));
    QCOMPARE(QLatin1String(fontTypeInfo(FontType::External)->keyword), QLatin1String("external"));
}

// A name a type's file declares, or takes from a standard header it includes, is refused for that
// type: with it the file would not compile. The same name stays usable for a type whose file
// does not have it. A new type adds rows for the names of its own file.
void TestFontTypes::reservedNames_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("refusal"); // a part of the message; empty: converted

    const QString used = QStringLiteral("is a name the generated file already uses");
    const QString fromStringH = QStringLiteral("is a name from <string.h>");
    const auto row = [](const char *type, const char *name, const QString &refusal) {
        QTest::addRow("%s, %s", type, name) << type << name << refusal;
    };
    const char *const types[]
        = { "internal", "compact", "external", "compressed", "external-compressed" };
    // Each name with the types that refuse it, as a bit per type in the order above.
    const auto rows = [&](std::initializer_list<const char *> names, int refusedBy,
                          const QString &refusal) {
        for (const char *name : names) {
            for (int t = 0; t < 5; ++t)
                row(types[t], name, (refusedBy >> t & 1) ? refusal : QString());
        }
    };
    // From "Quorva.h" and the frame every type shares.
    rows({ "CreateFont", "font_xft_ops", "__draw_char", "QUORVA_H", "u8", "u16", "u32", "size_t",
             "ptrdiff_t", "wchar_t", "max_align_t" },
         0x1f, used);
    rows({ "GUI_CHARINFO", "GUI_FONT_PROP", "GUI_FONT", "__get_charinfo" }, 0x01, used);
    rows({ "GUI_CFONT", "GUI_CGLYPH", "GUI_CRANGE", "__get_glyph" }, 0x02, used);
    rows({ "__find_entry", "__read_entry" }, 0x04, used);
    rows({ "g_font_buf" }, 0x04, used); // only a parameter's name in the compressed one
    rows({ "__read_font" }, 0x14, used);
    rows({ "GUI_ZBOX", "__bit_count", "__find_glyph", "__decode" }, 0x18, used);
    rows({ "__glyph_box" }, 0x08, used);
    rows({ "__read_box" }, 0x10, used);
    rows({ "memcpy", "memcmp", "strlen", "strdup", "index" }, 0x14, fromStringH);
}

void TestFontTypes::reservedNames()
{
    QFETCH(QString, type);
    QFETCH(QString, name);
    QFETCH(QString, refusal);

    const FontTypeInfo *info = fontTypeForKeyword(type);
    QVERIFY(info);
    ConversionRequest r = request(QStringLiteral("中A"), info->type);
    r.fontName = name;
    const ConversionResult result = writeFontSource(r);
    if (refusal.isEmpty()) {
        QVERIFY2(result.status == ConversionResult::Status::Done, qPrintable(result.message));
    } else {
        QCOMPARE(result.status, ConversionResult::Status::InvalidRequest);
        QVERIFY2(result.message.contains(refusal), qPrintable(result.message));
        QVERIFY(result.message.contains(QStringLiteral("“%1”").arg(name)));
    }

    // The file with that name, made from one with a stand-in name: it compiles exactly when the
    // name is accepted.
    const QString gcc = QStandardPaths::findExecutable(QStringLiteral("gcc"));
    if (gcc.isEmpty())
        QSKIP("gcc is needed to compile the file");
    const QString standIn = QStringLiteral("qvStandIn");
    r.fontName = standIn;
    const ConversionResult made = writeFontSource(r);
    QCOMPARE(made.status, ConversionResult::Status::Done);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString source = dir.filePath(QStringLiteral("font.c"));
    QFile file(source);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QString(made.text).replace(standIn, name).toUtf8());
    file.close();
    // GNU mode, the default of gcc and arm-none-eabi-gcc, declares the most of <string.h>.
    QByteArray output;
    const bool built = compiles(gcc, source, QStringLiteral("gnu11"), output);
    QVERIFY2(built == refusal.isEmpty(), output.constData());
}

// The model keeps each found glyph's ink box packed at its bpp and the preview class of every
// pixel in it, whether drawn in one pass or in slices; the lookup order, runs and offsets follow
// the codes.
void TestFontTypes::modelKeepsTheInk_data()
{
    QTest::addColumn<int>("bppIndex");
    QTest::addColumn<int>("slice"); // glyphs drawn at a time
    QTest::newRow("1 bpp, one pass") << 0 << 1000;
    QTest::newRow("2 bpp, slices") << 1 << 7;
    QTest::newRow("4 bpp, slices") << 2 << 5;
}

void TestFontTypes::modelKeepsTheInk()
{
    QFETCH(int, bppIndex);
    QFETCH(int, slice);

    // Out of code order, with blanks and a control character the lookup leaves out.
    const ConversionRequest r
        = request(QStringLiteral("字中\t文 丁A一七\u3000体"), FontType::Compact, bppIndex);
    GlyphPlan plan;
    QString message;
    QCOMPARE(planGlyphs(r, plan, message), ConversionResult::Status::Done);
    FontModel model(plan, r.includeAscii, FontModel::InkPreview);
    for (int at = 0; at < plan.characters.size();)
        at = addGlyphs(model, plan, at, slice);
    QVERIFY(model.complete());
    model.finish(model.added());

    std::vector<SampledGlyph> sampled;
    runGlyphPass(plan, {}, [&](const SampledGlyph &glyph) { sampled.push_back(glyph); });
    QCOMPARE(int(model.glyphs().size()), plan.characters.size());
    QByteArray classes;
    int withInk = 0;
    for (size_t k = 0; k < sampled.size(); ++k) {
        const SampledGlyph &glyph = sampled[k];
        const FontModel::Glyph &kept = model.glyphs()[k];
        QCOMPARE(kept.code, glyph.character.unicode());
        QCOMPARE(kept.advance, glyph.advance);
        QCOMPARE(kept.found, glyph.character.unicode() >= 0x20);
        const GlyphBox box = inkBox(glyph);
        QCOMPARE(kept.box.left, box.left);
        QCOMPARE(kept.box.width, box.width);
        QCOMPARE(kept.box.height, box.height);
        if (!kept.found || box.isEmpty())
            continue;
        ++withInk;
        const QByteArray packed = packedBox(glyph, box, plan.bpp);
        QCOMPARE(
            QByteArray(reinterpret_cast<const char *>(model.bitmap(kept)), packed.size()), packed);
        model.previewClasses(kept, classes);
        QCOMPARE(classes.size(), box.width * box.height);
        for (int y = 0; y < box.height; ++y) {
            for (int x = 0; x < box.width; ++x) {
                const int coverage
                    = uchar(glyph.coverage.at((box.top + y) * glyph.advance + box.left + x));
                QCOMPARE(
                    QLatin1Char(".+%@"[int(classes.at(y * box.width + x))]), previewChar(coverage));
            }
        }
    }
    QVERIFY(withInk > 96);

    // The lookup order: codes ascending, the control character left out, offsets in that order.
    const std::vector<int> &byCode = model.byCode();
    QCOMPARE(model.leftOut(), 1);
    QCOMPARE(int(byCode.size()), plan.characters.size() - 1);
    qint64 offset = 0;
    for (size_t i = 0; i < byCode.size(); ++i) {
        const FontModel::Glyph &glyph = model.glyphs()[size_t(byCode[i])];
        if (i > 0)
            QVERIFY(model.glyphs()[size_t(byCode[i - 1])].code < glyph.code);
        if (glyph.box.isEmpty()) {
            QCOMPARE(model.bitmapOffset(int(i)), 0);
            continue;
        }
        QCOMPARE(model.bitmapOffset(int(i)), offset);
        offset += model.bitmapSize(glyph);
    }
    QCOMPARE(model.bitmapBytes(), offset);
    int inRuns = 0;
    for (const CodeRange &run : model.runs()) {
        QCOMPARE(run.firstGlyph, inRuns);
        inRuns += run.last - run.first + 1;
    }
    QCOMPARE(inRuns, int(byCode.size()));
}

QTEST_MAIN(TestFontTypes)
#include "tst_fonttypes.moc"
