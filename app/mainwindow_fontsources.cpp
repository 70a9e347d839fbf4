// "文件" → "从文件加载字体..." and "设置" → "字体来源...": the main font from a file and the extra
// source fonts, and the report of those that are gone.
#include "mainwindow.h"

#include "sourcefonts.h"
#include "fontsourceswin.h"
#include "mainwindowform.h"

#include <QFileDialog>
#include <QFontDatabase>

bool MainWindow::loadMainFontFile(const QString &path)
{
    // The file's first face, whatever else of its family is installed (the command line's
    // --font-file takes the same).
    const FontFileFace face = fontFileFace(path);
    if (!face.problem.isEmpty()) {
        showMessage(QMessageBox::Warning, tr("错误提示/Error"), face.problem);
        return false;
    }
    const QString &family = face.family;
    QFont font = ui->pte_input->font();
    font.setFamily(family);
    font.setFamilies({ family }); // a families list would be matched before the family
    font.setStyleName(face.style);
    // A bitmap font keeps its point size only when it has a strike there: the nearest one is
    // taken otherwise.
    if (!QFontDatabase().isSmoothlyScalable(family, face.style)) {
        const QList<int> sizes = QFontDatabase().pointSizes(family, face.style);
        if (!sizes.isEmpty() && !sizes.contains(font.pointSize())) {
            int nearest = sizes.first();
            for (int size : sizes) {
                if (qAbs(size - font.pointSize()) < qAbs(nearest - font.pointSize()))
                    nearest = size;
            }
            font.setPointSize(nearest);
        }
    }
    ui->pte_input->setFont(font);
    m_settings.FontFile = path;
    m_settings.FontFamily = font.family();
    m_settings.FontStyle = font.styleName();
    m_settings.FontPoint = font.pointSize();
    QFont drawn = font;
    if (ui->combo_bpp->currentIndex() == 0)
        drawn.setStyleStrategy(QFont::NoAntialias);
    ui->label_img->setFont(drawn);
    showFontInUse();
    showOutputSummary(); // the box's file was drawn with another font
    return true;
}

void MainWindow::on_action_loadFontFile_triggered()
{
    const QString path = m_fontFileProvider
        ? m_fontFileProvider()
        : QFileDialog::getOpenFileName(this, tr("从文件加载字体"), QString(),
                                       tr("字体文件 (*.ttf *.otf *.ttc *.pcf *.pcf.gz *.bdf);;"
                                          "所有文件 (*)"));
    if (!path.isEmpty())
        loadMainFontFile(path);
}

void MainWindow::on_action_fontSources_triggered()
{
    const ConversionRequest request = conversionRequest();
    FontSourcesWin dialog(this, request.font, m_settings.FontSources,
                          conversionCharacters(request.text, request.includeAscii));
    connect(&dialog, &FontSourcesWin::charactersAdded, this,
            [this](const QString &characters) { ui->pte_input->appendPlainText(characters); });
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_settings.FontSources = dialog.sources();
    showOutputSummary(); // the box's file may have been drawn with other sources
    schedulePreviewUpdate();
}

// At start: the main font's file and the sources whose font is not there. Nothing is dropped:
// the settings keep them, and a conversion says the same again.
void MainWindow::reportFontProblems()
{
    QStringList problems;
    if (!m_settings.FontFile.isEmpty()) {
        QString problem;
        if (loadFontFile(m_settings.FontFile, &problem).isEmpty())
            problems << tr("主字体的文件不能加载，将使用已安装的“%1”：%2/The main font's file cannot "
                           "be loaded; the installed \"%1\" is used")
                            .arg(m_settings.FontFamily, problem);
    }
    problems << fontSourceProblems(loadFontSources(m_settings.FontSources, ui->pte_input->font()));
    if (!problems.isEmpty())
        showMessage(QMessageBox::Warning, tr("提示/Notice"), problems.join(QStringLiteral("\n\n")));
}
