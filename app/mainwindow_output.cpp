// Font choice, copying and saving the generated text, and what the output box holds.
#include "mainwindow.h"

#include "externalwriter.h"
#include "fonttype.h"
#include "groupednumber.h"
#include "sourcefonts.h"
#include "symbolsheader.h"
#include "mainwindowform.h"
#include "filepair.h"
#include "samefile.h"
#include "wholefile.h"

#include <QClipboard>
#include <QDebug>
#include <QDir>
#include <QFileDialog>
#include <QDir>
#include <QFileInfo>
#include <QFontDialog>
#include <QGuiApplication>
#include <QStatusBar>

// The input box's font is the one the glyphs are drawn with; a cancelled dialog gives back the
// font already set, which is applied the same way.
void MainWindow::on_btn_font_clicked()
{
    ui->pte_input->setFont(QFontDialog::getFont(nullptr, ui->pte_input->font(), nullptr));

    QFont font = ui->pte_input->font();
    m_settings.FontFamily = font.family();
    m_settings.FontStyle = font.styleName();
    m_settings.FontPoint = font.pointSize();
    // A family other than the loaded font file's is an installed one: the file is not used.
    if (!m_settings.FontFile.isEmpty()
        && !loadFontFile(m_settings.FontFile).contains(font.family(), Qt::CaseInsensitive))
        m_settings.FontFile.clear();
    if (ui->combo_bpp->currentIndex() == 0)
        font.setStyleStrategy(QFont::NoAntialias);
    ui->label_img->setFont(font);
    showFontInUse();
    showOutputSummary();
}

void MainWindow::on_action_outfont_triggered()
{
    ui->tb_output->setFont(QFontDialog::getFont(nullptr, ui->tb_output->font(), nullptr));
}

// With nothing in the box the clipboard keeps what the user copied before.
void MainWindow::on_btn_copy_clicked()
{
    const QString text = ui->tb_output->toPlainText();
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
}

void MainWindow::setReplaceQuestion(ReplaceQuestion question)
{
    m_replaceQuestion = std::move(question);
}

// The window's title says what the output box holds once a conversion has filled it, and that
// the settings have changed since, so that "复制" and "保存" are not taken for the current
// settings' file.
void MainWindow::setUpOutputSummary()
{
    m_baseTitle = windowTitle();
    const auto changed = [this] { showOutputSummary(); };
    connect(ui->spin_fontH, QOverload<int>::of(&QSpinBox::valueChanged), this, changed);
    connect(ui->spin_vh, QOverload<int>::of(&QSpinBox::valueChanged), this, changed);
    connect(ui->combo_bpp, QOverload<int>::of(&QComboBox::currentIndexChanged), this, changed);
    connect(ui->combo_type, QOverload<int>::of(&QComboBox::currentIndexChanged), this, changed);
    connect(ui->check_ascii, &QCheckBox::toggled, this, changed);
    connect(ui->lineEdit_fontName, &QLineEdit::textChanged, this, changed);
    // An edit of the input counts once; the text itself is not compared.
    connect(ui->pte_input, &QPlainTextEdit::textChanged, this, [this] {
        if (m_outputOrigin && !m_inputEditedSinceOutput) {
            m_inputEditedSinceOutput = true;
            showOutputSummary();
        }
    });
}

void MainWindow::noteOutputMade(const ConversionRequest &request, const ConversionResult &result,
                                qint64 sourceBytes)
{
    OutputOrigin origin;
    origin.request = request;
    origin.request.text.clear(); // edits of the input are noted as they happen
    // As the file's header counts them: each character once.
    origin.characters = result.glyphs > 0 ? result.glyphs : result.drawn;
    origin.drawn = result.drawn;
    origin.planned = qMax(result.planned, result.drawn);
    origin.sourceBytes = sourceBytes;
    m_outputOrigin = origin;
    m_inputEditedSinceOutput = false;
    showOutputSummary();
}

namespace {

// The same edits, read from the file at different times or not.
bool sameGlyphEdits(const std::shared_ptr<const GlyphEdits> &a,
                    const std::shared_ptr<const GlyphEdits> &b)
{
    if (a == b)
        return true;
    if (!a || !b)
        return false;
    return glyphEditsText(*a) == glyphEditsText(*b);
}

} // namespace

bool MainWindow::outputSettingsChanged(bool countInputEdits) const
{
    const ConversionRequest &made = m_outputOrigin->request;
    return (countInputEdits && m_inputEditedSinceOutput) || made.includeAscii != ui->check_ascii->isChecked()
        || made.fontName != ui->lineEdit_fontName->text() || made.font != conversionFont()
        || made.bppIndex != ui->combo_bpp->currentIndex()
        || made.glyphHeight != ui->spin_fontH->value() || made.vOffset != ui->spin_vh->value()
        || made.coverage != m_coverage
        || fontTypeIndex(made.type) != qMax(0, ui->combo_type->currentIndex())
        || made.incText != m_settings.IncText || made.funText != m_settings.FunText
        || made.fontFile != m_settings.FontFile || made.sources != m_settings.FontSources
        || !sameGlyphEdits(made.glyphEdits, m_glyphEdits);
}

// "Quorva字体生成器 V0.1 — myFont | 外部字体 | 4 bpp | 12 pt | 96个字符/characters |
// 35,210字节/bytes + .bin 8,192字节/bytes | 设置已更改/settings changed since"; a file that a
// cancel cut short has "已取消/cancelled" after its characters.
void MainWindow::showOutputSummary()
{
    if (!m_outputOrigin || m_baseTitle.isEmpty())
        return;
    const ConversionRequest &made = m_outputOrigin->request;
    QStringList parts { made.fontName, fontTypeText(made.type),
                        tr("%1 bpp").arg(bppForIndex(made.bppIndex)) };
    if (made.font.pixelSize() > 0)
        parts << tr("%1 px").arg(made.font.pixelSize());
    else if (made.font.pointSize() > 0)
        parts << tr("%1 pt").arg(made.font.pointSize());
    parts << tr("%1个字符/characters").arg(groupedNumber(m_outputOrigin->characters));
    if (m_outputOrigin->partial())
        parts << tr("已取消/cancelled");
    QString size = tr("%1字节/bytes").arg(groupedNumber(m_outputOrigin->sourceBytes));
    if (!m_outputBinary.isEmpty())
        size += tr(" + .bin %1字节/bytes").arg(groupedNumber(m_outputBinary.size()));
    parts << size;
    if (outputSettingsChanged())
        parts << tr("设置已更改/settings changed since");
    setWindowTitle(m_baseTitle + QStringLiteral(" — ") + parts.join(QStringLiteral(" | ")));
}

// A file made before a change of the settings that shape it (type, font and its file, source
// fonts, bit depth, heights, name, read function; the title says "设置已更改") is saved only once
// the user says so: the question names what the file in the box was made with. Edits of the input
// alone ask nothing.
bool MainWindow::confirmSaveOfEarlierSettings()
{
    if (!m_outputOrigin || !outputSettingsChanged(false))
        return true;
    const ConversionRequest &made = m_outputOrigin->request;
    QString size = made.font.pixelSize() > 0 ? tr("%1 px").arg(made.font.pixelSize())
                                             : tr("%1 pt").arg(made.font.pointSize());
    const QString what = QStringLiteral("%1 | %2 | %3 | %4 bpp | %5")
                             .arg(made.fontName, fontTypeText(made.type), made.font.family(),
                                  QString::number(bppForIndex(made.bppIndex)), size);
    const QString question
        = tr("输出框中的文件是按更改前的设置生成的（%1），不是按现在的设置。仍要保存它吗？/The file in "
             "the output box was made with the settings before the change (%1), not with the "
             "current ones. Save it anyway?")
              .arg(what);
    if (m_replaceQuestion)
        return m_replaceQuestion(question);
    return QMessageBox::question(this, tr("确认保存/Confirm Save"), question,
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes;
}

// The folder of the last save while it is there, else the working folder (where config.ini is).
QString MainWindow::saveFolder() const
{
    if (!m_settings.DirText.isEmpty() && QFileInfo(m_settings.DirText).isDir())
        return m_settings.DirText;
    return QFileInfo(settingsFileName).absolutePath();
}

// Why the save must not write these files: one of them is the settings file, a file the input
// box's characters were read from (or one of a folder they were read from), or the other one.
QString MainWindow::refusedSaveReason(const QString &fileName, const QString &imageName,
                                      const QString &symbolsName) const
{
    QVector<NamedPath> outputs { { fileName, NamedPath::Kind::File, QStringLiteral("the source"),
                                   QStringLiteral("源文件") } };
    if (!imageName.isEmpty())
        outputs.append({ imageName, NamedPath::Kind::File, QStringLiteral("the flash image"),
                         QStringLiteral("字库映像") });
    if (!symbolsName.isEmpty())
        outputs.append({ symbolsName, NamedPath::Kind::File, QStringLiteral("the icons' header"),
                         QStringLiteral("图标头文件") });
    QVector<NamedPath> inputs { { QDir::cleanPath(QFileInfo(settingsFileName).absoluteFilePath()),
                                  NamedPath::Kind::File,
                                  QStringLiteral("the settings file"),
                                  QStringLiteral("设置文件") } };
    if (!m_glyphEditsPath.isEmpty())
        inputs.append({ m_glyphEditsPath, NamedPath::Kind::File, QStringLiteral("the glyph edits file"),
                        QStringLiteral("字模编辑文件") });
    for (const QString &path : m_inputSources) {
        const bool folder = QFileInfo(path).isDir();
        inputs.append({ path, NamedPath::Kind::FolderRead,
                        folder ? QStringLiteral("the folder the characters were read from")
                               : QStringLiteral("the file the characters were read from"),
                        folder ? QStringLiteral("读入文字的文件夹")
                               : QStringLiteral("读入文字的文件") });
    }
    const std::optional<OutputClash> clash = findOutputClash(outputs, inputs);
    if (!clash)
        return QString();
    return tr("不能保存：%1/Cannot save: %2").arg(clash->chinese(), clash->english());
}

// A file that a cancel cut short is saved only when the user says so, before the file dialog.
bool MainWindow::partialSaveConfirmed()
{
    if (!m_outputOrigin || !m_outputOrigin->partial())
        return true;
    const int drawn = m_outputOrigin->drawn;
    const int planned = m_outputOrigin->planned;
    QMessageBox question(QMessageBox::Question, tr("保存部分字体/Save a Partial Font"),
                         tr("转换被取消了：输出框中的字体只含%1个字符中的%2个。仍要保存吗？/The "
                            "conversion was cancelled: the font in the output box holds only %3 "
                            "of %4 characters. Save it anyway?")
                             .arg(QString::number(planned), QString::number(drawn),
                                  groupedNumber(drawn), groupedNumber(planned)),
                         QMessageBox::Save | QMessageBox::Cancel, this);
    question.setObjectName(QStringLiteral("partialSaveQuestion"));
    question.setDefaultButton(QMessageBox::Cancel);
    return question.exec() == QMessageBox::Save;
}

// Each file is written whole or not at all: the text goes to a temporary file beside it, which
// replaces the old file only once every byte is on disk. With a flash image (the external type)
// the image goes beside the source as NAME.bin, and the icons' header as NAME_symbols.h; the
// files are saved as one (filepair.h): the old ones or the new ones, never some of each. The
// folder is remembered only when everything was written.
void MainWindow::on_btn_save_clicked()
{
    const QString text = ui->tb_output->toPlainText();
    if (text.isEmpty())
        return;
    if (!partialSaveConfirmed())
        return;

    // The name of the font in the box; the typed one when no conversion filled it.
    const QString fontName =
        m_outputOrigin ? m_outputOrigin->request.fontName : ui->lineEdit_fontName->text();
    const QString proposed = saveFolder() + QLatin1Char('/') + fontName + QLatin1String(".c");
    const bool withImage = !m_outputBinary.isEmpty();
    // With an image the question about replacing names both files, so the dialog asks none.
    const QString fileName = m_saveNameProvider
        ? m_saveNameProvider(proposed)
        : QFileDialog::getSaveFileName(this, tr("Save Code"), proposed, tr("源代码 (*.c)"),
                                       nullptr,
                                       withImage ? QFileDialog::DontConfirmOverwrite
                                                 : QFileDialog::Options());
    if (fileName.isEmpty())
        return;
    const QString imageName = withImage ? imagePathForSource(fileName) : QString();

    const auto report = [this](const QString &failure) {
        qDebug().noquote() << failure;
        showMessage(QMessageBox::Warning, tr("错误提示/Error"), failure);
    };
    const QString symbolsName = QFileInfo(fileName).dir().filePath(
        m_outputSymbols.isEmpty() ? symbolsHeaderFileName(fontName) : m_outputSymbolsName);
    const QString refused
        = refusedSaveReason(fileName, imageName, m_outputSymbols.isEmpty() ? QString() : symbolsName);
    if (!refused.isEmpty()) {
        report(refused);
        return;
    }
    if (!confirmSaveOfEarlierSettings())
        return;

    if (withImage) {
        QStringList existing;
        for (const QString &path : { fileName, imageName }) {
            if (QFileInfo::exists(path) && !QFileInfo(path).isDir())
                existing << QFileInfo(path).fileName();
        }
        if (!existing.isEmpty()) {
            const QString source = QFileInfo(fileName).fileName();
            const QString image = QFileInfo(imageName).fileName();
            const QString question = existing.size() == 2
                ? tr("源文件%1和字库映像%2一起保存，两个文件都已存在。要替换它们吗？/The source %1 "
                     "and its flash image %2 are saved together, and both already exist. Replace "
                     "them?").arg(source, image)
                : tr("源文件%1和字库映像%2一起保存，其中%3已存在。要替换吗？/The source %1 and its "
                     "flash image %2 are saved together, and %3 already exists. Replace it?")
                      .arg(source, image, existing.first());
            const bool replace = m_replaceQuestion
                ? m_replaceQuestion(question)
                : QMessageBox::question(this, tr("确认替换/Confirm Replace"), question,
                                        QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
                    == QMessageBox::Yes;
            if (!replace)
                return;
        }
    }

    // One arg() call for all values, so that a "%2" in the file name stays as it is. The reason
    // comes from the system: a full disk, a missing permission, a read-only file system.
    const auto failureOf = [this](const QString &path, WholeFileWrite step,
                                  const FileError &error) {
        if (step == WholeFileWrite::OpenFailed)
            return tr("无法打开文件%1：%2/The file %1 could not be opened: %3")
                .arg(path, error.chinese, error.english);
        return tr("无法写入文件%1：%2，已有的文件保持不变/The file %1 could not be written: "
                  "%3; a file already there is left as it was")
            .arg(path, error.chinese, error.english);
    };

    // The source, its flash image and its icons' header are put in place together, or none is.
    // A header of icons this tool wrote for the font before goes when the font holds none now.
    WholeFile sourceFile;
    WholeFile imageFile;
    WholeFile symbolsFile;
    QVector<WholeFile *> files { &sourceFile };
    QStringList names { fileName };
    QStringList removals;
    // The source's comments name the image NAME.bin; saved under another name, they name that.
    const QString saved = withImage
        ? withImageFileName(text, fontName, QFileInfo(imageName).fileName())
        : text;
    // A file that cannot be opened is reported by the commit, which takes them in this order.
    sourceFile.open(fileName, WholeFile::Text) && sourceFile.write(saved.toUtf8());
    if (withImage) {
        files.append(&imageFile);
        names.append(imageName);
        imageFile.open(imageName, WholeFile::Binary) && imageFile.write(m_outputBinary);
    }
    if (!m_outputSymbols.isEmpty()) {
        files.append(&symbolsFile);
        names.append(symbolsName);
        symbolsFile.open(symbolsName, WholeFile::Text) && symbolsFile.write(m_outputSymbols.toUtf8());
    } else if (m_outputSymbols.isEmpty() && !fontName.isEmpty()
               && isGeneratedSymbolsHeader(symbolsName)) {
        removals << symbolsName;
    }

    using Status = FileSetWrite::Status;
    const FileSetWrite set = commitFileSet(files, removals);
    const QString failedName = set.index >= 0 ? names.at(set.index) : symbolsName;
    switch (set.status) {
    case Status::Written:
        break;
    case Status::StageFailed:
    case Status::CommitFailed:
        if (files.size() == 1 && removals.isEmpty())
            report(failureOf(failedName, set.step, set.error));
        else if (files.size() == 2 && withImage && set.index == 0
                 && set.status == Status::StageFailed)
            report(tr("源文件未保存，字库映像保持原样/The source was not saved and the flash "
                      "image was left as it was: %1")
                       .arg(failureOf(fileName, set.step, set.error)));
        else if (files.size() == 2 && withImage)
            report(tr("字库映像和源文件都未保存/Neither the flash image nor the source was "
                      "saved: %1")
                       .arg(failureOf(failedName, set.step, set.error)));
        else
            report(tr("文件都未保存，已有的文件保持不变/None of the files was saved, and those "
                      "already there were left as they were: %1")
                       .arg(failureOf(failedName, set.step, set.error)));
        return;
    case Status::Mixed:
        report(tr("%1未保存，但%2已写入/%1 was not saved, but %2 was written: %3")
                   .arg(failedName, set.replaced.join(QStringLiteral(", ")),
                        failureOf(failedName, set.step, set.error)));
        return;
    }
    if (!removals.isEmpty())
        statusBar()->showMessage(tr("字体不含图标，已删除旧的图标头文件%1/The font holds no icons: "
                                    "the old icons' header %1 was removed")
                                     .arg(QDir::toNativeSeparators(removals.first())));

    m_settings.DirText = QFileInfo(fileName).absolutePath();
    saveSettings();
}

void MainWindow::on_action_save_triggered()
{
    on_btn_save_clicked();
}
