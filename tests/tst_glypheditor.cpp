// The glyph editor in the window: the drawn cell it starts from, painting, undo and redo, the
// width and a move, "恢复原字形", the save of the edits file and the settings key it sets, a
// restart that converts with the edit (the command line giving the same bytes), the question
// about unsaved edits, and edits made for another height or bpp.
#include "mainwindow.h"
#include "glyphpass.h"
#include "previewpicture.h"
#include "glypheditwin.h"
#include "previewwin.h"
#include "settingsrecord.h"
#include "settingsrequest.h"
#include "testsupport.h"

#include <QtTest>
#include <QtWidgets>

namespace {

// 16 px cells of the main font at 4 bpp (the conversion's), the font the hanzi need.
const QByteArray Config = R"({"FontFamily": "WenQuanYi Micro Hei", "FontStyle": "Regular",
    "FontPoint": 12, "FontHeight": 16, "Bpp": 2, "FontName": "uiFont", "Dpi": 96})";
const QString Input = QStringLiteral("中文AH");

// A request as the window makes it for Config.
ConversionRequest configRequest(int bppIndex, int glyphHeight, int vOffset)
{
    SettingsRecord record;
    parseSettings(Config, record);
    record.Bpp = bppIndex;
    record.FontHeight = glyphHeight;
    record.FontVS = vOffset;
    QFont font(record.FontFamily);
    font.setStyleName(record.FontStyle);
    font.setPointSize(record.FontPoint);
    return conversionRequestFor(record, Input, font);
}

// The first pixel of a cell at level 0.
int firstBlank(const QByteArray &levels)
{
    return levels.indexOf('\0');
}

} // namespace

class TestGlyphEditor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void drawnCellIsTheSampledGlyph_data();
    void drawnCellIsTheSampledGlyph();
    void editSaveRestartConvert();
    void undoRedoWidthMoveRestore();
    void unsavedEditsAreAskedAbout_data();
    void unsavedEditsAreAskedAbout();
    void opensFromThePreviewAndTheMenu();
    void controlsAreNamedAndExplained_data();
    void controlsAreNamedAndExplained();
    void editsForAnotherCellAreNamed();
    void faultyEditsFileStopsTheConversion();
    void savesNeverReplaceAnInput();

private:
    void startWindow(const QByteArray &config = Config);
    GlyphEditWin *openEditor(QChar ch);
    // Paints pixel at of the editor's cell with the mouse, one stroke.
    void paintPixel(GlyphEditWin *editor, int at, Qt::MouseButton button = Qt::LeftButton);
    QString outputText() const
    {
        return child<QPlainTextEdit>(m_window.get(), QStringLiteral("tb_output"))->toPlainText();
    }
    QString configPath() const { return m_folder->filePath(QStringLiteral("config.ini")); }

    std::unique_ptr<WorkingFolder> m_folder;
    std::unique_ptr<MainWindow> m_window;
    QVector<CapturedMessage> m_messages;
};

// Qt Test draws points at 96 DPI whatever the screen says; the window (and the command line it is
// compared with) draw at the screen's.
void TestGlyphEditor::initTestCase()
{
    QCoreApplication::setAttribute(Qt::AA_Use96Dpi, false);
}

void TestGlyphEditor::init()
{
    m_folder = std::make_unique<WorkingFolder>();
    QVERIFY(m_folder->isValid());
    m_messages.clear();
}

void TestGlyphEditor::cleanup()
{
    m_window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_folder.reset();
}

void TestGlyphEditor::startWindow(const QByteArray &config)
{
    m_window.reset();
    if (!config.isNull())
        QVERIFY(writeAll(configPath(), config));
    m_window = std::make_unique<MainWindow>();
    captureMessages(*m_window, m_messages);
    child<QPlainTextEdit>(m_window.get(), QStringLiteral("pte_input"))->setPlainText(Input);
    m_window->show();
    QCoreApplication::processEvents();
}

GlyphEditWin *TestGlyphEditor::openEditor(QChar ch)
{
    m_window->openGlyphEditor(ch);
    auto *editor = m_window->findChild<GlyphEditWin *>();
    if (editor)
        editor->setMessageSink([this](const QString &title, const QString &text) {
            m_messages.append({ QMessageBox::Warning, title, text });
        });
    return editor;
}

void TestGlyphEditor::paintPixel(GlyphEditWin *editor, int at, Qt::MouseButton button)
{
    auto *grid = child<QWidget>(editor, QStringLiteral("grid_glyph"));
    const QPoint point = editor->pixelCentre(at % editor->cellWidth(), at / editor->cellWidth());
    QTest::mousePress(grid, button, {}, point);
    QTest::mouseRelease(grid, button, {}, point);
}

void TestGlyphEditor::drawnCellIsTheSampledGlyph_data()
{
    QTest::addColumn<int>("bppIndex");
    QTest::addColumn<int>("glyphHeight");
    QTest::addColumn<int>("vOffset");

    QTest::newRow("1 bpp, the font's height") << 0 << 999 << 0;
    QTest::newRow("2 bpp, 14 rows, moved down") << 1 << 14 << 2;
    QTest::newRow("4 bpp, 16 rows, moved up") << 2 << 16 << -3;
}

// The editor starts from the pixels the glyph pass samples for the conversion (what the preview,
// which runs that pass, shows), glyph edits left out; the baseline moves with the offset and lies
// under the ink of 'H'.
void TestGlyphEditor::drawnCellIsTheSampledGlyph()
{
    QFETCH(int, bppIndex);
    QFETCH(int, glyphHeight);
    QFETCH(int, vOffset);

    const ConversionRequest request = configRequest(bppIndex, glyphHeight, vOffset);
    const PreviewGlyphs sampled = PreviewGlyphs::sample(request, Input);
    QVERIFY(sampled.isValid());
    // Edits of the request do not change the drawn cell.
    ConversionRequest withEdits = request;
    auto edits = std::make_shared<GlyphEdits>();
    edits->height = sampled.lineHeight();
    edits->bpp = sampled.bpp();
    edits->glyphs[0x4e2d] = GlyphEdit { 0x4e2d, 2, QByteArray(2 * edits->height, '\1') };
    withEdits.glyphEdits = edits;
    for (const QChar ch : Input) {
        DrawnCell cell;
        QString message;
        QCOMPARE(drawnCellOf(withEdits, ch, cell, message), ConversionResult::Status::Done);
        const PreviewGlyph *glyph = sampled.glyph(ch);
        QVERIFY(glyph);
        QCOMPARE(cell.character, ch);
        QCOMPARE(cell.advance, glyph->advance);
        QCOMPARE(cell.rows, sampled.lineHeight());
        QCOMPARE(cell.bpp, sampled.bpp());
        QCOMPARE(cell.levels, glyph->levels);
        QVERIFY(!cell.missing);
    }

    DrawnCell plain;
    DrawnCell moved;
    QString message;
    QCOMPARE(drawnCellOf(configRequest(bppIndex, glyphHeight, 0), QLatin1Char('H'), plain, message),
             ConversionResult::Status::Done);
    QCOMPARE(drawnCellOf(request, QLatin1Char('H'), moved, message), ConversionResult::Status::Done);
    QCOMPARE(moved.baseline, plain.baseline + vOffset);
    int lastInk = -1;
    for (int y = 0; y < plain.rows; ++y)
        for (int x = 0; x < plain.advance; ++x)
            if (plain.levels.at(y * plain.advance + x) == char((1 << plain.bpp) - 1))
                lastInk = y;
    QCOMPARE(lastInk, plain.baseline - 1);

    // A character no font has is named so.
    DrawnCell none;
    QCOMPARE(drawnCellOf(request, QChar(0xe900), none, message), ConversionResult::Status::Done);
    QVERIFY(none.missing);
}

// Edit a pixel, save (a new file beside the settings file, named in it), see it in the preview at
// once, restart the tool and convert: the output has the edit, and the command line on the same
// settings writes the same bytes.
void TestGlyphEditor::editSaveRestartConvert()
{
    startWindow();
    child<QAction>(m_window.get(), QStringLiteral("action_preview"))->trigger();
    auto *preview = m_window->findChild<PreviewWin *>();
    QVERIFY(preview);
    preview->setSampleText(Input);
    const QByteArray drawn = preview->glyphs().glyph(QChar(0x4e2d))->levels;

    GlyphEditWin *editor = openEditor(QChar(0x4e2d));
    QVERIFY(editor);
    QVERIFY(editor->isModal());
    QCOMPARE(editor->rows(), 16);
    QCOMPARE(editor->bpp(), 4);
    QCOMPARE(editor->levels(), drawn);
    QVERIFY(!editor->isEdited());
    const int at = firstBlank(drawn);
    QVERIFY(at >= 0);
    editor->setPaintLevel(9);
    paintPixel(editor, at);
    QCOMPARE(int(editor->levels().at(at)), 9);
    QVERIFY(editor->isEdited());
    QVERIFY(editor->hasUnsavedChanges());

    QString proposed;
    editor->setSavePathProvider([&](const QString &path) {
        proposed = path;
        return path;
    });
    child<QPushButton>(editor, QStringLiteral("btn_save"))->click();
    QCOMPARE(proposed, m_folder->filePath(QStringLiteral("uiFont.glyphs")));
    QVERIFY(!editor->hasUnsavedChanges());
    QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.value(0).text));
    GlyphEdits saved;
    QString error;
    QVERIFY2(readGlyphEditsFile(proposed, saved, error), qPrintable(error));
    QCOMPARE(saved.height, 16);
    QCOMPARE(saved.bpp, 4);
    QCOMPARE(saved.count(), 1);
    QCOMPARE(saved.find(0x4e2d)->levels, editor->levels());
    QVERIFY(readAll(proposed).startsWith("# Glyph edits for uiFont (lines starting with # are comments)\n"
                                         "cell 16 4\n\nU+4E2D "));
    // The settings file names it from its own folder, at once.
    SettingsRecord stored;
    parseSettings(readAll(configPath()), stored);
    QCOMPARE(stored.GlyphEdits, QStringLiteral("uiFont.glyphs"));
    // The preview shows the edit without a conversion.
    QCOMPARE(int(preview->glyphs().glyph(QChar(0x4e2d))->levels.at(at)), 9);

    QPointer<GlyphEditWin> closing(editor);
    child<QPushButton>(editor, QStringLiteral("btn_close"))->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(closing.isNull());

    // A new window on the same config.ini converts with the edit.
    startWindow(QByteArray());
    QVERIFY(m_messages.isEmpty());
    child<QPushButton>(m_window.get(), QStringLiteral("btn_convert"))->click();
    const QString windowText = outputText();
    QVERIFY(windowText.contains(QStringLiteral("/* 字模编辑/Glyph edits: uiFont.glyphs: 1 glyph */")));
    QVERIFY(windowText.contains(QStringLiteral("/* 中 (edited) */")));
    for (const CapturedMessage &m : qAsConst(m_messages))
        QVERIFY2(!m.text.contains(QStringLiteral("Glyph edits")), qPrintable(m.text));

    QProcess cli;
    const QString output = m_folder->filePath(QStringLiteral("cli.c"));
    cli.start(QStringLiteral(FONTGEN_CLI),
              { QStringLiteral("--config"), configPath(), QStringLiteral("--text"), Input,
                QStringLiteral("-o"), output });
    QVERIFY(cli.waitForFinished(60000));
    QCOMPARE(cli.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(readAll(output)), windowText);
}

// A stroke is one undo step; the width box and the arrow keys change the cell and undo back;
// "恢复原字形" goes back to the drawn glyph, and its save removes the character's edit and keeps
// the others with their comments.
void TestGlyphEditor::undoRedoWidthMoveRestore()
{
    const QByteArray other = "# project edits\ncell 16 4\n\n# the logo\nU+E900 2\n"
        + QByteArray("@@\n").repeated(16);
    QVERIFY(writeAll(m_folder->filePath(QStringLiteral("ui.glyphs")), other));
    QByteArray config = Config;
    config.replace("\"Dpi\": 96", "\"Dpi\": 96, \"GlyphEdits\": \"ui.glyphs\"");
    startWindow(config);
    const QString changed = QStringLiteral("设置已更改/settings changed since");
    child<QPushButton>(m_window.get(), QStringLiteral("btn_convert"))->click();
    QVERIFY(!m_window->windowTitle().contains(changed));
    m_messages.clear(); // the notice of the glyphs the 16 rows cut
    GlyphEditWin *editor = openEditor(QLatin1Char('A'));
    QVERIFY(editor);
    QVERIFY(!m_window->windowTitle().contains(changed)); // the file read again, the same edits
    QCOMPARE(editor->editsPath(), QDir::cleanPath(m_folder->filePath(QStringLiteral("ui.glyphs"))));
    const QByteArray drawn = editor->levels();
    const int width = editor->cellWidth();
    QVERIFY(width > 2);
    // One drag over three pixels of the top row: one step.
    auto *grid = child<QWidget>(editor, QStringLiteral("grid_glyph"));
    QTest::mousePress(grid, Qt::LeftButton, {}, editor->pixelCentre(0, 0));
    QMouseEvent drag(QEvent::MouseMove, editor->pixelCentre(2, 0), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(grid, &drag); // QTest's move carries no button
    QTest::mouseRelease(grid, Qt::LeftButton, {}, editor->pixelCentre(2, 0));
    QCOMPARE(editor->undoStack()->count(), 1);
    QCOMPARE(editor->levels().left(3), QByteArray(3, '\x0f'));
    const QByteArray painted = editor->levels();
    // The right button clears.
    paintPixel(editor, 1, Qt::RightButton);
    QCOMPARE(int(editor->levels().at(1)), 0);
    editor->undoStack()->undo();
    QCOMPARE(editor->levels(), painted);
    editor->undoStack()->undo();
    QCOMPARE(editor->levels(), drawn);
    QVERIFY(!editor->isEdited());
    QVERIFY(!editor->hasUnsavedChanges());
    editor->undoStack()->redo();
    QCOMPARE(editor->levels(), painted);

    // Arrow key: the whole glyph a pixel to the right, the first column blank.
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Right);
    for (int y = 0; y < editor->rows(); ++y) {
        QCOMPARE(int(editor->levels().at(y * width)), 0);
        for (int x = 1; x < width; ++x)
            QCOMPARE(editor->levels().at(y * width + x), painted.at(y * width + x - 1));
    }
    QTest::keyClick(grid, Qt::Key_Left); // the last column came back blank
    QTest::keyClick(grid, Qt::Key_Down);
    QCOMPARE(editor->levels().mid(width, 3), QByteArray(3, '\x0f'));
    QCOMPARE(editor->undoStack()->count(), 4);
    editor->undoStack()->undo();
    editor->undoStack()->undo();
    editor->undoStack()->undo();
    QCOMPARE(editor->levels(), painted);

    // Narrower, then wider in steps of the box: one undo step, columns on the right blank.
    auto *spin = child<QSpinBox>(editor, QStringLiteral("spin_width"));
    QCOMPARE(spin->value(), width);
    const int before = editor->undoStack()->index(); // the steps undone go
    spin->setValue(width - 1);
    spin->setValue(2);
    QCOMPARE(editor->cellWidth(), 2);
    QCOMPARE(editor->levels().size(), 2 * editor->rows());
    spin->setValue(4);
    QCOMPARE(editor->undoStack()->count(), before + 1);
    QCOMPARE(editor->levels().mid(0, 4), painted.left(2) + QByteArray(2, '\0'));
    editor->undoStack()->undo();
    QCOMPARE(editor->cellWidth(), width);
    QCOMPARE(spin->value(), width);
    QCOMPARE(editor->levels(), painted);

    // Saved as an edit, then restored: the save removes it again.
    QVERIFY(editor->save());
    GlyphEdits edits;
    QString error;
    const QString path = m_folder->filePath(QStringLiteral("ui.glyphs"));
    QVERIFY2(readGlyphEditsFile(path, edits, error), qPrintable(error));
    QCOMPARE(edits.count(), 2);
    QCOMPARE(edits.find('A')->levels, painted);
    QVERIFY(m_window->windowTitle().contains(changed)); // the output box lacks the edit
    child<QPushButton>(editor, QStringLiteral("btn_restore"))->click();
    QCOMPARE(editor->levels(), drawn);
    QVERIFY(!editor->isEdited());
    QVERIFY(editor->hasUnsavedChanges());
    QVERIFY(editor->save());
    QCOMPARE(readAll(path), other);
    QCOMPARE(m_window->glyphEdits()->count(), 1);
    QVERIFY(!m_window->windowTitle().contains(changed));
    QVERIFY(m_messages.isEmpty());
}

void TestGlyphEditor::unsavedEditsAreAskedAbout_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<bool>("written");

    QTest::newRow("cancel") << int(QMessageBox::Cancel) << false << false;
    QTest::newRow("discard") << int(QMessageBox::Discard) << true << false;
    QTest::newRow("save") << int(QMessageBox::Save) << true << true;
}

// Closing with unsaved edits asks (Escape and the close button alike); nothing is asked once they
// are saved or undone.
void TestGlyphEditor::unsavedEditsAreAskedAbout()
{
    QFETCH(int, answer);
    QFETCH(bool, closes);
    QFETCH(bool, written);

    startWindow();
    QPointer<GlyphEditWin> editor = openEditor(QLatin1Char('H'));
    QVERIFY(editor);
    const QString path = m_folder->filePath(QStringLiteral("edits.glyphs"));
    editor->setSavePathProvider([&](const QString &) { return path; });
    int asked = 0;
    editor->setCloseQuestion([&] {
        ++asked;
        return QMessageBox::StandardButton(answer);
    });
    // Undone edits are no unsaved edits.
    paintPixel(editor, firstBlank(editor->levels()));
    editor->undoStack()->undo();
    QTest::keyClick(editor, Qt::Key_Escape);
    QCOMPARE(asked, 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(editor.isNull());

    editor = openEditor(QLatin1Char('H'));
    editor->setSavePathProvider([&](const QString &) { return path; });
    editor->setCloseQuestion([&] {
        ++asked;
        return QMessageBox::StandardButton(answer);
    });
    paintPixel(editor, firstBlank(editor->levels()));
    QTest::keyClick(editor, Qt::Key_Escape);
    QCOMPARE(asked, 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(editor.isNull(), closes);
    QCOMPARE(QFile::exists(path), written);
    if (!closes) {
        QVERIFY(editor->isVisible());
        QVERIFY(editor->hasUnsavedChanges());
        editor->close(); // the window's close button asks too
        QCOMPARE(asked, 2);
        QVERIFY(editor->isVisible());
        editor->setCloseQuestion([] { return QMessageBox::Discard; });
        editor->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(editor.isNull());
    }
    QCOMPARE(m_window->glyphEdits() != nullptr, written);
}

// A double-click on a character of the preview opens its glyph; "字模编辑..." takes a typed
// character or U+XXXX and refuses anything else.
void TestGlyphEditor::opensFromThePreviewAndTheMenu()
{
    startWindow();
    child<QAction>(m_window.get(), QStringLiteral("action_preview"))->trigger();
    auto *preview = m_window->findChild<PreviewWin *>();
    QVERIFY(preview);
    preview->setSampleText(QStringLiteral("文A"));
    preview->picture();
    QTest::mouseDClick(preview->pictureWidget(), Qt::LeftButton, {}, preview->characterPosition(1));
    auto *editor = m_window->findChild<GlyphEditWin *>();
    QVERIFY(editor);
    QVERIFY(editor->windowTitle().contains(QStringLiteral("U+0041")));
    editor->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    QString typed;
    m_window->setGlyphCharacterProvider([&] { return typed; });
    auto *action = child<QAction>(m_window.get(), QStringLiteral("action_glyphEdit"));
    QVERIFY(action);
    for (const QString &text : { QStringLiteral(" U+4e2d "), QStringLiteral("中") }) {
        typed = text;
        action->trigger();
        editor = m_window->findChild<GlyphEditWin *>();
        QVERIFY2(editor, qPrintable(text));
        QVERIFY(editor->windowTitle().contains(QStringLiteral("中 U+4E2D")));
        editor->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    for (const QString &text : { QStringLiteral("ab"), QStringLiteral("U+1F600"),
                                 QStringLiteral("U+D800"), QStringLiteral("\t") }) {
        m_messages.clear();
        typed = text;
        action->trigger();
        QVERIFY2(!m_window->findChild<GlyphEditWin *>(), qPrintable(text));
        QCOMPARE(m_messages.size(), text == QStringLiteral("\t") ? 0 : 1);
    }
}

void TestGlyphEditor::controlsAreNamedAndExplained_data()
{
    QTest::addColumn<int>("bppIndex");
    QTest::addColumn<int>("levels"); // palette buttons shown

    QTest::newRow("1 bpp: no palette") << 0 << 0;
    QTest::newRow("2 bpp") << 1 << 3;
    QTest::newRow("4 bpp") << 2 << 15;
}

// Every control of the editor has an object name and a tooltip in Chinese and English; the
// palette holds the levels of the bit depth.
void TestGlyphEditor::controlsAreNamedAndExplained()
{
    QFETCH(int, bppIndex);
    QFETCH(int, levels);

    QByteArray config = Config;
    config.replace("\"Bpp\": 2", "\"Bpp\": " + QByteArray::number(bppIndex));
    startWindow(config);
    GlyphEditWin *editor = openEditor(QChar(0x4e2d));
    QVERIFY(editor);
    int shown = 0;
    for (QWidget *widget : editor->findChildren<QWidget *>()) {
        if (widget->objectName().startsWith(QLatin1String("qt_")) || qobject_cast<QScrollBar *>(widget)
            || widget->window() != editor)
            continue;
        QVERIFY2(!widget->objectName().isEmpty(), widget->metaObject()->className());
        if (widget->objectName().startsWith(QLatin1String("btn_level_")) && widget->isVisibleTo(editor))
            ++shown;
        const bool control = qobject_cast<QAbstractButton *>(widget) || qobject_cast<QSpinBox *>(widget)
            || qobject_cast<QLabel *>(widget) || widget->objectName() == QLatin1String("grid_glyph");
        if (control && widget->isVisibleTo(editor)) {
            const QStringList tip = widget->toolTip().split(QLatin1Char('\n'));
            QVERIFY2(tip.size() == 2 && !tip.first().isEmpty() && !tip.last().isEmpty(),
                     qPrintable(widget->objectName()));
        }
    }
    QCOMPARE(shown, levels);
    for (QObject *object : editor->findChildren<QAction *>())
        QVERIFY(!object->objectName().isEmpty());
}

// Edits made for 16 px at 4 bpp, a conversion at 1 bpp: the notice names them as the command
// line does, the output has none, the preview says so, and the editor is not opened on them.
void TestGlyphEditor::editsForAnotherCellAreNamed()
{
    QVERIFY(writeAll(m_folder->filePath(QStringLiteral("ui.glyphs")),
                     "cell 16 4\nU+4E2D 1\n" + QByteArray("@\n").repeated(16)));
    QByteArray config = Config;
    config.replace("\"Bpp\": 2", "\"Bpp\": 0, \"GlyphEdits\": \"ui.glyphs\"");
    startWindow(config);
    child<QPushButton>(m_window.get(), QStringLiteral("btn_convert"))->click();
    QString notice;
    for (const CapturedMessage &m : qAsConst(m_messages))
        if (m.title == QStringLiteral("提示/Notice"))
            notice = m.text;
    const QString why = QStringLiteral(
        "1 glyph edit is for 16 px, 4 bpp; this conversion is 16 px, 1 bpp: not applied");
    QVERIFY2(notice.contains(QStringLiteral("字模编辑未应用/Glyph edits not applied: ")
                             + QDir::cleanPath(m_folder->filePath(QStringLiteral("ui.glyphs")))
                             + QStringLiteral(": ") + why),
             qPrintable(notice));
    QVERIFY(!outputText().contains(QStringLiteral("Glyph edits")));
    QVERIFY(!outputText().isEmpty());

    child<QAction>(m_window.get(), QStringLiteral("action_preview"))->trigger();
    auto *preview = m_window->findChild<PreviewWin *>();
    QVERIFY(preview->missingLine().contains(why));

    m_messages.clear();
    m_window->openGlyphEditor(QChar(0x4e2d));
    QVERIFY(!m_window->findChild<GlyphEditWin *>());
    QCOMPARE(m_messages.size(), 1);
    QVERIFY2(m_messages.first().text.contains(QStringLiteral("are for 16 px, 4 bpp; this "
                                                             "conversion is 16 px, 1 bpp")),
             qPrintable(m_messages.first().text));
}

// A fault in the file is said at start and stops a conversion with its FILE:LINE message; the
// output box keeps what it had. A file that is gone stops it too, and the editor makes it anew.
void TestGlyphEditor::faultyEditsFileStopsTheConversion()
{
    const QString path = m_folder->filePath(QStringLiteral("ui.glyphs"));
    QVERIFY(writeAll(path, "cell 16 4\nU+4E2D 2\n@@\n@\n"));
    QByteArray config = Config;
    config.replace("\"Dpi\": 96", "\"Dpi\": 96, \"GlyphEdits\": \"ui.glyphs\"");
    startWindow(config);
    QCOMPARE(m_messages.size(), 1);
    const QString fault = QDir::cleanPath(path) + QStringLiteral(":4: row 2 of U+4E2D is 1 pixels short; the advance is 2");
    QVERIFY2(m_messages.first().text.contains(fault), qPrintable(m_messages.first().text));
    m_messages.clear();
    child<QPushButton>(m_window.get(), QStringLiteral("btn_convert"))->click();
    QCOMPARE(m_messages.size(), 1);
    QVERIFY2(m_messages.first().text.contains(fault), qPrintable(m_messages.first().text));
    QVERIFY(outputText().isEmpty());
    m_messages.clear();
    m_window->openGlyphEditor(QChar(0x4e2d));
    QVERIFY(!m_window->findChild<GlyphEditWin *>());
    QCOMPARE(m_messages.size(), 1);

    // Gone, the conversion says so, and the editor makes the file again.
    QVERIFY(QFile::remove(path));
    m_messages.clear();
    child<QPushButton>(m_window.get(), QStringLiteral("btn_convert"))->click();
    QCOMPARE(m_messages.size(), 1);
    QVERIFY2(m_messages.first().text.contains(QDir::cleanPath(path) + QStringLiteral(": cannot read")),
             qPrintable(m_messages.first().text));
    GlyphEditWin *editor = openEditor(QChar(0x4e2d));
    QVERIFY(editor);
    QCOMPARE(editor->editsPath(), QDir::cleanPath(path));
    paintPixel(editor, firstBlank(editor->levels()));
    QVERIFY(editor->save());
    editor->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_messages.clear();
    child<QPushButton>(m_window.get(), QStringLiteral("btn_convert"))->click();
    QVERIFY(outputText().contains(QStringLiteral("/* 中 (edited) */")));

    // Mended by hand, it converts.
    QVERIFY(writeAll(path, "cell 16 4\nU+4E2D 2\n" + QByteArray("@.\n").repeated(16)));
    m_messages.clear();
    child<QPushButton>(m_window.get(), QStringLiteral("btn_convert"))->click();
    QVERIFY(outputText().contains(QStringLiteral("/* 中 (edited) */")));
}

// The editor's save refuses the settings file and a file that holds no edits, and the window's
// "保存" of the source refuses the edits file, as the source or as the icons' header beside it:
// none of them is written.
void TestGlyphEditor::savesNeverReplaceAnInput()
{
    startWindow();
    GlyphEditWin *editor = openEditor(QLatin1Char('H'));
    QVERIFY(editor);
    paintPixel(editor, firstBlank(editor->levels()));
    const QByteArray config = readAll(configPath());
    editor->setSavePathProvider([&](const QString &) { return configPath(); });
    QVERIFY(!editor->save());
    QCOMPARE(m_messages.size(), 1);
    QVERIFY2(m_messages.first().text.contains(QStringLiteral("the settings file")),
             qPrintable(m_messages.first().text));
    QCOMPARE(readAll(configPath()), config);
    // A file that is no edits file is not written over either.
    const QString notes = m_folder->filePath(QStringLiteral("notes.txt"));
    QVERIFY(writeAll(notes, "my notes\n"));
    editor->setSavePathProvider([&](const QString &) { return notes; });
    QVERIFY(!editor->save());
    QCOMPARE(readAll(notes), QByteArray("my notes\n"));
    const QString path = m_folder->filePath(QStringLiteral("ui.glyphs"));
    editor->setSavePathProvider([&](const QString &) { return path; });
    QVERIFY(editor->save());
    const QByteArray edits = readAll(path);
    editor->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    child<QPushButton>(m_window.get(), QStringLiteral("btn_convert"))->click();
    m_messages.clear();
    m_window->setSaveNameProvider([&](const QString &) { return path; });
    child<QPushButton>(m_window.get(), QStringLiteral("btn_save"))->click();
    QCOMPARE(m_messages.size(), 1);
    QVERIFY2(m_messages.first().text.contains(QStringLiteral("the glyph edits file")),
             qPrintable(m_messages.first().text));
    QCOMPARE(readAll(path), edits);

    // Nor the icons' header it writes beside the source, when the edits add an icon.
    const QString header = m_folder->filePath(QStringLiteral("uiFont_symbols.h"));
    const QByteArray icon = "cell 16 4\nU+E900 1\n" + QByteArray("@\n").repeated(16);
    QVERIFY(writeAll(header, icon));
    QByteArray config2 = Config;
    config2.replace("\"Dpi\": 96", "\"Dpi\": 96, \"GlyphEdits\": \"uiFont_symbols.h\"");
    startWindow(config2);
    child<QPushButton>(m_window.get(), QStringLiteral("btn_convert"))->click();
    QVERIFY(outputText().contains(QStringLiteral("(edited)")));
    m_messages.clear();
    const QString source = m_folder->filePath(QStringLiteral("uiFont.c"));
    m_window->setSaveNameProvider([&](const QString &) { return source; });
    child<QPushButton>(m_window.get(), QStringLiteral("btn_save"))->click();
    QCOMPARE(m_messages.size(), 1);
    QVERIFY2(m_messages.first().text.contains(QStringLiteral("the glyph edits file")),
             qPrintable(m_messages.first().text));
    QCOMPARE(readAll(header), icon);
    QVERIFY(!QFile::exists(source));
}

QTEST_MAIN(TestGlyphEditor)
#include "tst_glypheditor.moc"
