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

    // One arg() call for both values, so that a "%2" in the file name stays as it is.
    QString error;
    QString failure;
    switch (writeWholeFile(fileName, text.toUtf8(), &error)) {
    case WholeFileWrite::Written:
        break;
    case WholeFileWrite::OpenFailed:
        failure = tr("The file %1 could not be opened: %2").arg(fileName, error);
        break;
    case WholeFileWrite::WriteFailed:
        failure = tr("The file %1 could not be written: %2").arg(fileName, error);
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
