// The font commands, copying the generated text and saving it as a ".c" file (with its flash
// image for the external type).
#include "mainwindow.h"
#include "settingsrecord.h"
#include "fonttype.h"
#include "fontsources.h"
#include "fontsourceswin.h"
#include "symbolsheader.h"
#include "testsupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStatusBar>
#include <QtTest>

#include <memory>
#include <optional>


namespace {

// A message handler is a plain function that cannot capture anything, so its lines are collected
// at file level. A test clears the list before it installs the handler.
QStringList debugLines;

// Debug messages are kept; while this handler is installed, messages of other types are dropped.
void collectDebugLines(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type == QtDebugMsg)
        debugLines.append(text);
}

// Answers the next modal font dialog: picks the font and accepts, or cancels without one.
void answerFontDialog(const std::optional<QFont> &choice)
{
    // Must be called before the click or action that opens the dialog, because that call does not
    // return until the dialog is closed. The dialog's own event loop keeps the timer running, and
    // a tick that finds no font dialog just waits for the next.
    auto *timer = new QTimer;
    timer->setInterval(10);
    // Timer and choice are captured by value, since the function has returned long before the
    // first tick.
    QObject::connect(timer, &QTimer::timeout, [timer, choice] {
        auto *dialog = qobject_cast<QFontDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        timer->stop();
        // The timer is inside its own signal here, so its deletion is left to the event loop.
        timer->deleteLater();
        if (choice) {
            dialog->setCurrentFont(*choice);
            dialog->accept();
        } else {
            dialog->reject();
        }
    });
    timer->start();
}

// The text mixes Chinese, quotes and line breaks, so comparing a saved file with its UTF-8 bytes
// checks the encoding and the line ends as well.
const QString generatedText = QStringLiteral("/* 字体 myFont：中文注释 */\n"
                                             "#include \"Quorva.h\"\n"
                                             "\n"
                                             "static const uint8_t myFont_4e2d[] = {\n"
                                             "    0x00, 0xff,  //..@@\n"
                                             "};\n");

} // namespace

// QtTest runs init() and cleanup() around each row of each test, so every row has its own folder
// and window. The tests press the real buttons and actions, found by object name, while the save
// dialog, messages and replace questions are answered by functions set on the window. Dialogs that
// stay modal are answered by a timer or a ModalCloser prepared beforehand.
class TestOutput : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void saveWritesTextAndRemembersFolder();
    void saveNameRelativeToWorkingFolder();
    void saveDoesNothing_data();
    void saveDoesNothing();
    void failedSaveChangesNothing_data();
    void failedSaveChangesNothing();
    void externalSaveMatchesCommandLine();
    void failedExternalSaveKeepsThePair_data();
    void failedExternalSaveKeepsThePair();
    void externalReplaceQuestion_data();
    void externalReplaceQuestion();
    void refusedSave_data();
    void refusedSave();
    void saveProposesTheBoxFont();
    void saveRemovesStaleSymbolsHeader();
    void titleCountsAsTheHeader();
    void cutGlyphsNoticed();
    void titleSaysWhatTheBoxHolds_data();
    void titleSaysWhatTheBoxHolds();
    void copy_data();
    void copy();
    void conversionFont_data();
    void conversionFont();
    void outputFont_data();
    void outputFont();

private:
    // Gives a name inside the test's folder. That folder is also the working folder, so
    // "config.ini" and path("config.ini") mean the same file in these tests.
    QString path(const QString &name) const { return m_folder->filePath(name); }
    void answerSaveDialog(const QString &fileName);
    void saveTo(const QString &fileName);
    void convertExternal(const QString &text);
    // The hooks belong to one window. Code that replaces m_window must call this again, as
    // convertExternal does, or the new window's messages and questions would not reach the lists.
    void watchWindow();

    // Declared before the window, and so destroyed after it.
    std::unique_ptr<WorkingFolder> m_folder;
    std::unique_ptr<MainWindow> m_window;
    QVector<CapturedMessage> m_messages;
    // Collects over all the dialogs of one test, so a later comparison lists the earlier proposals
    // too.
    QStringList m_proposals;
    QStringList m_questions; // replace questions the window asked
    bool m_replace = true;   // the answer to them
};

// The folder comes first because the window looks for its settings in the working folder. The
// lists are cleared here because QtTest uses one TestOutput object for all tests and rows.
void TestOutput::init()
{
    m_folder = std::make_unique<WorkingFolder>();
    QVERIFY(m_folder->isValid());
    m_window = std::make_unique<MainWindow>();
    m_messages.clear();
    m_proposals.clear();
    m_questions.clear();
    m_replace = true;
    watchWindow();
}

// Messages and replace questions go to the test's lists.
void TestOutput::watchWindow()
{
    captureMessages(*m_window, m_messages);
    m_window->setReplaceQuestion([this](const QString &question) {
        m_questions.append(question);
        return m_replace;
    });
}

void TestOutput::cleanup()
{
    // The window goes first, while the folder it works in still exists.
    m_window.reset();
    m_folder.reset();
}

// Answers every save dialog with the given name and keeps the paths the dialogs proposed.
void TestOutput::answerSaveDialog(const QString &fileName)
{
    // The name is captured by value and the provider stays in place for later saves until it is
    // replaced. An empty name acts as a cancelled dialog.
    m_window->setSaveNameProvider([this, fileName](const QString &proposed) {
        m_proposals.append(proposed);
        return fileName;
    });
}

// Use this to save with a new answer. Tests that press btn_save themselves reuse the answer given
// last.
void TestOutput::saveTo(const QString &fileName)
{
    answerSaveDialog(fileName);
    child<QPushButton>(m_window.get(), "btn_save")->click();
}

void TestOutput::saveWritesTextAndRemembersFolder()
{
    QVERIFY(QDir(m_folder->path()).mkdir("out"));
    const QString folder = QFileInfo(path("out")).absoluteFilePath();
    child<QPlainTextEdit>(m_window.get(), "tb_output")->setPlainText(generatedText);

    // Before any save the dialog starts in the working folder, where config.ini is.
    saveTo(folder + "/myFont.c");
    // The box was filled by hand and not by a conversion, so the proposed name comes from the font
    // name field.
    QCOMPARE(m_proposals, QStringList { QDir::currentPath() + "/myFont.c" });
    QCOMPARE(readAll(folder + "/myFont.c"), generatedText.toUtf8());
    QCOMPARE(m_window->settings().DirText, folder);
    // The folder is checked twice, in the window's record and in the file read back from disk,
    // because a save must store it at once and not when the window closes.
    SettingsRecord stored;
    QCOMPARE(loadSettingsFile("./config.ini", stored), SettingsParse::Object);
    QCOMPARE(stored.DirText, folder);
    QCOMPARE(stored.FontName, QStringLiteral("myFont"));

    // The next dialog starts in that folder with the name as typed now; the stored font name stays
    // the one of the last conversion. An existing file is replaced whole.
    child<QLineEdit>(m_window.get(), "lineEdit_fontName")->setText("otherFont");
    // Much shorter than the first text, so any bytes left of the old file would show in the
    // comparison below.
    const QString shorter = QStringLiteral("// 短\n");
    child<QPlainTextEdit>(m_window.get(), "tb_output")->setPlainText(shorter);
    answerSaveDialog(folder + "/myFont.c");
    m_window->findChild<QAction *>("action_save")->trigger();
    // The menu action proposes just as the button does. Only the folder and the name differ
    // between the two entries.
    QCOMPARE(m_proposals, (QStringList { QDir::currentPath() + "/myFont.c", folder + "/otherFont.c" }));
    QCOMPARE(readAll(folder + "/myFont.c"), shorter.toUtf8());
    QCOMPARE(loadSettingsFile("./config.ini", stored), SettingsParse::Object);
    QCOMPARE(stored.FontName, QStringLiteral("myFont"));
    // One file is left: the answer myFont.c was used rather than the proposed otherFont.c, and no
    // temporary file stayed behind.
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList { "myFont.c" });
    QVERIFY(m_messages.isEmpty());
}

void TestOutput::saveNameRelativeToWorkingFolder()
{
    QVERIFY(QDir(m_folder->path()).mkpath("rel/sub"));
    child<QPlainTextEdit>(m_window.get(), "tb_output")->setPlainText(generatedText);
    // The answer is a relative path. The file lands below the working folder, but the remembered
    // folder is stored as an absolute path, so it keeps its meaning if the working folder changes.
    saveTo("rel/sub/font.c");
    QCOMPARE(readAll(path("rel/sub/font.c")), generatedText.toUtf8());
    QCOMPARE(m_window->settings().DirText, QFileInfo(path("rel/sub")).absoluteFilePath());
}

void TestOutput::saveDoesNothing_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("dialogs");

    // The count of 0 means the empty box is noticed before any dialog opens, although an answer is
    // ready.
    QTest::newRow("empty output box") << ""
                                      << "font.c" << 0;
    QTest::newRow("cancelled dialog") << generatedText << "" << 1;
}

void TestOutput::saveDoesNothing()
{
    QFETCH(QString, output);
    QFETCH(QString, answer);
    QFETCH(int, dialogs);

    child<QPlainTextEdit>(m_window.get(), "tb_output")->setPlainText(output);
    saveTo(answer);
    QCOMPARE(m_proposals.size(), dialogs);
    QVERIFY(m_messages.isEmpty());
    // No file at all may appear, and that includes config.ini: a save that did not happen stores
    // no settings.
    QCOMPARE(QDir(m_folder->path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList());
    QVERIFY(m_window->settings().DirText.isEmpty());
}

void TestOutput::failedSaveChangesNothing_data()
{
#ifdef Q_OS_LINUX
    QTest::addColumn<QString>("target"); // relative to the test folder
    // Held as int because -1 is no WriteFault; the test casts it back when it is not negative.
    QTest::addColumn<int>("fault"); // a WriteFault set up on the folder "old", or -1 for none
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("reason");

    QTest::newRow("missing folder")
        << "missing/font.c" << -1 << "opened" << "the folder does not exist";
    QTest::newRow("path is a folder") << "old" << -1 << "opened" << "it is a folder";
    // The name holds %1 and %2, which a message built with chained arg() calls could fill in by
    // mistake. The message must show the name unchanged.
    QTest::newRow("percent signs in the name")
        << "missing/a%2b%1.c" << -1 << "opened" << "the folder does not exist";
    // In the rows with a fault the target already exists, so they also check that a write which
    // fails half way leaves the old bytes in place.
    QTest::newRow("file size limit over an existing file")
        << "old/old.c" << int(WriteFault::FileSizeLimit) << "written"
        << "the file would exceed the file size limit";
    QTest::newRow("full disk over an existing file") << "old/old.c" << int(WriteFault::FullDisk)
                                                     << "written" << "no space left on the device";
    QTest::newRow("read-only file system") << "old/old.c" << int(WriteFault::ReadOnly) << "opened"
                                           << "read-only file system";
    QTest::newRow("folder without write permission")
        << "old/old.c" << int(WriteFault::NoPermission) << "opened" << "permission denied";
#else
#endif
}

// The message names the file and the system's reason, Chinese first and English after a slash;
// the old file, the settings and the remembered folder stay as they were.
void TestOutput::failedSaveChangesNothing()
{
#ifdef Q_OS_LINUX
    QFETCH(QString, target);
    QFETCH(int, fault);
    QFETCH(QString, failure);
    QFETCH(QString, reason);

    // A good save first, so that there are a folder and a settings file to keep.
    QVERIFY(QDir(m_folder->path()).mkdir("first"));
    QVERIFY(QDir(m_folder->path()).mkdir("old"));
    std::unique_ptr<FaultyFolder> faulty;
    if (fault >= 0) {
        // The fault is prepared now but armed only for the click, so the old file and the good
        // first save can still be written. A machine that cannot provide the fault skips the row
        // with the reason.
        faulty = std::make_unique<FaultyFolder>(path("old"), WriteFault(fault));
        if (!faulty->skipReason().isEmpty())
            QSKIP(qPrintable(faulty->skipReason()));
    }
    const QByteArray oldBytes = "/* the old file */\n";
    QVERIFY(writeAll(path("old/old.c"), oldBytes));
    child<QPlainTextEdit>(m_window.get(), "tb_output")->setPlainText(generatedText);
    saveTo(path("first/font.c"));
    const QString firstFolder = m_window->settings().DirText;
    QCOMPARE(firstFolder, QFileInfo(path("first")).absoluteFilePath());
    // Taken after the good save, which wrote the file. The failed save must leave exactly these
    // bytes.
    const QByteArray settingsBytes = readAll("./config.ini");
    QVERIFY(!settingsBytes.isEmpty());

    const QString fileName = path(target);
    answerSaveDialog(fileName);
    // Cleared after the good save, so that just the lines of the failing one are counted.
    debugLines.clear();
    const QtMessageHandler previousHandler = qInstallMessageHandler(collectDebugLines);
    if (faulty)
        QVERIFY(faulty->arm(0));
    child<QPushButton>(m_window.get(), "btn_save")->click();
    if (faulty)
        faulty->disarm();
    qInstallMessageHandler(previousHandler);

    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages[0].icon, QMessageBox::Warning);
    // Joined with plain + and not with arg(), so percent signs in the file name stay as they are.
    // For the first row it reads "/The file .../missing/font.c could not be opened: the folder
    // does not exist".
    const QString english = "/The file " + fileName + " could not be " + failure + ": " + reason;
    QVERIFY2(m_messages[0].text.startsWith(QStringLiteral("无法"))
            && m_messages[0].text.contains(english),
        qPrintable(m_messages[0].text));
    // The message shown is also written once, word for word, to the debug output.
    QCOMPARE(debugLines, QStringList { m_messages[0].text });

    QCOMPARE(m_window->settings().DirText, firstFolder);
    QCOMPARE(readAll("./config.ini"), settingsBytes);
    QCOMPARE(readAll(path("old/old.c")), oldBytes);
    // Hidden entries are listed too, so a temporary file left by the failed write would be seen.
    QCOMPARE(QDir(path("old")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList { "old.c" });
    // A missing folder is reported, not created.
    QVERIFY(!QFileInfo::exists(path("missing")));
#else
    QSKIP("needs Linux: fault injection (file size limit, a full or read-only file system), FIFOs or fork()");
#endif
}

// "外部字体" with the placeholder texts typed into the read-function dialog: the conversion
// shows the C source, and saving writes it and the flash image beside it.
void TestOutput::convertExternal(const QString &text)
{
    // A font that has every character, from the settings file, as the command line reads it.
    m_window.reset();
    // Written while no window exists, so the window made on the next line starts with this font
    // and size.
    QVERIFY(writeAll("config.ini", R"({"FontFamily": "WenQuanYi Micro Hei", "FontPoint": 12})"));
    m_window = std::make_unique<MainWindow>();
    watchWindow();

    // Made before the action is triggered, since trigger() blocks while the dialog is open. The
    // typed texts are taken over on a plain close, as the generated source shows later.
    ModalCloser closer([](QWidget *dialog) {
        child<QLineEdit>(dialog, "edit_inc")->setText("#include \"w25q64.h\"");
        child<QLineEdit>(dialog, "edit_fun")->setText("memcpy(g_font_buf,pFontAddr+offset,size);");
        dialog->close();
    });
    m_window->findChild<QAction *>("action_extFun")->trigger();
    QCOMPARE(closer.seen, QStringLiteral("ExtFun"));
    auto *type = child<QComboBox>(m_window.get(), "combo_type");
    type->setCurrentIndex(type->findText("外部字体"));
    // findText gives -1 for a text it does not find, which would leave nothing chosen. The
    // comparison catches that and fixes the place of the entry.
    QCOMPARE(type->currentIndex(), 2);
    child<QComboBox>(m_window.get(), "combo_bpp")->setCurrentIndex(2);
    child<QPlainTextEdit>(m_window.get(), "pte_input")->setPlainText(text);
    child<QPushButton>(m_window.get(), "btn_convert")->click();
    // A warning here, such as one about missing characters, would upset the callers' own counts,
    // so the conversion must run without a message.
    QVERIFY(m_messages.isEmpty());
}

void TestOutput::externalSaveMatchesCommandLine()
{
    const QString text = QStringLiteral("外部字体，存储在闪存中。");
    convertExternal(text);
    const QString shown = child<QPlainTextEdit>(m_window.get(), "tb_output")->toPlainText();
    // The include line typed into the dialog must follow the fixed one directly.
    QVERIFY(shown.contains("#include \"Quorva.h\"\n#include \"w25q64.h\"\n"));
    QVERIFY(shown.contains("\n//字体类型：外部字体\n"));

    QVERIFY(QDir(m_folder->path()).mkdir("out"));
    saveTo(path("out/myFont.c"));
    QVERIFY(m_messages.isEmpty());
    QCOMPARE(QDir(path("out")).entryList(QDir::Files), (QStringList { "myFont.bin", "myFont.c" }));
    // The file equals the box byte for byte because its name is the font's name. Saved under
    // another name below, the comments differ from the box.
    QCOMPARE(readAll(path("out/myFont.c")), shown.toUtf8());
    // The title says what the box holds, with the image's size.
    const QString title = m_window->windowTitle();
    QVERIFY2(title.contains(QStringLiteral("myFont | 外部字体 | 4 bpp | 12 pt | ")), qPrintable(title));
    // The English locale groups digits, so a size of 12345 would be looked for as "12,345".
    QVERIFY2(title.contains(QStringLiteral(" + .bin %1字节/bytes")
                                .arg(QLocale(QLocale::English).toString(
                                    readAll(path("out/myFont.bin")).size()))),
             qPrintable(title));

    // "复制" takes the source only.
    child<QPushButton>(m_window.get(), "btn_copy")->click();
    QCOMPARE(QGuiApplication::clipboard()->text(), shown);

    // The settings file the conversion saved holds the type and both texts; the command line
    // started from it writes the same two files (of the same names, which the source's comments
    // give).
    QVERIFY(QDir(m_folder->path()).mkdir("cli"));
    QProcess cli;
    // The resolution is given because the size is in points: at 96 dpi, 12 pt are 12 * 96 / 72 =
    // 16 pixels. The bytes can match only if the window and the command line draw at the same
    // pixel size.
    cli.start(QStringLiteral(FONTGEN_CLI),
        { "--dpi", "96", "--config", path("config.ini"), "--text", text, "-o",
          path("cli/myFont.c") });
    // Waits up to two minutes. The exit code is read only once the process has ended, and its
    // error output becomes the failure text.
    QVERIFY(cli.waitForFinished(120000));
    QVERIFY2(cli.exitCode() == 0, cli.readAllStandardError().constData());
    QCOMPARE(readAll(path("cli/myFont.c")), readAll(path("out/myFont.c")));
    const QByteArray image = readAll(path("out/myFont.bin"));
    QVERIFY(image.startsWith("QVEF"));
    QCOMPARE(readAll(path("cli/myFont.bin")), image);

    // Saved under another name, the source's comments name the image saved beside it, as the
    // command line's do for the same name.
    saveTo(path("out/uiFont16_external.c"));
    QVERIFY(m_messages.isEmpty());
    const QByteArray renamed = readAll(path("out/uiFont16_external.c"));
    // Two names are in play: the macro keeps the font's name, myFont, while the comment follows
    // the name of the saved file.
    QVERIFY2(renamed.contains("#define myFont_ADDR 0 /* where uiFont16_external.bin starts")
                 && !renamed.contains("myFont.bin"),
             renamed.left(3000).constData());
    // Renaming affects the source's comments alone, so the image must be the same bytes as before.
    QCOMPARE(readAll(path("out/uiFont16_external.bin")), image);
    cli.start(QStringLiteral(FONTGEN_CLI),
        { "--dpi", "96", "--config", path("config.ini"), "--text", text, "-o",
          path("cli/uiFont16_external.c") });
    QVERIFY(cli.waitForFinished(120000));
    QVERIFY2(cli.exitCode() == 0, cli.readAllStandardError().constData());
    QCOMPARE(readAll(path("cli/uiFont16_external.c")), renamed);

    // A conversion of another type leaves no image to save with its text.
    child<QComboBox>(m_window.get(), "combo_type")->setCurrentIndex(0);
    // Converting again as another type must make the window forget the image. If it were kept,
    // internal.bin would appear beside internal.c.
    child<QPushButton>(m_window.get(), "btn_convert")->click();
    saveTo(path("internal.c"));
    QVERIFY(QFileInfo::exists(path("internal.c")));
    QVERIFY(!QFileInfo::exists(path("internal.bin")));
}

void TestOutput::failedExternalSaveKeepsThePair_data()
{
    QTest::addColumn<QString>("blocked"); // made a folder, so it cannot be written
    QTest::addColumn<bool>("oldImage");   // an image of an earlier save is there
    // Written in short form: | parts pieces that are looked for separately, and @ is replaced with
    // the test folder's path. Each piece is then searched for with a slash before it, as the
    // English text begins after one.
    QTest::addColumn<QString>("failure"); // the English start of the message

    QTest::newRow("image cannot be written") << "font.bin" << false
                                             << "Neither the flash image nor the source was saved: "
                                                "|The file @/font.bin could not be opened: ";
    // The source is the one blocked here, yet font.bin must not be left behind either: an image
    // without its source would be half a save.
    QTest::newRow("source cannot be written, no earlier image")
        << "font.c" << false
        << "The source was not saved and the flash image was left as it was: "
           "|The file @/font.c could not be opened: ";
    // An earlier image must come back with its old bytes and not the new ones, or it would no
    // longer fit the source it was saved with.
    QTest::newRow("source cannot be written, earlier image")
        << "font.c" << true
        << "The source was not saved and the flash image was left as it was: "
           "|The file @/font.c could not be opened: ";
}

void TestOutput::failedExternalSaveKeepsThePair()
{
    QFETCH(QString, blocked);
    QFETCH(bool, oldImage);
    QFETCH(QString, failure);

    convertExternal(QStringLiteral("闪存"));
    // A folder of the same name cannot be opened as a file, which blocks one half of the pair
    // without any special rights.
    QVERIFY(QDir(m_folder->path()).mkdir(blocked));
    const QByteArray oldBytes = "an older image";
    if (oldImage)
        QVERIFY(writeAll(path("font.bin"), oldBytes));
    const QByteArray settingsBytes = readAll("./config.ini");

    saveTo(path("font.c"));
    QCOMPARE(m_messages.size(), 1);
    // The message names what was saved and, in its words, why the file could not be.
    for (const QString &part : failure.replace("@", m_folder->path()).split('|'))
        QVERIFY2(m_messages[0].text.contains("/" + part), qPrintable(m_messages[0].text));
    // Only files are listed, so the blocking folder does not appear, and anything extra would be a
    // leftover of the failed save. The names are in the sorted order entryList gives.
    const QStringList files = oldImage ? QStringList { "config.ini", "font.bin" }
                                       : QStringList { "config.ini" };
    QCOMPARE(QDir(m_folder->path()).entryList(QDir::Files), files);
    if (oldImage)
        QCOMPARE(readAll(path("font.bin")), oldBytes);
    // No save has succeeded in this test yet, so there is no folder to remember.
    QVERIFY(m_window->settings().DirText.isEmpty());
    QCOMPARE(readAll("./config.ini"), settingsBytes);

    // The same save works once the way is free.
    QVERIFY(QDir(m_folder->path()).rmdir(blocked));
    m_messages.clear();
    saveTo(path("font.c"));
    QVERIFY(m_messages.isEmpty());
    QVERIFY(readAll(path("font.bin")).startsWith("QVEF"));
    // The closing comment is the last thing in a source, so finding it at the end shows the file
    // was written to its end.
    QVERIFY(readAll(path("font.c")).endsWith("//end font"));
}

void TestOutput::externalReplaceQuestion_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<bool>("replace");

    // With neither file there, the answer is never asked for, so true has no effect in this row.
    QTest::newRow("neither exists") << QStringList() << true;
    QTest::newRow("the source exists, replaced") << QStringList { "font.c" } << true;
    QTest::newRow("the image exists, replaced") << QStringList { "font.bin" } << true;
    QTest::newRow("both exist, replaced") << QStringList { "font.c", "font.bin" } << true;
    QTest::newRow("the image exists, kept") << QStringList { "font.bin" } << false;
    QTest::newRow("both exist, kept") << QStringList { "font.c", "font.bin" } << false;
}

// Saving NAME.c of the external type writes NAME.bin too: one question names both files when
// either is there, and "no" leaves both as they were.
void TestOutput::externalReplaceQuestion()
{
    QFETCH(QStringList, existing);
    QFETCH(bool, replace);

    convertExternal(QStringLiteral("闪存"));
    QVERIFY(QDir(m_folder->path()).mkdir("out"));
    for (const QString &name : existing)
        QVERIFY(writeAll(path("out/" + name), "old " + name.toLatin1()));
    m_replace = replace;

    saveTo(path("out/font.c"));
    // One question at most, even when both files exist; two in a row could be answered differently
    // and split the pair.
    QCOMPARE(m_questions.size(), existing.isEmpty() ? 0 : 1);
    if (!existing.isEmpty()) {
        const QString &question = m_questions.first();
        QVERIFY2(question.contains("font.c") && question.contains("font.bin"), qPrintable(question));
        // With two files the whole sentence is compared. With one, only the end that names the
        // existing file is, for example "and font.bin already exists. Replace it?".
        QVERIFY2(question.contains(existing.size() == 2 ? "/The source font.c and its flash image "
                                                          "font.bin are saved together, and both "
                                                          "already exist. Replace them?"
                                                        : "and " + existing.first()
                                           + " already exists. Replace it?"),
                 qPrintable(question));
    }
    QVERIFY(m_messages.isEmpty());
    if (replace) {
        QVERIFY(readAll(path("out/font.c")).endsWith("//end font"));
        QVERIFY(readAll(path("out/font.bin")).startsWith("QVEF"));
        QCOMPARE(m_window->settings().DirText, QFileInfo(path("out")).absoluteFilePath());
    } else {
        // A file that was there keeps its old text, and one that was not must still read as empty.
        // In the row with the image alone, that is "old font.bin" for font.bin and nothing for
        // font.c.
        for (const QString &name : { QStringLiteral("font.c"), QStringLiteral("font.bin") })
            QCOMPARE(readAll(path("out/" + name)),
                     existing.contains(name) ? "old " + name.toLatin1() : QByteArray());
        QVERIFY(m_window->settings().DirText.isEmpty());
    }
}

void TestOutput::refusedSave_data()
{
    QTest::addColumn<QString>("target");    // the name given to the save dialog
    QTest::addColumn<bool>("external");     // saved with its flash image
    // Names the file whose bytes are compared, which for a link is the file behind it and not the
    // link.
    QTest::addColumn<QString>("kept");     // the file that must stay, empty when the save goes
    QTest::addColumn<QString>("english");   // a part of the message

    const QString same = QStringLiteral(" is the same file as ");
    QTest::newRow("the settings file")
        << "config.ini" << false << "config.ini" << same + "the settings file \"@/config.ini\"";
    // Comparing paths would miss this row and the next: the names differ, but writing to either
    // would reach the settings file.
    QTest::newRow("a symbolic link to the settings file")
        << "link.c" << false << "config.ini" << same + "the settings file";
    QTest::newRow("a hard link to the settings file")
        << "hard.c" << false << "config.ini" << same + "the settings file";
    QTest::newRow("a file the characters were read from")
        << "chars.c" << false << "chars.c" << same + "the file the characters were read from";
    QTest::newRow("a file of a folder the characters were read from")
        << "src/strings.c" << false << "src/strings.c"
        << "lies in the folder the characters were read from";
    // The name typed is a harmless font.c, but the image's name beside it leads back to that same
    // file, so the pair would overwrite itself.
    QTest::newRow("an image that is a link to the source")
        << "font.c" << true << "font.c" << "\"@/font.bin\" is the same file as the source";
    // The empty entries mark the row that must succeed: the folder is an input, but the file is
    // new and nothing was read from it.
    QTest::newRow("a new file in a folder the characters were read from")
        << "src/font.c" << false << "" << "";
}

// The save refuses a file that is an input of the window, however it is named, before it writes
// anything; a new file beside the inputs is saved.
void TestOutput::refusedSave()
{
#ifdef Q_OS_LINUX
    QFETCH(QString, target);
    QFETCH(bool, external);
    QFETCH(QString, kept);
    QFETCH(QString, english);

    if (external)
        convertExternal(QStringLiteral("闪存"));
    else
        QVERIFY(writeAll("config.ini", "{}\n"));
    QVERIFY(QDir(m_folder->path()).mkdir("src"));
    QVERIFY(writeAll(path("chars.c"), "s = \"甲\";"));
    QVERIFY(writeAll(path("src/strings.c"), "s = \"乙\";"));
    QVERIFY(writeAll(path("font.c"), "/* an older source */"));
    // A relative target is resolved from the link's own folder, so both links point at files in
    // the test folder.
    QVERIFY(QFile::link("config.ini", path("link.c")));
    QVERIFY(QFile::link("font.c", path("font.bin")));
    // The system call is used for the hard link because QFile::link makes symbolic ones. Its names
    // are relative to the working folder.
    QCOMPARE(::link("config.ini", "hard.c"), 0);
    // Messages from reading the files are not the subject, so they go nowhere for this call. The
    // capturing sink is put back straight after it, before the save.
    m_window->setMessageSink([](QMessageBox::Icon, const QString &, const QString &) {});
    m_window->addCharactersFromFiles({ path("chars.c"), path("src") });
    captureMessages(*m_window, m_messages);
    if (!external)
        child<QPlainTextEdit>(m_window.get(), "tb_output")->setPlainText(generatedText);
    // A list of all names, hidden ones included, taken just before the save. Comparing it
    // afterwards shows that the refusal neither added nor removed anything.
    const QStringList entries = QDir(m_folder->path()).entryList(QDir::AllEntries | QDir::Hidden);
    const QByteArray keptBytes = kept.isEmpty() ? QByteArray() : readAll(kept);
    const QString dirText = m_window->settings().DirText;

    saveTo(path(target));
    if (kept.isEmpty()) {
        QVERIFY(m_messages.isEmpty());
        QCOMPARE(readAll(path(target)), generatedText.toUtf8());
        return;
    }
    QCOMPARE(m_messages.size(), 1);
    const QString message = m_messages.first().text;
    QVERIFY2(message.startsWith(QStringLiteral("不能保存：")), qPrintable(message));
    // The output named first is the one refused: the image in the last row.
    const QString refused = path(external ? QStringLiteral("font.bin") : target);
    QVERIFY2(message.contains("/Cannot save: \"" + refused + "\"")
                 && message.contains(QString(english).replace("@", m_folder->path())),
             qPrintable(message));
    QCOMPARE(readAll(kept), keptBytes);
    QCOMPARE(QDir(m_folder->path()).entryList(QDir::AllEntries | QDir::Hidden), entries);
    QCOMPARE(m_window->settings().DirText, dirText);
    // The refusal comes before the question about replacing, so the user is not asked to confirm
    // something that is then refused.
    QVERIFY(m_questions.isEmpty());
#else
    QSKIP("needs Linux for links");
#endif
}

void TestOutput::saveProposesTheBoxFont()
{
    child<QPlainTextEdit>(m_window.get(), "pte_input")->setPlainText("AB");
    child<QLineEdit>(m_window.get(), "lineEdit_fontName")->setText("boxFont");
    child<QPushButton>(m_window.get(), "btn_convert")->click();
    // Changed after the conversion, so the field and the box now disagree. The proposal must
    // follow the box.
    child<QLineEdit>(m_window.get(), "lineEdit_fontName")->setText("typedFont");
    const QString working = QDir::currentPath();

    // The name of the font in the box, in the working folder before any save.
    answerSaveDialog(QString());
    // Cancelled by the empty answer, so this press records a proposal and leaves the remembered
    // folder unset.
    child<QPushButton>(m_window.get(), "btn_save")->click();
    QCOMPARE(m_proposals, QStringList { working + "/boxFont.c" });

    // Then in the folder of the last save, as long as it is there.
    QVERIFY(QDir(m_folder->path()).mkdir("out"));
    const QString out = QFileInfo(path("out")).absoluteFilePath();
    saveTo(out + "/saved.c");
    answerSaveDialog(QString());
    child<QPushButton>(m_window.get(), "btn_save")->click();
    // The remembered folder is deleted, and the next proposal has to fall back to the working
    // folder.
    QVERIFY(QDir(out).removeRecursively());
    child<QPushButton>(m_window.get(), "btn_save")->click();
    // One entry for each press: cancelled, saved to the other folder, cancelled with that folder
    // remembered, and cancelled after it was removed. The second still shows the working folder
    // because a proposal is made before its own save.
    QCOMPARE(m_proposals, (QStringList { working + "/boxFont.c", working + "/boxFont.c",
                                         out + "/boxFont.c", working + "/boxFont.c" }));
}

// Saving a font without icons removes the icons' header of that name that this tool wrote
// before, and says so; a header of that name the tool did not write stays.
void TestOutput::saveRemovesStaleSymbolsHeader()
{
    child<QPlainTextEdit>(m_window.get(), "pte_input")->setPlainText("AB");
    child<QLineEdit>(m_window.get(), "lineEdit_fontName")->setText("st");
    child<QPushButton>(m_window.get(), "btn_convert")->click();
    m_messages.clear();
    // Made by the same function that writes the header, so the window can recognise it as this
    // tool's own work.
    const QByteArray stale = symbolsHeaderText("st", { { 0xf015, "home" } }).toUtf8();
    QVERIFY(writeAll(path("st_symbols.h"), stale));

    saveTo(path("st.c"));
    QVERIFY(m_messages.isEmpty());
    QVERIFY(readAll(path("st.c")).endsWith("//end font"));
    QVERIFY(!QFile::exists(path("st_symbols.h")));
    // The removal is told in the status bar, and no message box interrupts a save that went well.
    QVERIFY2(m_window->statusBar()->currentMessage().contains("st_symbols.h"),
             qPrintable(m_window->statusBar()->currentMessage()));

    // The file has the name the save looks for but not the tool's text, which is what must keep it
    // from being removed.
    const QByteArray own = "/* my own macros */\n";
    QVERIFY(writeAll(path("st_symbols.h"), own));
    saveTo(path("st.c"));
    QVERIFY(m_messages.isEmpty());
    QCOMPARE(readAll(path("st_symbols.h")), own);
}

// The title's count of characters is the file header's count of glyphs: a control character,
// which the file holds no glyph of, is not counted.
void TestOutput::titleCountsAsTheHeader()
{
    // U+0001 sits between two characters that do have glyphs. Counting the input's characters
    // would give one more than the header does.
    child<QPlainTextEdit>(m_window.get(), "pte_input")->setPlainText(QStringLiteral("A\u0001中"));
    child<QComboBox>(m_window.get(), "combo_type")
        ->setCurrentIndex(fontTypeIndex(FontType::Compact));
    child<QPushButton>(m_window.get(), "btn_convert")->click();
    const QString text = child<QPlainTextEdit>(m_window.get(), "tb_output")->toPlainText();
    // The number is read from the generated text and not fixed, so the test holds whatever the
    // ASCII block adds to the count.
    const QRegularExpressionMatch header
        = QRegularExpression(QStringLiteral(": (\\d+) glyphs in ")).match(text);
    QVERIFY2(header.hasMatch(), qPrintable(text.left(1000)));
    QVERIFY2(m_window->windowTitle().contains(
                 QStringLiteral(" | %1个字符/characters | ").arg(header.captured(1))),
             qPrintable(m_window->windowTitle() + " / " + header.captured(0)));
}

// A glyph height that cuts the ink of glyphs is said once after the conversion, with how many.
void TestOutput::cutGlyphsNoticed()
{
    child<QPlainTextEdit>(m_window.get(), "pte_input")->setPlainText(QStringLiteral("gÉ"));
    // Without the ASCII block the font holds just the two typed characters, so the count and the
    // list in the message are exact.
    child<QCheckBox>(m_window.get(), "check_ascii")->setChecked(false);
    // Eight rows are too few for this size: g reaches below the baseline and É carries an accent
    // above the capital, so both lose ink.
    child<QSpinBox>(m_window.get(), "spin_fontH")->setValue(8);
    m_messages.clear();
    child<QPushButton>(m_window.get(), "btn_convert")->click();
    QCOMPARE(m_messages.size(), 1);
    QVERIFY2(m_messages[0].text.contains(QStringLiteral("字模高度8（垂直偏移0）裁掉了2个字形"))
                 && m_messages[0].text.contains(
                     "The glyph height 8 (vertical offset 0) cuts the ink of 2 glyphs: g U+0067, "
                     "É U+00C9"),
             qPrintable(m_messages[0].text));
}

void TestOutput::titleSaysWhatTheBoxHolds_data()
{
    // A keyword, matched by the chain of conditions in the test. A new row needs a branch there,
    // or it would behave like "nothing".
    QTest::addColumn<QString>("change"); // made after the conversion
    QTest::addColumn<bool>("changed");

    QTest::newRow("nothing") << "nothing" << false;
    QTest::newRow("font name") << "name" << true;
    // Typing the old name again clears the mark, so the window has to compare values and not
    // merely note that something was edited.
    QTest::newRow("font name typed back") << "name back" << false;
    QTest::newRow("glyph height") << "height" << true;
    QTest::newRow("vertical offset") << "offset" << true;
    QTest::newRow("bits per pixel") << "bpp" << true;
    QTest::newRow("type") << "type" << true;
    QTest::newRow("ASCII block") << "ascii" << true;
    QTest::newRow("input text") << "text" << true;
    QTest::newRow("conversion font") << "font" << true;
    QTest::newRow("main font from a file") << "font file" << true;
    // The face is identical and only the file's path differs, which still counts as a change.
    QTest::newRow("the same face from another file") << "font file copy" << true;
    QTest::newRow("source fonts") << "sources" << true;
    QTest::newRow("source fonts left as they were") << "sources kept" << false;
    QTest::newRow("pixel size") << "pixels" << true;
    QTest::newRow("read-function text") << "read function" << true;
}

// After a conversion the window's title names the box's font, type, bit depth, size, characters
// and bytes, and says when a setting has changed since.
void TestOutput::titleSaysWhatTheBoxHolds()
{
    QFETCH(QString, change);
    QFETCH(bool, changed);

    const QString base = m_window->windowTitle();
    const QString dejaVuSerif = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf");
    const QString copy = path("MySerif.ttf");
    // The original file is loaded before the conversion, so the box is made with it and loading
    // the copy later changes nothing but the path.
    if (change == "font file copy") {
        QVERIFY(QFile::copy(dejaVuSerif, copy));
        QVERIFY(m_window->loadMainFontFile(dejaVuSerif));
    }
    child<QPlainTextEdit>(m_window.get(), "pte_input")->setPlainText("AB");
    child<QLineEdit>(m_window.get(), "lineEdit_fontName")->setText("boxFont");
    child<QComboBox>(m_window.get(), "combo_bpp")->setCurrentIndex(1);
    // Settings changed before the first conversion leave the title alone, since the box holds
    // nothing yet.
    QCOMPARE(m_window->windowTitle(), base);
    child<QPushButton>(m_window.get(), "btn_convert")->click();
    // Bytes are counted in UTF-8, the encoding of the saved file. Counting characters would give
    // less, as each Chinese character takes three bytes.
    const QString bytes = QLocale(QLocale::English).toString(
        child<QPlainTextEdit>(m_window.get(), "tb_output")->toPlainText().toUtf8().size());
    // The two typed letters are already in the ASCII block, so the count stays at 96 for the input
    // "AB".
    const QString summary = base + " — boxFont | 内部字体 | 2 bpp | 12 pt | 96个字符/characters | "
        + bytes + "字节/bytes";
    // The sources dialog, its table set to the given sources, then its OK.
    const auto setSources = [this](const QVector<FontSource> &sources) {
        // Holding the sources by reference is enough here, because trigger() returns only when the
        // dialog has closed.
        ModalCloser closer([&sources](QWidget *dialog) {
            auto *sourcesDialog = qobject_cast<FontSourcesWin *>(dialog);
            QVERIFY(sourcesDialog);
            sourcesDialog->setSources(sources);
            sourcesDialog->accept();
        });
        m_window->findChild<QAction *>("action_fontSources")->trigger();
        QCOMPARE(closer.seen, QStringLiteral("FontSourcesWin"));
    };
    QCOMPARE(m_window->windowTitle(), summary);

    auto *name = child<QLineEdit>(m_window.get(), "lineEdit_fontName");
    if (change == "name") {
        name->setText("otherFont");
    } else if (change == "name back") {
        name->setText("otherFont");
        name->setText("boxFont");
    } else if (change == "height") {
        auto *height = child<QSpinBox>(m_window.get(), "spin_fontH");
        // One less than the present value, whatever the font made it, so the setting really
        // differs.
        height->setValue(height->value() - 1);
    } else if (change == "offset") {
        child<QSpinBox>(m_window.get(), "spin_vh")->setValue(3);
    } else if (change == "bpp") {
        child<QComboBox>(m_window.get(), "combo_bpp")->setCurrentIndex(2);
    } else if (change == "type") {
        child<QComboBox>(m_window.get(), "combo_type")->setCurrentIndex(1);
    } else if (change == "ascii") {
        child<QCheckBox>(m_window.get(), "check_ascii")->setChecked(false);
    } else if (change == "text") {
        child<QPlainTextEdit>(m_window.get(), "pte_input")->appendPlainText("C");
    } else if (change == "font") {
        // The answer must be waiting before the click, which does not return while the font dialog
        // is open.
        answerFontDialog(QFont("DejaVu Serif", 15));
        child<QPushButton>(m_window.get(), "btn_font")->click();
    } else if (change == "font file") {
        QVERIFY(m_window->loadMainFontFile(
            QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf")));
    } else if (change == "font file copy") {
        QVERIFY(m_window->loadMainFontFile(copy));
    } else if (change == "sources" || change == "sources kept") {
        FontSource digits;
        QVERIFY(parseFontSourceText(QStringLiteral("family=DejaVu Sans,chars=0123456789"), digits));
        // The "kept" row accepts the dialog with an empty table, the same as at the start.
        // Pressing OK alone must not count as a change.
        setSources(change == "sources" ? QVector<FontSource> { digits } : QVector<FontSource>());
    } else if (change == "pixels") {
        child<QSpinBox>(m_window.get(), "spin_fontPixel")->setValue(20);
    } else if (change == "read function") {
        ModalCloser closer([](QWidget *dialog) {
            child<QLineEdit>(dialog, "edit_fun")->setText("rd(g_font_buf, offset, size);");
            dialog->close();
        });
        m_window->findChild<QAction *>("action_extFun")->trigger();
        QCOMPARE(closer.seen, QStringLiteral("ExtFun"));
    }
    QCOMPARE(m_window->windowTitle(),
             changed ? summary + QStringLiteral(" | 设置已更改/settings changed since") : summary);

    // "保存" writes a file made before a change of its settings only once the user says so; the
    // question names what the file was made with. An edit of the input alone asks nothing.
    const bool asked = changed && change != "text";
    const QString saved = path("saved.c");
    // First the answer is no: the question must come exactly when expected, and the file must not
    // appear. Where nothing is asked, the same save goes through at once.
    m_replace = false;
    saveTo(saved);
    QCOMPARE(m_questions.size(), asked ? 1 : 0);
    QCOMPARE(QFile::exists(saved), !asked);
    if (asked) {
        QVERIFY2(m_questions.first().contains(QStringLiteral("boxFont | 内部字体")),
                 qPrintable(m_questions.first()));
        m_replace = true;
        // The same save with the answer yes, which shows that the earlier refusal had no lasting
        // effect.
        saveTo(saved);
        QVERIFY(QFile::exists(saved));
    }
}

// "复制" puts the box's text on the clipboard; with nothing in the box, what the user copied
// before stays there.
void TestOutput::copy_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("clipboard");

    QTest::newRow("generated text") << generatedText << generatedText;
    QTest::newRow("empty output box") << QString() << QStringLiteral("earlier");
}

void TestOutput::copy()
{
    QFETCH(QString, output);
    QFETCH(QString, clipboard);

    // Put there first so that the empty row can tell "left alone" from "emptied".
    QGuiApplication::clipboard()->setText("earlier");
    child<QPlainTextEdit>(m_window.get(), "tb_output")->setPlainText(output);
    child<QPushButton>(m_window.get(), "btn_copy")->click();
    QCOMPARE(QGuiApplication::clipboard()->text(QClipboard::Clipboard), clipboard);
}

void TestOutput::conversionFont_data()
{
    QTest::addColumn<int>("bppIndex");
    QTest::addColumn<bool>("choose");
    // Depends on the bit depth and not on whether a font was chosen: the cancelled row at 1 bpp
    // expects it too.
    QTest::addColumn<bool>("noAntialias");

    QTest::newRow("chosen at 1 bpp") << 0 << true << true;
    QTest::newRow("chosen at 2 bpp") << 1 << true << false;
    QTest::newRow("chosen at 4 bpp") << 2 << true << false;
    QTest::newRow("cancelled at 1 bpp") << 0 << false << true;
}

void TestOutput::conversionFont()
{
    QFETCH(int, bppIndex);
    QFETCH(bool, choose);
    QFETCH(bool, noAntialias);

    auto *input = child<QPlainTextEdit>(m_window.get(), "pte_input");
    child<QComboBox>(m_window.get(), "combo_bpp")->setCurrentIndex(bppIndex);
    const QFont before = input->font();
    const QFont chosen("DejaVu Serif", 15);
    answerFontDialog(choose ? std::optional<QFont>(chosen) : std::nullopt);
    child<QPushButton>(m_window.get(), "btn_font")->click();

    const QFont font = input->font();
    QCOMPARE(font.family(), choose ? chosen.family() : before.family());
    QCOMPARE(font.pointSize(), choose ? chosen.pointSize() : before.pointSize());
    // The window's record must follow the input box's font in both cases, so these lines hold
    // after a cancelled dialog as well.
    QCOMPARE(m_window->settings().FontFamily, font.family());
    QCOMPARE(m_window->settings().FontStyle, font.styleName());
    QCOMPARE(m_window->settings().FontPoint, font.pointSize());
    // Switching off smoothing concerns the drawing of glyphs, so the flag may sit on the preview's
    // font below but not on the box the user types in.
    QVERIFY(!(font.styleStrategy() & QFont::NoAntialias));

    const QFont drawn = child<QLabel>(m_window.get(), "label_img")->font();
    QCOMPARE(drawn.family(), font.family());
    QCOMPARE(drawn.pointSize(), font.pointSize());
    QCOMPARE(bool(drawn.styleStrategy() & QFont::NoAntialias), noAntialias);
    // Choosing a font changes the record in memory only; no settings file is written for it.
    QVERIFY(!QFileInfo::exists("./config.ini"));
}

void TestOutput::outputFont_data()
{
    QTest::addColumn<bool>("choose");

    QTest::newRow("chosen") << true;
    QTest::newRow("cancelled") << false;
}

void TestOutput::outputFont()
{
    QFETCH(bool, choose);

    auto *output = child<QPlainTextEdit>(m_window.get(), "tb_output");
    const QFont before = output->font();
    const QFont inputBefore = child<QPlainTextEdit>(m_window.get(), "pte_input")->font();
    const QFont chosen("DejaVu Sans Mono", 17);
    answerFontDialog(choose ? std::optional<QFont>(chosen) : std::nullopt);
    m_window->findChild<QAction *>("action_outfont")->trigger();

    QCOMPARE(output->font().family(), choose ? chosen.family() : before.family());
    QCOMPARE(output->font().pointSize(), choose ? chosen.pointSize() : before.pointSize());
    // The font of the output box is for reading alone. If it leaked into the input box, it would
    // change the next conversion.
    QCOMPARE(child<QPlainTextEdit>(m_window.get(), "pte_input")->font(), inputBefore);
    // A fresh record supplies the default family, so this shows that the choice was not stored as
    // the conversion font.
    QCOMPARE(m_window->settings().FontFamily, SettingsRecord().FontFamily);
    QVERIFY(!QFileInfo::exists("./config.ini"));
}

// Supplies main() with a QApplication, which the widgets and the clipboard need. The include after
// it is required because the class with Q_OBJECT is defined in a source file.
QTEST_MAIN(TestOutput)
#include "tst_output.moc"
