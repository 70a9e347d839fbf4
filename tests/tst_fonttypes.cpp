// The table of output types, the names each type reserves, the font model the writers and the
// flash sizes read, and the licence comment that opens the files of the types besides internal.
#include "conversiondriver.h"
#include "fixedtext.h"
#include "fontmodel.h"
#include "fonttype.h"
#include "glyphsampler.h"
#include "programrun.h"
#include "sourcefonts.h"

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
bool compiles(const QString &gcc, const QString &source, const QString &standard,
    QByteArray &output, const QStringList &options = QStringList())
{
    const ProgramRun run = runProgram(gcc,
        options
            + QStringList { QStringLiteral("-std=") + standard, QStringLiteral("-fsyntax-only"),
                QStringLiteral("-I") + QStringLiteral(FONTGEN_TEST_DATA "/roundtrip"), source },
        QString(), 60000, Channels::Merged);
    output = run.output;
    return run.ok();
}

// The refusal of a name C reserves for the compiler and its library.
const QString ReservedByC = QStringLiteral("C reserves such names");
const QString LicenceHead = QStringLiteral("/* 许可/Licence:");
const QString CodeLine = QStringLiteral(
    " * 代码/Code: the code this tool writes into this file (decoders, lookups, glue) is yours to "
    "use without conditions.");
const QString DejaVuCopyright
    = QStringLiteral(" *   copyright: Copyright (c) 2003 by Bitstream, Inc. All Rights Reserved.");
const QString BitmapSongFile = QStringLiteral("/usr/share/fonts/X11/misc/wenquanyi_9pt.pcf");

// The lines of the comments between the header comment and the first line of C.
QStringList leadingComments(const QString &text)
{
    QStringList lines;
    const QStringList all = text.mid(FixedText::headerComment().size()).split(QLatin1Char('\n'));
    for (const QString &line : all) {
        if (!line.isEmpty() && !line.startsWith(QLatin1String("/*"))
            && !line.startsWith(QLatin1String(" *")))
            break;
        lines << line;
    }
    return lines;
}

} // namespace

Q_DECLARE_METATYPE(FontType)

class TestFontTypes : public QObject
{
    Q_OBJECT

private slots:
    void typeTable();
    void reservedNames_data();
    void reservedNames();
    void modelKeepsTheInk_data();
    void modelKeepsTheInk();
    void licenceComment_data();
    void licenceComment();
    void licenceNamesEachFont_data();
    void licenceNamesEachFont();
    void licenceNoteIsOneSafeLine_data();
    void licenceNoteIsOneSafeLine();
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
    QTest::addColumn<bool>("newlibOnly"); // only newlib's headers (arm-none-eabi-gcc) declare it

    const QString used = QStringLiteral("is a name the generated file already uses");
    const QString fromStringH = QStringLiteral("is a name from <string.h>");
    const QString predefined = QStringLiteral("is a macro that gcc predefines");
    const QString underscore = ReservedByC;
    const char *const types[]
        = { "internal", "compact", "external", "compressed", "external-compressed" };
    // Each name with the types that refuse it, as a bit per type in the order above; the other
    // types refuse a name that begins with two underscores too, C reserving it.
    const auto rows = [&](std::initializer_list<const char *> names, int refusedBy,
                          const QString &refusal, bool newlibOnly = false) {
        for (const char *name : names) {
            const QString otherwise = qstrncmp(name, "__", 2) == 0 ? underscore : QString();
            for (int t = 0; t < 5; ++t)
                QTest::addRow("%s, %s", types[t], name)
                    << types[t] << name << ((refusedBy >> t & 1) ? refusal : otherwise)
                    << newlibOnly;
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
    rows({ "GUI_ZBOX", "__bit_count", "__find_glyph", "__decode", "__model_sound" }, 0x18, used);
    rows({ "__glyph_box" }, 0x08, used);
    rows({ "__read_box" }, 0x10, used);
    rows({ "memcpy", "memcmp", "strlen", "strdup", "index", "strerrorname_np" }, 0x14, fromStringH);
    rows({ "wint_t", "flsl", "strnstr", "HAVE_INITFINI_ARRAY" }, 0x14, fromStringH, true);
    // gcc's GNU modes on Linux make these the number 1.
    rows({ "linux", "unix" }, 0x1f, predefined);
    // Reserved by C: the macros <stddef.h> defines for itself and the compiler's; newlib's
    // own names with one underscore; one underscore before a small letter or a digit is taken.
    rows({ "_STDDEF_H", "_SIZE_T", "__GNUC__", "__inline" }, 0x1f, underscore);
    rows({ "_impure_ptr", "_reclaim_reent", "_off_t" }, 0x14, fromStringH, true);
    rows({ "_", "_lcd_16x2", "_540" }, 0, QString());
}

void TestFontTypes::reservedNames()
{
    QFETCH(QString, type);
    QFETCH(QString, name);
    QFETCH(QString, refusal);
    QFETCH(bool, newlibOnly);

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
    // GNU mode, the default of gcc and arm-none-eabi-gcc, with _GNU_SOURCE declares the most of
    // <string.h>, on the desktop (glibc) and for a Cortex-M4 (newlib). A name C reserves for
    // any use is refused even where the toolchains at hand happen to take it.
    const QStringList gnu { QStringLiteral("-D_GNU_SOURCE") };
    QByteArray output;
    bool built = compiles(gcc, source, QStringLiteral("gnu11"), output, gnu);
    const QString arm = QStandardPaths::findExecutable(QStringLiteral("arm-none-eabi-gcc"));
    QByteArray armOutput;
    // Whether the toolchain has newlib's headers: asked once, the same for every row.
    static const bool newlib = [&arm] {
        QByteArray probeOutput;
        return !arm.isEmpty()
            && compiles(arm, QStringLiteral(FONTGEN_TEST_DATA "/roundtrip/Quorva.h"),
                QStringLiteral("gnu11"), probeOutput,
                { QStringLiteral("-include"), QStringLiteral("string.h") });
    }();
    if (newlib) {
        built = compiles(arm, source, QStringLiteral("gnu11"), armOutput,
                    gnu + QStringList { QStringLiteral("-mcpu=cortex-m4"), QStringLiteral("-mthumb") })
            && built;
        output += armOutput;
    } else if (newlibOnly) {
        QSKIP("arm-none-eabi-gcc with newlib is needed to compile the file");
    }
    if (refusal == ReservedByC && built)
        return;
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

// The types this tool defines say that their code is the user's and name the font's copyright
// and licence, in the comments before the first line of C; the internal type's text has none.
void TestFontTypes::licenceComment_data()
{
    QTest::addColumn<FontType>("type");
    QTest::addColumn<bool>("licence");
    QTest::newRow("internal") << FontType::Internal << false;
    QTest::newRow("compact") << FontType::Compact << true;
    QTest::newRow("external") << FontType::External << true;
    QTest::newRow("compressed") << FontType::Compressed << true;
    QTest::newRow("external-compressed") << FontType::ExternalCompressed << true;
}

void TestFontTypes::licenceComment()
{
    QFETCH(FontType, type);
    QFETCH(bool, licence);

    ConversionRequest r = request(QStringLiteral("ABg"), type);
    r.font = QFont(QStringLiteral("DejaVu Sans"));
    r.font.setStyleName(QStringLiteral("Book"));
    r.font.setPointSize(12);
    const ConversionResult result = writeFontSource(r);
    QCOMPARE(result.status, ConversionResult::Status::Done);
    QVERIFY(result.text.startsWith(FixedText::headerComment()));
    QCOMPARE(result.text.contains(LicenceHead), licence);
    QCOMPARE(result.text.contains(QLatin1String("copyright")), licence);
    if (!licence)
        return;
    const QStringList lines = leadingComments(result.text);
    const int head = lines.indexOf(LicenceHead);
    QVERIFY2(head >= 0, qPrintable(lines.join(QLatin1Char('\n'))));
    QCOMPARE(lines.value(head + 1), CodeLine);
    QCOMPARE(lines.value(head + 3), QStringLiteral(" * DejaVu Sans, Book (DejaVuSans.ttf):"));
    QVERIFY2(lines.value(head + 4).startsWith(DejaVuCopyright), qPrintable(lines.value(head + 4)));
    // The long licence description is cut.
    const QString description = lines.value(head + 5);
    QVERIFY2(description.startsWith(QLatin1String(" *   licence: Fonts are (c) Bitstream"))
            && description.endsWith(QLatin1String("..."))
            && description.size() <= int(qstrlen(" *   licence: ")) + MaxLicenceNote + 3,
        qPrintable(description));
    QCOMPARE(lines.value(head + 6),
        QStringLiteral(" *   licence URL: http://dejavu.sourceforge.net/wiki/index.php/License"));
    QCOMPARE(lines.value(head + 7), QStringLiteral(" */"));
}

// Each font that gives glyphs is named with what its file states: a collection's face, a bitmap
// font that states nothing, a family that is not installed (the face drawn instead), the main
// font and an extra source.
void TestFontTypes::licenceNamesEachFont_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("source"); // an extra source's family for the ASCII letters
    QTest::addColumn<QStringList>("expected"); // the lines after the two of the tool's code

    QTest::newRow("collection")
        << "WenQuanYi Micro Hei" << QString() << QString()
        << QStringList { " * WenQuanYi Micro Hei, Regular (wqy-microhei.ttc):",
               " *   copyright: Digitized data copyright © 2007, Google Corporation. Copyright © "
               "2008-2009 WenQuanYi Board of Trustees (http://wenq.org/) and Qianqian Fang",
               " *   licence: Licensed under the Apache License, Version 2.0",
               " *   licence URL: http://www.apache.org/licenses/LICENSE-2.0", " */" };
    QTest::newRow("bitmap font")
        << "WenQuanYi Bitmap Song" << BitmapSongFile << QString()
        << QStringList { " * WenQuanYi Bitmap Song (wenquanyi_9pt.pcf):",
               " *   copyright and licence: not stated", " */" };
    QTest::newRow("family not installed")
        << "No Such Family Here" << QString() << QString()
        << QStringList { " * DejaVu Sans, Book (DejaVuSans.ttf):" };
    QTest::newRow("extra source")
        << "WenQuanYi Micro Hei" << QString() << "DejaVu Sans"
        << QStringList { " * WenQuanYi Micro Hei, Regular (wqy-microhei.ttc):",
               " *   copyright: Digitized data copyright © 2007, Google Corporation. Copyright © "
               "2008-2009 WenQuanYi Board of Trustees (http://wenq.org/) and Qianqian Fang",
               " *   licence: Licensed under the Apache License, Version 2.0",
               " *   licence URL: http://www.apache.org/licenses/LICENSE-2.0",
               " * DejaVu Sans (DejaVuSans.ttf):" };
}

void TestFontTypes::licenceNamesEachFont()
{
    QFETCH(QString, family);
    QFETCH(QString, file);
    QFETCH(QString, source);
    QFETCH(QStringList, expected);

    ConversionRequest r = request(QStringLiteral("中文"), FontType::Compact);
    if (!file.isEmpty()) {
        QCOMPARE(loadFontFile(file).value(0), family);
        r.fontFile = file;
        r.font = QFont(family);
        r.font.setPixelSize(12);
    } else {
        r.font.setFamily(family);
    }
    if (!source.isEmpty()) {
        FontSource latin;
        latin.family = source;
        latin.characters = QStringLiteral("U+0041-U+005A");
        latin.rule = FontSource::Rule::Override;
        r.sources = { latin };
    }
    const ConversionResult result = writeFontSource(r);
    QCOMPARE(result.status, ConversionResult::Status::Done);
    const QStringList lines = leadingComments(result.text);
    const int head = lines.indexOf(LicenceHead);
    QVERIFY2(head >= 0, qPrintable(lines.join(QLatin1Char('\n'))));
    QCOMPARE(lines.mid(head + 3, expected.size()), expected);
    if (!source.isEmpty())
        QVERIFY(lines.value(head + 8).startsWith(DejaVuCopyright));
}

// Whatever a font's file holds, each of its texts takes one line that cannot end the comment.
void TestFontTypes::licenceNoteIsOneSafeLine_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("trimmed") << "  Copyright 2020 A  " << "Copyright 2020 A";
    QTest::newRow("line breaks") << "Line one.\r\n\r\n\tLine two." << "Line one. Line two.";
    QTest::newRow("paragraph separator") << QStringLiteral("a\u2029b") << "a b";
    QTest::newRow("control characters") << QStringLiteral("a\x01" "b\x7f") << "a\\x01b\\x7f";
    QTest::newRow("NUL") << QString::fromLatin1("a\0b", 3) << "a\\x00b";
    QTest::newRow("comment end") << "see */ int x; /* here" << "see * / int x; / * here";
    QTest::newRow("trigraph at the end") << "why?\?/" << "why?\? /";
    QTest::newRow("empty") << QString() << "not stated";
    QTest::newRow("blanks only") << " \n " << "not stated";
    QTest::newRow("long, cut at a word")
        << QString(QStringLiteral("word ")).repeated(40)
        << QString(QStringLiteral("word ")).repeated(31) + QStringLiteral("word...");
    QTest::newRow("long, no blank") << QString(200, QLatin1Char('x'))
                                    << QString(MaxLicenceNote, QLatin1Char('x')) + "...";
}

void TestFontTypes::licenceNoteIsOneSafeLine()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);

    const QString note = licenceNote(text);
    QCOMPARE(note, expected);
    QVERIFY(!note.contains(QLatin1String("*/")) && !note.contains(QLatin1String("/*")));
    for (const QChar ch : note)
        QVERIFY(ch.unicode() >= 0x20 && ch.unicode() != 0x7f);
}

QTEST_MAIN(TestFontTypes)
#include "tst_fonttypes.moc"
