// The command-line front end: option parsing, errors, settings files, text files, missing
// characters, and output byte-identical to the window's output box.
#include "mainwindow.h"
#include "cliconvert.h"
#include "clioptions.h"
#include "clisettings.h"
#include "testsupport.h"

#include "fonttype.h"
#include "glyphedits.h"
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QPlainTextEdit>
#include <QTextCodec>
#include <QtTest>

#include <optional>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#endif

namespace {

// Result of one run of the program, filled by runCli() and read by the tests. A run that did not
// start, timed out or crashed keeps the initial values, so exitCode stays -1. That value fails
// comparisons with 0, 1 and 2, and also the looser "exitCode > 0", so a crash cannot pass for an
// orderly refusal.
struct CliRun
{
    int exitCode = -1;
    // Standard output as raw bytes, left undecoded because several tests compare it byte for byte
    // with a file or with the window's text. It stays empty when runCli() was given an outputFile,
    // since the output then goes to that file.
    QByteArray out;
    QByteArray err;
};

// A process that can be given a file size limit, set in the child before the program starts.
class LimitedProcess : public QProcess
{
public:
    // Has to be set before start(), because the child takes its copy of this object when it is
    // forked; a later change in the test process would not reach the child.
    bool limitFileSize = false;

protected:
    // QProcess calls this in the forked child before the program is executed. The limit therefore
    // binds the child alone, and the test process can go on writing files of any size.
    void setupChildProcess() override
    {
#ifdef Q_OS_LINUX
        // A plain run passes through here without a limit; runCli() turns the flag on for the rows
        // that use WriteFault::FileSizeLimit.
        if (limitFileSize)
            FaultyFolder::limitFileSize();
#endif
    }
};

// Runs the command line; its standard output goes to a file instead when outputFile is given.
CliRun runCli(const QStringList &arguments, const QString &workingDir = QString(),
    bool limitFileSize = false, const QString &outputFile = QString())
{
    // The process is local to the call, so one that is still running at the timeout below is
    // killed by the QProcess destructor and does not outlive the test.
    LimitedProcess process;
    process.limitFileSize = limitFileSize;
    if (!workingDir.isEmpty())
        process.setWorkingDirectory(workingDir);
    // Append mode leaves bytes already in the file where they are. The redirected rows of
    // outputWholeOrNothing() point this at a file that has content before the run.
    if (!outputFile.isEmpty())
        process.setStandardOutputFile(outputFile, QIODevice::Append);
    // The arguments go to the program as a list with no shell between, so empty values, quotes,
    // line breaks and values such as "--ascii" arrive as single arguments exactly as a row states
    // them.
    process.start(QStringLiteral(FONTGEN_CLI), arguments);
    CliRun run;
    // waitForFinished() is false after two minutes and also when the program could not be started.
    // The exit status is asked as well, because a crashed process has finished too, and its exit
    // code would mean nothing.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// Writes a file the test needs; a failed write fails the test, also where QVERIFY cannot
// return from the caller.
void writeFile(const QString &path, const QByteArray &bytes)
{
    // QVERIFY expands to a plain return on failure, which compiles in a void function but not in
    // one like windowOutput() that returns a value. That is why the check sits in this helper: the
    // test is marked as failed, though its code runs on.
    QVERIFY(writeAll(path, bytes));
}

// The settings a conversion runs with, set on the window's controls or given as options.
struct Settings
{
    // Both ways of converting take their values from this struct: cliArguments() turns it into
    // options, and the second windowOutput() into a settings file and control values. A field
    // added here has to be passed on in both, or the two outputs stop being comparable.
    QString text;
    bool ascii = true;
    QString name = QStringLiteral("myFont");
    // The real number of bits, 1, 2 or 4, as --bpp takes it. The window's selector works with
    // indexes, so windowOutput() converts the value.
    int bpp = 1;
    // 999 is the top of the height range: configFile_data() shows a setting of 5000 coming out as
    // 999. The first-start output has the same height.
    int height = 999;
    int offset = 0;
    // Coverage mode from 0 to 3, given to the program as --coverage and to the window as FunSel in
    // its settings file.
    int coverage = 0;
    QString type = QStringLiteral("internal"); // "--type"; the type selector's item
    // Has no default, so a row must name an installed family; the family decides which glyphs are
    // drawn in both outputs.
    QString family;
    QString style = QStringLiteral("Regular");
    int point = 12;
};

// Spells out each field, including those that equal a default, so the comparison with the window
// does not depend on what the program would assume by itself. No -o is given, so the source
// arrives on standard output. The 96 DPI match the QT_FONT_DPI that main() sets for the window in
// this process.
QStringList cliArguments(const Settings &s)
{
    return { QStringLiteral("--dpi"), QStringLiteral("96"), QStringLiteral("--text"), s.text,
        s.ascii ? QStringLiteral("--ascii") : QStringLiteral("--no-ascii"),
        QStringLiteral("--name"), s.name, QStringLiteral("--bpp"), QString::number(s.bpp),
        QStringLiteral("--height"), QString::number(s.height), QStringLiteral("--offset"),
        QString::number(s.offset), QStringLiteral("--coverage"), QString::number(s.coverage),
        QStringLiteral("--family"), s.family, QStringLiteral("--style"), s.style,
        QStringLiteral("--point-size"), QString::number(s.point), QStringLiteral("--type"),
        s.type };
}

// What the window puts into its output box when "开始转换" is clicked with the given settings
// file in its working directory (none when config is null) and the given input text; adjust
// sets further controls before the click.
QByteArray windowOutput(const QString &dir, const QByteArray &config, const QString &text,
    const std::function<void(MainWindow &)> &adjust = {})
{
    // Everything below names config.ini without a folder, so the working directory has to be
    // changed first. The object is a named local because the folder must stay in force until the
    // window's output has been read at the end.
    const CurrentFolder folder(dir);
    // The test's folder can hold a config.ini from an earlier call or from the test itself.
    // Without the removal, a null config would not stand for a first start.
    QFile::remove(QStringLiteral("config.ini"));
    // Null and empty differ here: QByteArray() leaves the folder without a settings file, while an
    // empty array that is not null would create an empty file.
    if (!config.isNull())
        writeFile(QStringLiteral("config.ini"), config);
    // Built only now, with the settings file in place, so that the window can start from it.
    MainWindow window;
    // Takes the window's messages and drops them. Nobody is there to close a message box in an
    // automatic run, so a box shown during the conversion would hold up the test.
    window.setMessageSink([](QMessageBox::Icon, const QString &, const QString &) {});
    // The text goes in before adjust() runs, so actions triggered there, such as adding characters
    // from files, add to a box that already holds it. charsFromAndCharsetsAsTheWindowAddsThem()
    // depends on this order.
    window.findChild<QPlainTextEdit *>(QStringLiteral("pte_input"))->setPlainText(text);
    if (adjust)
        adjust(window);
    // mouseClick() delivers press and release before it returns, and the output box is read
    // straight afterwards. The conversion therefore has to be complete within the click; one that
    // finished later would be read too early.
    QTest::mouseClick(
        window.findChild<QPushButton *>(QStringLiteral("btn_convert")), Qt::LeftButton);
    // Converted to UTF-8 because the program's standard output, which this is compared with, is
    // held as UTF-8 bytes.
    return window.findChild<QPlainTextEdit *>(QStringLiteral("tb_output"))->toPlainText().toUtf8();
}

// Splits the settings into two groups. Coverage, family, style and point size travel through the
// settings file, and the others are set on controls once the window exists, so they replace
// whatever the window started with.
QByteArray windowOutput(const QString &dir, const Settings &s)
{
    QJsonObject config;
    config.insert(QStringLiteral("FunSel"), s.coverage);
    config.insert(QStringLiteral("FontFamily"), s.family);
    config.insert(QStringLiteral("FontStyle"), s.style);
    config.insert(QStringLiteral("FontPoint"), s.point);
    return windowOutput(dir, QJsonDocument(config).toJson(), s.text, [&s](MainWindow &w) {
        w.findChild<QCheckBox *>(QStringLiteral("check_ascii"))->setChecked(s.ascii);
        w.findChild<QLineEdit *>(QStringLiteral("lineEdit_fontName"))->setText(s.name);
        // Maps bits to the selector's index: 1 gives 1 - 1 = 0, 2 gives 2 - 1 = 1, and 4 is the
        // special case 2, because 4 - 1 = 3 would lie past the third item.
        w.findChild<QComboBox *>(QStringLiteral("combo_bpp"))
            ->setCurrentIndex(s.bpp == 4 ? 2 : s.bpp - 1);
        w.findChild<QSpinBox *>(QStringLiteral("spin_fontH"))->setValue(s.height);
        w.findChild<QSpinBox *>(QStringLiteral("spin_vh"))->setValue(s.offset);
        // Knows two types, "compact" as item 1 and anything else as item 0. A row with an external
        // type would be converted as internal here and differ from the program's output, so such
        // types are tested elsewhere.
        w.findChild<QComboBox *>(QStringLiteral("combo_type"))
            ->setCurrentIndex(s.type == QLatin1String("compact") ? 1 : 0);
    });
}

// The options that were set, as "name=value" words, for comparing parse results.
QString described(const CliOptions &o)
{
    // Words are added in the order of the code below, not in the order of the command line. The
    // expected strings of parsesOptions_data() have to follow this order.
    QStringList words;
    // The test is whether the optional holds a value, not whether the string has characters.
    // "--text" with an empty value thus shows up as "text=", while a line without --text adds no
    // word at all.
    const auto text = [&words](const char *name, const std::optional<QString> &value) {
        if (value)
            words << QString::fromLatin1(name) + QLatin1Char('=') + *value;
    };
    // The same for numbers, so an option given as 0 is still listed: "--height 0" becomes
    // "height=0".
    const auto number = [&words](const char *name, const std::optional<int> &value) {
        if (value)
            words << QString::fromLatin1(name) + QLatin1Char('=') + QString::number(*value);
    };
    text("text", o.text);
    text("textFile", o.textFile);
    text("config", o.configFile);
    text("family", o.family);
    text("style", o.style);
    text("fontFile", o.fontFile);
    text("name", o.fontName);
    text("output", o.output);
    number("point", o.pointSize);
    number("height", o.glyphHeight);
    number("offset", o.vOffset);
    // Shows the selector's index rather than the bits, as it is stored in the options: "--bpp 4"
    // appears as "bppIndex=2".
    number("bppIndex", o.bppIndex);
    number("coverage", o.coverageMode);
    number("type", o.type);
    text("incText", o.incText);
    text("funText", o.funText);
    text("binOutput", o.binOutput);
    text("depfile", o.depfile);
    if (o.listOutputs)
        words << QStringLiteral("listOutputs");
    // Three states are told apart: not given, --ascii and --no-ascii. The outer test asks whether
    // a switch was given at all, and the dereference then reads which one it was.
    if (o.includeAscii)
        words << (*o.includeAscii ? QStringLiteral("ascii") : QStringLiteral("no-ascii"));
    number("dpi", o.dpi);
    // A list option without entries counts as not given. The join keeps the order of the entries,
    // so a parser that reordered the sources would fail the comparison.
    if (!o.charsFrom.isEmpty())
        words << QStringLiteral("charsFrom=") + o.charsFrom.join(QLatin1Char(','));
    if (!o.charsets.isEmpty())
        words << QStringLiteral("charsets=") + o.charsets.join(QLatin1Char(','));
    if (o.charsetHelp)
        words << QStringLiteral("charsetHelp");
    if (o.typeHelp)
        words << QStringLiteral("typeHelp");
    if (o.verbose)
        words << QStringLiteral("verbose");
    if (o.strict)
        words << QStringLiteral("strict");
    if (o.help)
        words << QStringLiteral("help");
    // With nothing set the result is the empty string, which is what the row "none" expects.
    return words.join(QLatin1Char(' '));
}

// The two families differ in a way many rows rely on: DejaVu Sans has no glyph for 中, WenQuanYi
// Micro Hei has one. Rows about missing characters use the first and rows about hanzi the second,
// so both must be installed.
const char dejaVu[] = "DejaVu Sans";
const char wenQuanYi[] = "WenQuanYi Micro Hei";

} // namespace

// Lets a Settings value be stored in a test data column and fetched with QFETCH. The macro has to
// stand at global scope, outside the unnamed namespace that holds the struct.
Q_DECLARE_METATYPE(Settings)
Q_DECLARE_METATYPE(QByteArrayList)

class TestCli : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before the first test and init() before each data row, so a check of
    // the surroundings goes here and anything a row may change goes into init().
    void initTestCase();
    void init();

    void parsesOptions_data();
    void parsesOptions();
    void refusesArguments_data();
    void refusesArguments();
    void errors_data();
    void errors();
    void configFile_data();
    void configFile();
    void commandLineWinsOverConfig_data();
    void commandLineWinsOverConfig();
    void coverageOptionWinsOverConfig();
    void textFileReadsAsPasted();
    void textFileEncodings_data();
    void textFileEncodings();
    void textFileStreams_data();
    void textFileStreams();
    void fontFileStreams_data();
    void fontFileStreams();
    void charsFromAndCharsetsAsTheWindowAddsThem();
    void verboseReport();
    void charsFromFolderLinksAndNames();
    void charsetHelp();
    void typeHelp();
    void helpAndManPage();
    void missingCharacters_data();
    void missingCharacters();
    void substitutedFamilyIsNamed();
    void identicalToWindow_data();
    void identicalToWindow();
    void externalImageBesideSource_data();
    void externalImageBesideSource();
    void externalTextsFromConfig();
    void firstStartIdenticalToWindow();
    void refusedBeforeWriting_data();
    void refusedBeforeWriting();
    void decodesArguments_data();
    void decodesArguments();
    void textNotUtf8IsRefused();
    void dashIsStandardOutput();
    void dpiFromSettingsFile_data();
    void dpiFromSettingsFile();
    void screenScalingChangesNothing_data();
    void screenScalingChangesNothing();
    void outputWholeOrNothing_data();
    void outputWholeOrNothing();
    void charactersAboveBmp_data();
    void charactersAboveBmp();
    void refusedOutputs_data();
    void refusedOutputs();
    void externalPairWholeOrNothing_data();
    void externalPairWholeOrNothing();
    void missingCharactersNamedWhereTheyAppear();
    void dependencyFile_data();
    void dependencyFile();
    void dependencyFileRefused_data();
    void dependencyFileRefused();
    void listOutputs_data();
    void listOutputs();
    void convertInProcess_data();
    void convertInProcess();
    void symbolsHeader_data();
    void symbolsHeader();
    void staleSymbolsHeader();
    void symbolsHeaderToStandardOutput();
    void runOutputsWholeOrNothing_data();
    void runOutputsWholeOrNothing();
    void dependencyFileRebuildsWithMake_data();
    void dependencyFileRebuildsWithMake();
    void imageNamedAsSaved_data();
    void imageNamedAsSaved();
    void controlCharacterComments();
    void cutGlyphsReported_data();
    void cutGlyphsReported();
    void glyphEdits();
    void glyphEditsNotForThisConversion_data();
    void glyphEditsNotForThisConversion();
    void glyphEditsFromSettings();
    void glyphEditsRefused_data();
    void glyphEditsRefused();

private:
    // Replaced by init() for each row. Destroying the old object removes its folder with the files
    // in it, so rows cannot see each other's output and may reuse names such as out.c.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Gives the full path inside the current row's folder. Tests that pass relative names instead
    // also have to pass the folder to runCli() as its working directory.
    QString path(const QString &name) const { return m_dir->filePath(name); }
};

void TestCli::initTestCase()
{
    // Without the program each runCli() would return exitCode -1 and the tests would fail one by
    // one with unhelpful messages. A failure here stops the run at once and shows the path that
    // was looked for.
    QVERIFY2(QFile::exists(QStringLiteral(FONTGEN_CLI)), FONTGEN_CLI);
}

void TestCli::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// The second column is the text described() makes of the parsed options, so its words stand in
// that function's order whatever the order of the arguments.
void TestCli::parsesOptions_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("options");

    QTest::newRow("none") << QStringList() << "";
    // Shows the change from bits to index: 4 is the third item and is stored as 2. The next row
    // does the same for 2, which becomes 1.
    QTest::newRow("bpp values are selector indexes")
        << QStringList { "--bpp", "4" } << "bppIndex=2";
    QTest::newRow("bpp 2") << QStringList { "--bpp=2" } << "bppIndex=1";
    QTest::newRow("equals form") << QStringList { "--height=12", "--offset=-3" }
                                 << "height=12 offset=-3";
    // The argument is split at its first equals sign, so the value keeps the second one:
    // "--text=a=b" gives the text "a=b".
    QTest::newRow("value with an equals sign") << QStringList { "--text=a=b" } << "text=a=b";
    // An option that takes a value takes the next argument whatever it looks like. The text
    // becomes "--ascii", and no ascii switch is recorded.
    QTest::newRow("value that looks like an option")
        << QStringList { "--text", "--ascii" } << "text=--ascii";
    QTest::newRow("empty text") << QStringList { "--text", "" } << "text=";
    QTest::newRow("short output") << QStringList { "-o", "f.c" } << "output=f.c";
    QTest::newRow("dependency file and the list of outputs")
        << QStringList { "-o", "f.c", "--depfile", "f.d", "--list-outputs" }
        << "output=f.c depfile=f.d listOutputs";
    // Repeating a single-value option is not an error. commandLineWinsOverConfig() and
    // refusedBeforeWriting() depend on this when a row's own value follows a common one.
    QTest::newRow("last value wins") << QStringList { "--name", "a", "--name", "b" } << "name=b";
    // The same switch twice is accepted. The clash of --ascii with --no-ascii is what
    // refusesArguments_data() expects to be refused.
    QTest::newRow("ascii switches") << QStringList { "--no-ascii", "--no-ascii" } << "no-ascii";
    // The ends of the ranges that must still pass. The values one step beyond them, height 1000,
    // offset -100 or 100 and coverage 4, are in the tables of refusals.
    QTest::newRow("limits") << QStringList { "--height", "0", "--offset", "99", "--coverage", "3" }
                            << "height=0 offset=99 coverage=3";
    QTest::newRow("types are selector indexes")
        << QStringList { "--type", "compact" } << "type=1";
    QTest::newRow("internal type") << QStringList { "--type=internal" } << "type=0";
    QTest::newRow("external type and its texts")
        << QStringList { "--type", "external", "--inc-text", "#include \"a.h\"", "--fun-text",
               "rd(g_font_buf, offset, size);", "--bin-output", "f.bin" }
        << "type=2 incText=#include \"a.h\" funText=rd(g_font_buf, offset, size); binOutput=f.bin";
    QTest::newRow("everything else")
        << QStringList { "--text-file", "t", "--config", "c", "--family", "F", "--style", "S",
               "--font-file", "x.ttf", "--point-size", "9", "--dpi", "120", "--strict", "-h" }
        << "textFile=t config=c family=F style=S fontFile=x.ttf point=9 dpi=120 strict help";
    // Set names are stored in lower case, so "KSX1001-Hangul" comes back as "ksx1001-hangul". Each
    // list keeps its own order; how --chars-from and --charset were interleaved on the line does
    // not show in the result.
    QTest::newRow("character sources keep their order, set names any case")
        << QStringList { "--chars-from", "src", "--charset", "KSX1001-Hangul", "--chars-from=a.po",
               "--charset", "gb2312-symbols", "--verbose" }
        << "charsFrom=src,a.po charsets=ksx1001-hangul,gb2312-symbols verbose";
    // "help" in place of a set name raises a flag and is not added to the list of sets; --type
    // treats the word the same way in the next row.
    QTest::newRow("charset help") << QStringList { "--charset", "help" } << "charsetHelp";
    QTest::newRow("type help") << QStringList { "--type", "help" } << "typeHelp";
}

void TestCli::parsesOptions()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, options);
    // Calls the parser within this process, so the table costs no program starts. errors() checks
    // that refused arguments also reach the program's exit code and error output.
    const CliParseResult result = parseCliArguments(arguments);
    QVERIFY2(result.ok(), qPrintable(result.error));
    QCOMPARE(described(result.options), options);
}

void TestCli::refusesArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("error");

    QTest::newRow("unknown option")
        << QStringList { "--text", "A", "--frobnicate" } << "unknown option --frobnicate";
    // The unknown long option is reported without its value, "--frob" for "--frob=1". For a single
    // dash, as in the rows "-o=f.c" and "-ho", the argument is repeated whole.
    QTest::newRow("unknown option with a value")
        << QStringList { "--frob=1" } << "unknown option --frob";
    QTest::newRow("a long name after one dash")
        << QStringList { "-text", "A" } << "unknown option -text";
    QTest::newRow("short option with an equals sign")
        << QStringList { "-o=f.c" } << "unknown option -o=f.c";
    QTest::newRow("short options run together") << QStringList { "-ho" } << "unknown option -ho";
    // --ascii exists but takes no value, and in this form it is reported like an option that is
    // not known.
    QTest::newRow("a switch given a value")
        << QStringList { "--ascii=1" } << "unknown option --ascii";
    // Two dashes do not end the options here; they are refused as an unknown option.
    QTest::newRow("double dash") << QStringList { "--", "--text" } << "unknown option --";
    QTest::newRow("stray argument") << QStringList { "AB" } << "unexpected argument \"AB\"";
    QTest::newRow("a lone dash") << QStringList { "-" } << "unexpected argument \"-\"";
    QTest::newRow("value missing at the end")
        << QStringList { "--bpp", "1", "-o" } << "-o needs a value";
    // The line is judged from left to right: --offset 100 is out of range and stands before
    // --frobnicate, so it is the one reported. The next row swaps the two and expects the other
    // message.
    QTest::newRow("the first fault in the line wins: a value")
        << QStringList { "--offset", "100", "--frobnicate" }
        << "--offset \"100\": expects a whole number from -99 to 99";
    QTest::newRow("the first fault in the line wins: an option")
        << QStringList { "--frobnicate", "--offset", "100" } << "unknown option --frobnicate";
    QTest::newRow("a wrong value before a missing one")
        << QStringList { "--bpp", "3", "--height" } << "--bpp \"3\": expects 1, 2 or 4";
    // The clash is complete at the second argument, before the bad --bpp is reached, so the clash
    // is the message.
    QTest::newRow("a wrong value after the switches clash")
        << QStringList { "--ascii", "--no-ascii", "--bpp", "3" }
        << "--ascii and --no-ascii exclude each other";
    // A repeated option has each of its values checked. The first, "a", is fine, and the empty
    // second one makes the whole line fail.
    QTest::newRow("repeated source checked each time")
        << QStringList { "--chars-from", "a", "--chars-from=" }
        << "--chars-from \"\": expects a file or folder";
}

// The refusals name the first wrong argument of the line, as it was typed.
void TestCli::refusesArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, error);
    // The whole message is compared, not a part of it, so any change of wording in the parser
    // needs the same change in the table.
    QCOMPARE(parseCliArguments(arguments).error, error);
}

void TestCli::errors_data()
{
    QTest::addColumn<QStringList>("arguments"); // "@" stands for the test's folder
    QTest::addColumn<QString>("output"); // file name in the test's folder
    // False for the rows whose output folder is missing. errors() then leaves out its second pass,
    // since no earlier file could be placed there.
    QTest::addColumn<bool>("outputFolderExists");

    // A complete and valid request. Rows append one faulty argument to it, so the refusal can come
    // only from what was added.
    const QStringList ok = { "--family", dejaVu, "--text", "AB" };
    QTest::newRow("unknown option") << (ok + QStringList { "--frobnicate" }) << "out.c" << true;
    QTest::newRow("option without its value")
        << (ok + QStringList { "--height" }) << "out.c" << true;
    QTest::newRow("height not a number")
        << (ok + QStringList { "--height", "abc" }) << "out.c" << true;
    QTest::newRow("height above 999")
        << (ok + QStringList { "--height", "1000" }) << "out.c" << true;
    QTest::newRow("offset below -99")
        << (ok + QStringList { "--offset", "-100" }) << "out.c" << true;
    QTest::newRow("bpp 3") << (ok + QStringList { "--bpp", "3" }) << "out.c" << true;
    QTest::newRow("coverage 4") << (ok + QStringList { "--coverage", "4" }) << "out.c" << true;
    QTest::newRow("type unknown") << (ok + QStringList { "--type", "flash" }) << "out.c" << true;
    QTest::newRow("type as a number") << (ok + QStringList { "--type", "1" }) << "out.c" << true;
    QTest::newRow("dpi 0") << (ok + QStringList { "--dpi", "0" }) << "out.c" << true;
    QTest::newRow("point size 0") << (ok + QStringList { "--point-size", "0" }) << "out.c" << true;
    QTest::newRow("stray argument") << (ok + QStringList { "AB" }) << "out.c" << true;
    QTest::newRow("ascii and no-ascii")
        << (ok + QStringList { "--ascii", "--no-ascii" }) << "out.c" << true;
    QTest::newRow("text and text file")
        << QStringList { "--text", "A", "--text-file", "@/text.txt" } << "out.c" << true;
    QTest::newRow("empty family") << QStringList { "--family", "", "--text", "A" } << "out.c"
                                  << true;
    QTest::newRow("text file missing")
        << QStringList { "--text-file", "@/none.txt" } << "out.c" << true;
    QTest::newRow("text file is a folder") << QStringList { "--text-file", "@" } << "out.c" << true;
    QTest::newRow("text file not UTF-8")
        << QStringList { "--family", dejaVu, "--text-file", "@/latin1.txt" } << "out.c" << true;
    QTest::newRow("font file missing")
        << (ok + QStringList { "--font-file", "@/none.ttf" }) << "out.c" << true;
    QTest::newRow("font file not a font")
        << (ok + QStringList { "--font-file", "@/text.txt" }) << "out.c" << true;
    QTest::newRow("settings file missing")
        << (ok + QStringList { "--config", "@/none.ini" }) << "out.c" << true;
    QTest::newRow("settings file not JSON")
        << (ok + QStringList { "--config", "@/broken.ini" }) << "out.c" << true;
    QTest::newRow("settings file with stray characters")
        << (ok + QStringList { "--config", "@/trailing.ini" }) << "out.c" << true;
    QTest::newRow("settings type 5")
        << (ok + QStringList { "--config", "@/type5.ini" }) << "out.c" << true;
    QTest::newRow("settings type -1")
        << (ok + QStringList { "--config", "@/type-1.ini" }) << "out.c" << true;
    QTest::newRow("settings type 5, compact asked for")
        << (ok + QStringList { "--config", "@/type5.ini", "--type", "compact" }) << "out.c"
        << true;
    QTest::newRow("empty font name") << (ok + QStringList { "--name", "" }) << "out.c" << true;
    QTest::newRow("empty font name from settings")
        << (ok + QStringList { "--config", "@/noname.ini" }) << "out.c" << true;
    QTest::newRow("nothing to convert")
        << QStringList { "--family", dejaVu, "--no-ascii" } << "out.c" << true;
    // 300 pt at 96 DPI is 300 * 96 / 72 = 400 pixels, at which a W is wider than 255. The height
    // of 10 keeps the cell low, so the width is the limit that is hit.
    QTest::newRow("glyph wider than 255") << QStringList { "--family", dejaVu, "--point-size",
        "300", "--height", "10", "--no-ascii", "--text", "W" }
                                          << "out.c" << true;
    // The family is not installed, which otherwise earns a warning of its own. errors() allows one
    // line on standard error, so the refusal has to come without a separate warning before it.
    QTest::newRow("glyph wider than 255 with a substituted family") << QStringList { "--family",
        "No Such Family", "--point-size", "300", "--height", "10", "--no-ascii", "--text", "W" }
                                                                    << "out.c" << true;
    // The counterpart of the width rows: a full stop is narrow even at 400 pixels, but without
    // --height the whole font height applies, and that exceeds 255.
    QTest::newRow("font height above 255")
        << QStringList { "--family", dejaVu, "--point-size", "300", "--no-ascii", "--text", "." }
        << "out.c" << true;
    QTest::newRow("missing character, strict")
        << QStringList { "--family", dejaVu, "--text", "AB中", "--strict" } << "out.c" << true;
    QTest::newRow("missing character, strict, compact type") << QStringList { "--family", dejaVu,
        "--text", "AB中", "--strict", "--type", "compact" } << "out.c" << true;
    QTest::newRow("glyph wider than 255, compact type") << QStringList { "--family", dejaVu,
        "--point-size", "300", "--height", "10", "--no-ascii", "--text", "W", "--type", "compact" }
                                                        << "out.c" << true;
    // The first source is readable and the second is missing. One bad source fails the run; the
    // characters of the good one are not written alone.
    QTest::newRow("chars-from: missing file")
        << (ok + QStringList { "--chars-from", "@/text.txt", "--chars-from", "@/none.c" })
        << "out.c" << true;
    QTest::newRow("chars-from: file in no known encoding")
        << (ok + QStringList { "--chars-from", "@/latin1.txt" }) << "out.c" << true;
    QTest::newRow("chars-from: named file that is not text")
        << (ok + QStringList { "--chars-from", "@/binary.txt" }) << "out.c" << true;
    QTest::newRow("chars-from: folder holding a file in no known encoding")
        << (ok + QStringList { "--chars-from", "@/src" }) << "out.c" << true;
    QTest::newRow("chars-from without a path")
        << (ok + QStringList { "--chars-from", "" }) << "out.c" << true;
    QTest::newRow("unknown character set")
        << (ok + QStringList { "--charset", "gb2312" }) << "out.c" << true;
    // Adds what the external type needs to be valid, so rows built on this list fail for their
    // last argument. Rows that test a missing or bad read function start from ok instead.
    const QStringList external = ok + QStringList { "--type", "external", "--fun-text", "rd();" };
    QTest::newRow("external type without a read function")
        << (ok + QStringList { "--type", "external" }) << "out.c" << true;
    QTest::newRow("external type, read function closing the function")
        << (ok + QStringList { "--type", "external", "--fun-text", "rd(); } int x; {" })
        << "out.c" << true;
    QTest::newRow("external type, header line with a line break")
        << (external + QStringList { "--inc-text", "#include \"a.h\"\nint x;" }) << "out.c" << true;
    QTest::newRow("image for the internal type")
        << (ok + QStringList { "--bin-output", "@/font.bin" }) << "out.c" << true;
    QTest::newRow("image folder missing")
        << (external + QStringList { "--bin-output", "@/none/font.bin" }) << "out.c" << true;
    QTest::newRow("image is a folder")
        << (external + QStringList { "--bin-output", "@/folder" }) << "out.c" << true;
    QTest::newRow("image and source the same file")
        << (external + QStringList { "--bin-output", "@/out.c" }) << "out.c" << true;
    // No --bin-output is given, so the image would go beside the source with the extension .bin.
    // The source is called out.bin itself, which makes the two names meet.
    QTest::newRow("source named like its image") << external << "out.bin" << true;
    // The image alone could be written, as its folder exists. The check for "*.bin*" in errors()
    // makes sure it is not left there without its source.
    QTest::newRow("external type, source folder missing")
        << (external + QStringList { "--bin-output", "@/font.bin" }) << "none/out.c" << false;
    QTest::newRow("add-font: unknown key")
        << (ok + QStringList { "--add-font", "famly=DejaVu Sans" }) << "out.c" << true;
    QTest::newRow("add-font: no font named")
        << (ok + QStringList { "--add-font", "size=12" }) << "out.c" << true;
    QTest::newRow("add-font: characters that do not parse")
        << (ok + QStringList { "--add-font", "family=DejaVu Sans,chars=U+XYZ" }) << "out.c" << true;
    QTest::newRow("add-font: font file gone")
        << (ok + QStringList { "--add-font", "file=@/none.ttf" }) << "out.c" << true;
    QTest::newRow("add-font: family not installed")
        << (ok + QStringList { "--add-font", "family=No Such Family 42" }) << "out.c" << true;
    QTest::newRow("settings: a source's file gone")
        << (ok + QStringList { "--config", "@/gonesource.ini" }) << "out.c" << true;
    QTest::newRow("settings: the main font's file gone")
        << (ok + QStringList { "--config", "@/gonefile.ini" }) << "out.c" << true;
    QTest::newRow("output folder missing") << ok << "none/out.c" << false;
    QTest::newRow("output is a folder") << ok << "folder" << true;
}

void TestCli::errors()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, output);
    QFETCH(bool, outputFolderExists);

    writeFile(path("text.txt"), "AB");
    // The byte E9 is é in Latin-1, but in UTF-8 it opens a sequence that does not follow here, so
    // the file has no valid reading as UTF-8.
    writeFile(path("latin1.txt"), "caf\xe9");
    // The length is given because the literal ends in a NUL that has to reach the file; without it
    // the array would stop after "AB".
    writeFile(path("binary.txt"), QByteArray("AB\0", 3));
    // The folder holds one good and one bad file. The row that names the folder must fail because
    // of src/bad.h although src/ok.c can be read.
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("src")));
    writeFile(path("src/ok.c"), "s = \"AB\";");
    writeFile(path("src/bad.h"), "s = \"caf\xe9\";");
    writeFile(path("broken.ini"), "{ \"FontHeight\": ");
    writeFile(path("trailing.ini"), "{} x");
    writeFile(path("type5.ini"), "{\"Type\": 5, \"FontFamily\": \"DejaVu Sans\"}");
    writeFile(path("type-1.ini"), "{\"Type\": -1, \"FontFamily\": \"DejaVu Sans\"}");
    writeFile(path("noname.ini"), "{\"FontName\": \"\", \"FontFamily\": \"DejaVu Sans\"}");
    // This settings file and the next are valid JSON. What fails is the font file they name, so
    // the run gets past parsing before it is refused.
    writeFile(path("gonesource.ini"),
              "{\"FontSources\": [{\"File\": \"/nonexistent/icons.ttf\"}]}");
    writeFile(path("gonefile.ini"), "{\"FontFile\": \"/nonexistent/main.ttf\"}");
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("folder")));
    // The folder's name is not known when the data table is built, so "@" is filled in here,
    // inside longer arguments such as "file=@/none.ttf" as well.
    for (QString &argument : arguments)
        argument.replace(QLatin1Char('@'), m_dir->path());
    const QString target = path(output);
    // The row's own arguments come last, so an option without its value ends the line.
    arguments.prepend(target);
    // Prepending works backwards: after these lines the list reads --dpi 96 -o, then the target,
    // then the row's arguments.
    arguments.prepend(QStringLiteral("-o"));
    arguments.prepend(QStringLiteral("96"));
    arguments.prepend(QStringLiteral("--dpi"));

    // Once without an output file, once with one that must stay as it was.
    for (const bool existing : { false, true }) {
        // A file that must stay unchanged needs a folder to lie in and a name that is not a
        // folder's. Rows without either are done after the first pass.
        if (existing && (!outputFolderExists || QFileInfo(target).isDir()))
            break;
        if (existing)
            writeFile(target, "previous content\n");
        const CliRun run = runCli(arguments, m_dir->path());
        // Any positive code counts as a refusal, 1 or 2. The -1 that stands for a crash or a
        // timeout does not.
        QVERIFY2(run.exitCode > 0, run.err.constData());
        // The message has to be exactly one line, so a script can show it as it is. The minimum of
        // 20 bytes rules out a line that holds little more than a prefix.
        QVERIFY2(run.err.endsWith('\n') && run.err.count('\n') == 1 && run.err.size() > 20,
            run.err.constData());
        QVERIFY(run.out.isEmpty());
        if (existing)
            QCOMPARE(readAll(target), QByteArray("previous content\n"));
        else if (!QFileInfo(target).isDir())
            QVERIFY(!QFile::exists(target));
        // The pattern "*.c*" also matches a name like out.c with something after it, which a
        // temporary file may have. One match is expected when the row's .c file was put there
        // first and none otherwise; the sources in src do not count because entryList() does not
        // go into folders.
        QCOMPARE(QDir(QFileInfo(target).path())
                     .entryList({ QStringLiteral("*.c*") }, QDir::Files)
                     .size(),
            existing && target.endsWith(QLatin1String(".c")) ? 1 : 0); // no temporary file left
        // No flash image either, nor its temporary file.
        QCOMPARE(QDir(m_dir->path()).entryList({ QStringLiteral("*.bin*") }, QDir::Files),
            existing && target.endsWith(QLatin1String(".bin")) ? QStringList { "out.bin" }
                                                                : QStringList());
    }
}

// Each expected line is one whole line of the generated source that shows the effect of the
// setting. The comparison with the window in configFile() covers the rest of the file, including
// effects the line does not show.
void TestCli::configFile_data()
{
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<QString>("expectedLine");

    // Numbers outside the control's range are moved to its nearest end and not refused: 5000
    // becomes 999, and in the next row -5 becomes 0. The offset rows do the same with 99 and -99.
    QTest::newRow("height above the spin range")
        << QByteArray(R"({"FontHeight": 5000, "FontFamily": "DejaVu Sans"})")
        << "//字模高度：999,垂直偏移：0";
    QTest::newRow("height below the spin range")
        << QByteArray(R"({"FontHeight": -5, "FontFamily": "DejaVu Sans"})")
        << "//字模高度：0,垂直偏移：0";
    QTest::newRow("offset above the spin range")
        << QByteArray(R"({"FontHeight": 12, "FontVS": 150, "FontFamily": "DejaVu Sans"})")
        << "//字模高度：12,垂直偏移：99";
    QTest::newRow("offset below the spin range")
        << QByteArray(R"({"FontHeight": 12, "FontVS": -150, "FontFamily": "DejaVu Sans"})")
        << "//字模高度：12,垂直偏移：-99";
    // The height in the file may be a fraction, and a half goes up: 12.5 gives 13. The point size
    // is treated differently further down, where 10.5 is dropped.
    QTest::newRow("height rounded half up")
        << QByteArray(R"({"FontHeight": 12.5, "FontFamily": "DejaVu Sans"})")
        << "//字模高度：13,垂直偏移：0";
    // Bpp in the settings is the selector's index, not a number of bits. 7 and -1 name no item and
    // fall back to index 0, which is 1 bpp, while index 2 gives 4 bpp.
    QTest::newRow("bpp index 7 takes 1 bpp")
        << QByteArray(R"({"Bpp": 7, "FontFamily": "DejaVu Sans"})") << "1, /* bpp */";
    QTest::newRow("bpp index -1 takes 1 bpp")
        << QByteArray(R"({"Bpp": -1, "FontFamily": "DejaVu Sans"})") << "1, /* bpp */";
    QTest::newRow("bpp index 2") << QByteArray(R"({"Bpp": 2, "FontFamily": "DejaVu Sans"})")
                                 << "4, /* bpp */";
    // The expected line shows only the 4 bpp. That mode 9 is drawn like mode 0 is not visible in
    // it; here the byte comparison with the window ensures that both sides treat the value alike.
    QTest::newRow("coverage mode 9 takes mode 0")
        << QByteArray(R"({"Bpp": 2, "FunSel": 9, "FontFamily": "WenQuanYi Micro Hei"})")
        << "4, /* bpp */";
    QTest::newRow("coverage mode 3")
        << QByteArray(R"({"Bpp": 2, "FunSel": 3, "FontFamily": "WenQuanYi Micro Hei"})")
        << "4, /* bpp */";
    // A point size that cannot be used leaves 12 in force and does not end the run. 10.5, 50000
    // and 2147483647 are three such values.
    QTest::newRow("point size not whole keeps the input box's 12") << QByteArray(
        R"({"FontPoint": 10.5, "FontFamily": "DejaVu Sans"})") << "//DejaVu Sans,Regular,12";
    QTest::newRow("point size above 4000 keeps the input box's 12") << QByteArray(
        R"({"FontPoint": 50000, "FontFamily": "DejaVu Sans"})") << "//DejaVu Sans,Regular,12";
    QTest::newRow("point size at the 32-bit limit keeps the input box's 12") << QByteArray(
        R"({"FontPoint": 2147483647, "FontFamily": "DejaVu Sans"})") << "//DejaVu Sans,Regular,12";
    // An empty style is taken as given, not replaced by "Regular", and leaves nothing between the
    // commas of the font line.
    QTest::newRow("font fields") << QByteArray(
        R"({"FontPoint": 20, "FontFamily": "WenQuanYi Micro Hei", "FontStyle": ""})")
                                 << "//WenQuanYi Micro Hei,,20";
    // A JSON array parses but has no keys, so it counts like the empty object in the next row.
    // Both give the height 24, whereas a start without any settings file gives 999, as
    // firstStartIdenticalToWindow() shows.
    QTest::newRow("array keeps the start values")
        << QByteArray("[1, 2]") << "//字模高度：24,垂直偏移：0";
    QTest::newRow("empty object keeps the start values")
        << QByteArray("{}") << "//字模高度：24,垂直偏移：0";
    QTest::newRow("ascii off and a name")
        << QByteArray(R"({"Ansi": false, "FontName": "cfg", "FontFamily": "DejaVu Sans"})")
        << "const GUI_FONT cfg_t = {";
    // A height given as a string and a switch given as a number are passed over, and the start
    // values stay. The file is not refused, in contrast to a Type outside the known ones in
    // errors_data().
    QTest::newRow("wrong types are ignored")
        << QByteArray(R"({"FontHeight": "12", "Ansi": 0, "FontFamily": "DejaVu Sans"})")
        << "static const GUI_FONT_PROP myFont_Prop1 = {";
    QTest::newRow("type 1 is the compact type")
        << QByteArray(R"({"Type": 1, "Bpp": 2, "FontFamily": "WenQuanYi Micro Hei"})")
        << "//字体类型：紧凑内部字体";
    QTest::newRow("type 0 is the internal type")
        << QByteArray(R"({"Type": 0, "FontFamily": "WenQuanYi Micro Hei"})")
        << "//字体类型：内部字体";
}

// The command line and the window start from the same settings file and agree byte for byte.
void TestCli::configFile()
{
    QFETCH(QByteArray, config);
    QFETCH(QString, expectedLine);
    // Two ASCII letters and one hanzi. For the DejaVu Sans rows 中 is missing from the font, which
    // draws a warning but leaves the exit code at 0, so standard error is not checked for being
    // empty.
    const QString text = QStringLiteral("Ag中");
    writeFile(path("settings.json"), config);
    const CliRun run = runCli({ QStringLiteral("--dpi"), QStringLiteral("96"),
        QStringLiteral("--config"), path("settings.json"), QStringLiteral("--text"), text });
    QVERIFY2(run.exitCode == 0, run.err.constData());
    const QStringList lines = QString::fromUtf8(run.out).split(QLatin1Char('\n'));
    // contains() on a list of strings asks for an equal element, so the expected text has to be a
    // complete line and not a part of one.
    QVERIFY2(lines.contains(expectedLine), qPrintable(expectedLine));
    // The same settings bytes go to the window as its config.ini. Each rule for bad values thus
    // has to hold in both programs alike.
    QCOMPARE(run.out, windowOutput(m_dir->path(), config, text));
}

void TestCli::commandLineWinsOverConfig_data()
{
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("expectedLine");

    // A fragment of JSON that is spliced into the objects below, so that rows which are not about
    // fonts use one that has 中.
    const QByteArray wqy = R"("FontFamily": "WenQuanYi Micro Hei")";
    QTest::newRow("bpp") << "{\"Bpp\": 0, " + wqy + "}" << QStringList { "--bpp", "4" }
                         << "4, /* bpp */";
    QTest::newRow("compact type") << "{\"Type\": 0, " + wqy + "}"
                                  << QStringList { "--type", "compact" }
                                  << "//字体类型：紧凑内部字体";
    QTest::newRow("internal type") << "{\"Type\": 1, " + wqy + "}"
                                   << QStringList { "--type", "internal" } << "//字体类型：内部字体";
    QTest::newRow("name") << "{\"FontName\": \"cfg\", " + wqy + "}"
                          << QStringList { "--name", "cli" } << "const GUI_FONT cli_t = {";
    QTest::newRow("height and offset")
        << "{\"FontHeight\": 12, \"FontVS\": 3, " + wqy + "}"
        << QStringList { "--height", "10", "--offset", "-2" } << "//字模高度：10,垂直偏移：-2";
    // With ASCII off, 中 is glyph 0 and its table line can be foretold. 12 pt at 96 DPI are 16
    // pixels, and 16 pixels at 1 bit fill 2 bytes a row, which is the third number.
    QTest::newRow("ascii") << "{\"Ansi\": true, " + wqy + "}" << QStringList { "--no-ascii" }
                           << "{16,16,2,myFont_4e2d },  /* 0:中 */";
    QTest::newRow("font") << QByteArray(R"({"FontFamily": "DejaVu Sans", "FontPoint": 20})")
                          << QStringList { "--family", wenQuanYi, "--point-size", "12" }
                          << "//WenQuanYi Micro Hei,Regular,12";
    // Three sources could name the family, and this row settles two of them: the font file on the
    // command line beats the settings file. The next row adds --family, which beats both.
    QTest::newRow("font file's family over the settings")
        << QByteArray(R"({"FontFamily": "DejaVu Sans"})")
        << QStringList { "--font-file", "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc" }
        << "//WenQuanYi Micro Hei,Regular,12";
    // The text is given again as "A", because DejaVu Sans has no 中. The row's arguments come after
    // the common --text, and the last value counts.
    QTest::newRow("family over the font file's")
        << "{" + wqy + "}"
        << QStringList { "--font-file", "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
               "--family", dejaVu, "--text", "A" }
        << "//DejaVu Sans,Regular,12";
    // 12 * 192 / 72 = 32 pixels. At 4 bits a pixel a row takes 32 * 4 / 8 = 16 bytes, the third
    // number of the expected line.
    QTest::newRow("dpi: 12 pt at 192 DPI is 32 px")
        << "{\"Ansi\": false, " + wqy + "}" << QStringList { "--dpi", "192", "--bpp", "4" }
        << "{32,32,16,myFont_4e2d },  /* 0:中 */";
}

void TestCli::commandLineWinsOverConfig()
{
    QFETCH(QByteArray, config);
    QFETCH(QStringList, arguments);
    QFETCH(QString, expectedLine);
    writeFile(path("settings.json"), config);
    // The row's arguments are appended, so they override both the settings file and the common
    // options before them.
    const CliRun run
        = runCli(QStringList { "--dpi", "96", "--config", path("settings.json"), "--text", "中" }
            + arguments);
    QVERIFY2(run.exitCode == 0, run.err.constData());
    const QStringList lines = QString::fromUtf8(run.out).split(QLatin1Char('\n'));
    QVERIFY2(lines.contains(expectedLine), qPrintable(expectedLine));
}

void TestCli::coverageOptionWinsOverConfig()
{
    // Writes a settings file with the given mode, runs the program on it and returns just the
    // source. A failed run returns an empty array, which is why the first result is tested for
    // content below.
    const auto convert = [this](int configMode, const QStringList &arguments) {
        writeFile(path("settings.json"),
            QStringLiteral(R"({"FunSel": %1, "Bpp": 2, "FontFamily": "WenQuanYi Micro Hei"})")
                .arg(configMode)
                .toUtf8());
        return runCli(
            QStringList { "--dpi", "96", "--config", path("settings.json"), "--text", "中" }
            + arguments)
            .out;
    };
    const QByteArray maximum = convert(2, {});
    QVERIFY(!maximum.isEmpty());
    // Guards the comparison after it: if modes 0 and 2 drew the same, an ignored --coverage would
    // go unnoticed. The sub-pixel setting that main() puts into the environment is what makes them
    // differ.
    QVERIFY(maximum != convert(0, {}));
    // The settings ask for mode 0 and the option for mode 2; the result must be the file that mode
    // 2 gave from the settings.
    QCOMPARE(convert(0, { "--coverage", "2" }), maximum);
}

// Compares three ways to the same text: the file, --text and the window's input box. The file's
// literal is cut into pieces after its escapes, because A and D are hexadecimal digits and would
// be taken into the escape before them.
void TestCli::textFileReadsAsPasted()
{
    // A byte-order mark, CR LF, a lone CR and a no-break space, as a file from another system
    // may hold them; pasted into the input box they read as below.
    writeFile(path("input.txt"),
        "\xef\xbb\xbf"
        "A\r\nB\rC\xc2\xa0"
        "D中");
    const QStringList common = { "--dpi", "96", "--family", wenQuanYi, "--no-ascii" };
    const CliRun fromFile = runCli(common + QStringList { "--text-file", path("input.txt") });
    QVERIFY2(fromFile.exitCode == 0, fromFile.err.constData());
    // The text after normalising: the byte-order mark is gone, CR LF and the lone CR are line
    // feeds, and the no-break space is a blank.
    const QString pasted = QStringLiteral("A\nB\nC D中");
    const CliRun typed = runCli(common + QStringList { "--text", pasted });
    QCOMPARE(fromFile.out, typed.out);
    // The index shows that the line end takes a place once: A is 0, the line feed 1, B 2, C 3 and
    // the blank 4.
    QVERIFY(fromFile.out.contains("/* 4:  */")); // the no-break space became a blank
    // The height must be stated. The program runs without a settings file and starts at 999, while
    // the window gets one here, and a settings file without FontHeight would give 24.
    const QByteArray config = R"({"FontFamily": "WenQuanYi Micro Hei", "FontHeight": 999})";
    QCOMPARE(typed.out, windowOutput(m_dir->path(), config, pasted, [](MainWindow &w) {
        w.findChild<QCheckBox *>(QStringLiteral("check_ascii"))->setChecked(false);
    }));
}

// A GBK or UTF-16 file reads as the same text as UTF-8.
void TestCli::textFileEncodings_data()
{
    QTest::addColumn<QByteArray>("bytes");

    const QString text = QStringLiteral("温度：25℃\n湿度");
    // Both arrays begin with their byte-order mark, FF FE or FE FF, which tells a reader which
    // byte of each unit comes first.
    QByteArray le("\xFF\xFE"), be("\xFE\xFF");
    // Takes the text one 16-bit unit at a time. 温 is U+6E29, so the little-endian file gets 29 6E
    // and the big-endian one 6E 29. No character of the text needs two units.
    for (const QChar unit : text) {
        le.append(char(unit.unicode() & 0xFF)).append(char(unit.unicode() >> 8));
        be.append(char(unit.unicode() >> 8)).append(char(unit.unicode() & 0xFF));
    }
    QTest::newRow("UTF-8") << text.toUtf8();
    QTest::newRow("UTF-8 with a byte-order mark") << "\xEF\xBB\xBF" + text.toUtf8();
    // The codec is GB 18030, which extends GBK; for the characters used here both give the same
    // bytes, so the row may stand for a GBK file.
    QTest::newRow("GBK") << QTextCodec::codecForName("GB18030")->fromUnicode(text);
    QTest::newRow("UTF-16 LE") << le;
    QTest::newRow("UTF-16 BE") << be;
}

void TestCli::textFileEncodings()
{
    QFETCH(QByteArray, bytes);
    writeFile(path("input.txt"), bytes);
    const QStringList common = { "--dpi", "96", "--family", wenQuanYi, "--no-ascii" };
    const CliRun fromFile = runCli(common + QStringList { "--text-file", path("input.txt") });
    QVERIFY2(fromFile.exitCode == 0, fromFile.err.constData());
    const CliRun typed
        = runCli(common + QStringList { "--text", QStringLiteral("温度：25℃\n湿度") });
    // The text is repeated above as a literal and has to stay equal to the one in the data
    // function, since the rows hold just its encoded bytes.
    QCOMPARE(fromFile.out, typed.out);
}

// --text-file reads a stream to its end: a FIFO, standard input as /dev/stdin (a pipe, as a
// process substitution is) and "-". Each gives what the same text typed gives.
void TestCli::textFileStreams_data()
{
    QTest::addColumn<QString>("file"); // "@" for a FIFO in the test's folder
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error"); // empty: the conversion succeeds

    const QString text = QStringLiteral("温度：25℃\n湿度");
    QTest::newRow("a FIFO") << "@" << text.toUtf8() << "";
    QTest::newRow("/dev/stdin, a pipe") << "/dev/stdin" << text.toUtf8() << "";
    QTest::newRow("- for standard input") << "-" << text.toUtf8() << "";
    QTest::newRow("- for standard input, GBK")
        << "-" << QTextCodec::codecForName("GB18030")->fromUnicode(text) << "";
    // The one row that must fail. The message speaks of standard input because there is no file
    // name to give.
    QTest::newRow("- for standard input, bytes of no encoding")
        << "-" << QByteArray("caf\xE9") << "standard input is not valid UTF-8";
}

void TestCli::textFileStreams()
{
#ifdef Q_OS_LINUX
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);

#ifdef Q_OS_LINUX
    const QStringList common = { "--dpi", "96", "--family", wenQuanYi, "--no-ascii" };
    // Noted before file is changed, since the "@" is replaced by the FIFO's path just below and
    // could not be recognised afterwards.
    const bool fifo = file == QLatin1String("@");
    if (fifo) {
        file = path("chars.fifo");
        QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    }
    // The process is handled directly and not through runCli(), because the bytes have to be
    // supplied while the program is running.
    QProcess cli;
    cli.start(QStringLiteral(FONTGEN_CLI), common + QStringList { "--text-file", file });
    QVERIFY(cli.waitForStarted());
    if (fifo) {
        // The writer's end opens once the program has opened the reading end.
        int fd = -1;
        // Opening a FIFO for writing without blocking fails as long as nobody has it open for
        // reading. The loop tries again every 20 ms and ends when the program exits, so a program
        // that refuses the file makes the test fail and not hang.
        while (fd < 0 && cli.state() == QProcess::Running) {
            fd = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_NONBLOCK);
            if (fd < 0)
                cli.waitForFinished(20);
        }
        QVERIFY2(fd >= 0, cli.readAllStandardError().constData());
        // Clears O_NONBLOCK again, so that the write below waits for the reader when the FIFO is
        // full and does not come back with a part.
        QCOMPARE(::fcntl(fd, F_SETFL, 0), 0);
        QCOMPARE(::write(fd, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
        // Closing the last writing end is what gives the program its end of file; with the
        // descriptor left open it would read on until the timeout.
        QCOMPARE(::close(fd), 0);
    } else {
        // QProcess takes the bytes into its own buffer, so the full size comes back here even
        // though the pipe may not have taken them yet. They are sent while the test waits below.
        QCOMPARE(cli.write(bytes), qint64(bytes.size()));
    }
    // Ends standard input after the buffered bytes have gone out. For the FIFO rows nothing was
    // written there and it just closes the unused channel.
    cli.closeWriteChannel();
    QVERIFY(cli.waitForFinished(120000));
    const QByteArray err = cli.readAllStandardError();
    // The failing row ends here, with exit code 1 and a message; there is no output to compare
    // with the typed text.
    if (!error.isEmpty()) {
        QCOMPARE(cli.exitCode(), 1);
        QVERIFY2(QString::fromUtf8(err).contains(error), err.constData());
        return;
    }
    QVERIFY2(cli.exitCode() == 0, err.constData());
    const CliRun typed
        = runCli(common + QStringList { "--text", QStringLiteral("温度：25℃\n湿度") });
    QCOMPARE(cli.readAllStandardOutput(), typed.out);
#else
    QSKIP("FIFOs and /dev/stdin are tried on Linux");
#endif
#else
    QSKIP("needs Linux: fault injection (file size limit, a full or read-only file system), FIFOs or fork()");
#endif
}

// A font file given as a stream (a pipe, as <(cat font.ttf) gives, here standard input) is read
// once and the font loaded from the bytes read: the file equals the one made from the path, but
// for the name the comments give the file.
void TestCli::fontFileStreams_data()
{
    // The placeholder stands for the font on both sides of the comparison: once it becomes the
    // font's path and once /dev/stdin.
    QTest::addColumn<QStringList>("arguments"); // "@" stands for the font file's path
    QTest::addColumn<QString>("font");

    const QString dejaVuFile = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    const QString awesome
        = QStringLiteral("/usr/share/fonts/truetype/font-awesome/fontawesome-webfont.ttf");
    QTest::newRow("main font") << QStringList { "--font-file", "@", "--text", "AB" } << dejaVuFile;
    // The font is an extra source for one private-use character while the main family stays DejaVu
    // Sans, so the stream has to be readable through --add-font too. The text ends with that
    // character so that it is in the file.
    QTest::newRow("source font")
        << QStringList { "--family", dejaVu, "--add-font", "file=@,chars=U+F240", "--text",
               "A\uf240" }
        << awesome;
}

void TestCli::fontFileStreams()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, font);

    if (!QFile::exists(font))
        QSKIP("the font is not installed");
    const QStringList common = { "--dpi", "96", "--type", "compact" };
    QStringList fromPath = common + arguments;
    fromPath.replaceInStrings(QStringLiteral("@"), font);
    // The run from the path comes first and serves as the reference. If it failed, the comparison
    // with the stream would say nothing.
    const CliRun reference = runCli(fromPath);
    QVERIFY2(reference.exitCode == 0, reference.err.constData());

    QStringList fromStream = common + arguments;
    // replaceInStrings() changes the placeholder inside an argument too, so "file=@,chars=U+F240"
    // becomes "file=/dev/stdin,chars=U+F240".
    fromStream.replaceInStrings(QStringLiteral("@"), QStringLiteral("/dev/stdin"));
    QProcess cli;
    cli.start(QStringLiteral(FONTGEN_CLI), fromStream);
    QVERIFY(cli.waitForStarted());
    const QByteArray bytes = readAll(font);
    // An unreadable font would send an empty stream, and the failure would then look like one of
    // the program.
    QVERIFY(!bytes.isEmpty());
    QCOMPARE(cli.write(bytes), qint64(bytes.size()));
    // The program reads the stream up to its end, so the channel must be closed before the wait.
    cli.closeWriteChannel();
    QVERIFY(cli.waitForFinished(120000));
    const QByteArray err = cli.readAllStandardError();
    QVERIFY2(cli.exitCode() == 0, err.constData());
    // The comments name the file's name, here "stdin".
    QCOMPARE(cli.readAllStandardOutput(),
        QByteArray(reference.out).replace(QFileInfo(font).fileName().toUtf8(), "stdin"));
}

// --chars-from and --charset give what the window's "从文件加入文字..." and "加入字符集" give
// after the same text, in the same order.
void TestCli::charsFromAndCharsetsAsTheWindowAddsThem()
{
    // The source holds hanzi in a comment, 不要, which must not be taken, and an emoji above U+FFFF,
    // which is skipped. What counts are the other characters of the two string literals.
    writeFile(path("ui.c"), "// 不要\nlabel(\"温度：\"); label(\"湿度 😀\");");
    // The second file is in GB 18030, so files of different encodings are mixed in one run.
    writeFile(path("msgs.txt"), QTextCodec::codecForName("GB18030")->fromUnicode("气压，温度"));
    const QStringList files = { path("ui.c"), path("msgs.txt") };
    const CliRun run = runCli({ "--dpi", "96", "--family", wenQuanYi, "--no-ascii", "--text", "温",
        "--chars-from", files.at(0), "--chars-from", files.at(1), "--charset", "gb2312-symbols" });
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QVERIFY(run.err.isEmpty()); // the report only with --verbose

    const QByteArray config = R"({"FontFamily": "WenQuanYi Micro Hei", "FontHeight": 999})";
    const QByteArray window = windowOutput(m_dir->path(), config, "温", [&files](MainWindow &w) {
        // Answers the window's question for files with a fixed list, so no file dialog opens. The
        // list has the order in which the command line names the same files.
        w.setOpenNamesProvider([&files](MainWindow::OpenKind) { return files; });
        // The actions after this are triggered in the order text, files, character set, since the
        // position of a character in the output follows from when it was added.
        w.findChild<QCheckBox *>(QStringLiteral("check_ascii"))->setChecked(false);
        w.findChild<QAction *>(QStringLiteral("action_addFromFiles"))->trigger();
        w.findChild<QAction *>(QStringLiteral("action_charset_gb2312-symbols"))->trigger();
    });
    QCOMPARE(run.out, window);
    // 温, a line end (as the window appends), 度：湿 and a blank from the source, 气压， from the
    // text file, then the set from its first character, U+3000.
    QVERIFY(run.out.contains("/* 0:温 */"));
    // Traces the order by index: 温 0, the line end 1, 度 2, ： 3, 湿 4, the blank 5, 气 6, 压 7 and ，
    // 8. 温 and 度 occur again in the second file and take no second place.
    QVERIFY(run.out.contains("/* 8:， */"));
    QVERIFY(run.out.contains("/* 9:\xE3\x80\x80 */"));
}

// --verbose names what was read and skipped; a folder's file that is not text is passed over.
void TestCli::verboseReport()
{
    // Everything in this folder tree tests one rule of the search: a source, a text file in
    // another encoding, a folder named build that is not entered, and a file that is not text.
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("fw/build")));
    // The backslash is doubled, so the file holds the escape \U0001F600 and not the emoji itself.
    // The report counts it as a character above U+FFFF, so escapes in literals are decoded.
    writeFile(path("fw/a.c"), "x = \"温\\U0001F600\";");
    writeFile(path("fw/b.txt"), QTextCodec::codecForName("GB18030")->fromUnicode("度"));
    writeFile(path("fw/build/c.c"), "x = \"不\";");
    // The NUL marks the file as not text. Its length of 5 is given so that the NUL itself gets
    // written.
    writeFile(path("fw/logo.txt"), QByteArray("\x89PNG\0", 5));
    const CliRun run = runCli({ "--dpi", "96", "--family", wenQuanYi, "--no-ascii",
        "--chars-from", path("fw"), "--verbose", "-o", path("out.c") });
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QCOMPARE(QString::fromUtf8(run.err),
        QStringLiteral("quorva-fontgen-cli: read 2 files (UTF-8: 1, GB 18030: 1), added 2 new "
                       "characters\n"
                       "quorva-fontgen-cli: skipped 1 character above U+FFFF (U+1F600) and "
                       "1 file (%1: not text)\n")
            .arg(QDir::toNativeSeparators(path("fw/logo.txt"))));
    const QByteArray out = readAll(path("out.c"));
    QVERIFY(out.contains("/* 0:温 */") && out.contains("/* 1:度 */"));
    // 不 occurs only in build/c.c, so finding it here would mean that the folder had been searched.
    QVERIFY(!out.contains("不"));
}

// A folder's link to a shared folder is followed and a link back up is named in --verbose; a
// file whose name the file system's encoding cannot spell cannot be read, which is an error.
void TestCli::charsFromFolderLinksAndNames()
{
#ifdef Q_OS_LINUX
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("fw/sub")));
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("shared")));
    writeFile(path("fw/a.c"), "x = \"温\";");
    writeFile(path("shared/s.txt"), "度");
    // The target of a link is relative to the folder the link lies in: fw/strings leads to the
    // folder shared beside fw. The link in the next line leads from fw/sub back to fw, which makes
    // a loop.
    QVERIFY(QFile::link(QStringLiteral("../shared"), path("fw/strings")));
    QVERIFY(QFile::link(QStringLiteral(".."), path("fw/sub/up")));
    const QStringList arguments = { "--dpi", "96", "--family", wenQuanYi, "--no-ascii",
        "--chars-from", path("fw"), "--verbose", "-o", path("out.c") };
    const CliRun run = runCli(arguments);
    QVERIFY2(run.exitCode == 0, run.err.constData());
    // Two files were read, so the linked folder was followed and the loop was entered no second
    // time. The folder searched already is named by its canonical path, since the temporary folder
    // may itself be reached through a link.
    QCOMPARE(QString::fromUtf8(run.err),
        QStringLiteral("quorva-fontgen-cli: read 2 files, added 2 new characters\n"
                       "quorva-fontgen-cli: skipped 1 file (%1: a link to a folder searched "
                       "already (%2), not followed again)\n")
            .arg(QDir::toNativeSeparators(path("fw/sub/up")),
                QDir::toNativeSeparators(QDir(m_dir->path()).canonicalPath() + "/fw")));
    QVERIFY(readAll(path("out.c")).contains("/* 1:度 */"));

    // The bytes D6 D0 have to be a name that Qt cannot turn into a string and back. Where the
    // encoding maps each byte to a character the round trip works, and the case cannot be made.
    if (QFile::encodeName(QFile::decodeName("\xD6\xD0")) == QByteArray("\xD6\xD0"))
        QSKIP("the file system's encoding here spells every byte");
    // Put together as bytes and opened with open(), because a QString path would not lead to this
    // name.
    const QByteArray gbkName = QFile::encodeName(path("fw")) + "/\xD6\xD0.txt";
    const int fd = ::open(gbkName.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    QVERIFY(fd >= 0);
    // QTemporaryDir cannot remove a name Qt cannot spell.
    const auto removeGbkName = qScopeGuard([&gbkName] { ::unlink(gbkName.constData()); });
    QCOMPARE(::close(fd), 0);
    // Puts known content in place of the good output of the first run, so that a refused run which
    // still touched the file would be noticed.
    writeFile(path("out.c"), "previous content\n");
    const CliRun refused = runCli(arguments);
    QCOMPARE(refused.exitCode, 1);
    // Only the end of standard error is compared. The byte values of the name appear as escapes,
    // so the message stays readable in any encoding.
    QVERIFY2(refused.err.endsWith(
                 "quorva-fontgen-cli: error: cannot take characters from "
                 + QFile::encodeName(path("fw"))
                 + "/\\xd6\\xd0.txt: cannot be read (its name is not valid UTF-8)\n"),
        refused.err.constData());
    QCOMPARE(readAll(path("out.c")), QByteArray("previous content\n"));
#else
    QSKIP("links and file names as bytes are tried on Linux");
#endif
}

void TestCli::charsetHelp()
{
    // No text or font is given, so asking for the list must succeed without the input a conversion
    // needs.
    const CliRun run = runCli({ "--charset", "help" });
    QCOMPARE(run.exitCode, 0);
    const QStringList lines
        = QString::fromUtf8(run.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // One line for each set. A set added to the program changes this count, and the lines compared
    // below are whole lines including their column spacing.
    QCOMPARE(lines.size(), 9);
    QVERIFY(lines.first().startsWith(QStringLiteral("gb2312-symbols ")));
    QVERIFY(lines.first().contains(QStringLiteral(" 682 characters")));
    // The 通用规范汉字表 tiers, with what the 16-bit tables leave out.
    QVERIFY(lines.contains(QStringLiteral("gb2312-hanzi      6763 characters: GB 2312 level-1 and "
                                          "level-2 hanzi, the list of \"加入常用汉字\"")));
    QVERIFY(lines.contains(QStringLiteral("tgh-1             3500 characters: 通用规范汉字表 "
                                          "(General Standard Chinese Characters, 2013), level 1, "
                                          "in the standard's order")));
    // The count in front is what remains after the characters above U+FFFF are left out: 6500 - 3
    // = 6497 here and 8105 - 196 = 7909 for the next level.
    QVERIFY(lines.contains(QStringLiteral("tgh-2             6497 characters: 通用规范汉字表, "
                                          "levels 1-2, without the 3 of 6500 above U+FFFF")));
    QVERIFY(lines.contains(QStringLiteral("tgh-3             7909 characters: 通用规范汉字表, "
                                          "levels 1-3, without the 196 of 8105 above U+FFFF")));
}

// --help ends with the types and what the extra sources do; its examples are whole lines that can
// be copied. The command line's man page, made from --help, keeps them unbroken; the window's page
// describes the types, the sources and the preview.
void TestCli::helpAndManPage()
{
    const CliRun help = runCli({ "--help" });
    QCOMPARE(help.exitCode, 0);
    const QString text = QString::fromUtf8(help.out);
    const QStringList lines = text.split(QLatin1Char('\n'));
    const QString example = QStringLiteral("--add-font 'file=/usr/share/fonts/truetype/font-awesome/"
                                           "fontawesome-webfont.ttf,size=12,chars=U+F000-U+F2E0'");
    bool exampleFound = false;
    for (const QString &line : lines) {
        // A quoted value that was wrapped over two lines would leave one quote on each. Two quotes
        // on the line show that the value can be copied whole.
        if (line.contains(QStringLiteral("--add-font '")))
            QVERIFY2(line.count(QLatin1Char('\'')) == 2, qPrintable(line)); // the value whole
        exampleFound = exampleFound || line.trimmed() == example;
    }
    QVERIFY2(exampleFound, qPrintable(text));
    // The position of the heading is kept, because the searches below begin there; the keywords
    // occur earlier in the help as well.
    const int types = lines.indexOf(QStringLiteral("Types of file (--type, or Type in the settings file):"));
    QVERIFY2(types > 0, qPrintable(text));
    // Walks the table of types, so a type added there has to appear in the help without a change
    // here. The expression must match a whole line, and a line that is not found gives -1, which
    // is not greater than the heading's position.
    for (const FontTypeInfo *type : fontTypes())
        QVERIFY2(lines.indexOf(QRegularExpression(
                     QStringLiteral("  %1 +Type %2, \"%3\": .*")
                         .arg(QRegularExpression::escape(QLatin1String(type->keyword)))
                         .arg(int(type->type))
                         .arg(type->fileText())),
                     types)
                > types,
            type->keyword);
    QVERIFY(lines.mid(types).contains(QStringLiteral("Extra source fonts:")));

    // The part below needs cmake to make the page. Where it is missing the test is reported as
    // skipped, after the checks of --help have already run.
    const QString cmake = QStandardPaths::findExecutable(QStringLiteral("cmake"));
    if (cmake.isEmpty())
        QSKIP("cmake makes the man page");
    QProcess process;
    // Joins both channels, so the message shown when cmake fails holds its errors together with
    // its normal output.
    process.setProcessChannelMode(QProcess::MergedChannels);
    // The -D definitions stand before -P, as cmake requires for variables that a script is to see.
    process.start(cmake,
        { QStringLiteral("-DPROGRAM=" FONTGEN_CLI), QStringLiteral("-DOUTPUT=") + path("cli.1"),
            QStringLiteral("-P"), QStringLiteral(FONTGEN_TEST_DATA "/../../cmake/HelpToMan.cmake") });
    QVERIFY(process.waitForFinished(120000));
    QVERIFY2(process.exitCode() == 0, process.readAll().constData());
    const QString page = QString::fromUtf8(readAll(path("cli.1")));
    // The examples as lines of their own, not filled into the text.
    QString roffExample = example;
    // In the page's source a hyphen that is to be copied as a minus sign is written with a
    // backslash, so the expected line gets the same change before the search.
    roffExample.replace(QLatin1Char('-'), QStringLiteral("\\-"));
    const int at = page.indexOf(QStringLiteral("\n  ") + roffExample + QLatin1Char('\n'));
    QVERIFY2(at > 0, qPrintable(page));
    // .nf switches filling off and .fi switches it on again. The last .nf before the example has
    // to be later than the last .fi, or the example would lie in filled text and be broken. With
    // no .fi before it the search gives -1, and the comparison still holds.
    QVERIFY(page.lastIndexOf(QStringLiteral("\n.nf\n"), at) > page.lastIndexOf(QStringLiteral("\n.fi\n"), at));
    for (const FontTypeInfo *type : fontTypes())
        QVERIFY2(page.contains(QStringLiteral(".TP\n\\fB%1\\fR\n")
                                   .arg(QString::fromLatin1(type->keyword).replace(QLatin1Char('-'), QStringLiteral("\\-")))),
            type->keyword);
    QVERIFY(page.contains(QStringLiteral(".SS \"Extra source fonts\"\n")));

    // The window's page is read from the source tree and not made here, so a new type in the table
    // fails this test until the page describes it.
    const QString window
        = QString::fromUtf8(readAll(QStringLiteral(FONTGEN_TEST_DATA "/../../resources/linux/quorva-fontgen.1")));
    for (const FontTypeInfo *type : fontTypes())
        QVERIFY2(window.contains(QStringLiteral("\"%1\" (%2)")
                                     .arg(type->fileText(), QString::fromLatin1(type->keyword))),
            type->keyword);
    // Section headings and menu texts that have to occur in the page. The menu texts must follow
    // the window's wording.
    for (const char *part : { ".SS Types\n", ".SS Font sources\n", ".SS Preview\n", ".SS Glyph edits\n",
             "\"字体来源...\"", "\"从文件加载字体...\"", "\"预览\"", "\"字模编辑...\"" })
        QVERIFY2(window.contains(QString::fromUtf8(part)), part);
}

// "--type help" lists the types of the table in the selector's order, a line each, starting with
// the keyword --type and CMake's TYPE take; --help names the same keywords.
void TestCli::typeHelp()
{
    const CliRun run = runCli({ "--type", "help" });
    QCOMPARE(run.exitCode, 0);
    const QStringList lines
        = QString::fromUtf8(run.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // One line for each entry of the table, with no heading among them.
    QCOMPARE(lines.size(), int(fontTypes().size()));
    QStringList keywords;
    for (size_t i = 0; i < fontTypes().size(); ++i) {
        const FontTypeInfo *type = fontTypes()[i];
        keywords << QLatin1String(type->keyword);
        // The blank after the keyword is part of the check. Without it "external" would also
        // accept the line of "external-compressed".
        QVERIFY(lines[int(i)].startsWith(QLatin1String(type->keyword) + QLatin1Char(' ')));
        QVERIFY(lines[int(i)].contains(QStringLiteral("Type %1, \"%2\": ")
                                          .arg(int(type->type))
                                          .arg(type->fileText())));
    }
    // The usage line joins the same keywords with bars and must end right after the last one, so
    // the help cannot list more or fewer types than the table.
    const CliRun help = runCli({ "--help" });
    QVERIFY(QString::fromUtf8(help.out)
                .contains(QStringLiteral("  --type ") + keywords.join(QLatin1Char('|')) + QLatin1Char('\n')));
    // An unknown keyword has to be answered with the known ones. The list comes from
    // fontTypeKeywordList(), so the message and the table stay in step.
    const CliRun wrong = runCli({ "--type", "flash", "--text", "A" });
    QVERIFY(wrong.exitCode > 0);
    QVERIFY2(wrong.err.contains(QStringLiteral("--type \"flash\": expects %1 (see --help)")
                                    .arg(fontTypeKeywordList())
                                    .toUtf8()),
        wrong.err.constData());
}

void TestCli::missingCharacters_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("type");
    // Empty means that the family has every character of the text, and the test then takes the
    // shorter way through its checks.
    QTest::addColumn<QByteArray>("warning"); // empty: nothing missing

    QTest::newRow("DejaVu Sans lacks 中") << dejaVu << "internal" << QByteArray("1 character");
    QTest::newRow("DejaVu Sans lacks 中, compact type")
        << dejaVu << "compact" << QByteArray("1 character");
    QTest::newRow("WenQuanYi has them all") << wenQuanYi << "internal" << QByteArray();
    QTest::newRow("WenQuanYi has them all, compact type") << wenQuanYi << "compact" << QByteArray();
}

void TestCli::missingCharacters()
{
    QFETCH(QString, family);
    QFETCH(QString, type);
    QFETCH(QByteArray, warning);
    const QStringList arguments
        = { "--dpi", "96", "--family", family, "--text", "AB中", "--type", type };

    const CliRun lenient = runCli(arguments + QStringList { "-o", path("lenient.c") });
    QCOMPARE(lenient.exitCode, 0);
    QVERIFY(QFile::exists(path("lenient.c")));
    // The comparison gives false or true, which converts to 0 or 1, the numbers of the internal
    // and the compact type. The expression therefore fits these two types and no third one.
    const QString typeLine = QStringLiteral("\n//字体类型：%1\n")
                                 .arg(fontTypeText(FontType(type == QLatin1String("compact"))));
    QVERIFY(QString::fromUtf8(readAll(path("lenient.c"))).contains(typeLine));
    const CliRun strict = runCli(arguments + QStringList { "--strict", "-o", path("strict.c") });
    // With nothing missing --strict must change nothing: the exit code is 0, and the file is the
    // same as without it.
    if (warning.isEmpty()) {
        QCOMPARE(lenient.err, QByteArray());
        QCOMPARE(strict.exitCode, 0);
        QCOMPARE(readAll(path("strict.c")), readAll(path("lenient.c")));
        return;
    }
    // The warning names 中 with its code and must not name A, U+0041, which the font has.
    QVERIFY2(lenient.err.contains("warning") && lenient.err.contains(warning)
            && lenient.err.contains("中 U+4E2D") && !lenient.err.contains("U+0041"),
        lenient.err.constData());
    QVERIFY(strict.exitCode > 0);
    QVERIFY2(
        strict.err.contains("error") && strict.err.contains("中 U+4E2D"), strict.err.constData());
    // In the strict run the same finding is an error, and the output file must not exist at all,
    // not even empty.
    QVERIFY(!QFile::exists(path("strict.c")));
}

void TestCli::substitutedFamilyIsNamed()
{
    const CliRun run = runCli(
        { "--dpi", "96", "--family", "No Such Family", "--text", "A", "-o", path("out.c") });
    QCOMPARE(run.exitCode, 0);
    // Asks Qt in this process which font stands in for the missing family. The answer fits the
    // program's because both work with the font settings that main() puts into the environment.
    const QFontInfo drawn(QFont(QStringLiteral("No Such Family")));
    const QString used = drawn.family();
    QVERIFY2(run.err.contains("\"No Such Family\"") && run.err.contains(used.toUtf8()),
        run.err.constData());
    // Said once, and the file names the font that drew its glyphs.
    QCOMPARE(run.err.count("is not installed"), 1);
    // The generated comment has to name the font that was really used, with its style, and not the
    // family that was asked for.
    QVERIFY(readAll(path("out.c"))
                .contains(QStringLiteral("\n//%1,%2,12\n").arg(used, drawn.styleName()).toUtf8()));
}

void TestCli::identicalToWindow_data()
{
    QTest::addColumn<Settings>("settings");

    // Chosen for its edge cases: hanzi and Latin letters mixed, a tab, a line feed, full-width
    // punctuation and a second 中 that must not give a second glyph.
    const QString text = QStringLiteral("中文字体Ag\t丂，。中!\n一");
    // One object is changed from row to row, and each row stores a copy of its state at that
    // point. A row inherits all that was set before it: the third row has ASCII off because the
    // second turned it off. Moving or removing a row changes those after it.
    Settings s;
    s.text = text;
    s.family = wenQuanYi;
    QTest::newRow("1 bpp, ASCII on") << s;
    s.bpp = 2;
    s.coverage = 1;
    s.height = 12;
    s.offset = 2;
    s.ascii = false;
    QTest::newRow("2 bpp, median, height 12, offset 2, ASCII off") << s;
    s.bpp = 4;
    s.coverage = 2;
    s.height = 20;
    s.offset = -3;
    s.name = QStringLiteral("_font4");
    QTest::newRow("4 bpp, maximum, height 20, offset -3, name with an underscore first") << s;
    s.coverage = 3;
    s.height = 999;
    s.offset = 0;
    // Turned on again after two rows without ASCII; the rows that follow keep it on until the last
    // one.
    s.ascii = true;
    s.name = QStringLiteral("wqy20");
    s.point = 20;
    QTest::newRow("4 bpp, mean of the two largest, 20 pt") << s;
    s.coverage = 0;
    s.family = dejaVu;
    s.style = QStringLiteral("Bold");
    s.point = 10;
    QTest::newRow("4 bpp, average, DejaVu Sans Bold 10 pt") << s;
    s.bpp = 1;
    s.height = 0;
    s.style = QStringLiteral("Regular");
    QTest::newRow("1 bpp, height 0") << s;
    // From here on the rows are of the compact type. This one has all other settings of the row
    // before it, so the two differ in the type alone.
    s.type = QStringLiteral("compact");
    QTest::newRow("compact, 1 bpp, height 0") << s;
    s.family = wenQuanYi;
    s.bpp = 4;
    s.height = 14;
    s.offset = -2;
    s.ascii = false;
    QTest::newRow("compact, 4 bpp, height 14, offset -2, ASCII off") << s;
}

void TestCli::identicalToWindow()
{
    QFETCH(Settings, settings);
    const CliRun run = runCli(cliArguments(settings));
    QVERIFY2(run.exitCode == 0, run.err.constData());
    // Two empty results would compare as equal, so the output is first shown to have content.
    QVERIFY(!run.out.isEmpty());
    QCOMPARE(run.out, windowOutput(m_dir->path(), settings));
}

// The external type's image goes where --bin-output says, or beside the source with .bin in
// place of its extension; wherever the two go, they are the same two files.
void TestCli::externalImageBesideSource_data()
{
    QTest::addColumn<QStringList>("arguments"); // "@" stands for the test's folder
    QTest::addColumn<QString>("source");        // "-" for standard output
    QTest::addColumn<QString>("image");

    QTest::newRow("beside the source") << QStringList { "-o", "@/font.c" } << "font.c" << "font.bin";
    // The folder has a dot in its name and the file has none. Cutting at the last dot of the whole
    // path would give v1.bin, so the extension has to be looked for in the file name alone.
    QTest::newRow("source without an extension, dotted folder")
        << QStringList { "-o", "@/v1.2/font" } << "v1.2/font" << "v1.2/font.bin";
    // font.lib.c becomes font.lib.bin: just the last extension is replaced, not everything after
    // the first dot.
    QTest::newRow("only the last extension goes")
        << QStringList { "-o", "@/font.lib.c" } << "font.lib.c" << "font.lib.bin";
    QTest::newRow("image where asked")
        << QStringList { "--bin-output", "@/v1.2/flash.img", "-o", "@/font.c" } << "font.c"
        << "v1.2/flash.img";
    // Standard output has no folder and no name to derive the image from, so --bin-output is
    // needed here.
    QTest::newRow("source on standard output")
        << QStringList { "--bin-output", "@/flash.img" } << "-" << "flash.img";
}

void TestCli::externalImageBesideSource()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, source);
    QFETCH(QString, image);

    const QStringList common { "--dpi", "96", "--family", wenQuanYi, "--bpp", "4", "--type",
        "external", "--text", "外部闪存字体", "--inc-text", "#include \"w25q64.h\"", "--fun-text",
        "memcpy(g_font_buf,pFontAddr+offset,size);" };
    // A first run under fixed names gives the contents that each row is measured against. The rows
    // change where the files go, not what is in them.
    const CliRun reference = runCli(common + QStringList { "-o", path("reference.c") });
    QVERIFY2(reference.exitCode == 0, reference.err.constData());
    const QByteArray referenceSource = readAll(path("reference.c"));
    const QByteArray referenceImage = readAll(path("reference.bin"));
    QVERIFY(referenceSource.contains("\n#include \"w25q64.h\"\n"));
    // The read function's text stands as the last statement of its function, indented by four
    // blanks and followed by the closing brace.
    QVERIFY(referenceSource.contains("\n    memcpy(g_font_buf,pFontAddr+offset,size);\n}\n"));
    QVERIFY(referenceImage.startsWith("QVEF"));

    // Made for all rows, because two of them write into it and the program is not expected to
    // create folders.
    QVERIFY(QDir(m_dir->path()).mkdir("v1.2"));
    for (QString &argument : arguments)
        argument.replace(QLatin1Char('@'), m_dir->path());
    const CliRun run = runCli(common + arguments);
    QVERIFY2(run.exitCode == 0, run.err.constData());
    // The same source but for the image's file name, which its comments give.
    QByteArray expectedSource = referenceSource;
    expectedSource.replace("reference.bin", QFileInfo(image).fileName().toUtf8());
    // Makes sure that the image's name really occurs in the comments after the replacement. If the
    // source named no image at all, the comparison below would pass without testing that.
    QVERIFY(expectedSource.contains(" in " + QFileInfo(image).fileName().toUtf8()));
    QCOMPARE(source == "-" ? run.out : readAll(path(source)), expectedSource);
    QCOMPARE(readAll(path(image)), referenceImage);
    // Collects the files of both folders. Those of v1.2 get the folder put before their names by
    // replacing the empty match at the start, so they compare with the names in the table.
    QStringList written = QDir(m_dir->path()).entryList(QDir::Files)
        + QDir(path("v1.2")).entryList(QDir::Files).replaceInStrings(QRegularExpression("^"), "v1.2/");
    // The reference pair lies in the same folder and would otherwise count as written by the row.
    written.removeAll("reference.c");
    written.removeAll("reference.bin");
    QStringList expected { image };
    if (source != "-")
        expected << source;
    // Both lists are sorted, since the order of files in a folder listing and the order in which
    // the expectation was built have nothing to do with each other.
    written.sort();
    expected.sort();
    QCOMPARE(written, expected);
}

// A settings file of the window selects the type with "Type": 2 and gives both texts; the
// command line's texts win over them.
void TestCli::externalTextsFromConfig()
{
    // The raw string keeps its backslashes, so the JSON parser sees \" inside IncText and turns it
    // into plain quotes around spi.h.
    writeFile(path("settings.json"),
        R"({"Type": 2, "FontFamily": "WenQuanYi Micro Hei", "IncText": "#include \"spi.h\"",)"
        R"( "FunText": "spi_read(g_font_buf, offset, size);"})");
    const QStringList common { "--dpi", "96", "--config", path("settings.json"), "--text", "中" };
    const CliRun fromConfig = runCli(common + QStringList { "-o", path("config.c") });
    QVERIFY2(fromConfig.exitCode == 0, fromConfig.err.constData());
    const QByteArray configSource = readAll(path("config.c"));
    QVERIFY(configSource.contains("\n//字体类型：外部字体\n"));
    QVERIFY(configSource.contains("#include \"Quorva.h\"\n#include \"spi.h\"\n"));
    QVERIFY(configSource.contains("\n    spi_read(g_font_buf, offset, size);\n}\n"));
    QVERIFY(readAll(path("config.bin")).startsWith("QVEF"));

    // An empty --inc-text counts as given and removes the settings' header line, so that
    // <string.h> follows Quorva.h directly. Taking the empty value for "not given" would bring
    // spi.h back.
    const CliRun overridden = runCli(common
        + QStringList { "--inc-text", "", "--fun-text", "rd(g_font_buf, size);", "-o",
            path("cli.c") });
    QVERIFY2(overridden.exitCode == 0, overridden.err.constData());
    const QByteArray cliSource = readAll(path("cli.c"));
    QVERIFY(cliSource.contains("#include \"Quorva.h\"\n#include <string.h>\n"));
    QVERIFY(cliSource.contains("\n    rd(g_font_buf, size);\n}\n"));
    QVERIFY(!cliSource.contains("spi"));
    // The two texts go into the source alone; the image holds the glyph data and must not change
    // with them.
    QCOMPARE(readAll(path("cli.bin")), readAll(path("config.bin")));

    // The settings ask for an external type, but neither -o nor --bin-output says where the image
    // should go. The run has to stop with nothing on standard output and name the option that is
    // needed.
    const CliRun stdoutOnly = runCli(common);
    QCOMPARE(stdoutOnly.exitCode, 1);
    QVERIFY(stdoutOnly.out.isEmpty());
    QVERIFY2(stdoutOnly.err.contains("--bin-output"), stdoutOnly.err.constData());
}

// Without a settings file both start from what the window shows on its first start.
void TestCli::firstStartIdenticalToWindow()
{
    const QString text = QStringLiteral("Ag中");
    const CliRun run = runCli({ "--dpi", "96", "--text", text });
    QCOMPARE(run.exitCode, 0);
    // The null array makes windowOutput() start the window without a settings file, which is the
    // state the program has to match.
    QCOMPARE(run.out, windowOutput(m_dir->path(), QByteArray(), text));
    // The start family is not installed here: the comment names the font drawn in its place.
    const QFontInfo drawn(QFont(QStringLiteral("微软雅黑")));
    // A condition of the test: if the start family were installed, no other font would be drawn in
    // its place and the case would not be tested.
    QVERIFY(drawn.family() != QStringLiteral("微软雅黑"));
    // The two lines must follow each other directly, and the height is the 999 of a first start.
    QVERIFY(run.out.contains(QStringLiteral("\n//%1,%2,12\n//字模高度：999,垂直偏移：0\n")
                                 .arg(drawn.family(), drawn.styleName())
                                 .toUtf8()));
}

void TestCli::refusedBeforeWriting_data()
{
    QTest::addColumn<QStringList>("arguments"); // "@" stands for the test's folder
    QTest::addColumn<QString>("mentions"); // a part of the error line

    // The family and text come first unless the row gives its own.
    const auto row = [](const char *name, const QStringList &arguments, const QString &mentions) {
        // Fills in what the row does not give. The defaults go to the front, the value first and
        // its option before it, so that they read as a pair. A row with its own --family still
        // wins, because its value comes later on the line.
        QStringList all = arguments;
        if (!all.contains(QStringLiteral("--config")))
            all.prepend(dejaVu), all.prepend(QStringLiteral("--family"));
        if (!all.contains(QStringLiteral("--text-file")))
            all.prepend(QStringLiteral("AB")), all.prepend(QStringLiteral("--text"));
        QTest::newRow(name) << all << mentions;
    };
    const QString notIdentifier = QStringLiteral("is not a C identifier");
    // Names are refused when they could not stand as an identifier in the generated C. The
    // mentions repeat the name as the message shows it, with a line break written as \n so the
    // error remains on one line.
    row("name with a blank", { "--name", "a b" }, "\"a b\" " + notIdentifier);
    row("name with a minus", { "--name", "a-b" }, notIdentifier);
    row("name starting with a digit", { "--name", "1abc" }, notIdentifier);
    row("name with a semicolon", { "--name", "a;b" }, notIdentifier);
    row("name ending in a backslash", { "--name", "a\\" }, notIdentifier);
    row("name with a line break", { "--name", "a\nb" }, "\"a\\nb\" " + notIdentifier);
    row("name with a quote", { "--name", "a\"b" }, notIdentifier);
    row("name that injects code", { "--name", "x*/int y;/*" }, notIdentifier);
    row("name in hanzi", { "--name", "字体" }, notIdentifier);
    // A NUL cannot be passed in a program argument, so this name comes through a settings file,
    // where JSON can spell it.
    row("name of NUL from the settings", { "--config", "@/nul-name.ini" }, "\"a\\x00b\"");
    row("keyword int", { "--name", "int" }, "\"int\" is a C keyword");
    row("keyword _Bool", { "--name", "_Bool" }, "is a C keyword");
    // These names are valid C but taken. The generated file or a header it includes declares them,
    // and a font of that name would not compile.
    row("name the file takes from the header", { "--name", "CreateFont" },
        "\"CreateFont\" is a name the generated file already uses");
    row("type the header declares", { "--name", "u8" }, "already uses");
    row("the operations table", { "--name", "font_xft_ops" }, "already uses");
    row("a static function", { "--name", "__draw_char" }, "already uses");
    // A family or style is written into a // comment of the source. A line break in it would end
    // the comment and turn the rest into code.
    row("family with a line break", { "--family", "DejaVu Sans\n#error injected" },
        "font family \"DejaVu Sans\\n#error injected\" holds a line break");
    row("style with a carriage return", { "--style", "Book\r#error injected" },
        "font style \"Book\\r#error injected\" holds a line break");
    row("family with a line break from the settings", { "--config", "@/family.ini" },
        "holds a line break");
    // 4000 * 1180 / 72 = 65555.6, rounded to 65556 and so just past 65535. Both values are within
    // their own limits, so the product is what has to be checked.
    row("pixel size above what is drawn", { "--point-size", "4000", "--dpi", "1180" },
        "pixel size 65556 (4000 pt, 1180 DPI) is outside 1 to 65535");
    // The other end: 1 * 1 / 72 is about 0.01 and rounds to 0 pixels.
    row("pixel size 0", { "--point-size", "1", "--dpi", "1" }, "pixel size 0");
    row("point size above the limit", { "--point-size", "4001" }, "from 1 to 4000");
    row("style with line breaks from the settings", { "--config", "@/style.ini" },
        "font style \"Book\\r\\n\" holds a line break");
    row("DPI in the settings beyond the limits", { "--config", "@/dpi.ini" },
        "holds Dpi 20000, outside 1 to 10000");
    // Opening a FIFO for reading waits for a writer, and none comes here. The file's kind has to
    // be found out before it is opened, or the run would hang until the timeout.
    row("settings file is a pipe", { "--config", "@/pipe.ini" },
        "\"@/pipe.ini\": is not a regular file");
    // The size is known from the file's entry, so the refusal needs no reading. 67108864 bytes are
    // 64 MiB.
    row("text file of 1.1 GB", { "--text-file", "@/huge.txt" },
        "it is 1100000000 bytes, more than the 67108864 bytes");
    // Every name the file or the headers it includes declare.
    row("the header's include guard", { "--name", "QUORVA_H" }, "\"QUORVA_H\" is a name");
    row("a type of the header", { "--name", "u32" }, "\"u32\" is a name");
    // Three names for each of two types, six rows in all, because the names taken may depend on
    // the type of file written. The read function text is needed by the external rows.
    for (const char *name : { "size_t", "ptrdiff_t", "wchar_t" }) {
        for (const char *type : { "internal", "external" })
            row(qPrintable(QStringLiteral("a type of <stddef.h>, %1, %2").arg(name, type)),
                { "--name", name, "--type", type, "--fun-text", "rd();" },
                QStringLiteral("\"%1\" is a name").arg(name));
    }
    // A font file is read to its end, but no further than a font file may be.
    row("font file a stream without end", { "--font-file", "/dev/zero" },
        "\"/dev/zero\" is larger than the 256 MiB (268435456 bytes) a font file may hold");
    // The limit must hold in the same way when the stream is a source font and not the main one.
    row("source font file a stream without end", { "--add-font", "file=/dev/zero" },
        "\"/dev/zero\" is larger than the 256 MiB");
    // A source that cannot be used is an error and reads as one.
    row("source font file gone", { "--add-font", "file=@/none.ttf" },
        "cannot be used, so nothing was written");
    // Control characters of a value are shown escaped, on the error's one line.
    row("source text with a control character and a line break",
        { "--add-font", "famly=a\x01\nb" }, "--add-font \"famly=a\\x01\\nb\": ");
    row("source file name with a NUL from the settings", { "--config", "@/nul-source.ini" },
        "a\\x00b.ttf\" does not exist");
    // Characters are written as U+ and hexadecimal digits. A number reader that accepts a 0x
    // prefix or a sign would let this row and the next one pass.
    row("character code with a C prefix", { "--add-font", "family=DejaVu Sans,chars=U+0x41" },
        "\"U+0x41\" is not a code");
    row("character code with a sign", { "--add-font", "family=DejaVu Sans,chars=U++41" },
        "\"U++41\" is not a code");
}

// Refused with one error line, before anything is drawn or written: the old output stays.
void TestCli::refusedBeforeWriting()
{
#ifdef Q_OS_LINUX
    QFETCH(QStringList, arguments);
    QFETCH(QString, mentions);

    writeFile(path("nul-name.ini"),
        R"({"FontName": "a\u0000b", "FontFamily": "DejaVu Sans"})");
    writeFile(path("style.ini"), R"({"FontFamily": "DejaVu Sans", "FontStyle": "Book\r\n"})");
    writeFile(path("family.ini"), R"({"FontFamily": "DejaVu Sans\n#error injected"})");
    writeFile(path("dpi.ini"), R"({"FontFamily": "DejaVu Sans", "Dpi": 20000})");
    writeFile(path("nul-source.ini"), R"({"FontFamily": "DejaVu Sans",
        "FontSources": [{"File": "/nonexistent/a\u0000b.ttf"}]})");
#ifdef Q_OS_LINUX
    QCOMPARE(::mkfifo(QFile::encodeName(path("pipe.ini")).constData(), 0600), 0);
#endif
    // resize() sets the length without writing data. A program that read the whole file before
    // looking at its size would have to take in 1.1 GB.
    QFile huge(path("huge.txt")); // sparse: it takes no room on the disk
    QVERIFY(huge.open(QIODevice::WriteOnly) && huge.resize(1100000000));
    huge.close();
    for (QString &argument : arguments)
        argument.replace(QLatin1Char('@'), m_dir->path());
    // The expected messages quote paths too, so the folder's name has to be filled in on this side
    // as well.
    mentions.replace(QLatin1Char('@'), m_dir->path());
    writeFile(path("out.c"), "previous content\n");

    const CliRun run = runCli(QStringList { "--dpi", "96", "-o", path("out.c") } + arguments);
    QVERIFY(run.exitCode > 0);
    // One line that contains the expected part. A warning ahead of the error would make the count
    // 2 and fail.
    QVERIFY2(run.err.count('\n') == 1 && QString::fromUtf8(run.err).contains(mentions),
        run.err.constData());
    QVERIFY(run.out.isEmpty());
    QCOMPARE(readAll(path("out.c")), QByteArray("previous content\n"));
    // The earlier out.c is the only match. Anything else that begins like it would be a temporary
    // file left behind.
    QCOMPARE(QDir(m_dir->path()).entryList({ QStringLiteral("*.c*") }, QDir::Files),
        QStringList { "out.c" });
#else
    QSKIP("needs Linux: fault injection (file size limit, a full or read-only file system), FIFOs or fork()");
#endif
}

void TestCli::decodesArguments_data()
{
    // Holds bytes, not strings: a QString could not carry the invalid sequences that this table is
    // about.
    QTest::addColumn<QByteArrayList>("argv"); // after the program's name
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("error");

    QTest::newRow("UTF-8") << QByteArrayList { "--text", "中文", "--name=f" }
                           << QStringList { "--text", "中文", "--name=f" } << QString();
    QTest::newRow("GBK value of --text")
        << QByteArrayList { "--text", "\xd6\xd0\xce\xc4" } << QStringList()
        << "the value of --text is not valid UTF-8: \"\\xd6\\xd0\\xce\\xc4\"";
    // In the form with an equals sign the value is no argument of its own, so the message shows
    // the whole argument, option included.
    QTest::newRow("GBK after an equals sign")
        << QByteArrayList { "--text=A\xd6\xd0" } << QStringList()
        << "the value of --text is not valid UTF-8: \"--text=A\\xd6\\xd0\"";
    QTest::newRow("Latin-1 file name")
        << QByteArrayList { "--ascii", "-o", "caf\xe9.c" } << QStringList()
        << "the value of -o is not valid UTF-8: \"caf\\xe9.c\"";
    // E4 B8 are the first two of a three-byte character. With no option before it, the argument is
    // named by its position, counted from 1.
    QTest::newRow("cut in the middle of a character")
        << QByteArrayList { "\xe4\xb8" } << QStringList()
        << "argument 1 is not valid UTF-8: \"\\xe4\\xb8\"";
}

// The arguments are checked as the system hands them over, before anything else.
void TestCli::decodesArguments()
{
#ifdef Q_OS_WIN
    QSKIP("on Windows the arguments come from the UTF-16 command line, not from bytes");
#endif
    QFETCH(QByteArrayList, argv);
    QFETCH(QStringList, arguments);
    QFETCH(QString, error);

    // The first entry stands for the program's name, as in main(). The pointers refer to the byte
    // arrays of argv, which stays unchanged while they are used.
    std::vector<const char *> pointers { "quorva-fontgen-cli" };
    // qAsConst() keeps the loop from detaching the list; the addresses stored have to be those of
    // the arrays that live on in argv.
    for (const QByteArray &argument : qAsConst(argv))
        pointers.push_back(argument.constData());
    QStringList decoded;
    // An empty error means success, and both outcomes are checked by the same comparison. The
    // decoded list is looked at only when there was no error.
    QCOMPARE(decodeArguments(int(pointers.size()), pointers.data(), decoded), error);
    if (error.isEmpty())
        QCOMPARE(decoded, arguments);
}

// GBK bytes from a script are refused as a text file with them is, not drawn as U+FFFD.
void TestCli::textNotUtf8IsRefused()
{
#ifndef Q_OS_UNIX
    QSKIP("needs a POSIX shell to pass bytes that are not UTF-8 as an argument");
#endif
    // QProcess encodes its arguments from QString and so cannot pass on arbitrary bytes. The
    // shell's printf makes them: octal 326 and 320 are D6 and D0.
    QProcess shell;
    shell.start(QStringLiteral("/bin/sh"),
        { QStringLiteral("-c"),
            QStringLiteral("exec \"$0\" --family \"DejaVu Sans\" --text \"$(printf '\\326\\320')\" "
                           "-o \"$1\""),
            QStringLiteral(FONTGEN_CLI), path("out.c") });
    QVERIFY(shell.waitForFinished(60000));
    // exec replaces the shell by the program, so this is the program's own exit code. The program
    // and the output path reach the command as $0 and $1.
    QCOMPARE(shell.exitCode(), 1);
    const QByteArray err = shell.readAllStandardError();
    QVERIFY2(err.contains("--text is not valid UTF-8"), err.constData());
    QVERIFY(!QFile::exists(path("out.c")));
}

// "-o -" writes to standard output as no -o does, and leaves no file named "-".
void TestCli::dashIsStandardOutput()
{
    const QStringList arguments = { "--dpi", "96", "--family", dejaVu, "--text", "AB" };
    // The working directory is the test's folder, so a file named "-" would turn up there and be
    // seen by the check below.
    const CliRun plain = runCli(arguments, m_dir->path());
    const CliRun dash = runCli(arguments + QStringList { "-o", "-" }, m_dir->path());
    QCOMPARE(dash.exitCode, 0);
    QVERIFY(!dash.out.isEmpty());
    QCOMPARE(dash.out, plain.out);
    QVERIFY(!QFile::exists(path("-")));
    // With a folder in front the name no longer equals "-" and is an ordinary file.
    const CliRun named = runCli(arguments + QStringList { "-o", "./-" }, m_dir->path());
    QCOMPARE(named.exitCode, 0);
    QCOMPARE(readAll(path("-")), plain.out); // a file named "-" is still reachable
}

void TestCli::dpiFromSettingsFile_data()
{
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("sameAsDpi"); // the --dpi that gives the same output

    // This font has 中, so glyphs of the text are drawn from the named family at each of the
    // resolutions.
    const QByteArray font = R"("FontFamily": "WenQuanYi Micro Hei")";
    QTest::newRow("the window's 100 DPI") << "{\"Dpi\": 100, " + font + "}" << QStringList() << 100;
    QTest::newRow("a scaled desktop's 144 DPI")
        << "{\"Dpi\": 144, " + font + "}" << QStringList() << 144;
    // Both are given and differ from 96, so the result shows which of them counted.
    QTest::newRow("--dpi wins over the file")
        << "{\"Dpi\": 144, " + font + "}" << QStringList { "--dpi", "120" } << 120;
    QTest::newRow("an older file without it") << "{" + font + "}" << QStringList() << 96;
    // A number written as a string is of the wrong JSON type and counts as absent, as with the
    // other settings.
    QTest::newRow("a DPI of another JSON type")
        << "{\"Dpi\": \"144\", " + font + "}" << QStringList() << 96;
}

// A settings file saved by the window carries the DPI the window drew with; with --config the
// command line draws at it unless --dpi says otherwise, so both give the same font.
void TestCli::dpiFromSettingsFile()
{
    QFETCH(QByteArray, config);
    QFETCH(QStringList, arguments);
    QFETCH(int, sameAsDpi);

    writeFile(path("config.ini"), config);
    const QStringList text = { "--text", "Ag中" };
    const CliRun run = runCli(QStringList { "--config", path("config.ini") } + text + arguments);
    QCOMPARE(run.exitCode, 0);
    // The same settings file with an explicit --dpi, which wins over the file, gives the output
    // the row must match.
    const CliRun expected = runCli(QStringList { "--config", path("config.ini"), "--dpi",
                                       QString::number(sameAsDpi) }
        + text);
    QCOMPARE(run.out, expected.out);
    const CliRun at96 = runCli(QStringList { "--config", path("config.ini"), "--dpi", "96" } + text);
    // Ties the result to the resolution: it equals the one at 96 DPI exactly when 96 is expected.
    // Without this, a program that ignored the DPI everywhere would pass the comparison above.
    QCOMPARE(run.out == at96.out, sameAsDpi == 96);
}

void TestCli::screenScalingChangesNothing_data()
{
    QTest::addColumn<QByteArray>("variable");
    QTest::addColumn<QByteArray>("value");

    QTest::newRow("QT_SCALE_FACTOR 1.5") << QByteArray("QT_SCALE_FACTOR") << QByteArray("1.5");
    QTest::newRow("QT_SCALE_FACTOR 2") << QByteArray("QT_SCALE_FACTOR") << QByteArray("2");
    QTest::newRow("QT_SCREEN_SCALE_FACTORS 2")
        << QByteArray("QT_SCREEN_SCALE_FACTORS") << QByteArray("2");
}

// A scaling of the screen exported for the window (which would drop the hinting, and with
// per-screen factors lower the DPI) leaves the command line's output as it is.
void TestCli::screenScalingChangesNothing()
{
    QFETCH(QByteArray, variable);
    QFETCH(QByteArray, value);

    const QStringList arguments = { "--dpi", "96", "--family", "WenQuanYi Micro Hei", "--bpp",
        "4", "--text", "Ag中文字模" };
    // Run before the variable is set, so it shows the output without any scaling of the screen.
    const CliRun unscaled = runCli(arguments);
    QCOMPARE(unscaled.exitCode, 0);
    // The program inherits the environment of this process at its start, so the variable has to be
    // set before runCli().
    qputenv(variable.constData(), value);
    const CliRun scaled = runCli(arguments);
    // Cleared before the checks: a failed QCOMPARE returns at once, and a variable left set would
    // change the rows and tests that follow.
    qunsetenv(variable.constData());
    QCOMPARE(scaled.exitCode, 0);
    QCOMPARE(scaled.out, unscaled.out);
}

void TestCli::outputWholeOrNothing_data()
{
#ifdef Q_OS_LINUX
    QTest::addColumn<int>("fault");
    // With true the program writes to its standard output, which the test has connected to a file
    // in the faulty folder. The program then has no file name to report.
    QTest::addColumn<bool>("standardOutput"); // redirected into a file in the faulty folder

    QTest::newRow("file size limit") << int(WriteFault::FileSizeLimit) << false;
    QTest::newRow("full disk, a few kilobytes left") << int(WriteFault::FullDisk) << false;
    QTest::newRow("read-only file system") << int(WriteFault::ReadOnly) << false;
    QTest::newRow("folder without write permission") << int(WriteFault::NoPermission) << false;
    QTest::newRow("standard output into a file, file size limit")
        << int(WriteFault::FileSizeLimit) << true;
    QTest::newRow("standard output into a file on a full disk") << int(WriteFault::FullDisk)
                                                                << true;
#else
#endif
}

// A write that fails leaves the old file whole and no temporary file, exits with an error line
// that names the system's reason, and never reports success.
void TestCli::outputWholeOrNothing()
{
#ifdef Q_OS_LINUX
    QFETCH(int, fault);
    QFETCH(bool, standardOutput);

    const QString folder = path("out");
    QVERIFY(QDir().mkdir(folder));
    // Prepares the folder for the fault but does not trigger it; arm() does that further down.
    // Some faults cannot be made on each system, and the reason for that then becomes the skip
    // message.
    FaultyFolder faulty(folder, WriteFault(fault));
    if (!faulty.skipReason().isEmpty())
        QSKIP(qPrintable(faulty.skipReason()));
    const QString target = folder + QStringLiteral("/keep.c");
    const QByteArray previous = "/* a good font */\n";
    // Written while the folder still works. This is the file that has to survive the failed run.
    QVERIFY(writeAll(target, previous));

    // All ideographs of the first 300 codes: a file of some hundred kilobytes.
    QString text;
    // Adds U+4E00 to U+4F2B, 300 characters in a row, so that the output is far larger than the
    // room left.
    for (ushort code = 0x4e00; code < 0x4e00 + 300; ++code)
        text.append(QChar(code));
    QStringList arguments
        = { "--dpi", "96", "--family", wenQuanYi, "--text", text, "-o", standardOutput ? "-" : target };
    // The size limit is set in the child process by LimitedProcess, so the folder needs no arming.
    // The other faults belong to the folder and are armed just before the run.
    const bool childLimit = WriteFault(fault) == WriteFault::FileSizeLimit;
    if (!childLimit)
        QVERIFY(faulty.arm(4096));
    const CliRun run = runCli(arguments, QString(), childLimit, standardOutput ? target : QString());
    // Taken back before the checks, so that reading the folder is not disturbed by the fault.
    faulty.disarm();

    QCOMPARE(run.exitCode, 1);
    const QString where = standardOutput ? QStringLiteral("to standard output") : "\"" + target + "\"";
    // The system's reason comes last, after the file's name or the words "to standard output". The
    // count of one line rules out a report of success beside it.
    QVERIFY2(run.err.count('\n') == 1
            && QString::fromUtf8(run.err).endsWith(
                "error: cannot write " + where + ": " + faulty.reason() + "\n"),
        run.err.constData());
    // The content is compared for a named file only. A redirected output is written straight into
    // the file, so part of the source may have arrived before the failure.
    if (!standardOutput)
        QCOMPARE(readAll(target), previous);
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList { "keep.c" });
#else
    QSKIP("needs Linux to make writes fail");
#endif
}

void TestCli::charactersAboveBmp_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("listed");

    // The halves follow from the code: 1F600 less 10000 is F600, its upper ten bits are 3D and its
    // lower ten 200, which gives D83D and DE00.
    QTest::newRow("an emoji") << QStringLiteral("A\U0001F600") << "😀 U+1F600 (U+D83D U+DE00)";
    // The character occurs twice but counts as one, so the list holds different characters and not
    // occurrences.
    QTest::newRow("Extension B, twice")
        << QStringLiteral("\U00020000中\U00020000")
        << "1 character above U+FFFF, which the 16-bit tables store as two halves that a "
           "firmware looking a character up by its code point will not find: 𠀀 U+20000 "
           "(U+D840 U+DC00)";
    // Both have the first half D83D. Counting by halves would give one character or three, but the
    // message has to say 2.
    QTest::newRow("two sharing their first half")
        << QStringLiteral("\U0001F600\U0001F601")
        << "2 characters above U+FFFF, which the 16-bit tables store as two halves that a "
           "firmware looking a character up by its code point will not find: 😀 U+1F600 "
           "(U+D83D U+DE00), 😁 U+1F601 (U+D83D U+DE01)";
}

// The halves stay in the tables, and the warning names the real code point and what the
// halves mean for a firmware; with --strict it is an error and nothing is written.
void TestCli::charactersAboveBmp()
{
    QFETCH(QString, text);
    QFETCH(QString, listed);

    const QStringList arguments = { "--dpi", "96", "--family", wenQuanYi, "--text", text };
    const CliRun lenient = runCli(arguments + QStringList { "-o", path("lenient.c") });
    QCOMPARE(lenient.exitCode, 0);
    const QString err = QString::fromUtf8(lenient.err);
    // The halves must not also be reported as characters that the font lacks and another font
    // drew.
    QVERIFY2(err.startsWith(QStringLiteral("quorva-fontgen-cli: warning: ")) && err.contains(listed)
            && !err.contains(QStringLiteral("drawn from another font")),
        lenient.err.constData());
    const QByteArray file = readAll(path("lenient.c"));
    // One of the two first halves occurs in each row, so the array named after it shows that the
    // halves were written to the file.
    QVERIFY(file.contains("myFont_d83d[]") || file.contains("myFont_d840[]"));

    const CliRun strict = runCli(arguments + QStringList { "--strict", "-o", path("strict.c") });
    QCOMPARE(strict.exitCode, 1);
    // The same list as in the warning, now as an error that also says why nothing was written.
    QVERIFY2(strict.err.contains("error: ") && QString::fromUtf8(strict.err).contains(listed)
            && strict.err.contains("nothing written (--strict)"),
        strict.err.constData());
    QVERIFY(!QFile::exists(path("strict.c")));
}

void TestCli::refusedOutputs_data()
{
    // Each row makes one output equal to a file that the run reads or also writes, through a
    // different way of naming it. The program has to compare the files themselves, not the texts
    // of the paths.
    QTest::addColumn<QStringList>("arguments"); // "@" stands for the test's folder
    QTest::addColumn<QString>("mentions");      // a part of the error line
    QTest::addColumn<QString>("kept");          // the input that must stay as it was

    const QStringList external { "--type", "external", "--fun-text", "rd(g_font_buf, size);" };
    const QString settings = QStringLiteral("the settings file (--config) \"@/c.ini\"");
    QTest::newRow("-o the settings file")
        << QStringList { "--config", "@/c.ini", "-o", "@/c.ini" }
        << "\"@/c.ini\" is the same file as " + settings << "c.ini";
    QTest::newRow("--bin-output the settings file")
        << QStringList { "--config", "@/c.ini", "--bin-output", "@/c.ini", "-o", "@/out.c" }
            + external
        << "\"@/c.ini\" is the same file as " + settings << "c.ini";
    // "c.ini" is relative to the working directory, which errors would miss if paths were compared
    // as text. The message repeats the name as it was typed.
    QTest::newRow("-o the settings file by a relative name")
        << QStringList { "--config", "@/c.ini", "-o", "c.ini" }
        << "\"c.ini\" is the same file as " + settings << "c.ini";
    QTest::newRow("-o a symbolic link to the settings file")
        << QStringList { "--config", "@/c.ini", "-o", "@/link.c" }
        << "\"@/link.c\" is the same file as " + settings << "c.ini";
    QTest::newRow("-o the text file")
        << QStringList { "--text-file", "@/chars.txt", "-o", "@/chars.txt" }
        << "is the same file as the text file (--text-file) \"@/chars.txt\"" << "chars.txt";
    // A hard link is a second name of equal standing, with no target to resolve, so only the
    // identity of the file in the file system shows that the two are one.
    QTest::newRow("-o a hard link to the text file")
        << QStringList { "--text-file", "@/chars.txt", "-o", "@/hard.c" }
        << "\"@/hard.c\" is the same file as the text file (--text-file)" << "chars.txt";
    QTest::newRow("-o the font file")
        << QStringList { "--font-file", "@/font.ttf", "-o", "@/font.ttf" }
        << "is the same file as the font file (--font-file)" << "font.ttf";
    QTest::newRow("-o a file given to --chars-from")
        << QStringList { "--chars-from", "@/src/strings.c", "-o", "@/src/strings.c" }
        << "is the same file as the file (--chars-from)" << "src/strings.c";
    QTest::newRow("-o an existing source of a --chars-from folder")
        << QStringList { "--chars-from", "@/src", "-o", "@/src/strings.c" }
        << "\"@/src/strings.c\" lies in the folder (--chars-from) \"@/src\", whose search would "
           "read it"
        << "src/strings.c";
    // font.c does not exist yet, but the next run would read it as one of the folder's sources.
    // The rule therefore asks where the output lies, not whether it exists.
    QTest::newRow("-o a new source in a --chars-from folder")
        << QStringList { "--chars-from", "@/src", "-o", "@/src/font.c" }
        << "\"@/src/font.c\" lies in the folder (--chars-from)" << "src/strings.c";
    QTest::newRow("-o the glyph edits file")
        << QStringList { "--glyph-edits", "@/edits.txt", "-o", "@/edits.txt" }
        << "\"@/edits.txt\" is the same file as the glyph edits file (--glyph-edits)"
        << "edits.txt";
    QTest::newRow("--depfile the glyph edits file")
        << QStringList { "--glyph-edits", "@/edits.txt", "-o", "@/out.c", "--depfile",
               "@/edits.txt" }
        << "is the same file as the glyph edits file (--glyph-edits)" << "edits.txt";
    QTest::newRow("--bin-output a symbolic link to -o")
        << QStringList { "-o", "@/out.c", "--bin-output", "@/outlink.bin" } + external
        << "\"@/outlink.bin\" is the same file as the source (-o) \"@/out.c\"" << "out.c";
    // No image is named. The one derived from outlink.c is outlink.bin, and both are links to
    // out.c, so the derived name has to be checked as well.
    QTest::newRow("the image beside -o a link to it")
        << QStringList { "-o", "@/outlink.c" } + external
        << "\"@/outlink.bin\" is the same file as the source (-o) \"@/outlink.c\"" << "out.c";
}

// An output that is an input, or the other output, under any name, is refused before anything is
// drawn: one error line, every file as it was and nothing new.
void TestCli::refusedOutputs()
{
#ifdef Q_OS_LINUX
    QFETCH(QStringList, arguments);
    QFETCH(QString, mentions);
    QFETCH(QString, kept);

    writeFile(path("c.ini"), R"({"FontFamily": "DejaVu Sans"})");
    writeFile(path("chars.txt"), "AB");
    writeFile(path("edits.txt"), "cell 16 1\n");
    writeFile(path("out.c"), "/* an older source */\n");
    QVERIFY(QDir(m_dir->path()).mkdir("src"));
    writeFile(path("src/strings.c"), "s = \"AB\";");
    QVERIFY(QFile::copy(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"),
                        path("font.ttf")));
    // The links are relative to the test's folder. With the hard link further down they give the
    // other names under which the rows reach the protected files.
    QVERIFY(QFile::link("c.ini", path("link.c")));
    QVERIFY(QFile::link("out.c", path("outlink.bin")));
    QVERIFY(QFile::link("out.c", path("outlink.c")));
    QCOMPARE(::link(QFile::encodeName(path("chars.txt")).constData(),
                    QFile::encodeName(path("hard.c")).constData()),
             0);
    for (QString &argument : arguments)
        argument.replace(QLatin1Char('@'), m_dir->path());
    mentions.replace(QLatin1Char('@'), m_dir->path());
    // The bytes are read before the run for the comparison afterwards. out.c is recorded in each
    // row, since it must not change even where it is not the file in question.
    const QByteArray keptBytes = readAll(path(kept));
    const QByteArray sourceBytes = readAll(path("out.c"));
    // Taken after all files and links exist, with hidden entries included, so a lock file or a
    // temporary file with a leading dot would show as a difference.
    const QStringList entries = QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::Hidden);

    QStringList common { "--dpi", "96" };
    // Family and text are supplied unless the row has its own source for them.
    if (!arguments.contains("--config"))
        common << "--family" << dejaVu;
    if (!arguments.contains("--text-file"))
        common << "--text" << "AB";
    // The test's folder is the working directory, which the row with the relative name needs.
    const CliRun run = runCli(common + arguments, m_dir->path());
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.count('\n') == 1 && QString::fromUtf8(run.err).contains(mentions)
                 && run.err.endsWith("; nothing written\n"),
             run.err.constData());
    QCOMPARE(readAll(path(kept)), keptBytes);
    QCOMPARE(readAll(path("out.c")), sourceBytes);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::Hidden), entries);
    QCOMPARE(QDir(path("src")).entryList(QDir::Files | QDir::Hidden), QStringList { "strings.c" });
#else
    QSKIP("needs Linux for links");
#endif
}

void TestCli::externalPairWholeOrNothing_data()
{
#ifdef Q_OS_LINUX
    QTest::addColumn<int>("fault");
    // Used for the full disk. The size limit works in the child and the read-only folder needs no
    // room, so their rows give 0.
    QTest::addColumn<int>("freeBytes"); // left on the full disk
    QTest::addColumn<QString>("failed"); // the file the error line names
    QTest::addColumn<QString>("outcome"); // the end of the error line

    // The source is a few kilobytes, the image some 27: room for either, not for both.
    QTest::newRow("full disk, room for one of the two files")
        << int(WriteFault::FullDisk) << 32 * 1024 << "font.bin" << "; nothing written";
    QTest::newRow("full disk, room for neither")
        << int(WriteFault::FullDisk) << 4096 << "font.c" << "; the flash image was left as it was";
    QTest::newRow("file size limit")
        << int(WriteFault::FileSizeLimit) << 0 << "font.c" << "; the flash image was left as it was";
    QTest::newRow("read-only file system")
        << int(WriteFault::ReadOnly) << 0 << "font.c" << "; the flash image was left as it was";
#else
#endif
}

// The external type's source and image are saved as one: the source first, and when it cannot be
// written the image is not touched; when the image cannot, the source is not put in place. The
// old pair stays, with no temporary or lock file beside it.
void TestCli::externalPairWholeOrNothing()
{
#ifdef Q_OS_LINUX
    QFETCH(int, fault);
    QFETCH(int, freeBytes);
    QFETCH(QString, failed);
    QFETCH(QString, outcome);

    const QString folder = path("out");
    QVERIFY(QDir().mkdir(folder));
    FaultyFolder faulty(folder, WriteFault(fault));
    if (!faulty.skipReason().isEmpty())
        QSKIP(qPrintable(faulty.skipReason()));
    const QByteArray oldSource = "/* the old source */\n";
    const QByteArray oldImage = "QVEF the old image";
    QVERIFY(writeAll(folder + "/font.c", oldSource));
    QVERIFY(writeAll(folder + "/font.bin", oldImage));

    QString text;
    // 200 characters at 4 bpp. The number is tied to the free space in the rows: it has to make a
    // source and an image that fit one at a time but not together.
    for (ushort code = 0x4e00; code < 0x4e00 + 200; ++code)
        text.append(QChar(code));
    const QStringList arguments { "--dpi", "96", "--family", wenQuanYi, "--bpp", "4", "--type",
        "external", "--fun-text", "rd(g_font_buf, offset, size);", "--text", text, "-o",
        folder + "/font.c" };
    const bool childLimit = WriteFault(fault) == WriteFault::FileSizeLimit;
    if (!childLimit)
        QVERIFY(faulty.arm(freeBytes));
    const CliRun run = runCli(arguments, QString(), childLimit);
    faulty.disarm();

    QCOMPARE(run.exitCode, 1);
    // The end of the line tells which file failed, why, and what became of the other one, so the
    // user knows that the pair still belongs together.
    QVERIFY2(run.err.count('\n') == 1
                 && QString::fromUtf8(run.err).endsWith("error: cannot write \"" + folder + "/"
                                                        + failed + "\": " + faulty.reason()
                                                        + outcome + "\n"),
             run.err.constData());
    QCOMPARE(readAll(folder + "/font.c"), oldSource);
    QCOMPARE(readAll(folder + "/font.bin"), oldImage);
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             (QStringList { "font.bin", "font.c" }));
    // The read-only state cannot be undone in this test, so the second run is left out for that
    // row.
    if (WriteFault(fault) == WriteFault::ReadOnly)
        return; // the mount stays read-only

    // Without the fault the same run writes the new pair, two files of the sizes the rows assume.
    const CliRun again = runCli(arguments);
    QVERIFY2(again.exitCode == 0, again.err.constData());
    const qint64 imageSize = QFileInfo(folder + "/font.bin").size();
    const qint64 sourceSize = QFileInfo(folder + "/font.c").size();
    QVERIFY(readAll(folder + "/font.bin").startsWith("QVEF"));
    // Confirms what the first row assumes: each file is below 28 KiB and so fits into 32 KiB, and
    // the sum is above it. When the format changes and this fails, the number of characters or the
    // free space needs adjusting.
    QVERIFY2(imageSize < 28 * 1024 && sourceSize < 28 * 1024 && imageSize + sourceSize > 32 * 1024,
             qPrintable(QStringLiteral("image %1, source %2").arg(imageSize).arg(sourceSize)));
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             (QStringList { "font.bin", "font.c" }));
#else
    QSKIP("needs Linux to make writes fail");
#endif
}

// A character the font lacks that came from a file is named with the file and line where it first
// appears (a literal's line in a source, not a comment's), the same with and without --strict.
void TestCli::missingCharactersNamedWhereTheyAppear()
{
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("src/sub")));
    writeFile(path("t.txt"), "AB\r\n\r\n中\r\n");
    writeFile(path("src/a.c"), "// 文\nint x;\nconst char *s = \"文字\";\n");
    writeFile(path("src/sub/m.txt"), "\n汉\n");
    const QStringList arguments = { "--dpi", "96", "--family", dejaVu, "--text-file", "t.txt",
        "--chars-from", "src", "-o", "out.c" };
    // Named with the system's separators, as its compilers name files.
    const QByteArrayList notes = { "t.txt:3: note: 中 U+4E2D first appears here",
        QDir::toNativeSeparators("src/a.c").toUtf8() + ":3: note: 文 U+6587, 字 U+5B57 first appear here",
        QDir::toNativeSeparators("src/sub/m.txt").toUtf8() + ":2: note: 汉 U+6C49 first appears here" };

    // Run first, so that the check for a missing out.c is not disturbed by the file that the
    // lenient run writes under the same name.
    const CliRun strict = runCli(arguments + QStringList { "--strict" }, m_dir->path());
    QCOMPARE(strict.exitCode, 1);
    QVERIFY(!QFile::exists(path("out.c")));
    const CliRun lenient = runCli(arguments, m_dir->path());
    QCOMPARE(lenient.exitCode, 0);
    for (const CliRun &run : { strict, lenient }) {
        // The line break in front makes sure that each note begins a line of its own after the
        // summary.
        for (const QByteArray &note : notes)
            QVERIFY2(run.err.contains("\n" + note), run.err.constData());
        QVERIFY2(!run.err.contains("U+0041"), run.err.constData());
    }
    // The two runs differ in the word of the first line, error or warning; the notes under it are
    // the same.
    QVERIFY2(strict.err.startsWith("quorva-fontgen-cli: error: "), strict.err.constData());
    QVERIFY2(lenient.err.startsWith("quorva-fontgen-cli: warning: "), lenient.err.constData());
}

void TestCli::dependencyFile_data()
{
    QTest::addColumn<QStringList>("options");
    // The file names before the colon of the rule. An image has to be listed beside its source, so
    // that make knows that the run produces both.
    QTest::addColumn<QString>("targets"); // "@" stands for the test's folder

    QTest::newRow("internal type: the source") << QStringList() << "out.c";
    QTest::newRow("external type: the source and the flash image")
        << QStringList { "--type", "external", "--fun-text",
               "memcpy(g_font_buf,pFontAddr+offset,size);" }
        << "out.c out.bin";
}

// The rule names every file read (the settings file, the text file, each file looked at and each
// folder searched, the font file), as given or as found (relative stays relative, as a
// compiler's -MD file names them), once, with a space, '#' and '$' escaped as make reads them;
// the folders make a new file in them count.
void TestCli::dependencyFile()
{
    QFETCH(QStringList, options);
    QFETCH(QString, targets);

    const QString fontFile = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    if (!QFile::exists(fontFile))
        QSKIP("DejaVuSans.ttf is not installed");
    // Brackets are a pattern to make in some places but need no escape in the expected rule, so
    // the folder's name appears as it is.
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("src[1]/sub")));
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("src[1]/build")));
    writeFile(path("c.ini"), "{\"FontName\": \"depFont\"}");
    writeFile(path("t.txt"), "AB");
    writeFile(path("src[1]/a b#$.txt"), "CD");
    writeFile(path("src[1]/sub/x.c"), "s = \"EF\";");
    // A folder named build is not searched, so neither it nor y.c may be among the inputs; the
    // same goes for logo.png in the folder above.
    writeFile(path("src[1]/build/y.c"), "s = \"GH\";");
    writeFile(path("src[1]/logo.png"), "not searched");

    // t.txt is given as the text file and again as a source of characters, but must appear once in
    // the rule.
    const CliRun run = runCli(QStringList { "--config", "c.ini", "--text-file", "t.txt",
                                  "--chars-from", "src[1]", "--chars-from", "t.txt",
                                  "--font-file", fontFile, "-o", "out.c", "--depfile", "out.d" }
            + options,
        m_dir->path());
    QCOMPARE(run.exitCode, 0);
    const QString expected = targets
        + QStringLiteral(": \\\n  c.ini \\\n  t.txt \\\n  src[1] \\\n  src[1]/sub "
                         "\\\n  src[1]/a\\ b\\#$$.txt \\\n  src[1]/sub/x.c \\\n  %1\n")
              .arg(fontFile);
    QCOMPARE(QString::fromUtf8(readAll(path("out.d"))), expected);
}

void TestCli::dependencyFileRefused_data()
{
    QTest::addColumn<QString>("found");   // a file put into the --chars-from folder
    QTest::addColumn<QString>("depfile"); // where --depfile points, in the test's folder
    QTest::addColumn<QString>("message");

    const QString cannot = QStringLiteral("cannot be named in a dependency file: it holds ");
    // These characters have a meaning in a rule that would change how the line is read. A name
    // that holds one is refused rather than written in a form that make could misread.
    QTest::newRow("colon") << "a:b.txt" << "out.d" << "src/a:b.txt\" " + cannot + "':'";
    QTest::newRow("semicolon") << "a;b.txt" << "out.d" << "src/a;b.txt\" " + cannot + "';'";
    QTest::newRow("percent") << "a%b.txt" << "out.d" << "src/a%b.txt\" " + cannot + "'%'";
    QTest::newRow("bar") << "a|b.txt" << "out.d" << "src/a|b.txt\" " + cannot + "'|'";
    QTest::newRow("backslash") << "a\\b.txt" << "out.d" << "src/a\\b.txt\" " + cannot + "'\\'";
    QTest::newRow("line break") << "a\nb.txt" << "out.d" << cannot + "a line break";
    QTest::newRow("tab") << "a\tb.txt" << "out.d" << cannot + "the control character U+0009";
    // Here no file is put into the folder; the fault is that --depfile would replace a file which
    // the run reads or writes.
    QTest::newRow("over the text file") << "" << "t.txt"
                                        << "\"t.txt\" is the same file as the text file (--text-file)";
    QTest::newRow("over the source") << "" << "out.c"
                                     << "\"out.c\" is the same file as the source (-o) \"out.c\"";
}

// A name that a rule cannot carry, or a dependency file over another file of the conversion, is
// refused before anything is written.
void TestCli::dependencyFileRefused()
{
    QFETCH(QString, found);
    QFETCH(QString, depfile);
    QFETCH(QString, message);

#ifdef Q_OS_WIN
    if (found.contains(QRegularExpression(QStringLiteral("[:|\\\\\n\t]"))))
        QSKIP("a Windows file name cannot hold this character");
    message.replace(QStringLiteral("src/"), QStringLiteral("src\\"));
#endif
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("src")));
    writeFile(path("t.txt"), "AB");
    // The folder src exists in each row, but stays empty where the fault lies in the name of the
    // dependency file.
    if (!found.isEmpty())
        writeFile(path("src/" + found), "CD");
    const CliRun run = runCli({ "--family", dejaVu, "--text-file", "t.txt", "--chars-from", "src",
                                  "-o", "out.c", "--depfile", depfile },
        m_dir->path());
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(QString::fromUtf8(run.err).contains(message), run.err.constData());
    QVERIFY(!QFile::exists(path("out.c")));
    QCOMPARE(readAll(path("t.txt")), QByteArray("AB"));
    // In the row where the dependency file is t.txt itself, the file exists by design, and its
    // content was checked just above.
    if (depfile != QLatin1String("t.txt"))
        QVERIFY(!QFile::exists(path(depfile)));

    // Without -o there is no target to name in the rule. This is a fault of the command line,
    // answered with exit code 2, while a failing conversion gives 1.
    const CliRun withoutOutput = runCli({ "--text", "A", "--depfile", path("out.d") });
    QCOMPARE(withoutOutput.exitCode, 2);
    QVERIFY2(withoutOutput.err.contains("--depfile needs --output"), withoutOutput.err.constData());
}

void TestCli::listOutputs_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("config"); // the settings file c.ini; none when null
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out"); // "@" stands for the test's folder

    // The folder "fonts" does not exist, and the path is still reduced to the absolute path of
    // f.c, so the list can be compared as text.
    QTest::newRow("internal type: the source")
        << QStringList { "-o", "fonts/../f.c" } << QByteArray() << 0 << "@/f.c\n";
    QTest::newRow("external type: the image beside it")
        << QStringList { "-o", "f.c", "--type", "external" } << QByteArray() << 0
        << "@/f.c\n@/f.bin\n";
    QTest::newRow("external type from the settings file")
        << QStringList { "-o", "f.c", "--config", "c.ini" } << QByteArray("{\"Type\": 2}") << 0
        << "@/f.c\n@/f.bin\n";
    // The settings say type 2, which has an image, and the option says compact, which has none.
    // One line in the result shows that the option counted.
    QTest::newRow("the command line wins over the settings file")
        << QStringList { "-o", "f.c", "--config", "c.ini", "--type", "compact" }
        << QByteArray("{\"Type\": 2}") << 0 << "@/f.c\n";
    QTest::newRow("image given") << QStringList { "-o", "f.c", "--type", "external",
        "--bin-output", "flash/img.bin" } << QByteArray() << 0 << "@/f.c\n@/flash/img.bin\n";
    QTest::newRow("image of an internal font")
        << QStringList { "-o", "f.c", "--bin-output", "img.bin" } << QByteArray() << 1 << "";
    // Each output has one line, so a line break inside a name has to be escaped, or the list would
    // seem to hold more files.
    QTest::newRow("a name holding a line break, shown escaped")
        << QStringList { "-o", "a\nb.c", "--type", "external" } << QByteArray() << 0
        << "@/a\\nb.c\n@/a\\nb.bin\n";
    QTest::newRow("settings file of no type")
        << QStringList { "-o", "f.c", "--config", "c.ini" } << QByteArray("{\"Type\": 7}") << 1
        << "";
}

// --list-outputs says which files a conversion of the same arguments writes, from the same
// settings, without converting.
void TestCli::listOutputs()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, config);
    QFETCH(int, exitCode);
    QFETCH(QString, out);

    if (!config.isNull())
        writeFile(path("c.ini"), config);
    const CliRun run = runCli(arguments + QStringList { "--list-outputs" }, m_dir->path());
    QCOMPARE(run.exitCode, exitCode);
    // "@" is filled in within the comparison. Two rows expect an empty output along with exit code
    // 1.
    QCOMPARE(QString::fromUtf8(run.out), out.replace(QLatin1Char('@'), m_dir->path()));
    // Nothing may have been created, neither files nor folders such as "flash" that an output path
    // mentions.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
        config.isNull() ? QStringList() : QStringList { "c.ini" });
}

// The icons' header: beside -o, or where --symbols-header says, for the private-use characters
// of any font; none beside -o when the font holds no icon.
void TestCli::convertInProcess_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    // One line serves all types. The read function text is given to each of them, including those
    // that have no use for one, and must not make them fail.
    const QStringList common { "--dpi", "96", "--family", "WenQuanYi Micro Hei", "--text",
        "中文字体", "--bpp", "2", "--fun-text", "memcpy(g_font_buf,pFontAddr+offset,size);" };
    // The rows come from the table of types, so a new type is covered as soon as it is listed
    // there.
    for (const FontTypeInfo *type : fontTypes())
        QTest::newRow(type->keyword) << common + QStringList { "--type", type->keyword } << 0;
    QTest::newRow("refused font name") << common + QStringList { "--name", "int" } << 1;
}

// Cli::convert() run in this process writes what the program writes, and fails as it fails.
void TestCli::convertInProcess()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    // The same file names in two folders: the source names its flash image.
    const QString tag
        = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));
    // Two separate folders let both runs use the name font.c. The source's comments name the
    // image, and with different names the files could not be equal.
    const QDir program(path(tag + QStringLiteral("/program")));
    const QDir inProcess(path(tag + QStringLiteral("/in-process")));
    QVERIFY(program.mkpath(QStringLiteral(".")) && inProcess.mkpath(QStringLiteral(".")));
    const CliRun run = runCli(arguments + QStringList { "-o", program.filePath("font.c") });
    QCOMPARE(run.exitCode, exitCode);
    const CliParseResult parsed
        = parseCliArguments(arguments + QStringList { "-o", inProcess.filePath("font.c") });
    // The arguments are valid to the parser even in the row with the name "int"; that name is
    // refused by the conversion itself.
    QVERIFY2(parsed.ok(), qPrintable(parsed.error));
    // Runs on this process's QApplication, starting from the first-start settings as the program
    // does without --config.
    QCOMPARE(Cli::convert(parsed.options, firstStartSettings(), QStringList()), exitCode);
    QCOMPARE(inProcess.entryList(QDir::Files), program.entryList(QDir::Files));
    // A refused conversion leaves the folder empty, and a successful one must not.
    QCOMPARE(inProcess.isEmpty(), exitCode != 0);
    for (const QString &name : program.entryList(QDir::Files))
        QCOMPARE(readAll(inProcess.filePath(name)), readAll(program.filePath(name)));
}

void TestCli::symbolsHeader_data()
{
    QTest::addColumn<QStringList>("arguments"); // "@" stands for the test's folder
    QTest::addColumn<QString>("header");        // file in the test's folder; empty: none written
    QTest::addColumn<QStringList>("defines");

    const QString awesome = QStringLiteral("/usr/share/fonts/truetype/font-awesome/fontawesome-webfont.ttf");
    // 中 comes from the main family, the two private-use characters from the icon font whose range
    // is added.
    const QStringList icons { "--family", "WenQuanYi Micro Hei", "--text", "中\uf015\uf240",
                              "--add-font", "file=" + awesome + ",chars=U+F000-U+F2E0" };
    // The macro holds the character's UTF-8 bytes: U+F015 is EF 80 95 and U+F240 is EF 89 80. The
    // name starts with the font's name and ends in a word such as HOME, or in the code where the
    // row expects F240.
    QTest::newRow("beside the output")
        << (icons + QStringList { "-o", "@/uiFont.c", "--name", "uiFont" }) << "uiFont_symbols.h"
        << QStringList { "#define uiFont_SYM_HOME \"\\xEF\\x80\\x95\" /* U+F015 */",
                         "#define uiFont_SYM_F240 \"\\xEF\\x89\\x80\" /* U+F240 */" };
    // With the source on standard output there is no place beside it, so the header is written
    // where the option says. The font keeps the name myFont, which the macros take up.
    QTest::newRow("named, source on standard output")
        << (icons + QStringList { "-o", "-", "--symbols-header", "@/icons.h" }) << "icons.h"
        << QStringList { "#define myFont_SYM_HOME \"\\xEF\\x80\\x95\" /* U+F015 */",
                         "#define myFont_SYM_F240 \"\\xEF\\x89\\x80\" /* U+F240 */" };
    QTest::newRow("icon font as the main font")
        << QStringList { "--font-file", awesome, "--text", "\uf001", "--no-ascii", "-o", "@/m.c" }
        << "myFont_symbols.h"
        << QStringList { "#define myFont_SYM_MUSIC \"\\xEF\\x80\\x81\" /* U+F001 */" };
    QTest::newRow("no icon: no header beside the output")
        << QStringList { "--family", "DejaVu Sans", "--text", "AB", "-o", "@/plain.c" } << QString()
        << QStringList();
    // A header that was asked for by name is written even with no icon to define, so that a file
    // including it still compiles.
    QTest::newRow("no icon, named: a header without macros")
        << QStringList { "--family", "DejaVu Sans", "--text", "AB", "-o", "@/plain.c",
                         "--symbols-header", "@/empty.h" }
        << "empty.h" << QStringList();
}

void TestCli::symbolsHeader()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, header);
    QFETCH(QStringList, defines);
    for (QString &argument : arguments)
        argument.replace(QLatin1Char('@'), m_dir->path());
    const CliRun run = runCli(QStringList { "--dpi", "96" } + arguments, m_dir->path());
    QVERIFY2(run.exitCode == 0, run.err.constData());
    const QStringList headers = QDir(m_dir->path()).entryList({ QStringLiteral("*.h") }, QDir::Files);
    // Exactly the expected header or none, which also catches a second header under the default
    // name.
    QCOMPARE(headers, header.isEmpty() ? QStringList() : QStringList { header });
    if (header.isEmpty())
        return;
    QStringList found;
    for (const QString &line : QString::fromUtf8(readAll(path(header))).split(QLatin1Char('\n'))) {
        // Leaves out other defines such as the include guard, which has no "_SYM_" in its name,
        // and keeps the order in which the icons stand in the file.
        if (line.startsWith(QLatin1String("#define ")) && line.contains(QLatin1String("_SYM_")))
            found << line;
    }
    QCOMPARE(found, defines);
}

// A header of icons written beside the source goes when a later run of the same name writes a
// font without icons, and that run says so; a file of that name that this tool did not write
// stays.
void TestCli::staleSymbolsHeader()
{
    const QString awesome = QStringLiteral("/usr/share/fonts/truetype/font-awesome/fontawesome-webfont.ttf");
    if (!QFile::exists(awesome))
        QSKIP("Font Awesome is not installed");
    // Both argument lists share the output and the font name, so they lead to the same header,
    // st_symbols.h. They differ in the icon and its font.
    const QStringList icons { "--dpi", "96", "--family", dejaVu, "--text", "A\uf015", "--add-font",
                              "file=" + awesome + ",chars=U+F015", "-o", "st.c", "--name", "st" };
    const QStringList plain { "--dpi", "96", "--family", dejaVu, "--text", "A", "-o", "st.c",
                              "--name", "st" };
    const CliRun first = runCli(icons, m_dir->path());
    QVERIFY2(first.exitCode == 0, first.err.constData());
    QVERIFY(QFile::exists(path("st_symbols.h")));

    const CliRun second = runCli(plain, m_dir->path());
    QVERIFY2(second.exitCode == 0, second.err.constData());
    QVERIFY2(!QFile::exists(path("st_symbols.h")), "the stale icons' header stays");
    // The removal must be reported, since the run deletes a file that the command line does not
    // mention.
    QVERIFY2(second.err.contains("st_symbols.h") && second.err.contains("removed"),
             second.err.constData());

    // Looks similar on purpose, with a define about symbols, but does not have the form of the
    // tool's own header. The name alone must not be enough to delete it.
    const QByteArray own = "/* my own header */\n#define ST_SYM 1\n";
    writeFile(path("st_symbols.h"), own);
    const CliRun third = runCli(plain, m_dir->path());
    QVERIFY2(third.exitCode == 0, third.err.constData());
    QCOMPARE(readAll(path("st_symbols.h")), own);
    // With nothing removed there is nothing to report, so the third run has to be silent.
    QVERIFY2(third.err.isEmpty(), third.err.constData());
}

// "--symbols-header -" writes the header to standard output, as "-o -" does the source; both on
// standard output are refused.
void TestCli::symbolsHeaderToStandardOutput()
{
    const CliRun run = runCli({ "--dpi", "96", "--family", dejaVu, "--text", "A", "-o", "s.c",
                                "--name", "sf", "--symbols-header", "-" },
                              m_dir->path());
    QVERIFY2(run.exitCode == 0, run.err.constData());
    // The header begins the output, so neither the source nor a message comes before it, and the
    // include guard carries the font's name.
    QVERIFY2(run.out.startsWith("/* The icons of the font sf:") && run.out.contains("#ifndef sf_SYMBOLS_H"),
             run.out.constData());
    QVERIFY(QFile::exists(path("s.c")));
    QVERIFY(!QFile::exists(path("-")));

    const CliRun both = runCli({ "--family", dejaVu, "--text", "A", "-o", "-", "--symbols-header",
                                 "-" },
                               m_dir->path());
    // Two files on one stream could not be told apart. This is refused as a fault of the command
    // line, with code 2, before any output.
    QCOMPARE(both.exitCode, 2);
    QVERIFY2(both.err.contains("standard output"), both.err.constData());
    QVERIFY(both.out.isEmpty());
}

void TestCli::runOutputsWholeOrNothing_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("symbols"); // --symbols-header, "@" for the test's folder
    QTest::addColumn<QString>("depfile");
    QTest::addColumn<bool>("fullDisk");   // the output folder is a full disk
    QTest::addColumn<QString>("failed");  // the file the error line names

    const QString external = QStringLiteral("external-compressed");
    // The folder "gone" is never made. The source and the image could be written, but must not be
    // put in place without the header.
    QTest::newRow("icons' header in a folder that is not there")
        << external << "@/gone/pf_symbols.h" << "@/pf.d" << false << "@/gone/pf_symbols.h";
    QTest::newRow("dependency file in a folder that is not there")
        << external << "@/out/pf_symbols.h" << "@/gone/pf.d" << false << "@/gone/pf.d";
    // The dependency file lies outside the full folder and could be written. It has to keep its
    // old content all the same, since the source it describes was not replaced.
    QTest::newRow("full disk: the dependency file elsewhere stays")
        << external << "@/out/pf_symbols.h" << "@/pf.d" << true << "@/out/pf.c";
    QTest::newRow("internal type: the header cannot be written")
        << "internal" << "@/gone/pf_symbols.h" << "@/pf.d" << false << "@/gone/pf_symbols.h";
}

// Every output of a run (source, flash image, icons' header, dependency file) is put in place
// together or not at all: when any cannot be written, the old files all stay, with no temporary
// or lock file beside them.
void TestCli::runOutputsWholeOrNothing()
{
#ifdef Q_OS_LINUX
    QFETCH(QString, type);
    QFETCH(QString, symbols);
    QFETCH(QString, depfile);
    QFETCH(bool, fullDisk);
    QFETCH(QString, failed);
    symbols.replace(QLatin1Char('@'), m_dir->path());
    depfile.replace(QLatin1Char('@'), m_dir->path());
    failed.replace(QLatin1Char('@'), m_dir->path());

    const QString folder = path("out");
    QVERIFY(QDir().mkdir(folder));
    // Optional, because only the row with the full disk needs a prepared folder; in the others the
    // missing folder is the fault.
    std::optional<FaultyFolder> faulty;
    if (fullDisk) {
        faulty.emplace(folder, WriteFault::FullDisk);
        if (!faulty->skipReason().isEmpty())
            QSKIP(qPrintable(faulty->skipReason()));
    }
    const bool image = type != QLatin1String("internal");
    // The old content of each output by its path. The same map serves to write the files before
    // the run and to compare them after it.
    QMap<QString, QByteArray> old { { folder + "/pf.c", "/* old source */\n" },
                                    { symbols, "/* old header */\n" },
                                    { depfile, "old: rule\n" } };
    if (image)
        old.insert(folder + "/pf.bin", "QVEC old image");
    for (auto file = old.cbegin(); file != old.cend(); ++file) {
        // A path in the missing folder cannot be prepared and is passed over, here and again in
        // the comparison.
        if (QFileInfo(file.key()).dir().exists())
            writeFile(file.key(), file.value());
    }

    QString text;
    for (ushort code = 0x4e00; code < 0x4e00 + 200; ++code)
        text.append(QChar(code));
    const QStringList arguments { "--dpi", "96", "--family", wenQuanYi, "--bpp", "4", "--type",
        type, "--fun-text", "rd(g_font_buf, offset, size);", "--text", text, "--name", "pf",
        "-o", folder + "/pf.c", "--symbols-header", symbols, "--depfile", depfile };
    if (fullDisk)
        QVERIFY(faulty->arm(4096));
    // Entries 8 and 9 of the list are --fun-text and its value. The internal type has no read
    // function, so its run takes entries 0 to 7 and everything from 10 on.
    const CliRun run = runCli(image ? arguments
                                    : QStringList(arguments.mid(0, 8) + arguments.mid(10)),
                              QString());
    if (fullDisk)
        faulty->disarm();

    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.count('\n') == 1 && run.err.contains("cannot write \"" + failed.toUtf8() + "\""),
             run.err.constData());
    for (auto file = old.cbegin(); file != old.cend(); ++file) {
        if (QFileInfo(file.key()).dir().exists())
            QCOMPARE(readAll(file.key()), file.value());
    }
    QStringList expected { "pf.c" };
    if (image)
        expected << "pf.bin";
    // The header counts as a file of this folder only where the row puts it there. The dependency
    // file lies outside the folder in each row.
    if (symbols.startsWith(folder))
        expected << "pf_symbols.h";
    expected.sort();
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             expected);
#else
    QSKIP("needs Linux to make writes fail");
#endif
}

void TestCli::dependencyFileRebuildsWithMake_data()
{
    QTest::addColumn<QString>("output");   // -o, relative to the folder make runs in
    QTest::addColumn<QString>("textFile"); // --text-file, likewise

    QTest::newRow("plain names") << "out.c" << "t.txt";
    QTest::newRow("in a sub-folder, a space in the input") << "gen/font.c" << "in put/a b.txt";
    QTest::newRow("odd characters") << "o#u$t.c" << "t#1$.txt";
}

// A Makefile's rule for the source as it names it, with the dependency file included, finds the
// source up to date after the run and out of date once an input is newer: the rule names the
// targets as the command line gave them.
void TestCli::dependencyFileRebuildsWithMake()
{
    QFETCH(QString, output);
    QFETCH(QString, textFile);
    // The behaviour of make itself is tested, so nothing can be said without it.
    if (QStandardPaths::findExecutable(QStringLiteral("make")).isEmpty())
        QSKIP("make is not installed");
    const QString dir = m_dir->path();
    // The folders of the output and of the input are made beforehand, as the rows use sub-folders.
    QVERIFY(QDir(dir).mkpath(QFileInfo(path(output)).path()));
    QVERIFY(QDir(dir).mkpath(QFileInfo(path(textFile)).path()));
    writeFile(path(textFile), "AB");
    // Spells a name as the Makefile needs it for a target: a blank and # get a backslash, and $ is
    // doubled. This has to come out as the same target that the dependency file names, or make
    // would see two different files.
    const auto makeName = [](QString name) {
        return name.replace(QLatin1Char(' '), QLatin1String("\\ "))
            .replace(QLatin1Char('#'), QLatin1String("\\#"))
            .replace(QLatin1Char('$'), QLatin1String("$$"));
    };
    // For the recipe the name passes through make first and the shell second. $ is doubled for
    // make, and the single quotes protect the blank, # and the remaining $ from the shell.
    const auto shellName = [](QString name) {
        return QLatin1Char('\'') + name.replace(QLatin1Char('$'), QLatin1String("$$"))
            + QLatin1Char('\'');
    };
    // The rule has no prerequisites of its own, so all that make knows about the inputs comes from
    // deps.d. The dash before include lets the first run begin without that file.
    writeFile(path("Makefile"),
              (makeName(output) + ":\n\t'" + QStringLiteral(FONTGEN_CLI) + "' --dpi 96 --family '"
               + dejaVu + "' --no-ascii --text-file " + shellName(textFile) + " -o "
               + shellName(output) + " --depfile deps.d\n-include deps.d\n")
                  .toUtf8());

    const auto make = [&dir](const QStringList &arguments) {
        QProcess process;
        process.setWorkingDirectory(dir);
        process.start(QStringLiteral("make"), arguments);
        // A make that hangs or crashes gives -1, which matches neither of the codes 0 and 1 asked
        // for below.
        if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
            return -1;
        return process.exitCode();
    };
    // The output does not exist yet, so this call has to run the program, which also writes deps.d
    // for the calls after it.
    QCOMPARE(make({}), 0);
    QVERIFY(QFile::exists(path(output)));
    const QDateTime made = QFileInfo(path(output)).lastModified();
    // The input older than the source: up to date. Then the input newer: out of date. Every time
    // is in the past, so that make sees no clock skew.
    const auto setTime = [](const QString &file, const QDateTime &time) {
        // The time is set through an open file. ReadWrite opens it without cutting its content, so
        // just the time changes.
        QFile f(file);
        return f.open(QIODevice::ReadWrite) && f.setFileTime(time, QFileDevice::FileModificationTime);
    };
    QVERIFY(setTime(path(textFile), made.addSecs(-200)));
    // With -q make runs nothing and tells by its exit code whether the target is up to date, 0, or
    // not, 1.
    QCOMPARE(make({ "-q" }), 0);
    // Now the output is 300 seconds back and the input 200, so the input is the newer one. make
    // can know this only if the dependency file ties the two together.
    QVERIFY(setTime(path(output), made.addSecs(-300)));
    QCOMPARE(make({ "-q" }), 1);
    QCOMPARE(make({}), 0);
    // The source was really written again: its time is later than the one given to the input,
    // which also makes the last query report it as up to date.
    QVERIFY(QFileInfo(path(output)).lastModified() > made.addSecs(-200));
    QCOMPARE(make({ "-q" }), 0);
}

void TestCli::imageNamedAsSaved_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("image"); // the file name the comments give

    // Three rows for each of the two types that write an image: a name derived from the source, a
    // name given by option, and a source called like the font.
    for (const char *type : { "external", "external-compressed" }) {
        QTest::addRow("%s: source saved under another name", type)
            << type << QStringList { "-o", "uiFont16_external.c" } << "uiFont16_external.bin";
        QTest::addRow("%s: --bin-output", type)
            << type << QStringList { "-o", "uiFont16.c", "--bin-output", "flash/part1.img" }
            << "part1.img";
        QTest::addRow("%s: the default name", type)
            << type << QStringList { "-o", "uiFont16.c" } << "uiFont16.bin";
    }
}

// The external types' comments and the NAME_ADDR note name the image file saved with the
// source, never another.
void TestCli::imageNamedAsSaved()
{
    QFETCH(QString, type);
    QFETCH(QStringList, arguments);
    QFETCH(QString, image);
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("flash")));
    const CliRun run = runCli(QStringList { "--dpi", "96", "--family", dejaVu, "--text", "AB",
                                            "--name", "uiFont16", "--type", type, "--fun-text",
                                            "rd(g_font_buf, offset, size);" }
                                  + arguments,
                              m_dir->path());
    QVERIFY2(run.exitCode == 0, run.err.constData());
    // Each row begins with -o, so the second argument is the source's name. A new row has to keep
    // that order.
    const QString source = QString::fromUtf8(readAll(path(arguments.at(1))));
    QVERIFY2(source.contains("#define uiFont16_ADDR 0 /* where " + image + " starts"),
             qPrintable(source.left(3000)));
    QVERIFY2(source.contains(" in " + image), qPrintable(source.left(3000)));
    // The font's name followed by .bin must not appear when the image is called something else.
    // "uiFont16_external.bin" does not contain that text, so the search finds only a wrong name.
    if (image != QLatin1String("uiFont16.bin"))
        QVERIFY2(!source.contains("uiFont16.bin"), qPrintable(source.left(3000)));
}

// The files of the tool's own types show a control character by its code, never as a raw byte:
// they hold no byte below 0x20 but the line feed, and none of 0x7F. The internal type keeps its
// fixed form, the character itself between "/* " and " */".
void TestCli::controlCharacterComments()
{
    for (const char *type : { "internal", "compact", "external", "compressed", "external-compressed" }) {
        // U+0001 stands between two letters that the ASCII block already holds, so it is the one
        // character that the text adds.
        const CliRun run = runCli({ "--dpi", "96", "--family", dejaVu, "--type", type, "--fun-text",
                                    "rd(g_font_buf, offset, size);", "--text",
                                    QStringLiteral("A\u0001B"), "-o", "c.c" },
                                  m_dir->path());
        QVERIFY2(run.exitCode == 0, run.err.constData());
        const QByteArray file = readAll(path("c.c"));
        if (qstrcmp(type, "internal") == 0) {
            QVERIFY(file.contains("/* \x7f */\nstatic const unsigned char myFont_007f[] = {"));
            // The indexes follow from the ASCII block, which begins at 0x20: 0x7F is number 0x7F -
            // 0x20 = 95, and the added U+0001 comes next as 96.
            QVERIFY(file.contains("},  /* 95:\x7f */\n"));
            QVERIFY(file.contains("},  /* 96:\x01 */\n"));
            continue;
        }
        // The types with a comment for each glyph name U+007F (DEL, of the ASCII block) so.
        if (qstrcmp(type, "compact") == 0 || qstrcmp(type, "compressed") == 0)
            QVERIFY2(file.contains("/* U+007F: "), type);
        // The cast matters where char is signed: the bytes of Chinese text in the comments are
        // above 0x7F and would count as negative, below 0x20.
        for (const char byte : file)
            QVERIFY2(byte == '\n' || (uchar(byte) >= 0x20 && uchar(byte) != 0x7f),
                     qPrintable(QStringLiteral("%1: byte 0x%2").arg(type).arg(uchar(byte), 0, 16)));
    }
}

void TestCli::cutGlyphsReported_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("warning"); // empty: none

    // 16 pt at 96 DPI are about 21 pixels, so a cell of 16 rows cannot hold both accents and
    // descenders. "a" has neither and is not named in the warning.
    const QStringList font { "--family", dejaVu, "--point-size", "16", "--no-ascii", "--text",
                             "agÉ" };
    QTest::newRow("glyph height that cuts descender and accent")
        << (font + QStringList { "--height", "16" })
        << "warning: the glyph height 16 (vertical offset 0) cuts the ink of 2 glyphs: g U+0067, "
           "É U+00C9\n";
    // The height is not limited here; the offset alone moves ink out of the cell. How many glyphs
    // that hits is left open, so the expected text ends before the number.
    QTest::newRow("vertical offset that moves the ink out")
        << (font + QStringList { "--offset", "8" })
        << "warning: the glyph height 999 (vertical offset 8) cuts the ink of";
    QTest::newRow("the whole font height") << font << QString();
    QTest::newRow("compressed type, glyph height that cuts")
        << (font + QStringList { "--height", "16", "--type", "compressed" })
        << "cuts the ink of 2 glyphs";
}

// A glyph height (or vertical offset) that leaves ink of some glyphs out is said once, with how
// many glyphs lost ink.
void TestCli::cutGlyphsReported()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, warning);
    const CliRun run = runCli(QStringList { "--dpi", "96", "-o", "cut.c" } + arguments,
                              m_dir->path());
    QVERIFY2(run.exitCode == 0, run.err.constData());
    // The check is for the note about cut glyphs only; other messages would not fail this row.
    if (warning.isEmpty()) {
        QVERIFY2(!run.err.contains("cuts"), run.err.constData());
        return;
    }
    // Counted as well as compared, because a note for each glyph or each stage would still contain
    // the expected text.
    QCOMPARE(run.err.count("cuts the ink"), 1);
    QVERIFY2(run.err.contains(warning.toUtf8()), run.err.constData());
}

namespace {

// Standard error without the note on glyphs that the glyph height cuts, which a 12-row cell of
// DejaVu Sans gives.
QByteArray withoutCutNote(const QByteArray &err)
{
    // Rebuilds the text from the lines that are kept. If the note on cut glyphs was the only line,
    // the result is empty, which is what the callers ask for.
    QByteArray rest;
    for (const QByteArray &line : err.split('\n')) {
        if (!line.isEmpty() && !line.contains("cuts the ink of"))
            rest += line + '\n';
    }
    return rest;
}

// Edits for a 12-row cell at 1 bpp: 'A' redrawn 3 pixels wide, U+E900 added.
const QByteArray cliEdits = "# edits\ncell 12 1\n"
                            "U+0041 3\n@.@\n@.@\n@.@\n@.@\n@@@\n@.@\n@.@\n@.@\n@.@\n...\n...\n...\n"
                            "U+E900 2\n@@\n@@\n..\n..\n..\n..\n..\n..\n..\n..\n@@\n@@\n";

} // namespace

// --glyph-edits puts the edited cells in the file, names the edits in its header and each edited
// glyph's comment, adds the character no font has without calling it missing, and is an input of
// the dependency file; a bad edits file is one error line naming the file and line, and nothing
// is written.
void TestCli::glyphEdits()
{
    writeFile(path("edits.txt"), cliEdits);
    const QStringList common { "--dpi", "96", "--family", dejaVu, "--text", "AB", "--height",
        "12" };
    // The same conversion without edits, against which the changes in the edited file are
    // measured.
    const CliRun plain = runCli(common + QStringList { "-o", path("plain.c") });
    QCOMPARE(plain.exitCode, 0);
    // --strict is given on purpose: no font has U+E900, and without the edits it would count as
    // missing. The run must still succeed, since the edits draw it.
    const CliRun edited = runCli(common
        + QStringList { "--glyph-edits", path("edits.txt"), "-o", path("edited.c"), "--depfile",
            path("edited.d"), "--strict" });
    QVERIFY2(edited.exitCode == 0 && withoutCutNote(edited.err).isEmpty(), edited.err.constData());
    const QByteArray file = readAll(path("edited.c"));
    const QByteArray before = readAll(path("plain.c"));
    // Two cells are in the edits file. A is replaced and U+E900 is new, hence "2 glyphs (1
    // added)".
    QVERIFY(file.contains("/* 字模编辑/Glyph edits: edits.txt: 2 glyphs (1 added) */\n"));
    QVERIFY(!before.contains("Glyph edits"));
    // The first row of A, "@.@", is 101 in bits, filled up to 10100000, which is 0xa0. The row of
    // U+E900 below, "@@", gives 0xc0 in the same way.
    QVERIFY2(file.contains("/* A (edited) */\nstatic const unsigned char myFont_0041[] = {\n"
                           "0xa0,  //@.@\n"),
        file.constData());
    QVERIFY(file.contains("/* B */\nstatic const unsigned char myFont_0042[] = {\n"));
    QVERIFY(file.contains("myFont_e900[] = {\n0xc0,  //@@\n"));
    // B is drawn as without edits.
    const auto arrayOf = [](const QByteArray &text, const QByteArray &name) {
        // Cuts the array out from its name to its closing brace, so one glyph can be compared
        // without the rest of the file. A name that is not found gives an empty result.
        const int at = text.indexOf(name);
        return at < 0 ? QByteArray() : text.mid(at, text.indexOf("};", at) - at);
    };
    // Two missing arrays would be equal, so the array of B is shown to exist before the
    // comparison.
    QVERIFY(!arrayOf(before, "myFont_0042[]").isEmpty());
    QCOMPARE(arrayOf(file, "myFont_0042[]"), arrayOf(before, "myFont_0042[]"));
    QVERIFY(arrayOf(file, "myFont_0041[]") != arrayOf(before, "myFont_0041[]"));
    // The edits file is an input like the others: changing it has to cause a rebuild.
    QVERIFY(readAll(path("edited.d")).contains(QFile::encodeName(path("edits.txt"))));

    // A fault in the file: one line naming it, nothing written.
    writeFile(path("bad.txt"), "cell 12 1\nU+0041 3\n@.@\n@.\n");
    const CliRun bad = runCli(common
        + QStringList { "--glyph-edits", path("bad.txt"), "-o", path("bad.c") });
    QCOMPARE(bad.exitCode, 1);
    QVERIFY2(bad.err.count('\n') == 1
                 && bad.err.contains((path("bad.txt") + ":4: row 2 of U+0041 is 2 pixels short; "
                                                        "the advance is 3").toUtf8()),
        bad.err.constData());
    QVERIFY(!QFile::exists(path("bad.c")));
}

void TestCli::glyphEditsNotForThisConversion_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("conversion");

    // The edits are for 12 rows at 1 bpp. This row changes the bits and the next one the height,
    // so each of the two is checked by itself.
    QTest::newRow("another bpp") << QStringList { "--height", "12", "--bpp", "4" }
                                 << "this conversion is 12 px, 4 bpp";
    QTest::newRow("another height") << QStringList { "--height", "10" }
                                    << "this conversion is 10 px, 1 bpp";
}

// Edits made for another height or bpp are named and left out: the file is the one without
// edits; --strict makes that an error and writes nothing.
void TestCli::glyphEditsNotForThisConversion()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, conversion);

    writeFile(path("edits.txt"), cliEdits);
    const QStringList common = QStringList { "--dpi", "96", "--family", dejaVu, "--text", "AB" }
        + arguments;
    const CliRun plain = runCli(common + QStringList { "-o", path("plain.c") });
    QCOMPARE(plain.exitCode, 0);
    const QStringList withEdits = common + QStringList { "--glyph-edits", path("edits.txt") };
    const CliRun lenient = runCli(withEdits + QStringList { "-o", path("lenient.c") });
    QCOMPARE(lenient.exitCode, 0);
    const QString report
        = QStringLiteral("\"%1\": 2 glyph edits are for 12 px, 1 bpp; %2: not applied")
              .arg(path("edits.txt"), conversion);
    QVERIFY2(QString::fromUtf8(lenient.err).contains(QStringLiteral("warning: ") + report),
        lenient.err.constData());
    // Byte for byte the file without edits, so its header must not mention them and no edited cell
    // may have slipped in.
    QCOMPARE(readAll(path("lenient.c")), readAll(path("plain.c")));

    const CliRun strict = runCli(withEdits + QStringList { "--strict", "-o", path("strict.c") });
    QCOMPARE(strict.exitCode, 1);
    // The same report, as an error and with the reason why nothing was written; without --strict
    // it was a warning.
    QVERIFY2(QString::fromUtf8(strict.err).contains(QStringLiteral("error: ") + report
                 + QStringLiteral("; nothing written (--strict)")),
        strict.err.constData());
    QVERIFY(!QFile::exists(path("strict.c")));
}

// A settings file's GlyphEdits is taken from the settings file's folder, wherever the command
// line runs, and is an input of the dependency file; --glyph-edits wins over it.
void TestCli::glyphEditsFromSettings()
{
    QVERIFY(QDir(m_dir->path()).mkpath("project/fonts"));
    QVERIFY(QDir(m_dir->path()).mkdir("elsewhere"));
    writeFile(path("project/fonts/ui.glyphs"), cliEdits);
    // A second edits file that differs in the added character, U+E901 for U+E900, so the output
    // shows which file was used.
    QByteArray other = cliEdits;
    other.replace("U+E900", "U+E901");
    writeFile(path("other.glyphs"), other);
    // The path of the edits is relative and would not be found from the folder in which the
    // program is run below.
    writeFile(path("project/config.ini"),
        R"({"FontFamily": "DejaVu Sans", "FontHeight": 12, "GlyphEdits": "fonts/ui.glyphs"})");
    const QStringList common { "--dpi", "96", "--config", path("project/config.ini"), "--text",
        "AB" };
    // Run in "elsewhere", where no fonts folder exists. The run succeeds only if the path is taken
    // from the folder of config.ini.
    const CliRun fromKey = runCli(common
        + QStringList { "-o", path("key.c"), "--depfile", path("key.d"), "--strict" },
        path("elsewhere"));
    QVERIFY2(fromKey.exitCode == 0 && withoutCutNote(fromKey.err).isEmpty(),
             fromKey.err.constData());
    const QByteArray file = readAll(path("key.c"));
    QVERIFY(file.contains("/* 字模编辑/Glyph edits: ui.glyphs: 2 glyphs (1 added) */\n"));
    QVERIFY(file.contains("myFont_e900[]"));
    QVERIFY(readAll(path("key.d")).contains(QFile::encodeName(path("project/fonts/ui.glyphs"))));

    const CliRun fromOption = runCli(common
        + QStringList { "--glyph-edits", path("other.glyphs"), "-o", path("option.c") });
    QVERIFY2(fromOption.exitCode == 0, fromOption.err.constData());
    const QByteArray optionFile = readAll(path("option.c"));
    QVERIFY(optionFile.contains("/* 字模编辑/Glyph edits: other.glyphs: 2 glyphs (1 added) */\n"));
    // The edits of the option replace those of the settings file; the two are not merged, so
    // U+E900 must be absent.
    QVERIFY(optionFile.contains("myFont_e901[]") && !optionFile.contains("myFont_e900[]"));

    // The key's file as an output is refused like --glyph-edits'.
    const CliRun clash = runCli(common + QStringList { "-o", path("project/fonts/ui.glyphs") });
    QCOMPARE(clash.exitCode, 1);
    // The message names the key GlyphEdits and not the option, because that is where the user has
    // to look for the clash.
    QVERIFY2(clash.err.contains("is the same file as the glyph edits file (GlyphEdits)"),
        clash.err.constData());
    // The edits are drawn by hand and could not be made again, so the refused run has to leave
    // them as they were.
    QCOMPARE(readAll(path("project/fonts/ui.glyphs")), cliEdits);
}

void TestCli::glyphEditsRefused_data()
{
    // Null stands for the usual edits, so the rows about clashing names need not repeat them.
    QTest::addColumn<QByteArray>("edits");     // the file's bytes (null: cliEdits)
    QTest::addColumn<QStringList>("arguments"); // "@" is the edits file
    QTest::addColumn<QString>("message");       // "@" is its path

    const QByteArray null;
    const QStringList toFile { "-o", "out.c" };
    QTest::newRow("binary") << QByteArray("cell 12 1\nU+0041 1\n\0\n", 21) << toFile
                            << "@:3: binary data (a NUL byte): the glyph edits file is text";
    // C0 AF is a two-byte form that UTF-8 forbids, since the character would fit into one byte. It
    // stands in a comment line, so comments are checked as well.
    QTest::newRow("not UTF-8") << QByteArray("# \xc0\xaf\ncell 12 1\n") << toFile
                               << "@:1: not UTF-8 text";
    // The word is a marker, not the content. The test sees it and makes a file that is one byte
    // too large.
    QTest::newRow("huge") << QByteArray("huge") << toFile
                          << "@:1: the file is larger than 16 MiB; glyph edits are smaller";
    QTest::newRow("the source") << null << QStringList { "-o", "@" }
                                << "is the same file as the glyph edits file (--glyph-edits)";
    QTest::newRow("the source, a hard link") << null << QStringList { "-o", "link.c" }
                                             << "is the same file as the glyph edits file (--glyph-edits)";
    QTest::newRow("the dependency file") << null << QStringList { "-o", "out.c", "--depfile", "@" }
                                         << "is the same file as the glyph edits file (--glyph-edits)";
    QTest::newRow("the icons' header") << null
                                       << QStringList { "-o", "out.c", "--symbols-header", "@" }
                                       << "is the same file as the glyph edits file (--glyph-edits)";
    // Nothing on this line names the header. It would be written as ui_symbols.h because of the
    // font's name, and for this row the edits file has just that name.
    QTest::newRow("the icons' header beside the source") << null
                                                         << QStringList { "-o", "out.c", "--name", "ui" }
                                                         << "is the same file as the glyph edits file (--glyph-edits)";
    QTest::newRow("the flash image") << null
                                     << QStringList { "-o", "out.c", "--type", "external",
                                            "--bin-output", "@" }
                                     << "is the same file as the glyph edits file (--glyph-edits)";
}

// A glyph edits file that cannot be read, or that an output would replace (under any name):
// one error line, no output written and the edits file as it was.
void TestCli::glyphEditsRefused()
{
    QFETCH(QByteArray, edits);
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);

    // Named as the icons' header a font "ui" writes beside its source (the edits add an icon).
    const QString file = path(arguments.contains(QStringLiteral("ui")) ? "ui_symbols.h" : "ui.glyphs");
    // The large file is made by setting its size, one byte above the limit, so the limit itself is
    // tested without writing 16 MiB.
    if (edits == "huge") {
        QFile huge(file);
        QVERIFY(huge.open(QIODevice::WriteOnly));
        QVERIFY(huge.resize(GlyphEditsMaxBytes + 1)); // sparse
        huge.close();
    } else {
        writeFile(file, edits.isNull() ? cliEdits : edits);
    }
    // The large file is not read; its size is compared at the end in place of its content.
    const QByteArray before = edits == "huge" ? QByteArray() : readAll(file);
#ifdef Q_OS_LINUX
    // link.c is made for each row, though one row uses it as its output. It is a second name of
    // the edits file, not a copy, so writing to it would change the edits.
    QCOMPARE(::link(QFile::encodeName(file).constData(), QFile::encodeName(path("link.c")).constData()),
             0);
#else
    if (arguments.contains(QStringLiteral("link.c")))
        QSKIP("hard links are made on Linux");
#endif
    // Only an argument that is "@" as a whole is replaced, unlike in the other tests, where the
    // placeholder may stand inside an argument.
    for (QString &argument : arguments)
        argument = argument == QLatin1String("@") ? file : argument;
    const CliRun run = runCli(QStringList { "--dpi", "96", "--family", dejaVu, "--text", "AB",
                                            "--height", "12", "--glyph-edits", file }
                                  + arguments,
                              m_dir->path());
    QCOMPARE(run.exitCode, 1);
    // The path is filled into a copy of the message. The count of one line also excludes notes
    // about the edits before the refusal.
    QVERIFY2(run.err.count('\n') == 1 && QString::fromUtf8(run.err).contains(QString(message).replace(QLatin1Char('@'), file)),
             run.err.constData());
    QVERIFY(!QFile::exists(path("out.c")));
    QVERIFY(!QFile::exists(path("out.d")));
    if (edits != "huge")
        QCOMPARE(readAll(file), before);
    else
        QCOMPARE(QFileInfo(file).size(), GlyphEditsMaxBytes + 1);
}

// Sub-pixel anti-aliasing, as on most desktops, gives the three channels different values, so
// the four coverage modes give different output. The setting reaches the command-line processes
// through the environment.
int main(int argc, char *argv[])
{
    // Lives until the end of main(), since the started programs read the file in it for as long as
    // the tests run.
    QTemporaryDir fontconfigDir;
    const QString fontconfigFile = fontconfigDir.filePath(QStringLiteral("fonts.conf"));
    // The file first includes the system's own settings, so the installed fonts are still found,
    // and then sets the sub-pixel order for each font. If it cannot be written the tests are not
    // run at all, because the coverage modes might then draw alike.
    if (!writeAll(fontconfigFile,
            "<?xml version=\"1.0\"?>\n"
            "<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
            "<fontconfig>\n"
            "  <include ignore_missing=\"yes\">/etc/fonts/fonts.conf</include>\n"
            "  <match target=\"font\">\n"
            "    <edit name=\"rgba\" mode=\"assign\"><const>rgb</const></edit>\n"
            "  </match>\n"
            "</fontconfig>\n"))
        return 1;
    // Set before QApplication is created, so that the window in this process uses the same font
    // settings as the programs started later, which inherit the variable.
    qputenv("FONTCONFIG_FILE", QFile::encodeName(fontconfigFile));

    // Has to be in the environment before QApplication reads it. Window and program must draw at
    // the same DPI, or the byte comparisons between them would fail.
    qputenv("QT_FONT_DPI", "96"); // the DPI the command line gets with --dpi 96

    QApplication app(argc, argv);
    TestCli test;
    // Runs the tests with the arguments of this program, so single tests can be chosen on its
    // command line, and returns a value other than 0 when any fails.
    return QTest::qExec(&test, argc, argv);
}
#include "tst_cli.moc"
