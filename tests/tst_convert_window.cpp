// The window's conversion command: output box, preview label, progress, refusals and cancel.
#include "app/mainwindow.h"
#include "fontsource/fontsourcewriter.h"
#include "testsupport.h"

#include <QtTest>
#include <QtWidgets>

class TestConvertWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void outputIsTheGeneratedFile_data();
    void outputIsTheGeneratedFile();
    void previewLabelShowsLastCharacter();
    void progressDialogTexts();
    void cancelLeavesOutputUntouched();
    void refusals_data();
    void refusals();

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
    auto *output = child<QTextBrowser>(m_window, "tb_output");
    QCOMPARE(output->toPlainText(), expected.text);
    QVERIFY(!output->isUndoRedoEnabled());
    QVERIFY(m_messages.isEmpty());
    QVERIFY(QFileInfo::exists(QStringLiteral("config.ini")));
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

void TestConvertWindow::cancelLeavesOutputUntouched()
{
    auto *output = child<QTextBrowser>(m_window, "tb_output");
    output->setPlainText(QStringLiteral("previous text"));
    setInput(hanziRange());
    child<QSpinBox>(m_window, "spin_fontH")->setValue(20);
    QTimer::singleShot(0, this, [this] {
        if (auto *dialog = m_window->findChild<QProgressDialog *>())
            dialog->cancel();
    });
    convert();
    QCOMPARE(output->toPlainText(), QStringLiteral("previous text"));
    QVERIFY(m_messages.isEmpty());
    // The controls are still captured and saved.
    QVERIFY(QFileInfo::exists(QStringLiteral("config.ini")));
    QCOMPARE(m_window->settings().FontHeight, 20);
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

    auto *output = child<QTextBrowser>(m_window, "tb_output");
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

QTEST_MAIN(TestConvertWindow)
#include "tst_convert_window.moc"
