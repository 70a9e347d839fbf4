// The window's font sources: the dialog adds a file source and counts what each font gives, the
// preview draws the characters from it and frames them, the settings survive a restart, fonts
// that are gone are reported at start, and a font file becomes the main font.
#include "fontsourceswin.h"
#include "previewwin.h"
#include "testsupport.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

namespace {

const QString AwesomeFile = QStringLiteral("/usr/share/fonts/truetype/font-awesome/fontawesome-webfont.ttf");
const QString BitmapSongFile = QStringLiteral("/usr/share/fonts/X11/misc/wenquanyi_9pt.pcf");

// The input box's text: hanzi of the main font and three icons it lacks.
const QString Input = QStringLiteral("中文\uf015\uf240\uf001");

// Runs "设置" → "字体来源..." and lets act work on the dialog before it is accepted.
QString runSourcesDialog(MainWindow &window, const std::function<void(FontSourcesWin &)> &act)
{
    ModalCloser closer([&act](QWidget *modal) {
        auto *dialog = qobject_cast<FontSourcesWin *>(modal);
        if (!dialog)
            return;
        act(*dialog);
        dialog->accept();
    });
    child<QAction>(&window, QStringLiteral("action_fontSources"))->trigger();
    return closer.seen;
}

} // namespace

class TestWindowSources : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void dialogAddsAFileSourceThePreviewShowsIt();
    void goneFontsAreReportedAtStart();
    void fontFileBecomesTheMainFont();
    void listedCharactersTheInputLacks();

private:
    std::unique_ptr<WorkingFolder> m_folder;
    std::unique_ptr<MainWindow> m_window;
    QVector<CapturedMessage> m_messages;

    void startWindow();
};

void TestWindowSources::init()
{
    m_folder = std::make_unique<WorkingFolder>();
    QVERIFY(m_folder->isValid());
    m_messages.clear();
}

void TestWindowSources::cleanup()
{
    m_window.reset();
    m_folder.reset();
}

void TestWindowSources::startWindow()
{
    m_window.reset();
    m_window = std::make_unique<MainWindow>();
    captureMessages(*m_window, m_messages);
    QCoreApplication::processEvents(); // the start-up report comes at the first turn
}

void TestWindowSources::dialogAddsAFileSourceThePreviewShowsIt()
{
    startWindow();
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    font.setPointSize(12);
    child<QPlainTextEdit>(m_window.get(), QStringLiteral("pte_input"))->setFont(font);
    child<QPlainTextEdit>(m_window.get(), QStringLiteral("pte_input"))->setPlainText(Input);

    QStringList gives;
    QString missing;
    const QString seen = runSourcesDialog(*m_window, [&](FontSourcesWin &dialog) {
        QCOMPARE(dialog.givesTexts().size(), 1); // the main font's row
        dialog.addFileSource(AwesomeFile);
        gives = dialog.givesTexts();
        missing = dialog.missingText();
    });
    QCOMPARE(seen, QStringLiteral("FontSourcesWin"));
    // The main font gives the hanzi and the ASCII block (U+007F aside), the icon font the icons.
    QCOMPARE(gives, (QStringList { QStringLiteral("97个字符"), QStringLiteral("3个字符") }));
    QVERIFY2(missing.startsWith(QStringLiteral("输入的每个字符都有字体提供")), qPrintable(missing));
    QCOMPARE(m_window->settings().FontSources.size(), 1);
    QCOMPARE(m_window->settings().FontSources.first().file, AwesomeFile);

    // The preview draws the icons from the source and frames them in its colour.
    child<QAction>(m_window.get(), QStringLiteral("action_preview"))->trigger();
    auto *preview = child<PreviewWin>(m_window.get(), QStringLiteral("PreviewWin"));
    if (!preview)
        preview = m_window->findChild<PreviewWin *>();
    QVERIFY(preview);
    preview->setSampleText(Input);
    preview->setZoom(1);
    preview->setShowsSources(true);
    const QImage picture = preview->picture();
    const PreviewGlyph *icon = preview->glyphs().glyph(QChar(0xf015));
    QVERIFY(icon);
    QCOMPARE(icon->source, 0);
    QVERIFY(!icon->missing);
    QCOMPARE(preview->glyphs().glyph(QChar(0x4e2d))->source, -1);
    QVERIFY(preview->sourcesLegend().contains(QStringLiteral("fontawesome-webfont.ttf")));
    // The first icon's frame: its cell starts after the two hanzi.
    const int iconX = preview->glyphs().glyph(QChar(0x4e2d))->advance
        + preview->glyphs().glyph(QChar(0x6587))->advance;
    QCOMPARE(picture.pixel(iconX, 0), sourceFrameColor(0));
    preview->setShowsSources(false);
    QVERIFY(preview->picture().pixel(iconX, 0) != sourceFrameColor(0));

    // A conversion draws the icons from the source and saves the settings.
    child<QPushButton>(m_window.get(), QStringLiteral("btn_convert"))->click();
    const QString output = child<QPlainTextEdit>(m_window.get(), QStringLiteral("tb_output"))->toPlainText();
    QVERIFY(output.contains(QStringLiteral("/* \uf015 from fontawesome-webfont.ttf */")));
    QVERIFY(output.contains(QStringLiteral(" * 1: fontawesome-webfont.ttf, Regular, 12pt, offset 0, "
                                           "fill: 3 characters")));
    QVERIFY(readAll(m_folder->filePath(QStringLiteral("config.ini"))).contains("\"FontSources\""));

    // After a restart the source is there again, and the preview still draws from it.
    startWindow();
    QCOMPARE(m_window->settings().FontSources.size(), 1);
    QVERIFY(m_window->settings().FontSources.first() == FontSource(
                [] { FontSource s; s.file = AwesomeFile; return s; }()));
    QVERIFY(m_messages.isEmpty());
    child<QPlainTextEdit>(m_window.get(), QStringLiteral("pte_input"))->setPlainText(Input);
    child<QAction>(m_window.get(), QStringLiteral("action_preview"))->trigger();
    preview = m_window->findChild<PreviewWin *>();
    QVERIFY(preview);
    preview->setSampleText(Input);
    preview->picture();
    QCOMPARE(preview->glyphs().glyph(QChar(0xf240))->source, 0);
}

void TestWindowSources::goneFontsAreReportedAtStart()
{
    QVERIFY(writeAll(m_folder->filePath(QStringLiteral("config.ini")),
                     "{\"FontFile\": \"/nonexistent/main.ttf\", \"FontSources\": ["
                     "{\"File\": \"/nonexistent/icons.ttf\", \"Rule\": \"fill\"},"
                     "{\"Family\": \"No Such Family 42\", \"Rule\": \"override\"}]}"));
    startWindow();
    QCOMPARE(m_messages.size(), 1);
    const QString text = m_messages.first().text;
    QVERIFY2(text.contains(QStringLiteral("/nonexistent/main.ttf")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Font source 1 (icons.ttf")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Font source 2 (No Such Family 42")), qPrintable(text));
    // Nothing is dropped: the settings keep both sources and the file.
    QCOMPARE(m_window->settings().FontSources.size(), 2);
    QCOMPARE(m_window->settings().FontFile, QStringLiteral("/nonexistent/main.ttf"));
}

void TestWindowSources::fontFileBecomesTheMainFont()
{
    startWindow();
    m_window->setFontFileProvider([] { return BitmapSongFile; });
    child<QAction>(m_window.get(), QStringLiteral("action_loadFontFile"))->trigger();
    QVERIFY(m_messages.isEmpty());
    QCOMPARE(m_window->settings().FontFile, BitmapSongFile);
    QCOMPARE(m_window->conversionRequest().font.family(), QStringLiteral("WenQuanYi Bitmap Song"));
    QCOMPARE(m_window->conversionRequest().fontFile, BitmapSongFile);

    child<QPlainTextEdit>(m_window.get(), QStringLiteral("pte_input"))->setPlainText(QStringLiteral("中文"));
    child<QPushButton>(m_window.get(), QStringLiteral("btn_convert"))->click();
    startWindow();
    QCOMPARE(m_window->settings().FontFile, BitmapSongFile);
    QCOMPARE(m_window->conversionRequest().font.family(), QStringLiteral("WenQuanYi Bitmap Song"));
    QVERIFY(m_messages.isEmpty());

    m_window->setFontFileProvider([] { return QStringLiteral("/nonexistent/x.ttf"); });
    child<QAction>(m_window.get(), QStringLiteral("action_loadFontFile"))->trigger();
    QCOMPARE(m_messages.size(), 1);
    QVERIFY(m_messages.first().text.contains(QStringLiteral("does not exist")));
    QCOMPARE(m_window->settings().FontFile, BitmapSongFile);
}

// A source whose listed characters are not in the input gives none of them: the dialog says how
// many of them its font could give and adds them to the input on request.
void TestWindowSources::listedCharactersTheInputLacks()
{
    startWindow();
    auto *input = child<QPlainTextEdit>(m_window.get(), QStringLiteral("pte_input"));
    input->setPlainText(QStringLiteral("中文\uf015"));

    QStringList gives, givesAfter;
    QString lacking, lackingAfter, lackingCharacters;
    bool buttonShown = false;
    const QString seen = runSourcesDialog(*m_window, [&](FontSourcesWin &dialog) {
        QVERIFY(dialog.lackingText().isEmpty());
        FontSource icons;
        icons.file = AwesomeFile;
        // U+F015 is in the input; U+F240 and U+F001 are not; U+F0FF is not in the font.
        icons.characters = QStringLiteral("U+F240 U+F015 U+F001 U+F0FF");
        icons.rule = FontSource::Rule::Override;
        dialog.setSources({ icons });
        gives = dialog.givesTexts();
        lacking = dialog.lackingText();
        lackingCharacters = dialog.lackingCharacters();
        auto *add = child<QPushButton>(&dialog, QStringLiteral("btn_addLacking"));
        QVERIFY(add);
        buttonShown = !add->isHidden();
        add->click();
        givesAfter = dialog.givesTexts();
        lackingAfter = dialog.lackingText();
    });
    QCOMPARE(seen, QStringLiteral("FontSourcesWin"));
    QCOMPARE(gives.value(1), QStringLiteral("1个字符"));
    QVERIFY2(lacking.startsWith(QStringLiteral("列出的字符中有2个不在输入中")), qPrintable(lacking));
    QVERIFY2(lacking.contains(QStringLiteral("来源1 fontawesome-webfont.ttf：2个")), qPrintable(lacking));
    QVERIFY2(lacking.contains(QStringLiteral("U+F240")) && lacking.contains(QStringLiteral("U+F001"))
                 && !lacking.contains(QStringLiteral("U+F0FF")),
             qPrintable(lacking));
    QCOMPARE(lackingCharacters, QStringLiteral("\uf240\uf001"));
    QVERIFY(buttonShown);
    // Added: the source gives them, and the input box holds them.
    QCOMPARE(givesAfter.value(1), QStringLiteral("3个字符"));
    QVERIFY(lackingAfter.isEmpty());
    QCOMPARE(input->toPlainText(), QStringLiteral("中文\uf015\n\uf240\uf001"));
}

QTEST_MAIN(TestWindowSources)
#include "tst_window_sources.moc"
