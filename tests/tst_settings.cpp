// The settings file: reading its bytes, writing them, and the file layer around both; the same
// layer saving a source with its flash image, and telling outputs that would overwrite inputs.
#include "filepair.h"
#include "samefile.h"
#include "settingsrecord.h"
#include "settingsrequest.h"
#include "wholefile.h"
#include "testsupport.h"

#include <QtTest>

#include <climits>

#ifdef Q_OS_LINUX
#include <sys/wait.h>
#endif

// QTest::addColumn and QFETCH carry values through QVariant, which needs each custom type declared
// as a metatype. The declarations must stand outside any namespace and before the first use in a
// data function.
Q_DECLARE_METATYPE(SettingsRecord)
Q_DECLARE_METATYPE(SettingsParse)
#ifdef Q_OS_LINUX
Q_DECLARE_METATYPE(WriteFault)
#endif
Q_DECLARE_METATYPE(FilePairWrite::Status)
Q_DECLARE_METATYPE(FilePairStep)

namespace {

// A record unlike both the start and the fallback values, so that every field the load leaves
// alone, changes or resets shows.
SettingsRecord startRecord()
{
    // Dpi, FontPixel and GlyphEdits are not set here and keep the defaults of a new record, which
    // the tests of those keys treat as unset.
    SettingsRecord record;
    record.IncText = QStringLiteral("#include \"ext.h\"");
    record.FunText = QStringLiteral("readExt");
    record.DirText = QStringLiteral("/work/out");
    record.FunSel = 2;
    record.Bpp = 1;
    record.FontVS = -3;
    record.FontHeight = 40;
    record.Code = 0;
    record.Type = 0;
    record.Ansi = false;
    record.FontName = QStringLiteral("startFont");
    record.FontFamily = QStringLiteral("DejaVu Sans");
    record.FontStyle = QStringLiteral("Bold");
    record.FontPoint = 9;
    return record;
}

// The record is taken by value, so the caller's copy stays as it was. Fields that
// setFallbackSettings() leaves alone keep the caller's values, and the expected fallback follows
// that function without repeating its numbers here.
SettingsRecord fallbackFrom(SettingsRecord record)
{
    setFallbackSettings(record);
    return record;
}

// Builds an expected record by naming just the fields a load should change; the others must still
// hold the start values, so a load that touches a field too many fails the comparison as well.
template<typename Change> SettingsRecord startWith(Change change)
{
    SettingsRecord record = startRecord();
    change(record);
    return record;
}

// Field by field, so that a failure names the field.
void compareRecords(const SettingsRecord &actual, const SettingsRecord &expected)
{
    // A failing QCOMPARE returns from this helper only. The failure is recorded, but the calling
    // test goes on with its next statement. FontPixel and GlyphEdits are not compared here;
    // fontPixelKey() and glyphEditsKey() look at them.
    QCOMPARE(actual.IncText, expected.IncText);
    QCOMPARE(actual.FunText, expected.FunText);
    QCOMPARE(actual.DirText, expected.DirText);
    QCOMPARE(actual.FunSel, expected.FunSel);
    QCOMPARE(actual.Bpp, expected.Bpp);
    QCOMPARE(actual.FontVS, expected.FontVS);
    QCOMPARE(actual.FontHeight, expected.FontHeight);
    QCOMPARE(actual.Code, expected.Code);
    QCOMPARE(actual.Type, expected.Type);
    QCOMPARE(actual.Ansi, expected.Ansi);
    QCOMPARE(actual.FontName, expected.FontName);
    QCOMPARE(actual.FontFamily, expected.FontFamily);
    QCOMPARE(actual.FontStyle, expected.FontStyle);
    QCOMPARE(actual.FontPoint, expected.FontPoint);
    QCOMPARE(actual.Dpi, expected.Dpi);
}

// These two lists drive the rows of wrongTypeLeavesOnlyThatField_data(), so a key added here is
// tested with each wrong JSON type without further code. The spelling must match the file's keys
// exactly, since keys are case-sensitive.
const QStringList stringKeys
    = { QStringLiteral("IncText"), QStringLiteral("FunText"), QStringLiteral("DirText"),
          QStringLiteral("FontName"), QStringLiteral("FontFamily"), QStringLiteral("FontStyle") };
const QStringList numberKeys = { QStringLiteral("FunSel"), QStringLiteral("Bpp"),
    QStringLiteral("FontHeight"), QStringLiteral("FontVS"), QStringLiteral("Code"),
    QStringLiteral("Type"), QStringLiteral("FontPoint") };

} // namespace

// Slots ending in _data fill a table, and the slot without the suffix runs once per row. Tests
// that touch the disk make their own temporary folder in each run, so rows do not depend on one
// another or on their order.
class TestSettings : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void wrongTypeLeavesOnlyThatField_data();
    void wrongTypeLeavesOnlyThatField();
    void serializedBytes_data();
    void serializedBytes();
    void roundTrip_data();
    void roundTrip();
    void loadFile_data();
    void loadFile();
    void saveTwiceGivesSameBytes();
    void saveIntoMissingFolderFails();
    void failedSaveKeepsExistingFile_data();
    void failedSaveKeepsExistingFile();
    void piecesFailWhole_data();
    void piecesFailWhole();
    void onlyRegularFilesAreRead_data();
    void onlyRegularFilesAreRead();
    void unreadBytesAreKept_data();
    void unreadBytesAreKept();
    void dpiKey_data();
    void dpiKey();
    void fontPixelKey_data();
    void fontPixelKey();
    void glyphEditsKey_data();
    void glyphEditsKey();
    void glyphEditsPaths_data();
    void glyphEditsPaths();
    void replacedFileKeepsLinkAndMode_data();
    void replacedFileKeepsLinkAndMode();
    void outputClash_data();
    void outputClash();
    void imagePathForSource_data();
    void imagePathForSource();
    void pairFailsWhole_data();
    void pairFailsWhole();
    void pairKilledAtStep_data();
    void pairKilledAtStep();
    void pairSaversTakeTurns();
    void fileSetFailsWhole_data();
    void fileSetFailsWhole();
    void fileSetKilledBetweenRenames();
};

void TestSettings::parse_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<SettingsParse>("kind");
    QTest::addColumn<SettingsRecord>("expected");

    // Three outcomes are told apart: Invalid gives the fallback values, Array leaves the record as
    // it was, and Object changes the fields whose keys are present with a usable value.
    const SettingsRecord start = startRecord();
    const SettingsRecord fallback = fallbackFrom(start);
    const auto invalid = SettingsParse::Invalid;
    const auto object = SettingsParse::Object;

    QTest::newRow("empty file") << QByteArray() << invalid << fallback;
    QTest::newRow("blanks only") << QByteArray(" \n") << invalid << fallback;
    QTest::newRow("bare number") << QByteArray("5") << invalid << fallback;
    QTest::newRow("bare string") << QByteArray("\"x\"") << invalid << fallback;
    QTest::newRow("null document") << QByteArray("null") << invalid << fallback;
    // Text that goes wrong after a complete object makes the whole input invalid. The 30 that was
    // already readable must not reach the record, and the same holds for the unclosed object
    // below.
    QTest::newRow("object with trailing characters")
        << QByteArray("{\"FontHeight\": 30} x") << invalid << fallback;
    QTest::newRow("unclosed object") << QByteArray("{\"FontHeight\": 30") << invalid << fallback;
    // A number no double can hold spoils the whole document and brings the fallback, unlike 1e300
    // further down, which is a valid double and is limited field by field.
    QTest::newRow("number beyond double range")
        << QByteArray("{\"FontHeight\": 1e400}") << invalid << fallback;
    // An array is valid JSON but holds no settings, so the object inside it is not searched and
    // FontHeight stays 40. The separate kind lets a caller tell this from broken text.
    QTest::newRow("array") << QByteArray("[{\"FontHeight\": 30}]") << SettingsParse::Array << start;
    QTest::newRow("empty object") << QByteArray("{}") << object << start;
    QTest::newRow("unknown key") << QByteArray("{\"Colour\": 3}") << object << start;
    // Keys must match in case too. These three count as unknown keys and are skipped without
    // making the file invalid.
    QTest::newRow("key in lower case")
        << QByteArray("{\"fontheight\": 30, \"fontname\": \"x\", \"ansi\": true}") << object
        << start;
    QTest::newRow("only FontName")
        << QByteArray("{\"FontName\": \"lcdFont\"}") << object
        << startWith([](SettingsRecord &r) { r.FontName = QStringLiteral("lcdFont"); });
    // Dpi, FontPixel and GlyphEdits are not among the fourteen; they are optional keys with tests
    // of their own.
    QTest::newRow("all fourteen keys") << QByteArray(
        "{\"Ansi\": true, \"Bpp\": 2, \"Code\": 0, \"DirText\": \"D:/fonts\","
        " \"FontFamily\": \"WenQuanYi Micro Hei\", \"FontHeight\": 16,"
        " \"FontName\": \"f16\", \"FontPoint\": 11, \"FontStyle\": \"Regular\","
        " \"FontVS\": 2, \"FunSel\": 3, \"FunText\": \"rd\", \"IncText\": \"inc\","
        " \"Type\": 0}") << object << startWith([](SettingsRecord &r) {
        r.Ansi = true;
        r.Bpp = 2;
        r.Code = 0;
        r.DirText = QStringLiteral("D:/fonts");
        r.FontFamily = QStringLiteral("WenQuanYi Micro Hei");
        r.FontHeight = 16;
        r.FontName = QStringLiteral("f16");
        r.FontPoint = 11;
        r.FontStyle = QStringLiteral("Regular");
        r.FontVS = 2;
        r.FunSel = 3;
        r.FunText = QStringLiteral("rd");
        r.IncText = QStringLiteral("inc");
        r.Type = 0;
    });
    // The object holds FontHeight twice, and the second value, 30, is the one that counts.
    QTest::newRow("later duplicate key wins")
        << QByteArray("{\"FontHeight\": 20, \"FontHeight\": 30}") << object
        << startWith([](SettingsRecord &r) { r.FontHeight = 30; });

    // Rounding to the nearest integer, halves upward.
    QTest::newRow("FontHeight 30.6") << QByteArray("{\"FontHeight\": 30.6}") << object
                                     << startWith([](SettingsRecord &r) { r.FontHeight = 31; });
    QTest::newRow("FontHeight 30.5") << QByteArray("{\"FontHeight\": 30.5}") << object
                                     << startWith([](SettingsRecord &r) { r.FontHeight = 31; });
    QTest::newRow("FontHeight 30.4") << QByteArray("{\"FontHeight\": 30.4}") << object
                                     << startWith([](SettingsRecord &r) { r.FontHeight = 30; });
    // Halves go toward positive infinity, not away from zero: -2.5 becomes -2, while 2.5 would
    // become 3.
    QTest::newRow("FontHeight -2.5") << QByteArray("{\"FontHeight\": -2.5}") << object
                                     << startWith([](SettingsRecord &r) { r.FontHeight = -2; });
    // Past the half the nearest integer wins again: -2.6 is closer to -3 than to -2.
    QTest::newRow("FontVS -2.6") << QByteArray("{\"FontVS\": -2.6}") << object
                                 << startWith([](SettingsRecord &r) { r.FontVS = -3; });
    QTest::newRow("FunSel 1e0 written with exponent") << QByteArray(
        "{\"FunSel\": 1e0}") << object << startWith([](SettingsRecord &r) { r.FunSel = 1; });
    // Parsing limits numbers only to what an int can hold. It does not know what the controls
    // accept, so code that uses a loaded record must expect values such as Bpp 7 or FunSel -1.
    QTest::newRow("values outside the controls' ranges pass unchanged") << QByteArray(
        "{\"Bpp\": 7, \"FunSel\": -1, \"FontHeight\": 5000, \"FontVS\": -300,"
        " \"Type\": 5}") << object << startWith([](SettingsRecord &r) {
        r.Bpp = 7;
        r.FunSel = -1;
        r.FontHeight = 5000;
        r.FontVS = -300;
        r.Type = 5;
    });

    // "FontPoint" takes whole numbers only.
    QTest::newRow("FontPoint 10.5") << QByteArray("{\"FontPoint\": 10.5}") << object
                                    << startWith([](SettingsRecord &r) { r.FontPoint = 0; });
    // What counts is the value, not the spelling: 10.0 has no fraction and is taken as 10, while
    // 10.5 gives 0 rather than being rounded.
    QTest::newRow("FontPoint 10.0") << QByteArray("{\"FontPoint\": 10.0}") << object
                                    << startWith([](SettingsRecord &r) { r.FontPoint = 10; });
    // A negative whole number passes; only a fraction or a value outside the int range turns
    // FontPoint into 0.
    QTest::newRow("FontPoint -4") << QByteArray("{\"FontPoint\": -4}") << object
                                  << startWith([](SettingsRecord &r) { r.FontPoint = -4; });

    // A number is not accepted as a boolean, so Ansi keeps its start value, false. A conversion of
    // 1 to true would show here.
    QTest::newRow("Ansi 1") << QByteArray("{\"Ansi\": 1}") << object << start;
    QTest::newRow("Ansi true") << QByteArray("{\"Ansi\": true}") << object
                               << startWith([](SettingsRecord &r) { r.Ansi = true; });

    // Numbers beyond the 32-bit range end at its limits; "FontPoint" takes 0 for them.
    QTest::newRow("1e300 everywhere")
        << QByteArray("{\"FunSel\": 1e300, \"Bpp\": 1e300, \"FontHeight\": 1e300,"
                      " \"FontVS\": 1e300, \"Code\": 1e300, \"Type\": 1e300, \"FontPoint\": 1e300}")
        << object << startWith([](SettingsRecord &r) {
               r.FunSel = r.Bpp = r.FontHeight = r.FontVS = r.Code = r.Type = INT_MAX;
               r.FontPoint = 0;
           });
    // The negative side is limited separately: the rounded fields stop at INT_MIN, and FontPoint
    // again becomes 0 instead of a limit.
    QTest::newRow("-1e300 everywhere")
        << QByteArray("{\"FunSel\": -1e300, \"Bpp\": -1e300, \"FontHeight\": -1e300,"
                      " \"FontVS\": -1e300, \"Code\": -1e300, \"Type\": -1e300,"
                      " \"FontPoint\": -1e300}")
        << object << startWith([](SettingsRecord &r) {
               r.FunSel = r.Bpp = r.FontHeight = r.FontVS = r.Code = r.Type = INT_MIN;
               r.FontPoint = 0;
           });
    // One step past each end: 2147483648 is INT_MAX + 1 and -2147483649 is INT_MIN - 1. Converting
    // such a double straight to int would be undefined, so the limit has to be applied before the
    // conversion.
    QTest::newRow("just past the 32-bit limits") << QByteArray(
        "{\"FontHeight\": 2147483648, \"FontVS\": -2147483649,"
        " \"FontPoint\": 2147483648}") << object << startWith([](SettingsRecord &r) {
        r.FontHeight = INT_MAX;
        r.FontVS = INT_MIN;
        r.FontPoint = 0;
    });
    // The limits themselves are ordinary values. FontPoint keeps INT_MIN here, which shows that
    // its 0 is for values beyond the range and not for those at its edge.
    QTest::newRow("the 32-bit limits themselves") << QByteArray(
        "{\"FontHeight\": 2147483647, \"FontVS\": -2147483648,"
        " \"FontPoint\": -2147483648}") << object << startWith([](SettingsRecord &r) {
        r.FontHeight = INT_MAX;
        r.FontVS = INT_MIN;
        r.FontPoint = INT_MIN;
    });
}

void TestSettings::parse()
{
    QFETCH(QByteArray, bytes);
    QFETCH(SettingsParse, kind);
    QFETCH(SettingsRecord, expected);

    // The record is both input and output of parseSettings(): what it holds before the call is
    // what remains in fields the text does not set. Starting from unusual values makes a missed or
    // needless write visible.
    SettingsRecord record = startRecord();
    QCOMPARE(parseSettings(bytes, record), kind);
    compareRecords(record, expected);
}

// A value of another JSON type leaves that field alone while the other keys are still read.
void TestSettings::wrongTypeLeavesOnlyThatField_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("value");

    // Each pair is a label for the row name and the raw JSON text of the value. The texts go into
    // the object unchanged, so a JSON string needs its own quotes inside the literal.
    const QList<QPair<QString, QByteArray>> wrongForString = { { QStringLiteral("a number"), "7" },
        { QStringLiteral("true"), "true" }, { QStringLiteral("null"), "null" },
        { QStringLiteral("an array"), "[\"x\"]" }, { QStringLiteral("an object"), "{}" } };
    const QList<QPair<QString, QByteArray>> wrongForNumber
        = { { QStringLiteral("digits in quotes"), "\"12\"" }, { QStringLiteral("true"), "true" },
              { QStringLiteral("null"), "null" }, { QStringLiteral("an array"), "[12]" },
              { QStringLiteral("an object"), "{}" } };
    // The number 1 and the text "true" are the values most easily mistaken for a boolean.
    const QList<QPair<QString, QByteArray>> wrongForBool
        = { { QStringLiteral("the number 1"), "1" },
              { QStringLiteral("the text true"), "\"true\"" }, { QStringLiteral("null"), "null" } };

    auto addRows = [](const QStringList &keys, const QList<QPair<QString, QByteArray>> &values) {
        for (const QString &key : keys) {
            for (const auto &value : values) {
                // The row name joins key and label, as in "FontVS as null", so a failure tells
                // both. The calls below give 6*5 + 7*5 + 3 = 68 rows.
                QTest::addRow("%s as %s", qPrintable(key), qPrintable(value.first))
                    << key << value.second;
            }
        }
    };
    addRows(stringKeys, wrongForString);
    addRows(numberKeys, wrongForNumber);
    addRows({ QStringLiteral("Ansi") }, wrongForBool);
}

void TestSettings::wrongTypeLeavesOnlyThatField()
{
    QFETCH(QString, key);
    QFETCH(QByteArray, value);

    // A witness key read in the same object: "FontHeight", or "FontVS" when the key is that one.
    const bool heightIsKey = key == QLatin1String("FontHeight");
    // The witness has to be another key than the one under test: with FontHeight twice in one
    // object the later value would win and hide how the wrong type was handled.
    const QByteArray witness = heightIsKey ? "\"FontVS\": 5" : "\"FontHeight\": 77";
    // For the key "Bpp" and the value null this makes {"Bpp": null, "FontHeight": 77}. The witness
    // comes after the bad value, so a parser that stopped at the bad value would miss it.
    const QByteArray bytes = "{\"" + key.toUtf8() + "\": " + value + ", " + witness + "}";

    SettingsRecord record = startRecord();
    QCOMPARE(parseSettings(bytes, record), SettingsParse::Object);
    // Only the witness may differ from the start record; the key under test must still hold its
    // start value, not a zero or an empty text.
    compareRecords(record, startWith([heightIsKey](SettingsRecord &r) {
        if (heightIsKey)
            r.FontVS = 5;
        else
            r.FontHeight = 77;
    }));
}

void TestSettings::serializedBytes_data()
{
    QTest::addColumn<SettingsRecord>("record");
    QTest::addColumn<QByteArray>("expected");

    // This fixes the exact layout: keys in alphabetical order, four blanks of indent, a line feed
    // after the closing brace and Chinese text as plain UTF-8. The optional keys Dpi, FontPixel
    // and GlyphEdits are left out because a new record does not set them.
    QTest::newRow("start values") << SettingsRecord()
                                  << QByteArray("{\n"
                                                "    \"Ansi\": true,\n"
                                                "    \"Bpp\": 0,\n"
                                                "    \"Code\": 0,\n"
                                                "    \"DirText\": \"\",\n"
                                                "    \"FontFamily\": \"微软雅黑\",\n"
                                                "    \"FontHeight\": 24,\n"
                                                "    \"FontName\": \"myFont\",\n"
                                                "    \"FontPoint\": 12,\n"
                                                "    \"FontStyle\": \"Regular\",\n"
                                                "    \"FontVS\": 0,\n"
                                                "    \"FunSel\": 0,\n"
                                                "    \"FunText\": \"\",\n"
                                                "    \"IncText\": \"\",\n"
                                                "    \"Type\": 0\n"
                                                "}\n");

    // Quotes, backslashes and control characters are escaped, while Chinese characters are written
    // as they are. INT_MAX and INT_MIN must come out with all their digits, not in exponent form.
    SettingsRecord escaped;
    escaped.IncText = QStringLiteral("#include \"ext.h\"\r\n");
    escaped.FunText = QStringLiteral("a\\b\tc");
    escaped.DirText = QStringLiteral("/tmp/字库");
    escaped.FunSel = 3;
    escaped.Bpp = 2;
    escaped.FontVS = -99;
    escaped.FontHeight = INT_MAX;
    escaped.Code = INT_MIN;
    escaped.Type = -1;
    escaped.Ansi = false;
    escaped.FontName = QStringLiteral("f\u0001");
    escaped.FontPoint = 0;
    QTest::newRow("escapes, negatives and limits")
        << escaped
        << QByteArray("{\n"
                      "    \"Ansi\": false,\n"
                      "    \"Bpp\": 2,\n"
                      "    \"Code\": -2147483648,\n"
                      "    \"DirText\": \"/tmp/字库\",\n"
                      "    \"FontFamily\": \"微软雅黑\",\n"
                      "    \"FontHeight\": 2147483647,\n"
                      "    \"FontName\": \"f\\u0001\",\n"
                      "    \"FontPoint\": 0,\n"
                      "    \"FontStyle\": \"Regular\",\n"
                      "    \"FontVS\": -99,\n"
                      "    \"FunSel\": 3,\n"
                      "    \"FunText\": \"a\\\\b\\tc\",\n"
                      "    \"IncText\": \"#include \\\"ext.h\\\"\\r\\n\",\n"
                      "    \"Type\": -1\n"
                      "}\n");
}

void TestSettings::serializedBytes()
{
    QFETCH(SettingsRecord, record);
    QFETCH(QByteArray, expected);
    QCOMPARE(serializeSettings(record), expected);
}

void TestSettings::roundTrip_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("empty") << QString();
    QTest::newRow("quotes") << QStringLiteral("say \"hi\" and 'bye'");
    // The text ends in a backslash on purpose: left unescaped, it would swallow the closing quote
    // of the JSON string.
    QTest::newRow("backslashes") << QStringLiteral("C:\\fonts\\\\share\\");
    QTest::newRow("line feeds") << QStringLiteral("line 1\nline 2\n");
    QTest::newRow("carriage returns") << QStringLiteral("a\r\nb\rc");
    QTest::newRow("tab and control characters") << QStringLiteral("a\tb\u0001\u001f");
    QTest::newRow("chinese") << QStringLiteral("微软雅黑 字模高度");
    // Both characters lie above U+FFFF, so QString holds each as two code units that have to be
    // joined into one four-byte UTF-8 sequence and split again on loading.
    QTest::newRow("outside the basic plane") << QStringLiteral("\U0001F600 \U00020000");
    QTest::newRow("slash and braces") << QStringLiteral("{\"a\": [1, 2]} </script>");
}

// The text goes into every string field; a load into a different record gets it all back.
void TestSettings::roundTrip()
{
    QFETCH(QString, text);
    SettingsRecord saved = startRecord();
    saved.IncText = text;
    // The digit makes the six fields differ, so two fields swapped in saving or loading are
    // noticed. It also puts a character after the text, while IncText holds the bare text, which
    // is empty in the first row.
    saved.FunText = text + QLatin1Char('1');
    saved.DirText = text + QLatin1Char('2');
    saved.FontName = text + QLatin1Char('3');
    saved.FontFamily = text + QLatin1Char('4');
    saved.FontStyle = text + QLatin1Char('5');

    // The target begins with the default values, not the saved ones, so a field that is not
    // written or not read back keeps its default and fails the comparison.
    SettingsRecord loaded;
    QCOMPARE(parseSettings(serializeSettings(saved), loaded), SettingsParse::Object);
    compareRecords(loaded, saved);
}

void TestSettings::loadFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content"); // written to the file when name is "config.ini"
    QTest::addColumn<SettingsRecord>("expected");

    const SettingsRecord fallback = fallbackFrom(startRecord());
    // A missing file is handled like an unreadable one: the fallback values apply and the caller
    // need not check for the file first.
    QTest::newRow("missing file") << QStringLiteral("absent.ini") << QByteArray() << fallback;
    // The test creates this folder itself. Opening it as a file has to end in the fallback values,
    // just as for a missing file.
    QTest::newRow("a folder in its place") << QStringLiteral("folder") << QByteArray() << fallback;
    QTest::newRow("empty file") << QStringLiteral("config.ini") << QByteArray() << fallback;
    // The first three bytes are the UTF-8 byte-order mark that some editors put in front. It must
    // be skipped before parsing, or the object would be taken for invalid text and the fallback
    // values would replace FontHeight 16.
    QTest::newRow("byte-order mark and CR LF line ends")
        << QStringLiteral("config.ini")
        << QByteArray("\xef\xbb\xbf{\r\n\"FontHeight\": 16\r\n}\r\n")
        << startWith([](SettingsRecord &r) { r.FontHeight = 16; });
    QTest::newRow("chinese font family")
        << QStringLiteral("config.ini") << QByteArray("{\"FontFamily\": \"文泉驿微米黑\"}")
        << startWith([](SettingsRecord &r) { r.FontFamily = QStringLiteral("文泉驿微米黑"); });
}

void TestSettings::loadFile()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(SettingsRecord, expected);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    // The content is written to config.ini in every row, but the rows named "absent.ini" and
    // "folder" load another path and never see it.
    QVERIFY(writeAll(dir.filePath(QStringLiteral("config.ini")), content));

    SettingsRecord record = startRecord();
    loadSettingsFile(dir.filePath(name), record);
    compareRecords(record, expected);
}

void TestSettings::saveTwiceGivesSameBytes()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("config.ini"));
    const SettingsRecord record = startRecord();

    QVERIFY(saveSettingsFile(path, record));
    const QByteArray first = readAll(path);
    // The second save meets an existing file, so this covers replacing as well as creating. The
    // bytes may depend on nothing but the record.
    QVERIFY(saveSettingsFile(path, record));
    QCOMPARE(readAll(path), first);
    // What lands on the disk is exactly what serializeSettings() returns, with no line-end
    // conversion on the way.
    QCOMPARE(first, serializeSettings(record));

    SettingsRecord loaded;
    loadSettingsFile(path, loaded);
    compareRecords(loaded, record);
}

void TestSettings::saveIntoMissingFolderFails()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(writeAll(dir.filePath(QStringLiteral("plain")), "x"));

    // A save does not create missing parent folders; it reports failure.
    QVERIFY(!saveSettingsFile(dir.filePath(QStringLiteral("absent/config.ini")), startRecord()));
    // Here the parent exists but is a plain file. The last check of this test makes sure that file
    // still holds its "x".
    QVERIFY(!saveSettingsFile(dir.filePath(QStringLiteral("plain/config.ini")), startRecord()));
    // The folder takes the place of the settings file itself. A save must neither remove nor
    // replace it, even though it is empty.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("config.ini")));
    QVERIFY(!saveSettingsFile(dir.filePath(QStringLiteral("config.ini")), startRecord()));
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("config.ini"))).isDir());
    QCOMPARE(readAll(dir.filePath(QStringLiteral("plain"))), QByteArray("x"));
}

void TestSettings::failedSaveKeepsExistingFile_data()
{
#ifdef Q_OS_LINUX
    // piecesFailWhole_data() calls this function too, so a row added here runs in both tests.
    // Elsewhere than on Linux there are no columns, and the tests skip before they fetch any.
    QTest::addColumn<WriteFault>("fault");

    QTest::newRow("file size limit") << WriteFault::FileSizeLimit;
    QTest::newRow("full disk") << WriteFault::FullDisk;
    QTest::newRow("read-only file system") << WriteFault::ReadOnly;
    QTest::newRow("folder without write permission") << WriteFault::NoPermission;
#else
#endif
}

// A write that fails half-way or at once must not leave a truncated settings file behind; the
// previous file stays whole and no temporary file is left.
void TestSettings::failedSaveKeepsExistingFile()
{
#ifdef Q_OS_LINUX
    QFETCH(WriteFault, fault);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("folder"));
    QVERIFY(QDir().mkdir(folder));
    FaultyFolder faulty(folder, fault);
    // Not every machine can produce every fault. A stated reason skips the row instead of failing
    // it, and this must be asked before the fault is armed.
    if (!faulty.skipReason().isEmpty())
        QSKIP(qPrintable(faulty.skipReason()));
    const QString path = folder + QStringLiteral("/config.ini");
    const QByteArray previous = "{\n    \"FontHeight\": 16\n}\n";
    // The old file is put in place while the folder still accepts writes; after arm() this would
    // fail as well.
    QVERIFY(writeAll(path, previous));

    // The argument is the room left in bytes, so with 0 not even the start of the new file fits.
    QVERIFY(faulty.arm(0));
    FileError error;
    // Results are only stored while the fault is active and are checked after disarm(). A failing
    // QVERIFY returns at once and would otherwise leave the fault in force during the reading and
    // cleaning up.
    const WholeFileWrite written = writeWholeFile(path, serializeSettings(startRecord()), &error);
    const bool saved = saveSettingsFile(path, startRecord());
    faulty.disarm();

    // A precondition of the file size row: if the serialized record were not longer than the
    // limit, the write would succeed and the row would test nothing.
    QVERIFY(serializeSettings(startRecord()).size() > FaultyFolder::FileSizeLimit);
    QVERIFY(written != WholeFileWrite::Written);
    // The message must carry the cause that the fault stands for, not a general failure text.
    QCOMPARE(error.english, faulty.reason());
    QVERIFY(!saved);
    QCOMPARE(readAll(path), previous);
    // Hidden files are listed too, since a leftover temporary file could have a name starting with
    // a dot.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden),
        QStringList { QStringLiteral("config.ini") });
#else
    QSKIP("needs Linux: fault injection (file size limit, a full or read-only file system), FIFOs or fork()");
#endif
}

void TestSettings::piecesFailWhole_data()
{
    // The same faults apply; the difference lies in how the data reaches the file.
    failedSaveKeepsExistingFile_data();
}

// A large file fed piece by piece, some of it written while it comes: the failure is seen where it
// happens, named, and the old file stays.
void TestSettings::piecesFailWhole()
{
#ifdef Q_OS_LINUX
    QFETCH(WriteFault, fault);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("folder"));
    QVERIFY(QDir().mkdir(folder));
    FaultyFolder faulty(folder, fault);
    if (!faulty.skipReason().isEmpty())
        QSKIP(qPrintable(faulty.skipReason()));
    const QString path = folder + QStringLiteral("/font.c");
    QVERIFY(writeAll(path, "old\n"));

    QVERIFY(faulty.arm(4096)); // room for a page: the first write is cut short
    WholeFile file;
    bool ok = file.open(path);
    // Forty pieces of 64 KiB make 2.5 MiB, far beyond the 4096 bytes of room, so the data cannot
    // all wait in a buffer until the commit and pass for written.
    const QByteArray piece(64 * 1024, 'x');
    // The loop stops at the first failed write, as a real producer should, instead of going on to
    // generate data for a file that is already lost.
    for (int k = 0; ok && k < 40; ++k)
        ok = file.write(piece);
    // The commit is tried only after all pieces went in. A fault that shows no earlier than here
    // still makes the result false.
    ok = ok && file.commit();
    faulty.disarm();

    QVERIFY(!ok);
    QVERIFY(file.state() != WholeFileWrite::Written);
    QCOMPARE(file.error().english, faulty.reason());
    // An error carries its text in two languages, and both have to be filled in.
    QVERIFY(!file.error().chinese.isEmpty());
    QVERIFY(!file.write(piece)); // nothing more after a failure
    QCOMPARE(readAll(path), QByteArray("old\n"));
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden),
        QStringList { QStringLiteral("font.c") });
#else
    QSKIP("needs Linux: fault injection (file size limit, a full or read-only file system), FIFOs or fork()");
#endif
}

// What is not a regular file reads as missing, at once: a pipe would block the reading for ever.
void TestSettings::onlyRegularFilesAreRead_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("problem");

    QTest::newRow("pipe") << "pipe" << "is not a regular file (a pipe, a socket or a device)";
    QTest::newRow("folder") << "folder" << "is a folder";
    QTest::newRow("missing") << "missing" << "does not exist";
    // 16 MiB is 16*1024*1024 = 16777216 bytes, which is still allowed; one byte more is refused.
    // The text states both numbers and must match to the letter.
    QTest::newRow("larger than 16 MiB")
        << "large" << "is 16777217 bytes, larger than the 16777216 bytes a settings file may hold";
    // The check has to follow the link and judge what it ends at, because opening the link would
    // open the pipe.
    QTest::newRow("link to a pipe")
        << "link" << "is not a regular file (a pipe, a socket or a device)";
}

void TestSettings::onlyRegularFilesAreRead()
{
#ifdef Q_OS_LINUX
    QFETCH(QString, kind);
    QFETCH(QString, problem);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("config.ini"));
    const QString pipe = dir.filePath(QStringLiteral("pipe"));
    // The pipe is made in every row under its own name. The branches below then move it to the
    // settings path, link to it or leave it aside; for "missing" no branch applies and the path
    // stays empty.
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    if (kind == QLatin1String("pipe"))
        QVERIFY(QFile::rename(pipe, path));
    else if (kind == QLatin1String("folder"))
        QVERIFY(QDir().mkdir(path));
    else if (kind == QLatin1String("link"))
        QVERIFY(QFile::link(pipe, path));
    else if (kind == QLatin1String("large")) {
        QFile large(path);
        // Setting the length is enough to make a file of this size, so the test need not write 16
        // MiB.
        QVERIFY(large.open(QIODevice::WriteOnly) && large.resize(MaxSettingsFileSize + 1));
    }

    // A refused read must leave the caller's buffer alone, so it starts with a recognisable text
    // instead of being empty.
    QByteArray bytes = "untouched";
    QString reason;
    QVERIFY(!readSettingsBytes(path, bytes, &reason));
    QCOMPARE(reason, problem);
    QCOMPARE(bytes, QByteArray("untouched"));
    SettingsRecord record = startRecord();
    // Through the loading function the same refusal turns into Invalid with the fallback values,
    // as for text that cannot be parsed.
    QCOMPARE(loadSettingsFile(path, record), SettingsParse::Invalid);
    compareRecords(record, fallbackFrom(startRecord()));
    // A save does not write into the pipe (nobody reads it) nor replace it.
    if (kind == QLatin1String("pipe") || kind == QLatin1String("link")) {
        QVERIFY(!saveSettingsFile(path, startRecord()));
        // QFileInfo looks through the link, so for both kinds this says that something is still
        // there and that it has not become a regular file.
        QVERIFY(QFileInfo(path).exists() && !QFileInfo(path).isFile());
    }
#else
    QSKIP("needs Linux: fault injection (file size limit, a full or read-only file system), FIFOs or fork()");
#endif
}

// The bytes of a file the start could not read are kept beside it before a save replaces them.
void TestSettings::unreadBytesAreKept_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("kept");

    // The bytes form a complete JSON object in layout, but the text inside is not UTF-8, so the
    // user's settings would be lost if a save replaced them without a copy.
    QTest::newRow("saved in GBK by another editor")
        << QByteArray("{\"IncText\": \"\xd7\xd6\xbf\xe2\"}") << true;
    QTest::newRow("JSON array") << QByteArray("[1, 2]") << true;
    QTest::newRow("cut short") << QByteArray("{\"FontHeight\": 1") << true;
    // An empty file cannot be parsed either, yet it holds nothing worth a copy, so the kind of the
    // parse alone does not decide.
    QTest::newRow("empty file") << QByteArray("") << false;
    QTest::newRow("settings") << QByteArray("{\"FontHeight\": 16}") << false;
}

void TestSettings::unreadBytesAreKept()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, kept);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("config.ini"));
    const QString backup = path + settingsBackupSuffix;
    QVERIFY(writeAll(path, bytes));
    // A backup from an earlier time is already there. The new one must replace it; a plain copy
    // that refuses to overwrite would fail here.
    QVERIFY(writeAll(backup, "an older copy"));

    SettingsRecord record;
    const SettingsParse parsed = loadSettingsFile(path, record);
    // The parse result of the load is passed on, so the decision refers to what that load could
    // read. This call only answers the question and copies nothing.
    QCOMPARE(settingsFileHoldsUnreadBytes(path, parsed), kept);
    // The backup is made in every row, even where none is called for: backUpSettingsFile() does
    // not judge the content, and the caller has to ask settingsFileHoldsUnreadBytes() first.
    QVERIFY(backUpSettingsFile(path));
    QCOMPARE(readAll(backup), bytes);
    QCOMPARE(readAll(path), bytes);

    QVERIFY(QFile::remove(path));
    // With no file to copy the call reports success and leaves the existing backup alone, so a
    // save after a missing file is not blocked.
    QVERIFY(backUpSettingsFile(path)); // nothing to keep
    QCOMPARE(readAll(backup), bytes);
}

void TestSettings::dpiKey_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("dpi");

    // 0 stands for "not set" in the record, so an absent key and one of the wrong type look the
    // same afterwards.
    QTest::newRow("absent") << QByteArray("{}") << 0;
    QTest::newRow("100") << QByteArray("{\"Dpi\": 100}") << 100;
    // The same rounding as for FontHeight applies: 119.5 goes up to 120.
    QTest::newRow("rounded") << QByteArray("{\"Dpi\": 119.5}") << 120;
    QTest::newRow("text is ignored") << QByteArray("{\"Dpi\": \"144\"}") << 0;
}

// "Dpi" is read like the other numbers and written only when set, so older files stay as they
// were and a saved DPI comes back.
void TestSettings::dpiKey()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, dpi);

    SettingsRecord record;
    QCOMPARE(parseSettings(bytes, record), SettingsParse::Object);
    QCOMPARE(record.Dpi, dpi);
    const QByteArray saved = serializeSettings(record);
    // The quotes are part of the search, so the key itself must be present or absent, not merely
    // the letters in some value.
    QCOMPARE(saved.contains("\"Dpi\""), dpi != 0);
    SettingsRecord again;
    parseSettings(saved, again);
    QCOMPARE(again.Dpi, dpi);
}

void TestSettings::fontPixelKey_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("pixels");

    // FontPoint and FontPixel are separate keys. Giving the size in points leaves FontPixel at 0,
    // which means that no pixel size is set.
    QTest::newRow("absent: the points apply") << QByteArray("{\"FontPoint\": 12}") << 0;
    QTest::newRow("20 px") << QByteArray("{\"FontPixel\": 20}") << 20;
    // Unlike FontPoint, which turns a fraction into 0, FontPixel is rounded: 15.5 becomes 16.
    QTest::newRow("rounded") << QByteArray("{\"FontPixel\": 15.5}") << 16;
    QTest::newRow("text is ignored") << QByteArray("{\"FontPixel\": \"20\"}") << 0;
}

// "FontPixel" is read like the other numbers and written only when set: a file without it loads
// and saves unchanged.
void TestSettings::fontPixelKey()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, pixels);

    SettingsRecord record;
    QCOMPARE(parseSettings(bytes, record), SettingsParse::Object);
    QCOMPARE(record.FontPixel, pixels);
    const QByteArray saved = serializeSettings(record);
    QCOMPARE(saved.contains("\"FontPixel\""), pixels != 0);
    SettingsRecord again;
    parseSettings(saved, again);
    QCOMPARE(again.FontPixel, pixels);
    // For an unset pixel size the bytes must equal those of a record whose FontPixel is set to 0
    // by hand, so the new field leaves no trace in files that do not use it.
    if (pixels == 0) {
        SettingsRecord plain;
        parseSettings(bytes, plain);
        plain.FontPixel = 0;
        QCOMPARE(saved, serializeSettings(plain));
    }
}

void TestSettings::glyphEditsKey_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("edits");

    QTest::newRow("absent") << QByteArray("{\"Bpp\": 2}") << QString();
    QTest::newRow("relative") << QByteArray("{\"GlyphEdits\": \"fonts/ui.glyphs\"}")
                              << QStringLiteral("fonts/ui.glyphs");
    // For a text key a number is the wrong type and is passed over, leaving the path empty, that
    // is, unset.
    QTest::newRow("a number is ignored") << QByteArray("{\"GlyphEdits\": 3}") << QString();
}

// "GlyphEdits" is read like the other texts and written only when set: a file without it is saved
// unchanged.
void TestSettings::glyphEditsKey()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, edits);

    SettingsRecord record;
    QCOMPARE(parseSettings(bytes, record), SettingsParse::Object);
    QCOMPARE(record.GlyphEdits, edits);
    const QByteArray saved = serializeSettings(record);
    // An empty path means no edits file, and the key is then not written at all instead of being
    // written with an empty text.
    QCOMPARE(saved.contains("\"GlyphEdits\""), !edits.isEmpty());
    if (edits.isEmpty())
        QCOMPARE(saved, serializeSettings(SettingsRecord { record }));
    SettingsRecord again;
    parseSettings(saved, again);
    QCOMPARE(again.GlyphEdits, edits);
}

void TestSettings::glyphEditsPaths_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("edits");
    QTest::addColumn<QString>("value");

    QTest::newRow("beside the settings") << "/p/config.ini" << "/p/ui.glyphs" << "ui.glyphs";
    // The part below the settings folder is kept with forward slashes, so the whole folder can be
    // moved without breaking the reference.
    QTest::newRow("in a folder below") << "/p/config.ini" << "/p/fonts/ui.glyphs"
                                       << "fonts/ui.glyphs";
    QTest::newRow("outside the folder") << "/p/config.ini" << "/q/ui.glyphs" << "/q/ui.glyphs";
    // "/p2" begins with the letters of "/p" but is another folder. A comparison of plain prefixes
    // would wrongly cut the path; the separator after the folder name has to match too.
    QTest::newRow("in a folder named like it") << "/p/config.ini" << "/p2/ui.glyphs"
                                               << "/p2/ui.glyphs";
    // No edits file must stay none in both directions. Joining the empty value to the folder would
    // give the folder itself.
    QTest::newRow("none") << "/p/config.ini" << "" << "";
}

// The key holds the edits file from the settings file's folder when it lies inside it, else its
// absolute path; either way it names the same file again.
void TestSettings::glyphEditsPaths()
{
    QFETCH(QString, settings);
    QFETCH(QString, edits);
    QFETCH(QString, value);

    QCOMPARE(glyphEditsSettingsValue(edits, settings), value);
    // The second call undoes the first, so the expected result is the path the row started with.
    // The paths are made up, and the test creates none of them.
    QCOMPARE(glyphEditsPathOf(value, settings), edits);
}

void TestSettings::replacedFileKeepsLinkAndMode_data()
{
    QTest::addColumn<bool>("existing");
    QTest::addColumn<bool>("throughLink");

    QTest::newRow("new file") << false << false;
    QTest::newRow("replaced file") << true << false;
    QTest::newRow("replaced through a symbolic link") << true << true;
    QTest::newRow("new file through a dangling link") << false << true;
}

// A save replaces the file a link ends at and leaves the link; the new file keeps the mode of the
// file it replaces, or gets the mode a new file gets.
void TestSettings::replacedFileKeepsLinkAndMode()
{
#ifdef Q_OS_LINUX
    QFETCH(bool, existing);
    QFETCH(bool, throughLink);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString target = dir.filePath(QStringLiteral("font.c"));
    const QString link = dir.filePath(QStringLiteral("link.c"));
    if (existing) {
        QVERIFY(writeAll(target, "old"));
        // 0640 differs from what a new file gets under the usual umask of 022, which is 0644, so a
        // replacement that forgot to take over the mode is noticed.
        QCOMPARE(::chmod(QFile::encodeName(target).constData(), 0640), 0);
    }
    if (throughLink)
        QVERIFY(QFile::link(QStringLiteral("font.c"), link));

    // In the dangling row the link names font.c before that file exists, so the save has to create
    // the file the link names, not put a file in place of the link.
    QCOMPARE(writeWholeFile(throughLink ? link : target, "new"), WholeFileWrite::Written);
    QCOMPARE(readAll(target), QByteArray("new"));
    // Without a link in the row nothing exists at this path, and isSymLink() is false for that as
    // well.
    QCOMPARE(QFileInfo(link).isSymLink(), throughLink);
    struct stat status {};
    QCOMPARE(::stat(QFile::encodeName(target).constData(), &status), 0);
    // The umask can be read only by setting it, so it is set to 0 for a moment and put back on the
    // next line.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // The mask 07777 keeps the permission bits and drops the file type bits. With a umask of 022
    // the expected mode of a new file is 0666 & ~022 = 0644.
    QCOMPARE(int(status.st_mode & 07777), existing ? 0640 : int(0666 & ~mask));
    QStringList expected { QStringLiteral("font.c") };
    if (throughLink)
        expected << QStringLiteral("link.c");
    // QDir::System is needed for links whose target is missing, which the other filters leave out;
    // such a leftover would go unnoticed without it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot
                                        | QDir::System),
             expected);
#else
    QSKIP("needs Linux for modes and links");
#endif
}

void TestSettings::outputClash_data()
{
    // "@" stands for the fixture's folder; an input starts with its kind: "file:", "folder:" or
    // "read:" (a folder that was searched).
    QTest::addColumn<QStringList>("outputs");
    QTest::addColumn<QStringList>("inputs");
    QTest::addColumn<int>("clashing"); // index of the output refused, -1 for none
    QTest::addColumn<QString>("other");  // the path it clashes with, as given
    QTest::addColumn<bool>("inFolder");

    const QStringList config { "file:@/c.ini" };
    QTest::newRow("output is an input") << QStringList { "@/c.ini" } << config << 0 << "@/c.ini"
                                        << false;
    // Comparing the texts of the two paths would miss this one; "src/.." has to be resolved first.
    // The clash still reports the input as it was given.
    QTest::newRow("the same file by another path")
        << QStringList { "@/src/../c.ini" } << config << 0 << "@/c.ini" << false;
    QTest::newRow("symbolic link to an input")
        << QStringList { "@/link.c" } << config << 0 << "@/c.ini" << false;
    // A hard link has a path of its own that leads to no other name, so resolving paths cannot
    // reveal the match. Only the identity of the file on the disk can.
    QTest::newRow("hard link to an input")
        << QStringList { "@/hard.txt" } << QStringList { "file:@/text.txt" } << 0 << "@/text.txt"
        << false;
    QTest::newRow("input given through a link to its folder")
        << QStringList { "@/src/a.c" } << QStringList { "file:@/srclink/a.c" } << 0
        << "@/srclink/a.c" << false;
    // Outputs are checked against one another as well. The later one is refused, hence index 1,
    // and the first output is named as the other path.
    QTest::newRow("second output a link to the first")
        << QStringList { "@/out.c", "@/outlink.bin" } << config << 1 << "@/out.c" << false;
    // Neither file exists yet, so there is no file on the disk to compare. The target written in
    // the link has to be followed and compared as a path.
    QTest::newRow("second output a dangling link to the first, which is new")
        << QStringList { "@/new.c", "@/dangling.bin" } << config << 1 << "@/new.c" << false;
    // The output need not exist to clash: once written, it would be found by the next search of
    // the folder and become its own input.
    QTest::newRow("new source in a searched folder")
        << QStringList { "@/src/new.c" } << QStringList { "folder:@/src" } << 0 << "@/src" << true;
    QTest::newRow("new text file deep in a searched folder")
        << QStringList { "@/src/lang/zh.po" } << QStringList { "folder:@/src" } << 0 << "@/src"
        << true;
    QTest::newRow("searched folder reached through a link")
        << QStringList { "@/srclink/new.c" } << QStringList { "folder:@/src" } << 0 << "@/src"
        << true;
    // The link leads out of the folder, but the search meets it inside, so the place of the link
    // counts here and not only that of its target.
    QTest::newRow("link in a searched folder to a file outside")
        << QStringList { "@/src/outside.c" } << QStringList { "folder:@/src" } << 0 << "@/src"
        << true;
    // An input of the folder kind may turn out to be a plain file. It is then compared as a file,
    // and the clash is not reported as lying in a folder.
    QTest::newRow("file given to the search by name")
        << QStringList { "@/text.txt" } << QStringList { "folder:@/text.txt" } << 0
        << "@/text.txt" << false;
    // For a folder that was already searched, a file that exists may have been read. A new file
    // cannot have been, and the last row of this table expects no clash for it.
    QTest::newRow("existing file of a folder searched before")
        << QStringList { "@/src/a.c" } << QStringList { "read:@/src" } << 0 << "@/src" << true;

    // The rows from here on must be accepted. They guard against a check so strict that it refuses
    // ordinary outputs.
    const int none = -1;
    QTest::newRow("different files") << QStringList { "@/out.c", "@/out.bin" } << config << none
                                     << "" << false;
    QTest::newRow("image in a searched folder, not searched")
        << QStringList { "@/src/font.bin" } << QStringList { "folder:@/src" } << none << ""
        << false;
    // The search passes over hidden files, so one written into the folder cannot become an input.
    // The build folder in the next row is left out in the same way.
    QTest::newRow("hidden file in a searched folder")
        << QStringList { "@/src/.font.c" } << QStringList { "folder:@/src" } << none << ""
        << false;
    QTest::newRow("file in a build folder of a searched folder")
        << QStringList { "@/src/build/font.c" } << QStringList { "folder:@/src" } << none << ""
        << false;
    // "src2" starts with "src" but lies beside it, so the end of the folder name has to be
    // compared too.
    QTest::newRow("file beside a searched folder with a longer name")
        << QStringList { "@/src2/font.c" } << QStringList { "folder:@/src" } << none << ""
        << false;
    QTest::newRow("new file in a folder searched before")
        << QStringList { "@/src/new.c" } << QStringList { "read:@/src" } << none << "" << false;
}

void TestSettings::outputClash()
{
#ifdef Q_OS_LINUX
    QFETCH(QStringList, outputs);
    QFETCH(QStringList, inputs);
    QFETCH(int, clashing);
    QFETCH(QString, other);
    QFETCH(bool, inFolder);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString root = dir.path();
    QVERIFY(QDir(root).mkpath(QStringLiteral("src/build")));
    QVERIFY(QDir(root).mkpath(QStringLiteral("src2")));
    for (const char *name : { "c.ini", "text.txt", "out.c", "src/a.c", "outside.c" })
        QVERIFY(writeAll(dir.filePath(QString::fromLatin1(name)), "x"));
    QVERIFY(QFile::link(QStringLiteral("c.ini"), dir.filePath(QStringLiteral("link.c"))));
    QVERIFY(QFile::link(QStringLiteral("out.c"), dir.filePath(QStringLiteral("outlink.bin"))));
    // new.c is not created, which leaves this link dangling as its rows need. Adding it to the
    // files above would turn those rows into another case.
    QVERIFY(QFile::link(QStringLiteral("new.c"), dir.filePath(QStringLiteral("dangling.bin"))));
    QVERIFY(QFile::link(QStringLiteral("src"), dir.filePath(QStringLiteral("srclink"))));
    QVERIFY(QFile::link(QStringLiteral("../outside.c"), dir.filePath(QStringLiteral("src/outside.c"))));
    // QFile::link() makes symbolic links on Linux, so the hard link takes the system call, where
    // the existing file comes first and the new name second.
    QCOMPARE(::link(QFile::encodeName(dir.filePath(QStringLiteral("text.txt"))).constData(),
                    QFile::encodeName(dir.filePath(QStringLiteral("hard.txt"))).constData()),
             0);

    QVector<NamedPath> outputPaths;
    for (const QString &path : outputs)
        outputPaths.append({ QString(path).replace('@', root), NamedPath::Kind::File,
                             QStringLiteral("the output"), QStringLiteral("输出") });
    QVector<NamedPath> inputPaths;
    for (const QString &input : inputs) {
        // An input splits at its first colon: "folder:@/src" gives the kind "folder" and the path
        // "@/src". A kind other than "file" and "folder" is taken as a folder already searched.
        const QString kind = input.section(':', 0, 0);
        const NamedPath::Kind type = kind == "file" ? NamedPath::Kind::File
            : kind == "folder"                      ? NamedPath::Kind::Folder
                                                    : NamedPath::Kind::FolderRead;
        inputPaths.append({ input.section(':', 1).replace('@', root), type,
                            QStringLiteral("the input"), QStringLiteral("输入") });
    }
    const std::optional<OutputClash> clash = findOutputClash(outputPaths, inputPaths);
    // The index -1 marks the rows that expect no clash, so 0 and above must bring one. The return
    // below ends those rows, as there is nothing more to compare.
    QCOMPARE(clash.has_value(), clashing >= 0);
    if (!clash)
        return;
    QCOMPARE(clash->output.path, outputPaths.at(clashing).path);
    QCOMPARE(clash->other.path, other.replace('@', root));
    QCOMPARE(clash->inFolder, inFolder);
    // The reason given has to fit the case: one text says that a search would read the output, the
    // other that two paths name one file. Both languages are checked, each with its own words.
    const QString words = inFolder ? QStringLiteral(", whose search would read it")
                                   : QStringLiteral(" is the same file as ");
    QVERIFY2(clash->english().contains(words), qPrintable(clash->english()));
    QVERIFY(clash->chinese().contains(inFolder ? QStringLiteral("读取该文件夹时会读入它")
                                               : QStringLiteral("是同一个文件")));
#else
    QSKIP("needs Linux for links");
#endif
}

void TestSettings::imagePathForSource_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("image");

    QTest::newRow("beside the source") << "out/font.c" << "out/font.bin";
    // The dot in the folder name is not the start of an extension. Cutting at the last dot of the
    // whole path would give "v1.bin" here.
    QTest::newRow("no extension, dotted folder") << "v1.2/font" << "v1.2/font.bin";
    QTest::newRow("only the last extension goes") << "font.lib.c" << "font.lib.bin";
    QTest::newRow("in the working folder") << "font.c" << "font.bin";
}

void TestSettings::imagePathForSource()
{
    QFETCH(QString, source);
    QFETCH(QString, image);
    QCOMPARE(::imagePathForSource(source), image);
}

namespace {

// An old pair and a new one of a size that tells which file a full disk stops.
struct PairFixture
{
    // The old contents are short and differ from the new ones in their first byte, so a comparison
    // tells clearly which pair a file belongs to.
    QByteArray oldSource = "/* the old source */\n";
    QByteArray oldImage = "QVEF old image";
    QByteArray newSource;
    QByteArray newImage;
};

// The two sizes decide which of the files no longer fits when the folder has limited room. The
// letters differ, so source and image cannot be mistaken for each other.
PairFixture pairOfSizes(int sourceBytes, int imageBytes)
{
    PairFixture pair;
    pair.newSource = QByteArray(sourceBytes, 's');
    pair.newImage = QByteArray(imageBytes, 'i');
    return pair;
}

// Hidden and special entries are included, so a leftover lock file, temporary file or dangling
// link shows. Entries come sorted by name, which is why the expected lists put font.bin before
// font.c.
QStringList everyEntry(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                  | QDir::NoDotAndDotDot);
}

} // namespace

void TestSettings::pairFailsWhole_data()
{
#ifdef Q_OS_LINUX
    QTest::addColumn<WriteFault>("fault");
    QTest::addColumn<int>("sourceBytes");
    QTest::addColumn<int>("imageBytes");
    QTest::addColumn<FilePairWrite::Status>("status");

    // With 32 KiB of room the 200 KiB source cannot fit while the 2 KiB image could. The next row
    // swaps the sizes, so the source is complete before the image fails.
    QTest::newRow("full disk: room for the image, not the source")
        << WriteFault::FullDisk << 200 * 1024 << 2048 << FilePairWrite::Status::SourceFailed;
    QTest::newRow("full disk: room for the source, not the image")
        << WriteFault::FullDisk << 2048 << 200 * 1024 << FilePairWrite::Status::ImageFailed;
    // Both files are of the same size, so either could fail. The expected status shows that the
    // source is tried first.
    QTest::newRow("file size limit") << WriteFault::FileSizeLimit << 2048 << 2048
                                     << FilePairWrite::Status::SourceFailed;
    QTest::newRow("read-only file system") << WriteFault::ReadOnly << 2048 << 2048
                                           << FilePairWrite::Status::SourceFailed;
    QTest::newRow("folder without write permission")
        << WriteFault::NoPermission << 2048 << 2048 << FilePairWrite::Status::SourceFailed;
#else
#endif
}

// Whatever stops one of the two, the old pair stays as it was and nothing else is left: no
// temporary file, no lock file; the source is tried first and the image not touched after it
// failed.
void TestSettings::pairFailsWhole()
{
#ifdef Q_OS_LINUX
    QFETCH(WriteFault, fault);
    QFETCH(int, sourceBytes);
    QFETCH(int, imageBytes);
    QFETCH(FilePairWrite::Status, status);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("folder"));
    QVERIFY(QDir().mkdir(folder));
    FaultyFolder faulty(folder, fault);
    if (!faulty.skipReason().isEmpty())
        QSKIP(qPrintable(faulty.skipReason()));
    const PairFixture pair = pairOfSizes(sourceBytes, imageBytes);
    const QString source = folder + QStringLiteral("/font.c");
    const QString image = folder + QStringLiteral("/font.bin");
    QVERIFY(writeAll(source, pair.oldSource));
    QVERIFY(writeAll(image, pair.oldImage));

    // The room lies between the two sizes used in the full disk rows, 2 KiB and 200 KiB, so
    // exactly one of the files is too large.
    QVERIFY(faulty.arm(32 * 1024));
    const FilePairWrite written = writeFilePair(source, pair.newSource, image, pair.newImage);
    faulty.disarm();

    QCOMPARE(written.status, status);
    // Status and error answer different questions: which of the two files failed, and why.
    QCOMPARE(written.error.english, faulty.reason());
    QCOMPARE(readAll(source), pair.oldSource);
    QCOMPARE(readAll(image), pair.oldImage);
    QCOMPARE(everyEntry(folder), (QStringList { "font.bin", "font.c" }));

    // Once the fault is gone the same save goes through (a read-only mount stays so).
    if (fault == WriteFault::ReadOnly)
        return;
    // The same call has to work right after a failure, so the failed one may not leave a lock or
    // half-finished files that stand in the way.
    QVERIFY(writeFilePair(source, pair.newSource, image, pair.newImage).written());
    QCOMPARE(readAll(source), pair.newSource);
    QCOMPARE(readAll(image), pair.newImage);
    QCOMPARE(everyEntry(folder), (QStringList { "font.bin", "font.c" }));
#else
    QSKIP("needs Linux to make writes fail");
#endif
}

namespace {

// The step hook is a plain function without data of its own, so the step to stop at is passed
// through this variable. It must be set before fork(), since the child works on a copy of the
// memory made at that moment.
FilePairStep stopAt = FilePairStep::Staged;

// SIGKILL cannot be caught and runs no destructor or exit handler, so the files stay as they were
// at that instant, as after a power cut of the process alone. Steps other than the chosen one pass
// through.
void killAtStep(FilePairStep step)
{
#ifdef Q_OS_LINUX
    if (step == stopAt)
        ::raise(SIGKILL);
#endif
}

} // namespace

void TestSettings::pairKilledAtStep_data()
{
    QTest::addColumn<FilePairStep>("step");
    QTest::addColumn<bool>("saveAgain"); // the next save, rather than a bare completion, finishes
    QTest::addColumn<bool>("newPair");   // the pair the kill leaves, once finished

    // At this step no old file has been replaced, so finishing means dropping the new files and
    // keeping the old pair.
    QTest::newRow("killed with both files complete, nothing renamed")
        << FilePairStep::Staged << false << false;
    // Once the first rename is done the new pair is the one to complete: the old image is gone, so
    // going back is no longer possible.
    QTest::newRow("killed between the two renames") << FilePairStep::BetweenRenames << false
                                                    << true;
    QTest::newRow("killed between the two renames, then saved again")
        << FilePairStep::BetweenRenames << true << true;
}

// A saver killed at any step leaves the old pair or (once the rename of the image had been done)
// a commit that the next saver of the pair finishes first: never an old source with a new image,
// never a stray file.
void TestSettings::pairKilledAtStep()
{
#ifdef Q_OS_LINUX
    QFETCH(FilePairStep, step);
    QFETCH(bool, saveAgain);
    QFETCH(bool, newPair);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const PairFixture pair = pairOfSizes(3000, 5000);
    const QString source = dir.filePath(QStringLiteral("font.c"));
    const QString image = dir.filePath(QStringLiteral("font.bin"));
    QVERIFY(writeAll(source, pair.oldSource));
    QVERIFY(writeAll(image, pair.oldImage));

    stopAt = step;
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    // The hook is set in the child only; in the parent it would kill the test during its own later
    // save. The child leaves through _exit(), which skips the destructors and exit handlers copied
    // from the parent, so it cannot remove the temporary folder the parent still needs.
    if (child == 0) {
        setFilePairStepHook(killAtStep);
        writeFilePair(source, pair.newSource, image, pair.newImage);
        ::_exit(0);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    // If the hook were never reached, the child would end normally with 0, and this check would
    // fail instead of letting the row pass untested.
    QVERIFY2(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL, "the child was not stopped");
    // The kill came where it was meant to: between the renames only the image is new.
    QCOMPARE(readAll(image), step == FilePairStep::BetweenRenames ? pair.newImage : pair.oldImage);
    // The source is still old at both steps, so the image is the file renamed first and the source
    // the last.
    QCOMPARE(readAll(source), pair.oldSource);

    if (saveAgain) {
        // The third pair differs from the old and the interrupted one, so a late completion that
        // wrote over the new save would be seen.
        const QByteArray thirdSource = "/* third */\n";
        const QByteArray thirdImage = "QVEF third";
        QVERIFY(writeFilePair(source, thirdSource, image, thirdImage).written());
        QCOMPARE(readAll(source), thirdSource);
        QCOMPARE(readAll(image), thirdImage);
    } else {
        // The path of the source is enough to find the unfinished commit. The call also succeeds
        // when there is nothing to complete and only leftovers to clear.
        QVERIFY(completeInterruptedPair(source));
        QCOMPARE(readAll(source), newPair ? pair.newSource : pair.oldSource);
        QCOMPARE(readAll(image), newPair ? pair.newImage : pair.oldImage);
    }
    QCOMPARE(everyEntry(dir.path()), (QStringList { "font.bin", "font.c" }));
#else
    QSKIP("needs Linux to stop a child process");
#endif
}

// Two processes saving their own pair to the same two files, over and over: they take turns, so
// at the end the two files are one process's pair.
void TestSettings::pairSaversTakeTurns()
{
#ifdef Q_OS_LINUX
    constexpr int Rounds = 40;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString source = dir.filePath(QStringLiteral("font.c"));
    const QString image = dir.filePath(QStringLiteral("font.bin"));
    // The sizes cross over: the first saver has the shorter source and the longer image. A file
    // mixed from both savers, or a pair made of one file from each, cannot match either saver's
    // pair.
    const QByteArrayList sources { QByteArray(4000, 'a'), QByteArray(6000, 'b') };
    const QByteArrayList images { QByteArray(7000, 'A'), QByteArray(3000, 'B') };

    QVector<pid_t> children;
    for (int saver = 0; saver < 2; ++saver) {
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            for (int round = 0; round < Rounds; ++round) {
                // A saver that finds the other at work has to wait, not give up: one failed save
                // ends the child with 1, and the parent's check of the exit status fails.
                if (!writeFilePair(source, sources.at(saver), image, images.at(saver)).written())
                    ::_exit(1);
            }
            ::_exit(0);
        }
        children.append(child);
    }
    // Both children must have ended before the files are read, otherwise a save still running
    // could change one file between the two comparisons.
    for (const pid_t child : qAsConst(children)) {
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // Which saver comes last is left to chance, so the source decides which image to expect. If
    // the source matches neither saver, index 1 is chosen and the next comparison fails.
    const int last = readAll(source) == sources.at(0) ? 0 : 1;
    QCOMPARE(readAll(source), sources.at(last));
    QCOMPARE(readAll(image), images.at(last));
    QCOMPARE(everyEntry(dir.path()), (QStringList { "font.bin", "font.c" }));
#else
    QSKIP("needs Linux to run two savers");
#endif
}

namespace {

// Three files and one to remove, saved as one set in folder.
struct SetFixture
{
    // The three lists run in parallel: index k means the same file in each, and it is also the
    // index a failed save reports.
    QStringList paths;
    QByteArrayList oldBytes;
    QByteArrayList newBytes;
    QString removed; // an old file the set removes
    QByteArray removedBytes = "/* the removed file */\n";
};

// The list of sizes needs one entry for each of the three names. Sizes of 3000, 5000 and 700 give
// that many bytes of "a", "b" and "c", so no two files hold the same content.
SetFixture setOfSizes(const QString &folder, const QVector<int> &sizes)
{
    SetFixture set;
    const QStringList names { "font.c", "font.bin", "font_symbols.h" };
    for (int k = 0; k < names.size(); ++k) {
        set.paths << folder + QLatin1Char('/') + names.at(k);
        set.oldBytes << "old " + names.at(k).toUtf8();
        set.newBytes << QByteArray(sizes.at(k), char('a' + k));
    }
    set.removed = folder + QStringLiteral("/font.d");
    return set;
}

FileSetWrite writeSet(const SetFixture &set)
{
    // The list holds pointers into this array, so the files have to live until commitFileSet() has
    // returned. Each call starts with new objects, which lets a test repeat the save after a
    // failure.
    WholeFile files[3];
    QVector<WholeFile *> list;
    for (int k = 0; k < 3; ++k) {
        // The results of open() and write() are not passed on here. A file that failed still joins
        // the list, and the commit finds the failure in it and reports its index.
        if (files[k].open(set.paths.at(k), WholeFile::Binary))
            files[k].write(set.newBytes.at(k));
        list << &files[k];
    }
    // The file to remove is handed over with the new files, so its removal belongs to the same
    // commit and is not a separate step that could happen alone.
    return commitFileSet(list, { set.removed });
}

bool writeOldSet(const SetFixture &set)
{
    bool written = writeAll(set.removed, set.removedBytes);
    // The write stands before the "&& written", so each file is written even if an earlier one
    // failed; the other order would skip the rest.
    for (int k = 0; k < 3; ++k)
        written = writeAll(set.paths.at(k), set.oldBytes.at(k)) && written;
    return written;
}

} // namespace

void TestSettings::fileSetFailsWhole_data()
{
    QTest::addColumn<QVector<int>>("sizes");
    QTest::addColumn<int>("failed"); // the file the full disk stops

    // The large file is moved through all three places, because a failure at the first, middle or
    // last file leaves a different number of files already prepared that have to be cleared away.
    QTest::newRow("the last file does not fit") << QVector<int> { 2048, 2048, 200 * 1024 } << 2;
    QTest::newRow("the middle file does not fit") << QVector<int> { 2048, 200 * 1024, 2048 } << 1;
    QTest::newRow("the first file does not fit") << QVector<int> { 200 * 1024, 2048, 2048 } << 0;
}

// Any number of files put in place as one: when one cannot be written every old file stays,
// the file to remove too, with nothing else left; once it can, all are new and the removed
// file is gone.
void TestSettings::fileSetFailsWhole()
{
#ifdef Q_OS_LINUX
    QFETCH(QVector<int>, sizes);
    QFETCH(int, failed);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("folder"));
    QVERIFY(QDir().mkdir(folder));
    FaultyFolder faulty(folder, WriteFault::FullDisk);
    if (!faulty.skipReason().isEmpty())
        QSKIP(qPrintable(faulty.skipReason()));
    const SetFixture set = setOfSizes(folder, sizes);
    QVERIFY(writeOldSet(set));
    // The folder is listed before the fault is armed, with the three old files and the one to
    // remove in it. After the failed save the listing must be the same.
    const QStringList entries = everyEntry(folder);

    QVERIFY(faulty.arm(32 * 1024));
    const FileSetWrite written = writeSet(set);
    faulty.disarm();

    // The failure comes while the new files are being prepared, before any old one is replaced,
    // which is what makes it possible to keep them all.
    QCOMPARE(written.status, FileSetWrite::Status::StageFailed);
    QCOMPARE(written.index, failed);
    QCOMPARE(written.error.english, faulty.reason());
    for (int k = 0; k < 3; ++k)
        QCOMPARE(readAll(set.paths.at(k)), set.oldBytes.at(k));
    // The removal must wait until all new files are ready; done earlier, it could not be taken
    // back after the failure.
    QCOMPARE(readAll(set.removed), set.removedBytes);
    QCOMPARE(everyEntry(folder), entries);

    // The same set is saved again without the fault. It succeeds only if the failed attempt left
    // nothing that blocks the next one.
    QVERIFY(writeSet(set).written());
    for (int k = 0; k < 3; ++k)
        QCOMPARE(readAll(set.paths.at(k)), set.newBytes.at(k));
    QVERIFY(!QFile::exists(set.removed));
    QCOMPARE(everyEntry(folder), (QStringList { "font.bin", "font.c", "font_symbols.h" }));
#else
    QSKIP("needs Linux to make writes fail");
#endif
}

// A saver of three files killed after its first rename leaves a commit that the next one
// finishes: every file new and the removed file gone, nothing else left.
void TestSettings::fileSetKilledBetweenRenames()
{
#ifdef Q_OS_LINUX
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const SetFixture set = setOfSizes(dir.path(), { 3000, 5000, 700 });
    QVERIFY(writeOldSet(set));

    // As in pairKilledAtStep(), the step is chosen before fork() so that the child inherits it,
    // and only the child installs the hook.
    stopAt = FilePairStep::BetweenRenames;
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        setFilePairStepHook(killAtStep);
        writeSet(set);
        ::_exit(0);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY2(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL, "the child was not stopped");
    // The first file of the list is still old although a rename has been done, so it is not the
    // one renamed first; font.c plays the part here that the source plays in a pair.
    QCOMPARE(readAll(set.paths.at(0)), set.oldBytes.at(0));

    // The completion gets only the first path, yet it has to bring in all three files, so the
    // unfinished commit must be recorded on the disk where this path leads to it.
    QVERIFY(completeInterruptedPair(set.paths.at(0)));
    for (int k = 0; k < 3; ++k)
        QCOMPARE(readAll(set.paths.at(k)), set.newBytes.at(k));
    // The removal had not been confirmed before the kill; whoever finishes the commit has to carry
    // it out too.
    QVERIFY(!QFile::exists(set.removed));
    QCOMPARE(everyEntry(dir.path()), (QStringList { "font.bin", "font.c", "font_symbols.h" }));
#else
    QSKIP("needs Linux to stop a child process");
#endif
}

// This main creates a QCoreApplication without a graphical part, so the tests run on a machine
// with no display.
QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
