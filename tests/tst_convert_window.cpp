// The window's conversion command: output box, preview label, progress, refusals and cancel.
#include "conversiondriver.h"
#include "externalwriter.h"
#include "mainwindow.h"
#include "programrun.h"
#include "testsupport.h"

#include "glyphrenderer.h"
#include "glyphsampler.h"
#include "roundtripexpect.h"

#include <QtTest>
#include <QtWidgets>

#include <functional>


namespace {

// Where a conversion is when the test acts: drawing the glyphs or building the output box.
enum class Phase { Drawing, Building };
// How the test cancels: not at all, the dialog's button, Escape, the title bar's close button.
enum class CancelBy { None, Button, Escape, CloseButton };

// 20998 as "20,998".
QString withCommas(int value)
{
    return value < 1000 ? QString::number(value)
                        : withCommas(value / 1000)
            + QStringLiteral(",%1").arg(value % 1000, 3, 10, QLatin1Char('0'));
}

} // namespace

Q_DECLARE_METATYPE(Phase)
Q_DECLARE_METATYPE(CancelBy)

class TestConvertWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void outputIsTheGeneratedFile_data();
    void outputIsTheGeneratedFile();
    void outputBoxHoldsTheWholeFile();
    void previewLabelShowsLastCharacter();
    void progressDialogTexts();
    void cancel_data();
    void cancel();
    void secondClickDoesNothing();
    void copyAndSaveAroundCancel_data();
    void copyAndSaveAroundCancel();
    void glyphPassCancelFileRoundTrips();
    void refusals_data();
    void refusals();
    void refusalHasNoProgressDialog_data();
    void refusalHasNoProgressDialog();
    void partialFileIsMarked();
    void closeWhileConverting_data();
    void closeWhileConverting();

private:
    void convert() { child<QPushButton>(m_window, "btn_convert")->click(); }
    void setInput(const QString &text)
    {
        child<QPlainTextEdit>(m_window, "pte_input")->setPlainText(text);
    }
    void setConversionFont(int pointSize)
    {
        QFont font(QStringLiteral("WenQuanYi Micro Hei"));
        font.setPointSize(pointSize);
        child<QPlainTextEdit>(m_window, "pte_input")->setFont(font);
    }

    // Runs a conversion and, once its progress dialog is in the given phase, calls during and
    // then cancels the way given (nothing for None). Returns whether the phase was reached.
    bool convertAndCancel(Phase phase, CancelBy by, const std::function<void()> &during = {});
    // The number of characters the last conversion drew, from the preview label.
    int drawnCharacters() const;

    WorkingFolder *m_folder = nullptr;
    MainWindow *m_window = nullptr;
    QVector<CapturedMessage> m_messages;
};

void TestConvertWindow::init()
{
    m_folder = new WorkingFolder;
    QVERIFY(m_folder->isValid());
    m_window = new MainWindow;
    m_messages.clear();
    captureMessages(*m_window, m_messages);
    setConversionFont(12);
}

void TestConvertWindow::cleanup()
{
    delete m_window;
    m_window = nullptr;
    delete m_folder;
    m_folder = nullptr;
}

void TestConvertWindow::outputIsTheGeneratedFile_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("ascii");
    QTest::addColumn<int>("bppIndex");

    QTest::newRow("ascii only, 1 bpp") << QString() << true << 0;
    QTest::newRow("hanzi and a line break, 4 bpp") << QStringLiteral("中文\n字模") << true << 2;
    QTest::newRow("no ascii block, 2 bpp") << QStringLiteral("A中<b>&amp;") << false << 1;
    QTest::newRow("many lines, several chunks")
        << QString([] {
               QString text;
               for (ushort code = 0x4e00; code < 0x4e00 + 400; ++code)
                   text.append(QChar(code));
               return text;
           }())
        << true << 2;
}

void TestConvertWindow::outputIsTheGeneratedFile()
{
    QFETCH(QString, input);
    QFETCH(bool, ascii);
    QFETCH(int, bppIndex);
    setInput(input);
    child<QCheckBox>(m_window, "check_ascii")->setChecked(ascii);
    child<QComboBox>(m_window, "combo_bpp")->setCurrentIndex(bppIndex);

    const ConversionResult expected = writeFontSource(m_window->conversionRequest());
    QCOMPARE(expected.status, ConversionResult::Status::Done);
    convert();
    auto *output = child<QPlainTextEdit>(m_window, "tb_output");
    QCOMPARE(output->toPlainText(), expected.text);
    QVERIFY(!output->isUndoRedoEnabled());
    QVERIFY(m_messages.isEmpty());
    QVERIFY(QFileInfo::exists(QStringLiteral("config.ini")));
}

// The box takes a long file in blocks of several lines; what the user scrolls through, selects
// and copies from it is still the file line for line, and typing does not change it.
void TestConvertWindow::outputBoxHoldsTheWholeFile()
{
    QString input;
    for (ushort code = 0x4e00; code < 0x4e00 + 400; ++code)
        input.append(QChar(code));
    setInput(input);
    const ConversionResult expected = writeFontSource(m_window->conversionRequest());
    const int lines = expected.text.count(QLatin1Char('\n')) + 1;
    m_window->resize(900, 700);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    convert();

    auto *output = child<QPlainTextEdit>(m_window, "tb_output");
    QVERIFY(output->isReadOnly());
    QVERIFY(output->textInteractionFlags() & Qt::TextSelectableByMouse);
    QVERIFY(output->textInteractionFlags() & Qt::TextSelectableByKeyboard);
    QVERIFY(output->document()->blockCount() < lines); // several lines to a block
    // The scroll bar spans every line, also after the box was laid out anew at another width.
    for (int width : { 900, 1200, 700 }) {
        m_window->resize(width, 700);
        QCoreApplication::processEvents();
        QCOMPARE(output->document()->lineCount(), lines);
        const int shown = output->viewport()->height() / output->fontMetrics().lineSpacing();
        QVERIFY2(output->verticalScrollBar()->maximum() >= lines - shown - 2,
                 qPrintable(QString::number(output->verticalScrollBar()->maximum())));
    }
    output->setFocus();
    QTest::keyClick(output, Qt::Key_X);
    QTest::keyClick(output, Qt::Key_A, Qt::ControlModifier);
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(output, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), expected.text);
    QCOMPARE(output->toPlainText(), expected.text);
}

void TestConvertWindow::previewLabelShowsLastCharacter()
{
    setInput(QStringLiteral("中文"));
    child<QComboBox>(m_window, "combo_bpp")->setCurrentIndex(0);
    convert();
    auto *label = child<QLabel>(m_window, "label_img");
    const QFont font = child<QPlainTextEdit>(m_window, "pte_input")->font();
    const QFontMetrics metrics(font);
    QCOMPARE(label->text(), QStringLiteral("文"));
    QCOMPARE(label->size(), QSize(metrics.horizontalAdvance(QStringLiteral("文")), metrics.height()));
    QCOMPARE(label->font().styleStrategy(), QFont::NoAntialias);
    QCOMPARE(label->font().family(), font.family());

    child<QComboBox>(m_window, "combo_bpp")->setCurrentIndex(2);
    convert();
    QVERIFY(label->font().styleStrategy() != QFont::NoAntialias);
}

void TestConvertWindow::progressDialogTexts()
{
    setInput(hanziRange());
    QString title, label, cancel;
    bool visible = false;
    QTimer::singleShot(0, this, [&] {
        auto *dialog = m_window->findChild<QProgressDialog *>();
        QVERIFY(dialog);
        visible = dialog->isVisible();
        title = dialog->windowTitle();
        label = dialog->labelText();
        if (auto *button = dialog->findChild<QPushButton *>())
            cancel = button->text();
        dialog->cancel();
    });
    convert();
    QVERIFY(visible);
    QCOMPARE(title, QStringLiteral("正在转换/Convert..."));
    QCOMPARE(label, QStringLiteral("等待中/Wait..."));
    QCOMPARE(cancel, QStringLiteral("取消/cancel"));
    QVERIFY(!m_window->findChild<QProgressDialog *>()); // gone with the conversion
}

bool TestConvertWindow::convertAndCancel(Phase phase, CancelBy by,
                                         const std::function<void()> &during)
{
    const int total = conversionCharacters(m_window->conversionRequest().text,
                                           child<QCheckBox>(m_window, "check_ascii")->isChecked())
                          .size();
    bool reached = false;
    QTimer watch;
    watch.setInterval(0);
    connect(&watch, &QTimer::timeout, this, [&] {
        auto *dialog = m_window->findChild<QProgressDialog *>();
        if (reached || !dialog || !dialog->isVisible())
            return;
        // The bar gives the glyph pass one step per character, then goes on while the box's
        // document is built.
        const int value = dialog->value();
        if (phase == Phase::Drawing ? value <= 0 || value >= total : value < total)
            return;
        reached = true;
        if (during)
            during();
        switch (by) {
        case CancelBy::None:
            break;
        case CancelBy::Button:
            dialog->findChild<QPushButton *>()->click();
            break;
        case CancelBy::Escape:
            QTest::keyClick(dialog, Qt::Key_Escape);
            break;
        case CancelBy::CloseButton: // what the title bar's button sends
            dialog->close();
            break;
        }
    });
    watch.start();
    convert();
    return reached;
}

int TestConvertWindow::drawnCharacters() const
{
    const QString characters = conversionCharacters(
        m_window->conversionRequest().text, child<QCheckBox>(m_window, "check_ascii")->isChecked());
    return characters.indexOf(child<QLabel>(m_window, "label_img")->text()) + 1;
}

// A cancel in the glyph pass ends the file after the characters drawn so far, and that file goes
// into the box; a cancel while the box's document is built keeps the box's previous file. Either
// way the window took no input meanwhile, no message box asks for a click, a line in the status
// bar says what the box holds until the next whole file replaces it, and the controls are
// captured and saved afterwards.
void TestConvertWindow::cancel_data()
{
    QTest::addColumn<Phase>("phase");
    QTest::addColumn<CancelBy>("by");
    QTest::addColumn<QString>("previous"); // what the box holds before

    const QString previous = QStringLiteral("previous text");
    QTest::newRow("drawing, cancel button") << Phase::Drawing << CancelBy::Button << previous;
    QTest::newRow("drawing, Escape") << Phase::Drawing << CancelBy::Escape << previous;
    QTest::newRow("drawing, close button") << Phase::Drawing << CancelBy::CloseButton << previous;
    QTest::newRow("building, cancel button") << Phase::Building << CancelBy::Button << previous;
    QTest::newRow("building, Escape") << Phase::Building << CancelBy::Escape << previous;
    QTest::newRow("building, close button") << Phase::Building << CancelBy::CloseButton << previous;
    QTest::newRow("building, empty box before") << Phase::Building << CancelBy::Button << QString();
}

void TestConvertWindow::cancel()
{
    QFETCH(Phase, phase);
    QFETCH(CancelBy, by);
    QFETCH(QString, previous);

    auto *output = child<QPlainTextEdit>(m_window, "tb_output");
    auto *input = child<QPlainTextEdit>(m_window, "pte_input");
    output->setPlainText(previous);
    child<QLabel>(m_window, "label_img")->setText(QStringLiteral("x"));
    setInput(hanziRange());
    child<QSpinBox>(m_window, "spin_fontH")->setValue(20);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));

    // Input through the window system, as a user's: a click on "清空" and typing into the input
    // box must not reach the window while the conversion runs.
    const auto tryInput = [this, input] {
        QWindow *window = m_window->windowHandle();
        auto *clear = child<QPushButton>(m_window, "btn_clrText");
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
                          clear->mapTo(m_window, clear->rect().center()));
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
                          input->mapTo(m_window, input->rect().center()));
        QTest::keyClick(window, Qt::Key_A);
    };
    QVERIFY(convertAndCancel(phase, by, tryInput));

    QVERIFY(!m_window->findChild<QProgressDialog *>());
    QCOMPARE(input->toPlainText(), hanziRange());
    QVERIFY(m_messages.isEmpty());
    const auto *note = m_window->findChild<QLabel *>(QStringLiteral("label_cancelled"));
    QVERIFY(note && note->isVisible());
    if (phase == Phase::Building) {
        QCOMPARE(output->toPlainText(), previous);
        QCOMPARE(child<QLabel>(m_window, "label_img")->text(), QStringLiteral("x"));
        QCOMPARE(note->text(),
            previous.isEmpty()
                ? QStringLiteral("已取消：没有生成文件/Cancelled: no file was made")
                : QStringLiteral("已取消：输出框保留上一次的结果/Cancelled: the output box "
                                 "keeps the previous file"));
    } else {
        const int drawn = drawnCharacters();
        const int total = conversionCharacters(hanziRange(), true).size();
        QVERIFY2(drawn > 0 && drawn < total, qPrintable(QString::number(drawn)));
        const ConversionResult expected = writeFontSource(
            m_window->conversionRequest(), [drawn](int position, int) { return position < drawn; });
        QCOMPARE(expected.drawn, drawn);
        QCOMPARE(output->toPlainText(), expected.text);
        QCOMPARE(note->text(),
            QStringLiteral("已取消：输出框中的文件只含前%1个字符（共%2个）/"
                           "Cancelled: the file in the output box holds the "
                           "first %3 of %4 characters")
                .arg(drawn)
                .arg(total)
                .arg(withCommas(drawn), withCommas(total)));
    }
    QVERIFY(QFileInfo::exists(QStringLiteral("config.ini")));
    QCOMPARE(m_window->settings().FontHeight, 20);

    // A whole file in the box ends what the line said.
    setInput(QStringLiteral("中"));
    convert();
    QCOMPARE(output->toPlainText(), writeFontSource(m_window->conversionRequest()).text);
    QCOMPARE(note->text(), QString());
}

// "开始转换" clicked again while a conversion runs (in code, which modality does not stop) does
// nothing: the box ends with the one file of the first conversion.
void TestConvertWindow::secondClickDoesNothing()
{
    setInput(hanziRange());
    child<QComboBox>(m_window, "combo_bpp")->setCurrentIndex(0);
    const ConversionResult expected = writeFontSource(m_window->conversionRequest());
    int dialogs = 0;
    bool returnedAtOnce = false;
    // Set by a call queued before the second click: a conversion started by that click would run
    // it, since a conversion takes the queued events while it draws.
    bool queuedCallRan = false;
    const auto clickAgain = [&] {
        auto *dialog = m_window->findChild<QProgressDialog *>();
        const int value = dialog->value();
        const QString box = child<QPlainTextEdit>(m_window, "tb_output")->toPlainText();
        queuedCallRan = false;
        QMetaObject::invokeMethod(
            this, [&queuedCallRan] { queuedCallRan = true; }, Qt::QueuedConnection);
        child<QPushButton>(m_window, "btn_convert")->click();
        returnedAtOnce = !queuedCallRan && dialog->value() == value
            && child<QPlainTextEdit>(m_window, "tb_output")->toPlainText() == box;
        dialogs = m_window->findChildren<QProgressDialog *>().size();
    };
    for (Phase phase : { Phase::Drawing, Phase::Building }) {
        child<QPlainTextEdit>(m_window, "tb_output")->clear();
        QVERIFY(convertAndCancel(phase, CancelBy::None, clickAgain));
        QVERIFY(returnedAtOnce);
        QCOMPARE(dialogs, 1);
        QCOMPARE(child<QPlainTextEdit>(m_window, "tb_output")->toPlainText(), expected.text);
    }
}

// "复制" and "保存" give one complete file whenever they are used: during the conversion (in code)
// the box's previous file, after a cancel the file the box then holds. The external type's flash
// image is saved with the text it belongs to.
void TestConvertWindow::copyAndSaveAroundCancel_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<Phase>("phase");

    QTest::newRow("internal, drawing") << int(FontType::Internal) << Phase::Drawing;
    QTest::newRow("internal, building") << int(FontType::Internal) << Phase::Building;
    QTest::newRow("external, drawing") << int(FontType::External) << Phase::Drawing;
    QTest::newRow("external, building") << int(FontType::External) << Phase::Building;
}

void TestConvertWindow::copyAndSaveAroundCancel()
{
    QFETCH(int, type);
    QFETCH(Phase, phase);

    if (type == int(FontType::External)) {
        ModalCloser closer([](QWidget *dialog) {
            child<QLineEdit>(dialog, "edit_fun")->setText("memcpy(g_font_buf,pFontAddr+offset,size);");
            dialog->close();
        });
        m_window->findChild<QAction *>("action_extFun")->trigger();
        QCOMPARE(closer.seen, QStringLiteral("ExtFun"));
    }
    child<QComboBox>(m_window, "combo_type")->setCurrentIndex(type);
    setInput(QStringLiteral("中文"));
    convert();
    const ConversionResult previous = writeFontSource(m_window->conversionRequest());
    QCOMPARE(child<QPlainTextEdit>(m_window, "tb_output")->toPlainText(), previous.text);

    QString saveName;
    m_window->setSaveNameProvider([&saveName](const QString &) { return saveName; });
    QClipboard *clipboard = QGuiApplication::clipboard();
    const auto copyAndSave = [&](const QString &name) {
        clipboard->clear();
        child<QPushButton>(m_window, "btn_copy")->click();
        saveName = m_folder->filePath(name + QStringLiteral(".c"));
        child<QPushButton>(m_window, "btn_save")->click();
    };
    const auto checkSaved = [&](const QString &name, const ConversionResult &file) {
        QCOMPARE(clipboard->text(), file.text);
        // The saved source's comments name the image saved beside it.
        const QString savedText = file.binary.isEmpty()
            ? file.text
            : withImageFileName(file.text, m_window->conversionRequest().fontName,
                                name + QStringLiteral(".bin"));
        QCOMPARE(QString::fromUtf8(readAll(m_folder->filePath(name + QStringLiteral(".c")))),
                 savedText);
        const QString image = m_folder->filePath(name + QStringLiteral(".bin"));
        QCOMPARE(QFileInfo::exists(image), !file.binary.isEmpty());
        QCOMPARE(readAll(image), file.binary);
    };

    setInput(hanziRange());
    QVERIFY(convertAndCancel(phase, CancelBy::Button,
                             [&] { copyAndSave(QStringLiteral("during")); }));
    checkSaved(QStringLiteral("during"), previous);

    {
        // A partial file is saved only once the user says so.
        ModalCloser closer([](QWidget *modal) {
            if (auto *box = qobject_cast<QMessageBox *>(modal))
                box->button(QMessageBox::Save)->click();
        });
        copyAndSave(QStringLiteral("after"));
        QCOMPARE(closer.seen,
                 phase == Phase::Drawing ? QStringLiteral("QMessageBox") : QString());
    }
    if (phase == Phase::Building) {
        checkSaved(QStringLiteral("after"), previous);
    } else {
        const int drawn = drawnCharacters();
        const ConversionResult partial = writeFontSource(
            m_window->conversionRequest(), [drawn](int position, int) { return position < drawn; });
        QVERIFY(partial.drawn > 96 && partial.drawn < 96 + hanziRange().size());
        checkSaved(QStringLiteral("after"), partial);
    }
    QVERIFY(m_messages.isEmpty());
}

// The file a glyph-pass cancel leaves in the box compiles and draws back every character drawn
// before the cancel; the others are not in it.
void TestConvertWindow::glyphPassCancelFileRoundTrips()
{
    const QString gcc = QStandardPaths::findExecutable(QStringLiteral("gcc"));
    if (gcc.isEmpty())
        QSKIP("gcc is not installed");
    const QString fixtures = QStringLiteral(FONTGEN_TEST_DATA "/roundtrip");
    child<QLineEdit>(m_window, "lineEdit_fontName")->setText(QStringLiteral("rtFont"));
    child<QComboBox>(m_window, "combo_bpp")->setCurrentIndex(2);
    setInput(hanziRange());
    QVERIFY(convertAndCancel(Phase::Drawing, CancelBy::Button));
    const int drawn = drawnCharacters();
    const QString characters = conversionCharacters(hanziRange(), true);
    QVERIFY(drawn > 96 && drawn < characters.size());

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(writeAll(dir.filePath(QStringLiteral("font.c")),
                     child<QPlainTextEdit>(m_window, "tb_output")->toPlainText().toUtf8()));
    // Every drawn character, and as many after the cancel.
    const int asked = qMin(characters.size(), 2 * drawn);
    QByteArray codes;
    for (int k = 0; k < asked; ++k)
        codes += QByteArray::number(characters.at(k).unicode(), 16) + '\n';
    QVERIFY(writeAll(dir.filePath(QStringLiteral("font.codes")), codes));

    const ProgramRun built = runProgram(gcc,
        { QStringLiteral("-std=c99"), QStringLiteral("-Wall"), QStringLiteral("-Werror"),
            QStringLiteral("-Wno-missing-braces"), QStringLiteral("-I") + fixtures,
            QStringLiteral("-DFONT_NAME=rtFont"), QStringLiteral("-o"), QStringLiteral("font"),
            QStringLiteral("font.c"), fixtures + QStringLiteral("/driver.c") },
        dir.path(), 300000, Channels::Merged);
    QVERIFY(built.ended);
    QVERIFY2(built.exitCode == 0, built.output.constData());
    const ProgramRun cells = runProgram(dir.filePath(QStringLiteral("font")),
        { QStringLiteral("font.codes") }, dir.path(), 60000, Channels::Merged);
    QVERIFY(cells.ended);
    QCOMPARE(cells.exitCode, 0);
    const QList<QByteArray> lines = cells.output.trimmed().split('\n');

    const QFont font = child<QPlainTextEdit>(m_window, "pte_input")->font();
    const QFontMetrics metrics(font);
    SampleParams params;
    params.bpp = 4;
    params.glyphHeight = m_window->conversionRequest().glyphHeight;
    params.coverage = m_window->conversionRequest().coverage;
    GlyphRenderer renderer(drawingFont(font, 4));
    QCOMPARE(lines.size(), 1 + asked);
    QCOMPARE(lines[0], "height " + QByteArray::number(metrics.height()));
    for (int k = 0; k < asked; ++k) {
        const QChar ch = characters.at(k);
        const QByteArray expected = k < drawn
            ? expectedLine(ch, renderer, metrics, params, metrics.height())
            : QByteArray::number(ch.unicode(), 16).rightJustified(4, '0') + " absent";
        QCOMPARE(lines[k + 1], expected);
    }
}

void TestConvertWindow::refusals_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("fontName");
    QTest::addColumn<int>("pointSize");
    QTest::addColumn<int>("glyphHeight");
    QTest::addColumn<bool>("ascii");
    QTest::addColumn<QString>("messagePart"); // empty: no message at all

    QTest::newRow("nothing to convert") << QString() << "myFont" << 12 << 999 << false << QString();
    QTest::newRow("only U+0000") << QString(QChar(0)) << "myFont" << 12 << 999 << false
                                 << QString();
    QTest::newRow("empty font name") << "A" << "" << 12 << 999 << true
                                     << "请输入字体名/Please Input Font Name";
    QTest::newRow("font height above 255") << "A" << "myFont" << 200 << 999 << false << "255";
    QTest::newRow("glyph width above 255") << "中" << "myFont" << 220 << 100 << false << "U+4E2D";
    // Refused, yet stored, so that the user sees the name again and corrects it.
    QTest::newRow("font name not a C identifier")
        << "A" << "my font" << 12 << 999 << true
        << "字体名“my font”不是C语言标识符";
    QTest::newRow("font name that injects code")
        << "A" << "x*/int y;/*" << 12 << 999 << true << "is not a C identifier";
    QTest::newRow("font name a C keyword") << "A" << "int" << 12 << 999 << true << "C keyword";
    QTest::newRow("font name the file uses")
        << "A" << "CreateFont" << 12 << 999 << true << "already uses";
    // The window holds the file twice while a conversion ends; a file the box cannot take is
    // refused before drawing, with its size, and left to the command line.
    QTest::newRow("file larger than the output box takes")
        << hanziRange() << "myFont" << 48 << 999 << true << "160 MB";
    QTest::newRow("pixel size the renderer does not draw")
        << "A" << "myFont" << 50000 << 10 << false << "66667";
}

void TestConvertWindow::refusals()
{
    QFETCH(QString, input);
    QFETCH(QString, fontName);
    QFETCH(int, pointSize);
    QFETCH(int, glyphHeight);
    QFETCH(bool, ascii);
    QFETCH(QString, messagePart);

    auto *output = child<QPlainTextEdit>(m_window, "tb_output");
    output->setPlainText(QStringLiteral("previous text"));
    setInput(input);
    setConversionFont(pointSize);
    child<QLineEdit>(m_window, "lineEdit_fontName")->setText(fontName);
    child<QSpinBox>(m_window, "spin_fontH")->setValue(glyphHeight);
    child<QCheckBox>(m_window, "check_ascii")->setChecked(ascii);
    convert();

    QCOMPARE(output->toPlainText(), QStringLiteral("previous text"));
    if (messagePart.isEmpty()) {
        QVERIFY(m_messages.isEmpty());
    } else {
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(m_messages[0].title, QStringLiteral("错误提示/Error"));
        QVERIFY2(m_messages[0].text.contains(messagePart), qPrintable(m_messages[0].text));
    }
    // Whatever the writer did, the controls are captured and saved.
    QCOMPARE(m_window->settings().FontName, fontName);
    QCOMPARE(m_window->settings().Ansi, ascii);
    QVERIFY(QFileInfo::exists(QStringLiteral("config.ini")));
}

// A conversion refused at "开始转换" shows its message with no progress dialog over or behind
// it, then or later.
void TestConvertWindow::refusalHasNoProgressDialog_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("fontName");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("pointSize");
    QTest::addColumn<QString>("messagePart");

    QTest::newRow("font name not a C identifier")
        << "A" << "my-font" << int(FontType::Internal) << 12 << "my-font";
    QTest::newRow("external type without a read function")
        << "A" << "myFont" << int(FontType::External) << 12 << "读取函数";
    QTest::newRow("file larger than the output box takes")
        << hanziRange() << "myFont" << int(FontType::Internal) << 48 << "160 MB";
}

void TestConvertWindow::refusalHasNoProgressDialog()
{
    QFETCH(QString, input);
    QFETCH(QString, fontName);
    QFETCH(int, type);
    QFETCH(int, pointSize);
    QFETCH(QString, messagePart);

    int dialogsAtMessage = -1;
    QString message;
    m_window->setMessageSink([&](QMessageBox::Icon, const QString &, const QString &text) {
        message = text;
        dialogsAtMessage = m_window->findChildren<QProgressDialog *>().size();
        QCoreApplication::processEvents(); // as a message box's own loop does
        dialogsAtMessage += m_window->findChildren<QProgressDialog *>().size();
    });
    m_window->show();
    setInput(input);
    setConversionFont(pointSize);
    child<QLineEdit>(m_window, "lineEdit_fontName")->setText(fontName);
    child<QComboBox>(m_window, "combo_type")->setCurrentIndex(type);
    convert();
    QVERIFY2(message.contains(messagePart), qPrintable(message));
    QCOMPARE(dialogsAtMessage, 0);
    QCoreApplication::processEvents();
    for (QWidget *widget : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<QProgressDialog *>(widget) || !widget->isVisible());
    QVERIFY(!m_window->findChild<QProgressDialog *>());
}

// A file cut short by a cancel says so in its header and in the window's title, and "保存" asks
// before it saves it; a whole file is saved without a question.
void TestConvertWindow::partialFileIsMarked()
{
    setInput(hanziRange());
    m_window->show();
    QVERIFY(convertAndCancel(Phase::Drawing, CancelBy::Button));
    const int drawn = drawnCharacters();
    const int total = conversionCharacters(hanziRange(), true).size();
    QVERIFY(drawn > 0 && drawn < total);
    const QString text = child<QPlainTextEdit>(m_window, "tb_output")->toPlainText();
    QCOMPARE(text.count(partialFileLine(drawn, total) + QLatin1Char('\n')), 1);
    QVERIFY2(m_window->windowTitle().contains(QStringLiteral(" | 已取消/cancelled")),
             qPrintable(m_window->windowTitle()));

    int asked = 0;
    m_window->setSaveNameProvider([&](const QString &) {
        ++asked;
        return m_folder->filePath(QStringLiteral("partial.c"));
    });
    QString question;
    const auto saveAnswering = [&](QMessageBox::StandardButton answer) {
        ModalCloser closer([&](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            if (!box)
                return;
            question = box->text();
            box->button(answer)->click();
        });
        child<QPushButton>(m_window, "btn_save")->click();
        return closer.seen;
    };
    QCOMPARE(saveAnswering(QMessageBox::Cancel), QStringLiteral("QMessageBox"));
    QVERIFY2(question.contains(withCommas(drawn)) && question.contains(withCommas(total)),
             qPrintable(question));
    QCOMPARE(asked, 0); // asked before the file dialog
    QVERIFY(!QFileInfo::exists(m_folder->filePath(QStringLiteral("partial.c"))));
    QCOMPARE(saveAnswering(QMessageBox::Save), QStringLiteral("QMessageBox"));
    QCOMPARE(asked, 1);
    QCOMPARE(QString::fromUtf8(readAll(m_folder->filePath(QStringLiteral("partial.c")))), text);

    // A whole file: no line, no mark, no question.
    setInput(QStringLiteral("中"));
    convert();
    QVERIFY(!child<QPlainTextEdit>(m_window, "tb_output")->toPlainText().contains(
        QStringLiteral("// Cancelled:")));
    QVERIFY(!m_window->windowTitle().contains(QStringLiteral("已取消")));
    QCOMPARE(saveAnswering(QMessageBox::Save), QString());
    QCOMPARE(asked, 2);
}

// Closing the window while a conversion runs asks; yes cancels the conversion and closes the
// window, no lets it run to its end. The window is not blocked by a modal dialog meanwhile, so
// that the window system's close button reaches it.
void TestConvertWindow::closeWhileConverting_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("cancel and close") << true;
    QTest::newRow("go on") << false;
}

void TestConvertWindow::closeWhileConverting()
{
    QFETCH(bool, yes);
    setInput(hanziRange());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    QString question;
    bool modalWindow = true;
    bool closedAtOnce = true;
    ModalCloser closer([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        if (!box)
            return;
        question = box->text();
        box->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
    });
    QVERIFY(convertAndCancel(Phase::Drawing, CancelBy::None, [&] {
        modalWindow = QGuiApplication::modalWindow() != nullptr;
        m_window->close();
        closedAtOnce = !m_window->isVisible();
    }));
    QVERIFY(!modalWindow);
    QVERIFY(!closedAtOnce);
    QCOMPARE(closer.seen, QStringLiteral("QMessageBox"));
    QVERIFY2(question.contains(QStringLiteral("Cancel it and close the window?")),
             qPrintable(question));
    QVERIFY(!m_window->findChild<QProgressDialog *>());
    QCOMPARE(m_window->isVisible(), !yes);
    const QString output = child<QPlainTextEdit>(m_window, "tb_output")->toPlainText();
    if (yes) {
        QVERIFY(output.contains(QStringLiteral("// Cancelled:")));
    } else {
        QCOMPARE(output, writeFontSource(m_window->conversionRequest()).text);
        // Closed when no conversion runs: no question.
        closer.seen.clear();
        m_window->close();
        QVERIFY(!m_window->isVisible());
    }
    QVERIFY(QFileInfo::exists(QStringLiteral("config.ini")));
}

QTEST_MAIN(TestConvertWindow)
#include "tst_convert_window.moc"
