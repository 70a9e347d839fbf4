// The glyph edits in the window: the file the settings name (GlyphEdits), read at start and
// before each conversion, and the editor opened from the preview or "字模编辑...".
#include "mainwindow.h"

#include "glypheditwin.h"
#include "mainwindowform.h"
#include "previewwin.h"
#include "settingsrequest.h"

#include <QDir>
#include <QFileInfo>
#include <QInputDialog>
#include <QRegularExpression>

// Derives everything from the settings anew: edits, problem text and path are replaced together,
// so a failed read never leaves the previous edits in use. True means either that the edits were
// read or that the settings name no file; in the second case m_glyphEdits is null. On false it is
// null too, but the path and the problem stay set for the callers' messages.
bool MainWindow::loadGlyphEdits()
{
    m_glyphEdits.reset();
    m_glyphEditsProblem.clear();
    m_glyphEditsPath = glyphEditsPathOf(m_settings.GlyphEdits, settingsFileName);
    if (m_glyphEditsPath.isEmpty())
        return true;
    // Read into a separate object and handed over only after success, so a file that fails halfway
    // leaves no partial edits in the member. The last output's request keeps its own pointer and
    // is not altered by the exchange.
    auto edits = std::make_shared<GlyphEdits>();
    if (!readGlyphEditsFile(m_glyphEditsPath, *edits, m_glyphEditsProblem))
        return false;
    m_glyphEdits = std::move(edits);
    return true;
}

// Shows what the last load left behind and reads nothing itself; it stays silent when that load
// succeeded or no file was named.
void MainWindow::reportGlyphEditsProblem()
{
    if (m_glyphEditsProblem.isEmpty())
        return;
    showMessage(QMessageBox::Warning, tr("错误提示/Error"),
                tr("字模编辑文件不能读取，转换不会使用它/The glyph edits file cannot be read, and no "
                   "conversion uses it:\n%1")
                    .arg(m_glyphEditsProblem));
}

// A fault in the edits file is one message naming its line, and nothing is converted.
bool MainWindow::glyphEditsReadyForConversion()
{
    if (loadGlyphEdits())
        return true;
    showMessage(QMessageBox::Warning, tr("错误提示/Error"),
                tr("字模编辑文件有错误，没有转换/The glyph edits file has a fault; nothing was "
                   "converted:\n%1")
                    .arg(m_glyphEditsProblem));
    // The failed load has already dropped the edits, so a preview drawn with them would be out of
    // date.
    schedulePreviewUpdate();
    return false;
}

// The files a saved edits file must not replace: the settings file, the fonts and the files the
// input's characters were read from.
QVector<NamedPath> MainWindow::protectedInputs() const
{
    QVector<NamedPath> inputs { { QDir::cleanPath(QFileInfo(settingsFileName).absoluteFilePath()),
                                  NamedPath::Kind::File, QStringLiteral("the settings file"),
                                  QStringLiteral("设置文件") } };
    if (!m_settings.FontFile.isEmpty())
        inputs.append({ m_settings.FontFile, NamedPath::Kind::File, QStringLiteral("the font file"),
                        QStringLiteral("字体文件") });
    for (const FontSource &source : m_settings.FontSources) {
        if (!source.file.isEmpty())
            inputs.append({ source.file, NamedPath::Kind::File,
                            QStringLiteral("a source's font file"),
                            QStringLiteral("字体来源的字体文件") });
    }
    // These paths can be folders as well as files, and both go in under the same kind.
    for (const QString &path : m_inputSources)
        inputs.append({ path, NamedPath::Kind::FolderRead,
                        QStringLiteral("a file the characters were read from"),
                        QStringLiteral("读入文字的文件") });
    return inputs;
}

// Turns the answer into one code unit for openGlyphEditor: "U+4E2D" gives 0x4E2D and "A" gives
// 0x41, while "AB" gets a message. A cancelled or blank answer ends quietly.
void MainWindow::on_action_glyphEdit_triggered()
{
    QString text;
    if (m_glyphCharacterProvider) {
        text = m_glyphCharacterProvider();
    } else {
        bool ok = false;
        text = QInputDialog::getText(this, tr("字模编辑/Glyph editor"),
                                     tr("要编辑的字符（直接输入，或 U+XXXX）:\nThe character to edit "
                                        "(typed, or U+XXXX):"),
                                     QLineEdit::Normal, QString(), &ok);
        if (!ok)
            return;
    }
    text = text.trimmed();
    if (text.isEmpty())
        return;
    // Anchored at both ends, so a lone "U" or "+" still counts as a typed character. Six hex
    // digits are at most 0xFFFFFF, which a uint holds, so the conversion below cannot overflow.
    static const QRegularExpression code(QStringLiteral("^[Uu]\\+([0-9A-Fa-f]{1,6})$"));
    const QRegularExpressionMatch match = code.match(text);
    uint value = 0;
    if (match.hasMatch())
        value = match.captured(1).toUInt(nullptr, 16);
    else if (text.toUcs4().size() == 1)
        value = text.toUcs4().first();
    else {
        showMessage(QMessageBox::Information, tr("错误提示/Error"),
                    tr("请输入一个字符或 U+XXXX/Please give one character or U+XXXX: %1").arg(text));
        return;
    }
    // Without this check the cast to ushort would drop the high bits and open another character:
    // U+1F600 would become U+F600.
    if (value > 0xffff) {
        showMessage(QMessageBox::Information, tr("错误提示/Error"),
                    tr("U+%1超出U+FFFF，字体的16位编码放不下/U+%1 is above U+FFFF; the font's codes "
                       "are 16 bits")
                        .arg(value, 4, 16, QLatin1Char('0'))
                        .toUpper());
        return;
    }
    openGlyphEditor(QChar(ushort(value)));
}

// Each check that fails shows its message and returns before an editor exists. The load has to
// come before the size check, which compares the edits as they are on disk now with the cell the
// current settings draw.
void MainWindow::openGlyphEditor(QChar character)
{
    const QString code
        = QStringLiteral("U+%1").arg(character.unicode(), 4, 16, QLatin1Char('0')).toUpper();
    // A surrogate is only half of a character; it can get here when typed as a code, such as
    // U+D83D.
    if (character.isNull() || character.isSurrogate() || character.unicode() < 0x20
        || character.unicode() == 0x7f) {
        showMessage(QMessageBox::Information, tr("错误提示/Error"),
                    tr("%1不是可以编辑字模的字符（控制字符或代理项）/%1 is not a character whose "
                       "glyph can be edited (a control character or a surrogate)")
                        .arg(code));
        return;
    }
    // The file as the disk holds it, so that the editor starts from its edits; a file the settings
    // name that is not there yet is made by the editor's save.
    if (!loadGlyphEdits() && QFileInfo::exists(m_glyphEditsPath)) {
        showMessage(QMessageBox::Warning, tr("错误提示/Error"),
                    tr("字模编辑文件有错误，请先改正它/The glyph edits file has a fault; please "
                       "mend it first:\n%1")
                        .arg(m_glyphEditsProblem));
        return;
    }
    const ConversionRequest request = conversionRequest();
    DrawnCell cell;
    QString problem;
    if (drawnCellOf(request, character, cell, problem) != ConversionResult::Status::Done) {
        showMessage(QMessageBox::Information, tr("错误提示/Error"),
                    problem.isEmpty() ? tr("这个设置画不出字模/These settings draw no glyph")
                                      : problem);
        return;
    }
    if (cell.rows < 1) {
        showMessage(QMessageBox::Information, tr("错误提示/Error"),
                    tr("字模高度为0：字体没有像素行/The glyph height is 0: the font has no rows"));
        return;
    }
    // One height and one bit depth hold for all edits of a file, so edits made at 16 px cannot be
    // mixed with a cell of 20 px. With no edits, or no file yet, there is nothing to conflict with
    // and any size is accepted.
    if (m_glyphEdits && !m_glyphEdits->isEmpty()
        && (m_glyphEdits->height != cell.rows || m_glyphEdits->bpp != cell.bpp)) {
        showMessage(QMessageBox::Information, tr("错误提示/Error"),
                    tr("字模编辑文件“%1”中的%2个编辑是为%3像素、%4 bpp做的，当前转换是%5像素、%6 "
                       "bpp。请改回这些设置再编辑。/The %2 glyph edits of \"%1\" are for %3 px, %4 "
                       "bpp; this conversion is %5 px, %6 bpp. Set those back to edit them.")
                        .arg(QDir::toNativeSeparators(m_glyphEditsPath))
                        .arg(m_glyphEdits->count())
                        .arg(m_glyphEdits->height)
                        .arg(m_glyphEdits->bpp)
                        .arg(cell.rows)
                        .arg(cell.bpp));
        return;
    }

    GlyphEditWin::Setup setup;
    setup.drawn = cell;
    setup.edits = m_glyphEdits;
    setup.editsPath = m_glyphEditsPath;
    const QString name = ui->lineEdit_fontName->text().trimmed();
    setup.fontName = name;
    // With the settings file in /work and the name "myFont" this proposes /work/myFont.glyphs; a
    // blank name gives font.glyphs.
    setup.proposedPath = QFileInfo(settingsFileName).absoluteDir().filePath(
        (name.isEmpty() ? QStringLiteral("font") : name) + QStringLiteral(".glyphs"));
    setup.inputs = protectedInputs();
    // On the heap because show() returns at once and the editor outlives this method;
    // WA_DeleteOnClose then frees it. Being application modal, it keeps the user from changing the
    // settings in the main window while the drawn cell is open.
    auto *editor = new GlyphEditWin(this, setup);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    editor->setWindowModality(Qt::ApplicationModal);
    connect(editor, &GlyphEditWin::saved, this, &MainWindow::keepSavedGlyphEdits);
    editor->show();
    editor->raise();
    editor->activateWindow();
}

// A save of the editor: the conversions and the preview take the edits at once, and a new file
// goes into the settings (GlyphEdits), relative to the settings file's folder when inside it.
void MainWindow::keepSavedGlyphEdits(std::shared_ptr<const GlyphEdits> edits, const QString &path)
{
    m_glyphEdits = std::move(edits);
    m_glyphEditsPath = path;
    m_glyphEditsProblem.clear();
    const QString value = glyphEditsSettingsValue(path, settingsFileName);
    // Saving to the file already named leaves the settings alone. A new name must be stored, since
    // the next loadGlyphEdits takes the path from the settings and would return to the old file.
    if (value != m_settings.GlyphEdits) {
        m_settings.GlyphEdits = value;
        saveSettings();
    }
    if (m_preview && m_preview->isVisible())
        updatePreview();
    // The title compares the edits by content, so it reports changed settings only if the saved
    // edits differ from those the output was made with.
    showOutputSummary();
}
