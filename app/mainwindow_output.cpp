// Font choice, copying and saving the generated text.
#include "mainwindow.h"

#include "fontsource/sourcefonts.h"
#include "forms/mainwindowform.h"
#include "settings/wholefile.h"

#include <QClipboard>
#include <QFile>
#include <QDebug>
#include <QFileDialog>
#include <QDir>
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
    // A family other than the loaded font file's is an installed one: the file is no longer used.
    if (!m_settings.FontFile.isEmpty()
        && !loadFontFile(m_settings.FontFile).contains(font.family(), Qt::CaseInsensitive))
        m_settings.FontFile.clear();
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

// Each file is written whole or not at all: the text goes to a temporary file beside it, which
// replaces the old file only once every byte is on disk. With a flash image (the external type)
// the image goes beside the source as NAME.bin, first; when the source then fails, the image
// that was there before comes back, so the pair on disk always belongs together. The folder is
// remembered only when everything was written.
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
    const auto failureOf = [this](const QString &path, const QByteArray &bytes,
                                  WholeFile::Mode mode) {
        FileError error;
        switch (writeWholeFile(path, bytes, &error, mode)) {
        case WholeFileWrite::Written:
            return QString();
        case WholeFileWrite::OpenFailed:
            return tr("无法打开文件%1：%2/The file %1 could not be opened: %3")
                .arg(path, error.chinese, error.english);
        case WholeFileWrite::WriteFailed:
            return tr("无法写入文件%1：%2，已有的文件保持不变/The file %1 could not be written: "
                      "%3; a file already there is left as it was")
                .arg(path, error.chinese, error.english);
        }
        return QString();
    };
    const auto report = [this](const QString &failure) {
        qDebug().noquote() << failure;
        showMessage(QMessageBox::Warning, tr("错误提示/Error"), failure);
    };

    if (!m_outputBinary.isEmpty()) {
        QString imageName = fileName;
        const QString suffix = QFileInfo(fileName).suffix();
        if (!suffix.isEmpty())
            imageName.chop(suffix.size() + 1);
        imageName += QLatin1String(".bin");
        if (QFileInfo(imageName).absoluteFilePath() == QFileInfo(fileName).absoluteFilePath()) {
            report(tr("源文件不能与字库映像同名：%1/The source cannot take the name of its flash "
                      "image: %1").arg(fileName));
            return;
        }
        QFile previous(imageName);
        const bool hadImage = previous.exists();
        QByteArray previousImage;
        bool previousRead = false;
        if (hadImage && previous.open(QIODevice::ReadOnly)) {
            previousImage = previous.readAll();
            previousRead = previous.error() == QFileDevice::NoError;
            previous.close();
        }
        QString failure = failureOf(imageName, m_outputBinary, WholeFile::Binary);
        if (!failure.isEmpty()) {
            report(tr("字库映像和源文件都未保存/Neither the flash image nor the source was "
                      "saved: %1").arg(failure));
            return;
        }
        failure = failureOf(fileName, text.toUtf8(), WholeFile::Text);
        if (!failure.isEmpty()) {
            const bool restored = hadImage
                ? previousRead
                    && writeWholeFile(imageName, previousImage, nullptr, WholeFile::Binary)
                        == WholeFileWrite::Written
                : QFile::remove(imageName);
            report(restored
                    ? tr("源文件未保存，字库映像保持原样/The source was not saved and the flash "
                         "image was left as it was: %1").arg(failure)
                    : tr("源文件未保存，但字库映像%1已写入/The source was not saved, but the "
                         "flash image %1 was written: %2").arg(imageName, failure));
            return;
        }
    } else {
        const QString failure = failureOf(fileName, text.toUtf8(), WholeFile::Text);
        if (!failure.isEmpty()) {
            report(failure);
            return;
        }
    }

    if (!m_outputSymbols.isEmpty()) {
        const QString symbolsName = QFileInfo(fileName).dir().filePath(m_outputSymbolsName);
        const QString failure = failureOf(symbolsName, m_outputSymbols.toUtf8(), WholeFile::Text);
        if (!failure.isEmpty()) {
            report(tr("源文件已保存，但图标头文件未保存/The source was saved, but the icons' "
                      "header was not: %1").arg(failure));
            return;
        }
    }

    m_settings.DirText = QFileInfo(fileName).absolutePath();
    saveSettings();
}

void MainWindow::on_action_save_triggered()
{
    on_btn_save_clicked();
}
