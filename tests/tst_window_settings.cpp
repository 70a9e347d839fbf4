// The window and its settings file: what a start shows, what a conversion stores, and the
// command line's reading of the same files.
#include "mainwindow.h"
#include "fonttype.h"
#include "missingreport.h"
#include "coverage.h"
#include "settingsrecord.h"
#include "testsupport.h"

#include <QtTest>
#include <QtWidgets>

class TestWindowSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void firstStartWithoutFile();
    void startFromFile_data();
    void startFromFile();
    void unreadableFileIsSilent();
    void conversionFontFromFile();
    void substitutedFamilyIsNamed();
    void mainFontFileDrawsItsFace_data();
    void mainFontFileDrawsItsFace();
    void conversionStoresControlsOnly();
    void closingSavesNothing_data();
    void closingSavesNothing();
    void windowAndCliOnSameFiles_data();
    void windowAndCliOnSameFiles();
    void unusableStoredFontIsIgnored_data();
    void unusableStoredFontIsIgnored();
    void pipeInPlaceOfTheFile();
    void unreadFileIsKeptBeforeSave_data();
    void unreadFileIsKeptBeforeSave();
    void savedFileGivesTheCommandLineTheWindowsFont_data();
    void savedFileGivesTheCommandLineTheWindowsFont();

private:
    // Writes "./config.ini" (unless bytes is null) and opens the window on it.
    void startWindow(const QByteArray &bytes);
    void convert() { child<QPushButton>(m_window, "btn_convert")->click(); }
    QString configPath() const { return m_folder->filePath(QStringLiteral("config.ini")); }
    // What the window said other than notes (the start family is not installed here, which
    // every conversion with it notes).
    QStringList errorMessages() const
    {
        QStringList errors;
        for (const CapturedMessage &m : m_messages) {
            if (m.title != QStringLiteral("提示/Notice"))
                errors << m.text;
        }
        return errors;
    }
    SettingsRecord storedRecord() const
    {
        SettingsRecord record;
        parseSettings(readAll(configPath()), record);
        return record;
    }

    WorkingFolder *m_folder = nullptr;
    MainWindow *m_window = nullptr;
    QVector<CapturedMessage> m_messages;
};

// Qt Test turns point sizes into pixels at 96 DPI whatever the screen says; the window runs
// without that, so a run at another QT_FONT_DPI draws and records that DPI as the window does.
void TestWindowSettings::initTestCase()
{
    QCoreApplication::setAttribute(Qt::AA_Use96Dpi, false);
}

void TestWindowSettings::init()
{
    m_folder = new WorkingFolder;
    QVERIFY(m_folder->isValid());
    m_messages.clear();
}

void TestWindowSettings::cleanup()
{
    delete m_window;
    m_window = nullptr;
    delete m_folder;
    m_folder = nullptr;
}

void TestWindowSettings::startWindow(const QByteArray &bytes)
{
    if (!bytes.isNull())
        QVERIFY(writeAll(configPath(), bytes));
    m_window = new MainWindow;
    captureMessages(*m_window, m_messages);
}

void TestWindowSettings::firstStartWithoutFile()
{
    startWindow(QByteArray());
    QCOMPARE(child<QSpinBox>(m_window, "spin_fontH")->value(), 999);
    QCOMPARE(child<QComboBox>(m_window, "combo_bpp")->currentText(), QStringLiteral("1"));
    QCOMPARE(child<QSpinBox>(m_window, "spin_vh")->value(), 0);
    QCOMPARE(child<QComboBox>(m_window, "combo_coding")->currentText(), QStringLiteral("unicode"));
    QCOMPARE(child<QComboBox>(m_window, "combo_type")->currentText(), QStringLiteral("内部字体"));
    QVERIFY(child<QCheckBox>(m_window, "check_ascii")->isChecked());
    QCOMPARE(child<QLineEdit>(m_window, "lineEdit_fontName")->text(), QStringLiteral("myFont"));
    const QFont font = child<QPlainTextEdit>(m_window, "pte_input")->font();
    QCOMPARE(font.family(), QStringLiteral("微软雅黑"));
    QCOMPARE(font.styleName(), QStringLiteral("Regular"));
    QCOMPARE(font.pointSize(), 12);
    QCOMPARE(m_window->coverageMode(), 0);
    QVERIFY(!QFile::exists(configPath()));

    // Only a conversion creates the file; it holds what the window started with and the DPI the
    // window converted at (96: the start holds none). The start family is not installed here, which the window says.
    convert();
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages[0].text,
        substitutionReport(QStringLiteral("微软雅黑"), QFontInfo(font).family()));
    SettingsRecord expected;
    setFallbackSettings(expected);
    expected.Dpi = 96;
    QCOMPARE(readAll(configPath()), serializeSettings(expected));
}

void TestWindowSettings::startFromFile_data()
{
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("bpp");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("fontName");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("message"); // what the conversion says, if anything

    const QString none;
    QTest::newRow("json array keeps the start values")
        << QByteArray("[{\"FontHeight\": 30}]") << 24 << 0 << 0 << 0 << "myFont" << 0 << none;
    QTest::newRow("empty object keeps the start values")
        << QByteArray("{}") << 24 << 0 << 0 << 0 << "myFont" << 0 << none;
    QTest::newRow("text that is not json gives the fallback values")
        << QByteArray("{\"FontHeight\": 30,}") << 999 << 0 << 0 << 0 << "myFont" << 0 << none;
    QTest::newRow("values within the controls' ranges")
        << QByteArray("{\"FontHeight\": 16, \"FontVS\": -4, \"Bpp\": 2, \"FunSel\": 3,"
                      " \"FontName\": \"lcd\"}")
        << 16 << -4 << 2 << 0 << "lcd" << 3 << none;
    QTest::newRow("type 1 selects the compact type")
        << QByteArray("{\"Type\": 1, \"Bpp\": 2}") << 24 << 0 << 2 << 1 << "myFont" << 0 << none;
    QTest::newRow("type 3 selects the compressed type")
        << QByteArray("{\"Type\": 3, \"Bpp\": 2}") << 24 << 0 << 2 << 3 << "myFont" << 0 << none;
    QTest::newRow("type 5 leaves the type selector empty")
        << QByteArray("{\"Type\": 5}") << 24 << 0 << 0 << -1 << "myFont" << 0 << none;
    QTest::newRow("empty font name is refused yet stored")
        << QByteArray("{\"FontName\": \"\"}") << 24 << 0 << 0 << 0 << "" << 0
        << QStringLiteral("请输入字体名/Please Input Font Name");
    QTest::newRow("height and offset above their ranges are clamped")
        << QByteArray("{\"FontHeight\": 5000, \"FontVS\": 300}") << 999 << 99 << 0 << 0 << "myFont"
        << 0 << none;
    QTest::newRow("height and offset below their ranges are clamped")
        << QByteArray("{\"FontHeight\": -7, \"FontVS\": -300}") << 0 << -99 << 0 << 0 << "myFont"
        << 0 << none;
    QTest::newRow("bpp 3 is taken as 0")
        << QByteArray("{\"Bpp\": 3}") << 24 << 0 << 0 << 0 << "myFont" << 0 << none;
    QTest::newRow("bpp -1 is taken as 0")
        << QByteArray("{\"Bpp\": -1}") << 24 << 0 << 0 << 0 << "myFont" << 0 << none;
    QTest::newRow("coverage mode 4 is taken as 0")
        << QByteArray("{\"FunSel\": 4}") << 24 << 0 << 0 << 0 << "myFont" << 0 << none;
    QTest::newRow("coverage mode -1 is taken as 0")
        << QByteArray("{\"FunSel\": -1}") << 24 << 0 << 0 << 0 << "myFont" << 0 << none;
    QTest::newRow("numbers beyond 32 bits")
        << QByteArray("{\"FontHeight\": 1e300, \"FontVS\": -1e300, \"Bpp\": 1e300,"
                      " \"FunSel\": -1e300, \"Type\": 1e300}")
        << 999 << -99 << 0 << -1 << "myFont" << 0 << none;
}

// The controls show the file within their limits; a conversion stores the controls as they are.
void TestWindowSettings::startFromFile()
{
    QFETCH(QByteArray, config);
    QFETCH(int, height);
    QFETCH(int, offset);
    QFETCH(int, bpp);
    QFETCH(int, type);
    QFETCH(QString, fontName);
    QFETCH(int, mode);
    QFETCH(QString, message);

    startWindow(config);
    QCOMPARE(child<QSpinBox>(m_window, "spin_fontH")->value(), height);
    QCOMPARE(child<QSpinBox>(m_window, "spin_vh")->value(), offset);
    QCOMPARE(child<QComboBox>(m_window, "combo_bpp")->currentIndex(), bpp);
    QCOMPARE(child<QComboBox>(m_window, "combo_type")->currentIndex(), type);
    QCOMPARE(child<QLineEdit>(m_window, "lineEdit_fontName")->text(), fontName);
    QCOMPARE(m_window->coverageMode(), mode);
    QVERIFY(m_window->conversionRequest().coverage == coverageTable[mode]);
    QCOMPARE(m_window->conversionRequest().bppIndex, bpp);

    child<QPlainTextEdit>(m_window, "pte_input")->setPlainText(QStringLiteral("AB"));
    convert();
    const QString output = child<QPlainTextEdit>(m_window, "tb_output")->toPlainText();
    QCOMPARE(output.isEmpty(), type < 0 || fontName.isEmpty());
    if (!output.isEmpty()) {
        // The compressed file states its depth in its header comment.
        QVERIFY(output.contains(QStringLiteral("\n%1, /* bpp */\n").arg(1 << bpp))
            || (FontType(type) == FontType::Compressed
                && output.contains(QStringLiteral("the coded ink boxes, %1 bpp").arg(1 << bpp))));
        QVERIFY(output.contains(QStringLiteral("\n//字体类型：%1\n").arg(fontTypeText(FontType(type)))));
    }
    QCOMPARE(errorMessages(), message.isEmpty() ? QStringList() : QStringList { message });

    const SettingsRecord stored = storedRecord();
    QCOMPARE(stored.FontHeight, height);
    QCOMPARE(stored.FontVS, offset);
    QCOMPARE(stored.Bpp, bpp);
    QCOMPARE(stored.Type, type);
    QCOMPARE(stored.FontName, fontName);
    QCOMPARE(stored.FunSel, mode);

    // The next start shows what was stored.
    delete m_window;
    startWindow(QByteArray());
    QCOMPARE(child<QSpinBox>(m_window, "spin_fontH")->value(), height);
    QCOMPARE(child<QComboBox>(m_window, "combo_type")->currentIndex(), type);
    QCOMPARE(child<QLineEdit>(m_window, "lineEdit_fontName")->text(), fontName);
}

// A settings file that cannot be read gives the fallback values, and a save that cannot replace
// it goes unreported.
void TestWindowSettings::unreadableFileIsSilent()
{
    QVERIFY(QDir(m_folder->path()).mkdir(QStringLiteral("config.ini")));
    startWindow(QByteArray());
    QCOMPARE(child<QSpinBox>(m_window, "spin_fontH")->value(), 999);
    child<QPlainTextEdit>(m_window, "pte_input")->setPlainText(QStringLiteral("AB"));
    convert();
    QVERIFY(!child<QPlainTextEdit>(m_window, "tb_output")->toPlainText().isEmpty());
    QCOMPARE(errorMessages(), QStringList());
    QVERIFY(QFileInfo(configPath()).isDir());
}

void TestWindowSettings::conversionFontFromFile()
{
    startWindow("{\"FontFamily\": \"WenQuanYi Micro Hei\", \"FontStyle\": \"Regular\","
                " \"FontPoint\": 15}");
    const QFont font = child<QPlainTextEdit>(m_window, "pte_input")->font();
    QCOMPARE(font.family(), QStringLiteral("WenQuanYi Micro Hei"));
    QCOMPARE(font.styleName(), QStringLiteral("Regular"));
    QCOMPARE(font.pointSize(), 15);
    QCOMPARE(QFontInfo(m_window->conversionRequest().font).family(),
        QStringLiteral("WenQuanYi Micro Hei"));
}

// The start family is not installed here: the window names the font drawn in its place on the
// line of the font in use, in one notice at the conversion, and in the file's comment.
void TestWindowSettings::substitutedFamilyIsNamed()
{
    startWindow("{}");
    const QFontInfo drawn(QFont(QStringLiteral("微软雅黑")));
    QVERIFY(drawn.family() != QStringLiteral("微软雅黑"));
    const QString inUse = child<QLabel>(m_window, "label_fontInUse")->text();
    QVERIFY2(inUse.contains(drawn.family()) && inUse.contains(QStringLiteral("微软雅黑")),
             qPrintable(inUse));

    child<QPlainTextEdit>(m_window, "pte_input")->setPlainText(QStringLiteral("AB"));
    convert();
    const QString output = child<QPlainTextEdit>(m_window, "tb_output")->toPlainText();
    QVERIFY2(output.contains(
                 QStringLiteral("\n//%1,%2,12\n").arg(drawn.family(), drawn.styleName())),
             qPrintable(output.left(800)));
    int said = 0;
    for (const CapturedMessage &m : m_messages)
        said += m.text.count(QStringLiteral("is not installed"));
    QCOMPARE(said, 1);
}

void TestWindowSettings::mainFontFileDrawsItsFace_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("fromSettings"); // the file in FontFile, else "从文件加载字体..."
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("style");

    const QString dejaVu = QStringLiteral("/usr/share/fonts/truetype/dejavu/");
    const struct
    {
        const char *file;
        const char *family;
        const char *style;
    } faces[] = {
        { "DejaVuSerif.ttf", "DejaVu Serif", "Book" },
        { "DejaVuSans.ttf", "DejaVu Sans", "Book" },
        { "DejaVuSans-Bold.ttf", "DejaVu Sans", "Bold" },
    };
    for (const auto &face : faces) {
        for (const bool fromSettings : { false, true }) {
            QTest::addRow("%s, %s", face.file, fromSettings ? "settings" : "menu")
                << dejaVu + QLatin1String(face.file) << fromSettings
                << QString::fromLatin1(face.family) << QString::fromLatin1(face.style);
        }
    }
}

// A font file of one face draws with that face although its family has other faces installed
// (condensed, italic), and the window's file equals the command line's for the same file.
void TestWindowSettings::mainFontFileDrawsItsFace()
{
    QFETCH(QString, file);
    QFETCH(bool, fromSettings);
    QFETCH(QString, family);
    QFETCH(QString, style);
    if (!QFile::exists(file))
        QSKIP("the DejaVu fonts are not installed");

    const QByteArray config = fromSettings
        ? QByteArray("{\"FontFile\": \"") + file.toUtf8() + "\"}"
        : QByteArray("{}");
    startWindow(config);
    if (!fromSettings)
        QVERIFY(m_window->loadMainFontFile(file));
    const QFont font = m_window->conversionRequest().font;
    QCOMPARE(font.family(), family);
    QCOMPARE(font.styleName(), style);
    const QFontInfo drawn(font);
    QCOMPARE(drawn.styleName(), style);
    QVERIFY(!drawn.italic());

    // The sources dialog names the face on the main font's row.
    QStringList mainRow;
    ModalCloser closer([&mainRow](QWidget *dialog) {
        auto *table = child<QTableWidget>(dialog, "table_sources");
        for (int column = 0; table && column < 2; ++column)
            mainRow << (table->item(0, column) ? table->item(0, column)->text() : QString());
        dialog->close();
    });
    m_window->findChild<QAction *>("action_fontSources")->trigger();
    QCOMPARE(closer.seen, QStringLiteral("FontSourcesWin"));
    QCOMPARE(mainRow, (QStringList { QStringLiteral("主字体：") + family, style }));

    const QString text = QStringLiteral("AgÉ");
    child<QPlainTextEdit>(m_window, "pte_input")->setPlainText(text);
    convert();
    const QString windowText = child<QPlainTextEdit>(m_window, "tb_output")->toPlainText();
    QVERIFY(windowText.contains(QStringLiteral("\n//%1,%2,12\n").arg(family, style)));

    // The command line given the same file, by --font-file or by the settings.
    const QString cliConfig = m_folder->filePath(QStringLiteral("cli-config.ini"));
    QVERIFY(writeAll(cliConfig, "{}"));
    const QStringList fontArguments = fromSettings
        ? QStringList { QStringLiteral("--config"), configPath() }
        : QStringList { QStringLiteral("--config"), cliConfig, QStringLiteral("--font-file"), file };
    QProcess cli;
    cli.start(QStringLiteral(FONTGEN_CLI),
        fontArguments + QStringList { QStringLiteral("--text"), text });
    QVERIFY(cli.waitForFinished(60000));
    QCOMPARE(cli.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(cli.readAllStandardOutput()), windowText);
}

// The conversion captures the seven control fields; the font, the coverage mode and the texts
// of the dialogs stay as the file had them, even when the font box changed meanwhile.
void TestWindowSettings::conversionStoresControlsOnly()
{
    SettingsRecord start;
    start.IncText = QStringLiteral("#include \"ext.h\"\n");
    start.FunText = QStringLiteral("readFont(\\x)");
    start.DirText = QStringLiteral("/tmp/字库");
    start.FunSel = 2;
    start.FontFamily = QStringLiteral("DejaVu Sans");
    start.FontStyle = QStringLiteral("Book");
    start.FontPoint = 10;
    start.Ansi = true;
    startWindow(serializeSettings(start));

    child<QSpinBox>(m_window, "spin_fontH")->setValue(30);
    child<QSpinBox>(m_window, "spin_vh")->setValue(5);
    child<QComboBox>(m_window, "combo_bpp")->setCurrentIndex(2);
    child<QCheckBox>(m_window, "check_ascii")->setChecked(false);
    child<QLineEdit>(m_window, "lineEdit_fontName")->setText(QStringLiteral("f30"));
    child<QPlainTextEdit>(m_window, "pte_input")
        ->setFont(QFont(QStringLiteral("WenQuanYi Micro Hei"), 20));
    child<QPlainTextEdit>(m_window, "pte_input")->setPlainText(QStringLiteral("AB"));
    convert();

    SettingsRecord expected = start;
    expected.FontHeight = 30;
    expected.FontVS = 5;
    expected.Bpp = 2;
    expected.Ansi = false;
    expected.FontName = QStringLiteral("f30");
    expected.Dpi = 96;
    QCOMPARE(readAll(configPath()), serializeSettings(expected));
}

void TestWindowSettings::closingSavesNothing_data()
{
    QTest::addColumn<QByteArray>("config");
    QTest::newRow("without a file") << QByteArray();
    QTest::newRow("with a file") << QByteArray("{\"FontHeight\": 16}");
}

void TestWindowSettings::closingSavesNothing()
{
    QFETCH(QByteArray, config);
    startWindow(config);
    child<QSpinBox>(m_window, "spin_fontH")->setValue(40);
    child<QLineEdit>(m_window, "lineEdit_fontName")->setText(QStringLiteral("other"));
    m_window->close();
    delete m_window;
    m_window = nullptr;
    QCOMPARE(QFile::exists(configPath()), !config.isNull());
    QCOMPARE(readAll(configPath()), config);
}

void TestWindowSettings::windowAndCliOnSameFiles_data()
{
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<QString>("text");

    const QString text = QStringLiteral("AB中文");
    QTest::newRow("empty object") << QByteArray("{}") << text;
    QTest::newRow("json array") << QByteArray("[1, 2]") << text;
    QTest::newRow("font, bpp, coverage and offset")
        << QByteArray("{\"FontFamily\": \"WenQuanYi Micro Hei\", \"FontStyle\": \"Regular\","
                      " \"FontPoint\": 14, \"Bpp\": 2, \"FunSel\": 3, \"FontVS\": 2,"
                      " \"FontHeight\": 18, \"FontName\": \"wq14\"}")
        << text;
    QTest::newRow("values the controls clamp") << QByteArray(
        "{\"FontFamily\": \"DejaVu Sans\", \"FontHeight\": 5000, \"FontVS\": -300,"
        " \"Bpp\": 7, \"FunSel\": 9}") << text;
    QTest::newRow("numbers beyond 32 bits")
        << QByteArray("{\"FontHeight\": -1e300, \"FontVS\": 1e300, \"Bpp\": -1e300,"
                      " \"FunSel\": 1e300, \"Code\": 1e300}")
        << text;
    QTest::newRow("point size that is not whole")
        << QByteArray("{\"FontFamily\": \"WenQuanYi Micro Hei\", \"FontPoint\": 10.5}") << text;
    QTest::newRow("no ascii block, 2 bpp")
        << QByteArray("{\"Ansi\": false, \"Bpp\": 1, \"FontFamily\": \"DejaVu Sans\"}") << text;
    QTest::newRow("type the window does not offer") << QByteArray("{\"Type\": 5}") << text;
    QTest::newRow("point size above the limit")
        << QByteArray("{\"FontFamily\": \"DejaVu Sans\", \"FontPoint\": 50000}") << text;
    QTest::newRow("point size at the 32-bit limit")
        << QByteArray("{\"FontFamily\": \"DejaVu Sans\", \"FontPoint\": 2147483647}") << text;
    QTest::newRow("a DPI the window does not read")
        << QByteArray("{\"FontFamily\": \"DejaVu Sans\", \"Dpi\": 96}") << text;
}

// The command line's --config starts as the window does in a folder that holds the file.
void TestWindowSettings::windowAndCliOnSameFiles()
{
    QFETCH(QByteArray, config);
    QFETCH(QString, text);

    startWindow(config);
    child<QPlainTextEdit>(m_window, "pte_input")->setPlainText(text);
    convert();
    const QString windowText = child<QPlainTextEdit>(m_window, "tb_output")->toPlainText();

    const QString output = m_folder->filePath(QStringLiteral("cli.c"));
    const QString config2 = m_folder->filePath(QStringLiteral("cli-config.ini"));
    QVERIFY(writeAll(config2, config));
    QProcess cli;
    cli.start(QStringLiteral(FONTGEN_CLI),
        { QStringLiteral("--config"), config2, QStringLiteral("--text"), text, QStringLiteral("-o"),
            output });
    QVERIFY(cli.waitForFinished(60000));
    QCOMPARE(cli.exitStatus(), QProcess::NormalExit);

    if (windowText.isEmpty()) {
        QVERIFY(cli.exitCode() != 0);
        QVERIFY(!QFile::exists(output));
    } else {
        QCOMPARE(cli.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(readAll(output)), windowText);
    }
}

void TestWindowSettings::unusableStoredFontIsIgnored_data()
{
    QTest::addColumn<QByteArray>("config");

    QTest::newRow("family with a line break")
        << QByteArray("{\"FontFamily\": \"DejaVu Sans\\n#error injected\"}");
    QTest::newRow("family with a NUL") << QByteArray("{\"FontFamily\": \"Deja\\u0000Vu\"}");
    QTest::newRow("style with a carriage return")
        << QByteArray("{\"FontStyle\": \"Bold\\r#error injected\"}");
    QTest::newRow("style with a line separator")
        << QByteArray("{\"FontStyle\": \"Bold\\u2028x\"}");
    QTest::newRow("point size above 4000") << QByteArray("{\"FontPoint\": 50000}");
    QTest::newRow("point size at the 32-bit limit") << QByteArray("{\"FontPoint\": 2147483647}");
}

// A stored font value the window cannot use is ignored at start like any invalid value: the input
// box keeps its start font, a conversion draws with it, and the next save stores what is shown.
void TestWindowSettings::unusableStoredFontIsIgnored()
{
    QFETCH(QByteArray, config);

    startWindow(config);
    const QFont font = child<QPlainTextEdit>(m_window, "pte_input")->font();
    QCOMPARE(font.family(), QStringLiteral("微软雅黑"));
    QCOMPARE(font.styleName(), QStringLiteral("Regular"));
    QCOMPARE(font.pointSize(), 12);

    child<QPlainTextEdit>(m_window, "pte_input")->setPlainText(QStringLiteral("AB"));
    convert();
    const QString output = child<QPlainTextEdit>(m_window, "tb_output")->toPlainText();
    const QFontInfo drawn(font); // the start family is not installed here
    QVERIFY(output.contains(
        QStringLiteral("\n//%1,%2,12\n").arg(drawn.family(), drawn.styleName())));
    QVERIFY(!output.contains(QStringLiteral("#error")));
    QCOMPARE(errorMessages(), QStringList());
    const SettingsRecord stored = storedRecord();
    QCOMPARE(stored.FontFamily, QStringLiteral("微软雅黑"));
    QCOMPARE(stored.FontStyle, QStringLiteral("Regular"));
    QVERIFY(stored.FontPoint <= 0 || stored.FontPoint == 12);
}

// A pipe named "config.ini" (or anything but a regular file) is taken as no file: the window
// starts and converts at once, and leaves the pipe as it is.
void TestWindowSettings::pipeInPlaceOfTheFile()
{
#ifdef Q_OS_LINUX
    QCOMPARE(::mkfifo(QFile::encodeName(configPath()).constData(), 0600), 0);
    startWindow(QByteArray());
    QCOMPARE(child<QSpinBox>(m_window, "spin_fontH")->value(), 999);
    child<QPlainTextEdit>(m_window, "pte_input")->setPlainText(QStringLiteral("AB"));
    convert();
    QVERIFY(!child<QPlainTextEdit>(m_window, "tb_output")->toPlainText().isEmpty());
    QCOMPARE(errorMessages(), QStringList());
    QVERIFY(QFileInfo(configPath()).exists() && !QFileInfo(configPath()).isFile());
#else
    QSKIP("needs Linux: fault injection (file size limit, a full or read-only file system), FIFOs or fork()");
#endif
}

void TestWindowSettings::unreadFileIsKeptBeforeSave_data()
{
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<bool>("backupPossible");

    // The texts of the dialogs, saved in GBK by an editor on another system.
    const QByteArray gbk = "{\"IncText\": \"#include \\\"\xd7\xd6\xbf\xe2.h\\\"\"}";
    QTest::newRow("saved in GBK") << gbk << true;
    QTest::newRow("JSON array") << QByteArray("[{\"FontHeight\": 30}]") << true;
    QTest::newRow("saved in GBK, the copy cannot be made") << gbk << false;
}

// A file the start could not read is kept as "config.ini.bak" before the first save replaces it;
// when the copy cannot be made, the file is not replaced at all.
void TestWindowSettings::unreadFileIsKeptBeforeSave()
{
    QFETCH(QByteArray, config);
    QFETCH(bool, backupPossible);

    const QString backup = configPath() + QStringLiteral(".bak");
    if (!backupPossible)
        QVERIFY(QDir().mkdir(backup));
    startWindow(config);
    child<QPlainTextEdit>(m_window, "pte_input")->setPlainText(QStringLiteral("AB"));
    convert();
    QCOMPARE(errorMessages(), QStringList());
    if (!backupPossible) {
        QVERIFY(QFileInfo(backup).isDir());
        QCOMPARE(readAll(configPath()), config);
        return;
    }
    QCOMPARE(readAll(backup), config);
    SettingsRecord stored;
    QCOMPARE(parseSettings(readAll(configPath()), stored), SettingsParse::Object);

    // Later saves go over the window's own file and leave the copy alone.
    QVERIFY(writeAll(backup, "kept by the user"));
    child<QSpinBox>(m_window, "spin_fontH")->setValue(40);
    convert();
    QCOMPARE(storedRecord().FontHeight, 40);
    QCOMPARE(readAll(backup), QByteArray("kept by the user"));
}

// Bit depths by the index the settings file keeps; anti-aliased glyphs are hinted, so they show
// a difference in hinting between the window and the command line.
void TestWindowSettings::savedFileGivesTheCommandLineTheWindowsFont_data()
{
    QTest::addColumn<int>("bppIndex");
    QTest::addColumn<QByteArray>("sizeKeys"); // the settings' DPI and pixel size
    QTest::addColumn<int>("dpi");             // what the window converts at and saves
    QTest::addColumn<QString>("size");        // on the line that names the font in use

    for (const int bpp : { 0, 2 }) {
        const char *name = bpp == 0 ? "1 bpp" : "4 bpp";
        QTest::addRow("%s, no DPI in the file", name)
            << bpp << QByteArray() << 96 << QStringLiteral("11 pt = 14.67 px, 96 DPI");
        QTest::addRow("%s, the file's 144 DPI", name)
            << bpp << QByteArray(", \"Dpi\": 144") << 144
            << QStringLiteral("11 pt = 22 px, 144 DPI");
        QTest::addRow("%s, 20 px", name)
            << bpp << QByteArray(", \"FontPixel\": 20") << 96 << QStringLiteral(", 20 px, 96 DPI");
    }
}

// The file the window saves carries the DPI it drew with, and the command line given that file
// (and no --dpi) writes what the window wrote. ctest runs this at other DPIs and under Qt's own
// scaling of the screen too, which must not change the glyphs.
void TestWindowSettings::savedFileGivesTheCommandLineTheWindowsFont()
{
    QFETCH(int, bppIndex);
    QFETCH(QByteArray, sizeKeys);
    QFETCH(int, dpi);
    QFETCH(QString, size);

    const QByteArray config = "{\"FontFamily\": \"WenQuanYi Micro Hei\", \"FontPoint\": 11, "
                              "\"Bpp\": " + QByteArray::number(bppIndex) + sizeKeys + "}";
    const QString original = m_folder->filePath(QStringLiteral("original.ini"));
    QVERIFY(writeAll(original, config));
    startWindow(config);
    const QString inUse = child<QLabel>(m_window, "label_fontInUse")->text();
    QVERIFY2(inUse.contains(QStringLiteral("WenQuanYi Micro Hei, Regular")) && inUse.endsWith(size),
             qPrintable(inUse));
    const QString text = QStringLiteral("Ag中");
    child<QPlainTextEdit>(m_window, "pte_input")->setPlainText(text);
    convert();
    const QString windowText = child<QPlainTextEdit>(m_window, "tb_output")->toPlainText();
    // The settings' DPI, not the screen's, whatever the screen is.
    QCOMPARE(storedRecord().Dpi, dpi);
    QCOMPARE(storedRecord().FontPixel, sizeKeys.contains("FontPixel") ? 20 : 0);
    QVERIFY(windowText.contains(sizeKeys.contains("FontPixel")
                                    ? QStringLiteral("\n//WenQuanYi Micro Hei,Regular,20px\n")
                                    : QStringLiteral("\n//WenQuanYi Micro Hei,Regular,11\n")));

    // The command line as a build runs it: without the screen's scaling.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : { "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS",
             "QT_AUTO_SCREEN_SCALE_FACTOR", "QT_ENABLE_HIGHDPI_SCALING" })
        environment.remove(QString::fromLatin1(name));
    // The file as the window saved it and as it was before, each gives the window's font.
    for (const QString &file : { configPath(), original }) {
        QProcess cli;
        cli.setProcessEnvironment(environment);
        cli.start(QStringLiteral(FONTGEN_CLI),
                  { QStringLiteral("--config"), file, QStringLiteral("--text"), text });
        QVERIFY(cli.waitForFinished(60000));
        QCOMPARE(cli.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(cli.readAllStandardOutput()), windowText);
    }
}

QTEST_MAIN(TestWindowSettings)
#include "tst_window_settings.moc"
