// Extra source fonts: the choice of font per character, the character lists, the command line's
// source text, the settings file's form and loading the sources' fonts.
#include "fontsources.h"
#include "sourcefonts.h"
#include "settingsrecord.h"

#include <QFontDatabase>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#ifdef Q_OS_LINUX
#include <sys/stat.h>
#endif

// Table-driven Qt Test cases: a slot ending in _data fills a table, then the slot named without
// that suffix runs once per row and fetches the columns by name. The metatype declarations let
// rows carry the project's own types inside QVariant. The choice, text and settings tests work on
// plain values, while loading and assignment open real fonts and so depend on those installed on
// the machine. Rows build their own records, so no result carries over from one row to the next.
Q_DECLARE_METATYPE(FontSource)
Q_DECLARE_METATYPE(QVector<CharacterRange>)
Q_DECLARE_METATYPE(QVector<FontSource>)
Q_DECLARE_METATYPE(QVector<SourceCandidate>)

namespace {

// The loading and assignment tests need a font at this path. The source text tests only compare it
// as a string, and one specParse row spells the path out again, so a change here must be made
// there too.
const QString AwesomeFile = QStringLiteral("/usr/share/fonts/truetype/font-awesome/fontawesome-webfont.ttf");
const QString BitmapSongFile = QStringLiteral("/usr/share/fonts/X11/misc/wenquanyi_9pt.pcf");

using Rule = FontSource::Rule;

// Fields are set by name, so the rows don't depend on the order of members in SourceCandidate.
SourceCandidate candidate(Rule rule, bool lists, bool has)
{
    SourceCandidate c;
    c.rule = rule;
    c.lists = lists;
    c.has = has;
    return c;
}

// The callback gets a default FontSource and changes only what the row is about. Fields it leaves
// alone keep their defaults, and those defaults are part of the expected value: a row that never
// sets offset also checks that parsing leaves offset at its default.
FontSource source(std::function<void(FontSource &)> fill)
{
    FontSource s;
    fill(s);
    return s;
}

} // namespace

class TestFontSources : public QObject
{
    Q_OBJECT

private slots:
    void rule_data();
    void rule();
    void characterList_data();
    void characterList();
    void sourceTextRoundTrip_data();
    void sourceTextRoundTrip();
    void sourceTextParse_data();
    void sourceTextParse();
    void sourceTextErrors_data();
    void sourceTextErrors();
    void settingsKey_data();
    void settingsKey();
    void loading_data();
    void loading();
    void loadingFromStream();
    void assignment();
};

// Each row: whether the main font has the character, then the extra sources in order as
// (rule, lists it, has it), and the font the character comes from.
void TestFontSources::rule_data()
{
    QTest::addColumn<bool>("mainHas");
    QTest::addColumn<QVector<SourceCandidate>>("sources");
    QTest::addColumn<int>("expected");

    // The arguments are lists, then has: O(true, false) is an override whose list includes the
    // character but whose font lacks it.
    const auto O = [](bool lists, bool has) { return candidate(Rule::Override, lists, has); };
    const auto F = [](bool lists, bool has) { return candidate(Rule::Fill, lists, has); };
    using V = QVector<SourceCandidate>;

    // A plain number in the last column is a position in the sources, counted from 0; the two
    // named constants are the results that point at no extra source.
    QTest::newRow("main only, has it") << true << V {} << MainFontSource;
    QTest::newRow("main only, lacks it") << false << V {} << MissingSource;
    QTest::newRow("override listing it wins over the main font")
        << true << V { O(true, true) } << 0;
    // An override is chosen by its list alone. The main font has the character here, yet the
    // result stays 0 instead of falling back.
    QTest::newRow("override listing it wins even when it lacks it")
        << true << V { O(true, false) } << 0;
    QTest::newRow("override not listing it: main") << true << V { O(false, true) } << MainFontSource;
    // Both sources qualify equally, so the earlier position decides.
    QTest::newRow("first override of two listing it") << true << V { O(true, true), O(true, true) } << 0;
    QTest::newRow("override after a fill, both listing it")
        << true << V { F(true, true), O(true, true) } << 1;
    QTest::newRow("fill does not replace the main font")
        << true << V { F(true, true) } << MainFontSource;
    QTest::newRow("fill gives what the main font lacks")
        << false << V { F(true, true) } << 0;
    // A fill has to pass both tests, listing the character and having it. This row fails the first
    // source on having it, the next row on listing it, and both move on to position 1.
    QTest::newRow("fill that lacks it is passed over")
        << false << V { F(true, false), F(true, true) } << 1;
    QTest::newRow("fill that does not list it is passed over")
        << false << V { F(false, true), F(true, true) } << 1;
    // The two halves don't add up across sources: the first lists the character, the second has
    // it, and neither can give it.
    QTest::newRow("no fill has it: missing")
        << false << V { F(true, false), F(false, true) } << MissingSource;
    QTest::newRow("override not listing it, fill gives it")
        << false << V { O(false, true), F(true, true) } << 1;
    // The main font lacks the character, so the fill at 0 would qualify by itself. The answer 1
    // shows that overrides are considered ahead of fills whatever their positions.
    QTest::newRow("override listing it before a fill that has it")
        << false << V { F(true, true), O(true, true) } << 1;
}

void TestFontSources::rule()
{
    QFETCH(bool, mainHas);
    QFETCH(QVector<SourceCandidate>, sources);
    QFETCH(int, expected);
    QCOMPARE(chooseFontSource(mainHas, sources), expected);
}

void TestFontSources::characterList_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVector<CharacterRange>>("expected");
    QTest::addColumn<QString>("error"); // part of the message; empty: parses

    using V = QVector<CharacterRange>;
    QTest::newRow("empty lists everything") << QString() << V {} << QString();
    QTest::newRow("one range") << "U+F000-U+F2E0" << V { { 0xf000, 0xf2e0 } } << QString();
    QTest::newRow("code, lower case, blanks around")
        << "  u+f240\t" << V { { 0xf240, 0xf240 } } << QString();
    QTest::newRow("typed characters") << "©®" << V { { 0xa9, 0xa9 }, { 0xae, 0xae } } << QString();
    QTest::newRow("ranges and characters mixed")
        << "U+0030-U+0039 中 U+F240" << V { { 0x30, 0x39 }, { 0x4e2d, 0x4e2d }, { 0xf240, 0xf240 } }
        << QString();
    QTest::newRow("not hexadecimal") << "U+F24G" << V {} << "\"U+F24G\" is not a code";
    QTest::newRow("above U+FFFF") << "U+1F600" << V {} << "\"U+1F600\" is not a code";
    QTest::newRow("range reversed") << "U+F2E0-U+F000" << V {} << "ends before it starts";
    QTest::newRow("range end missing") << "U+F000-" << V {} << "\"U+F000-\" is not a range";
    QTest::newRow("bare U+") << "U+" << V {} << "\"U+\" is not a code";
    QTest::newRow("C hexadecimal prefix") << "U+0x41" << V {} << "\"U+0x41\" is not a code";
    QTest::newRow("C hexadecimal prefix, upper case") << "U+0X41" << V {} << "\"U+0X41\" is not a code";
    QTest::newRow("a sign after U+") << "U++41" << V {} << "\"U++41\" is not a code";
    QTest::newRow("a prefix in a range") << "U+0x41-U+0x5A" << V {} << "is not a range";
}

void TestFontSources::characterList()
{
    QFETCH(QString, text);
    QFETCH(QVector<CharacterRange>, expected);
    QFETCH(QString, error);
    QVector<CharacterRange> ranges;
    QString problem;
    const bool ok = parseCharacterList(text, ranges, &problem);
    // An empty error column means the text must parse, so this catches both an unexpected failure
    // and an unexpected success. In rows that expect an error, the ranges column is only a filler
    // and is not compared.
    QCOMPARE(ok, error.isEmpty());
    if (ok)
        QCOMPARE(ranges, expected);
    else
        QVERIFY2(problem.contains(error), qPrintable(problem));
}

void TestFontSources::sourceTextRoundTrip_data()
{
    QTest::addColumn<FontSource>("source");

    QTest::newRow("installed family")
        << source([](FontSource &s) {
               s.family = QStringLiteral("DejaVu Sans");
               s.style = QStringLiteral("Book");
               s.size = 12;
               s.characters = QStringLiteral("U+0020-U+007E");
               s.rule = Rule::Override;
           });
    QTest::newRow("file, pixels, negative offset")
        << source([](FontSource &s) {
               s.file = AwesomeFile;
               s.size = 16;
               s.pixels = true;
               s.offset = -2;
               s.characters = QStringLiteral("U+F000-U+F2E0");
           });
    QTest::newRow("commas, equals, quotes and backslashes in values")
        << source([](FontSource &s) {
               s.file = QStringLiteral("C:\\fonts\\a,b=c\".ttf");
               s.family = QStringLiteral("Odd, Family=1");
               s.characters = QStringLiteral("，,=\\ U+0041");
           });
    QTest::newRow("blanks at the ends of a value")
        << source([](FontSource &s) { s.family = QStringLiteral(" Padded "); });
    QTest::newRow("file with its family, main size") << source([](FontSource &s) {
        s.file = QStringLiteral("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc");
        s.family = QStringLiteral("WenQuanYi Micro Hei Mono");
    });
}

void TestFontSources::sourceTextRoundTrip()
{
    QFETCH(FontSource, source);
    const QString sourceText = formatFontSourceText(source);
    FontSource parsed;
    QString error;
    QVERIFY2(parseFontSourceText(sourceText, parsed, &error), qPrintable(sourceText + QStringLiteral(": ") + error));
    QCOMPARE(formatFontSourceText(parsed), sourceText);
    QVERIFY2(parsed == source, qPrintable(sourceText));
}

// Source texts as a person writes them.
void TestFontSources::sourceTextParse_data()
{
    QTest::addColumn<QString>("sourceText");
    QTest::addColumn<FontSource>("expected");

    QTest::newRow("documented file example")
        << "file=/usr/share/fonts/truetype/font-awesome/fontawesome-webfont.ttf,size=12,offset=0,"
           "chars=U+F000-U+F2E0,rule=override"
        << source([](FontSource &s) {
               s.file = AwesomeFile;
               s.size = 12;
               s.characters = QStringLiteral("U+F000-U+F2E0");
               s.rule = Rule::Override;
           });
    QTest::newRow("blanks after commas, upper-case key and rule")
        << "family=DejaVu Sans, Style=Book , size = 12pt, rule=OVERRIDE"
        << source([](FontSource &s) {
               s.family = QStringLiteral("DejaVu Sans");
               s.style = QStringLiteral("Book");
               s.size = 12;
               s.rule = Rule::Override;
           });
    QTest::newRow("quoted value with a comma")
        << "family=\"A, B\",chars=\"U+0041 ,\"" << source([](FontSource &s) {
               s.family = QStringLiteral("A, B");
               s.characters = QStringLiteral("U+0041 ,");
           });
    QTest::newRow("escaped comma and equals")
        << "file=/tmp/a\\,b\\=c.ttf" << source([](FontSource &s) {
               s.file = QStringLiteral("/tmp/a,b=c.ttf");
           });
    QTest::newRow("pixel size") << "file=x.pcf,size=12px" << source([](FontSource &s) {
        s.file = QStringLiteral("x.pcf");
        s.size = 12;
        s.pixels = true;
    });
}

void TestFontSources::sourceTextParse()
{
    QFETCH(QString, sourceText);
    QFETCH(FontSource, expected);
    FontSource parsed;
    QString error;
    QVERIFY2(parseFontSourceText(sourceText, parsed, &error), qPrintable(error));
    QVERIFY2(parsed == expected, qPrintable(formatFontSourceText(parsed)));
}

void TestFontSources::sourceTextErrors_data()
{
    QTest::addColumn<QString>("sourceText");
    QTest::addColumn<QString>("error"); // part of the message: the bad part and why

    QTest::newRow("empty") << QString() << "the source text is empty";
    QTest::newRow("no font") << "size=12,rule=fill" << "names no font: give family= or file=";
    QTest::newRow("unknown key") << "family=A,colour=red" << "\"colour=red\": unknown key \"colour\"";
    QTest::newRow("item without equals") << "family=A,12" << "\"12\" is not key=value";
    QTest::newRow("empty item") << "family=A,,size=3" << "an empty item";
    QTest::newRow("key twice") << "family=A,family=B" << "\"family\" is given twice";
    QTest::newRow("size not a number") << "family=A,size=12q" << "\"size=12q\": expects a whole number";
    QTest::newRow("size zero") << "family=A,size=0" << "\"size=0\": expects a whole number";
    QTest::newRow("offset too far") << "family=A,offset=100" << "\"offset=100\": expects a whole number";
    QTest::newRow("bad rule") << "family=A,rule=over" << "\"rule=over\": expects override or fill";
    QTest::newRow("bad characters") << "family=A,chars=U+ZZ" << "\"chars=U+ZZ\": \"U+ZZ\" is not a code";
    QTest::newRow("unclosed quote") << "family=\"A,size=3" << "a quote opened in";
    QTest::newRow("trailing backslash") << "family=A\\" << "a backslash ends the source text";
    QTest::newRow("empty family") << "family=,size=3" << "\"family=\": expects a family name";
}

void TestFontSources::sourceTextErrors()
{
    QFETCH(QString, sourceText);
    QFETCH(QString, error);
    FontSource parsed;
    parsed.family = QStringLiteral("untouched");
    QString problem;
    QVERIFY(!parseFontSourceText(sourceText, parsed, &problem));
    QVERIFY2(problem.contains(error), qPrintable(problem));
    QCOMPARE(parsed.family, QStringLiteral("untouched"));
}

// The settings file's FontSources and FontFile: read, written back, left out when empty, and
// held to their limits.
void TestFontSources::settingsKey_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QVector<FontSource>>("expected");
    QTest::addColumn<QString>("fontFile");

    using V = QVector<FontSource>;
    QTest::newRow("absent") << QByteArray("{}") << V {} << QString();
    // A value of the wrong type counts as no sources, and the settings as a whole still parse as
    // an object.
    QTest::newRow("not an array") << QByteArray("{\"FontSources\": {\"Family\": \"A\"}}") << V {}
                                  << QString();
    // The 7 is skipped without ending the list, so the entry after it becomes the second source
    // and the order is kept.
    QTest::newRow("two sources in order, a non-object passed over")
        << QByteArray("{\"FontFile\": \"/f/main.ttf\", \"FontSources\": ["
                      "{\"Family\": \"DejaVu Sans\", \"Style\": \"Book\", \"Size\": 12, "
                      "\"Offset\": 1, \"Chars\": \"U+0020-U+007E\", \"Rule\": \"override\"}, 7, "
                      "{\"File\": \"/f/icons.ttf\", \"Size\": 16, \"Pixels\": true, "
                      "\"Rule\": \"fill\"}]}")
        << V { source([](FontSource &s) {
                  s.family = QStringLiteral("DejaVu Sans");
                  s.style = QStringLiteral("Book");
                  s.size = 12;
                  s.offset = 1;
                  s.characters = QStringLiteral("U+0020-U+007E");
                  s.rule = Rule::Override;
              }),
               source([](FontSource &s) {
                   s.file = QStringLiteral("/f/icons.ttf");
                   s.size = 16;
                   s.pixels = true;
               }) }
        << QStringLiteral("/f/main.ttf");
    // Numbers out of range are clamped: 99999 becomes MaxSourceSize and -500 becomes
    // -MaxSourceOffset. Values of another type and the unknown rule leave the defaults in place,
    // and the source is kept with its file.
    QTest::newRow("values out of range and of other types")
        << QByteArray("{\"FontSources\": [{\"Family\": 5, \"File\": \"/x.ttf\", \"Size\": 99999, "
                      "\"Offset\": -500, \"Rule\": \"sometimes\", \"Chars\": [1]}]}")
        << V { source([](FontSource &s) {
                  s.file = QStringLiteral("/x.ttf");
                  s.size = MaxSourceSize;
                  s.offset = -MaxSourceOffset;
              }) }
        << QString();
}

void TestFontSources::settingsKey()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QVector<FontSource>, expected);
    QFETCH(QString, fontFile);

    SettingsRecord record;
    QCOMPARE(parseSettings(bytes, record), SettingsParse::Object);
    QCOMPARE(record.FontSources.size(), expected.size());
    for (int k = 0; k < expected.size(); ++k)
        QVERIFY2(record.FontSources.at(k) == expected.at(k),
                 qPrintable(formatFontSourceText(record.FontSources.at(k))));
    QCOMPARE(record.FontFile, fontFile);

    const QByteArray saved = serializeSettings(record);
    const QJsonObject object = QJsonDocument::fromJson(saved).object();
    QCOMPARE(object.contains(QStringLiteral("FontSources")), !expected.isEmpty());
    QCOMPARE(object.contains(QStringLiteral("FontFile")), !fontFile.isEmpty());
    SettingsRecord again;
    QCOMPARE(parseSettings(saved, again), SettingsParse::Object);
    QCOMPARE(again.FontSources.size(), expected.size());
    for (int k = 0; k < expected.size(); ++k)
        QVERIFY(again.FontSources.at(k) == expected.at(k));
    QCOMPARE(again.FontFile, fontFile);
}

void TestFontSources::loading_data()
{
    QTest::addColumn<FontSource>("source");
    QTest::addColumn<QString>("problem"); // part of the problem; empty: usable
    QTest::addColumn<QString>("family");  // the family it draws with when usable
    QTest::addColumn<int>("pixelSize");   // -1: not a pixel size

    QTest::newRow("installed family at the main size")
        << source([](FontSource &s) { s.family = QStringLiteral("DejaVu Sans"); }) << QString()
        << "DejaVu Sans" << -1;
    QTest::newRow("icon font file")
        << source([](FontSource &s) { s.file = AwesomeFile; s.size = 10; }) << QString()
        << "FontAwesome" << -1;
    QTest::newRow("bitmap PCF file at its pixel size")
        << source([](FontSource &s) {
               s.file = BitmapSongFile;
               s.size = 12;
               s.pixels = true;
           })
        << QString() << "WenQuanYi Bitmap Song" << 12;
    QTest::newRow("file gone") << source([](FontSource &s) { s.file = QStringLiteral("/nonexistent/x.ttf"); })
                               << "does not exist" << QString() << -1;
    QTest::newRow("a folder") << source([](FontSource &s) { s.file = QStringLiteral(FONTGEN_TEST_DATA); })
                              << "is not a file" << QString() << -1;
    QTest::newRow("a stream longer than a font file may be")
        << source([](FontSource &s) { s.file = QStringLiteral("/dev/zero"); })
        << "is larger than the 256 MiB (268435456 bytes) a font file may hold" << QString() << -1;
    QTest::newRow("not a font") << source([](FontSource &s) { s.file = QStringLiteral(FONTGEN_TEST_DATA "/roundtrip/driver.c"); })
                                << "holds no font" << QString() << -1;
    QTest::newRow("family not installed")
        << source([](FontSource &s) { s.family = QStringLiteral("No Such Family 42"); })
        << "is not installed" << QString() << -1;
    QTest::newRow("style the family lacks")
        << source([](FontSource &s) {
               s.family = QStringLiteral("DejaVu Sans");
               s.style = QStringLiteral("Wobbly");
           })
        << "has no style \"Wobbly\"" << QString() << -1;
    QTest::newRow("file without the family asked for")
        << source([](FontSource &s) {
               s.file = AwesomeFile;
               s.family = QStringLiteral("DejaVu Sans");
           })
        << "holds no family \"DejaVu Sans\"" << QString() << -1;
    QTest::newRow("characters that do not parse")
        << source([](FontSource &s) {
               s.family = QStringLiteral("DejaVu Sans");
               s.characters = QStringLiteral("U+XYZ");
           })
        << "\"U+XYZ\" is not a code" << QString() << -1;
}

void TestFontSources::loading()
{
    QFETCH(FontSource, source);
    QFETCH(QString, problem);
    QFETCH(QString, family);
    QFETCH(int, pixelSize);

    QFont main(QStringLiteral("WenQuanYi Micro Hei"));
    main.setPointSize(9);
    const LoadedFontSource loaded = loadFontSource(source, main);
    if (!problem.isEmpty()) {
        QVERIFY(!loaded.usable());
        QVERIFY2(loaded.problem.contains(problem), qPrintable(loaded.problem));
        const QStringList lines = fontSourceProblems({ loaded });
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().contains(QStringLiteral("Font source 1")), qPrintable(lines.first()));
        QVERIFY2(lines.first().contains(QStringLiteral("come from the other fonts")),
                 qPrintable(lines.first()));
        // Where the conversion is refused for it, the line says so and no more.
        const QStringList refused = fontSourceProblems({ loaded }, SourceProblems::Refused);
        QCOMPARE(refused.size(), 1);
        QVERIFY2(refused.first().contains(QStringLiteral("Font source 1 (")), qPrintable(refused.first()));
        QVERIFY2(refused.first().contains(QStringLiteral("cannot be used, so nothing was written")),
                 qPrintable(refused.first()));
        QVERIFY2(!refused.first().contains(QStringLiteral("other fonts")), qPrintable(refused.first()));
        QVERIFY(!loaded.has(QLatin1Char('A')));
        return;
    }
    QVERIFY2(loaded.usable(), qPrintable(loaded.problem));
    QCOMPARE(loaded.font.family(), family);
    QCOMPARE(loaded.raw.familyName(), family);
    if (pixelSize > 0)
        QCOMPARE(loaded.font.pixelSize(), pixelSize);
    else if (source.size > 0)
        QCOMPARE(loaded.font.pointSize(), source.size);
    else
        QCOMPARE(loaded.font.pointSize(), 9);
    QVERIFY(fontSourceProblems({ loaded }).isEmpty());
}

// A font file that is a stream (a FIFO here; a pipe such as <(cat font.ttf) alike) is read once,
// to its end, and the font loaded from the bytes read.
void TestFontSources::loadingFromStream()
{
#ifdef Q_OS_LINUX
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString fifo = dir.filePath(QStringLiteral("icons.fifo"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // The writer opens the FIFO in its own process, where it waits for the loader to open it.
    QProcess writer;
    writer.start(QStringLiteral("sh"), { QStringLiteral("-c"), QStringLiteral("cat \"$0\" > \"$1\""),
                                         AwesomeFile, fifo });
    QVERIFY(writer.waitForStarted());
    QString problem;
    const QStringList families = loadFontFile(fifo, &problem);
    QVERIFY(writer.waitForFinished(60000));
    QVERIFY2(families.contains(QStringLiteral("FontAwesome")), qPrintable(problem));
    QVERIFY(problem.isEmpty());
    // Loaded once: asked again, the path gives the same families without reading it again.
    QCOMPARE(loadFontFile(fifo, &problem), families);
    QFont main(QStringLiteral("WenQuanYi Micro Hei"));
    main.setPointSize(12);
    const LoadedFontSource loaded = loadFontSource(source([&fifo](FontSource &s) { s.file = fifo; }), main);
    QVERIFY2(loaded.usable(), qPrintable(loaded.problem));
    QVERIFY(loaded.has(QChar(0xf240)));
#else
    QSKIP("FIFOs are tried on Linux");
#endif
}

// The three fonts of a Latin, CJK and icon font: who gives what, and what no font has.
void TestFontSources::assignment()
{
    QFont main(QStringLiteral("WenQuanYi Micro Hei"));
    main.setPointSize(12);
    // The order here fixes the numbers below: DejaVu Sans is source 0 and the icon font is source
    // 1. The icon font sets no rule and so uses the default.
    const QVector<LoadedFontSource> sources = loadFontSources(
        { source([](FontSource &s) {
              s.family = QStringLiteral("DejaVu Sans");
              s.characters = QStringLiteral("U+0020-U+007E");
              s.rule = Rule::Override;
          }),
          source([](FontSource &s) {
              s.file = AwesomeFile;
              s.characters = QStringLiteral("U+F000-U+F2E0");
          }) },
        main);
    QVERIFY(fontSourceProblems(sources).isEmpty());
    const QString characters = QStringLiteral("A中\uf240\u007f\uf8ff");
    const QVector<int> assigned = assignCharacterSources(characters, main, sources);
    // A is in 0020-007E, so source 0 overrides the main font. 中 is in neither list and comes from
    // the main font. F240 is in F000-F2E0 and comes from source 1. 007F is one past the first list
    // and F8FF is beyond the second, and the main font gives neither. The extra parentheses keep
    // the macro from splitting the list at its commas.
    QCOMPARE(assigned, (QVector<int> { 0, MainFontSource, 1, MissingSource, MissingSource }));
    const SourceShares shares = sourceShares(characters, assigned, sources);
    // One count per source, in source order, with the main font counted apart. The shares cover
    // four of the five characters, because 007F is assigned as missing but left out of the missing
    // text.
    QCOMPARE(shares.counts, (QVector<int> { 1, 1 }));
    QCOMPARE(shares.mainCount, 1);
    QCOMPARE(shares.missing, QStringLiteral("\uf8ff")); // the control character is not reported
}

// The generated main creates the application object before any test runs, which Qt's font classes
// need. The moc output is included below because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestFontSources)
#include "tst_fontsources.moc"
