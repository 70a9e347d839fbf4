// Font choice, copying and saving the generated text.
#include "mainwindow.h"

#include "forms/mainwindowform.h"
#include "settings/wholefile.h"

#include <QClipboard>
#include <QDebug>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QGuiApplication>

// The input box's font is the one the glyphs are drawn with; a cancelled dialog gives back the
// font already set, which is applied the same way.
void MainWindow::on_btn_font_clicked()
{
    ui->pte_input->setFont(QFontDialog::getFont(nullptr, ui->pte_input->font(), nullptr));

    QFont font = ui->pte_input->font();
    m_settings.FontFamily = font.family();
    m_settings.FontStyle = font.styleName();
    m_settings.FontPoint = font.pointSize();
    if (ui->combo_bpp->currentIndex() == 0)
        font.setStyleStrategy(QFont::NoAntialias);
    ui->label_img->setFont(font);
}

void MainWindow::on_action_outfont_triggered()
{
    ui->tb_output->setFont(QFontDialog::getFont(nullptr, ui->tb_output->font(), nullptr));
}

void MainWindow::on_btn_copy_clicked()
{
    QGuiApplication::clipboard()->setText(ui->tb_output->toPlainText(), QClipboard::Clipboard);
}

// The file is written whole or not at all: the text goes to a temporary file beside it, which
// replaces the old file only once every byte is on disk. The folder is remembered only then.
void MainWindow::on_btn_save_clicked()
{
    const QString text = ui->tb_output->toPlainText();
    if (text.isEmpty())
        return;

    const QString proposed = m_settings.DirText + QLatin1Char('/') + ui->lineEdit_fontName->text()
        + QLatin1String(".c");
    const QString fileName = m_saveNameProvider
        ? m_saveNameProvider(proposed)
        : QFileDialog::getSaveFileName(this, tr("Save Code"), proposed, tr("源代码 (*.c)"));
    if (fileName.isEmpty())
        return;

    // One arg() call for all values, so that a "%2" in the file name stays as it is. The reason
    // comes from the system: a full disk, a missing permission, a read-only file system.
    FileError error;
    QString failure;
    switch (writeWholeFile(fileName, text.toUtf8(), &error)) {
    case WholeFileWrite::Written:
        break;
    case WholeFileWrite::OpenFailed:
        failure = tr("无法打开文件%1：%2/The file %1 could not be opened: %3")
                      .arg(fileName, error.chinese, error.english);
        break;
    case WholeFileWrite::WriteFailed:
        failure = tr("无法写入文件%1：%2，已有的文件保持不变/The file %1 could not be written: "
                     "%3; a file already there is left as it was")
                      .arg(fileName, error.chinese, error.english);
        break;
    }
    if (!failure.isEmpty()) {
        qDebug().noquote() << failure;
        showMessage(QMessageBox::Warning, tr("错误提示/Error"), failure);
        return;
    }

    m_settings.DirText = QFileInfo(fileName).absolutePath();
    saveSettings();
}

void MainWindow::on_action_save_triggered()
{
    on_btn_save_clicked();
}
