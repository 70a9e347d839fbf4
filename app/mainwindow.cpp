// Main window controller: construction, the state record and the conversion command.
#include "mainwindow.h"

#include "fontsource/missingreport.h"
#include "forms/mainwindowform.h"

#include <QElapsedTimer>
#include <QProgressDialog>
#include <QTextCursor>

namespace {

constexpr int LinesPerChunk = 2000;   // lines inserted into the output box between event passes
constexpr int ProgressIntervalMs = 50; // how often the progress dialog repaints during drawing
constexpr int TitleBarRoom = 160; // beside a dialog's title: its icon and the title bar's buttons

// Splits text into pieces of about LinesPerChunk lines; the pieces join back to the text.
QVector<QStringRef> chunksOf(const QString &text)
{
    QVector<QStringRef> chunks;
    int start = 0;
    int lines = 0;
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('\n') && ++lines == LinesPerChunk) {
            chunks.append(text.midRef(start, i + 1 - start));
            start = i + 1;
            lines = 0;
        }
    }
    if (start < text.size() || chunks.isEmpty())
        chunks.append(text.midRef(start));
    return chunks;
}

} // namespace

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent), ui(new Ui::MainWindow)
{
    ui->setupUi(this);
    ui->splitter->setStretchFactor(0, 0);
    ui->splitter->setStretchFactor(1, 1);
    ui->pte_input->viewport()->installEventFilter(this); // drops of files (mainwindow_charfiles)

    for (int mode = 0; mode < CoverageModeCount; ++mode)
        m_coverageTable[mode] = coverageTable[mode];
    m_settings = SettingsRecord();
    loadSettings();
    setCoverageMode(m_settings.FunSel);
    pushSettingsToControls();
    setUpPreview();
}

MainWindow::~MainWindow()
{
    delete ui;
}

void MainWindow::setMessageSink(MessageSink sink)
{
    m_messageSink = std::move(sink);
}

void MainWindow::setSaveNameProvider(SaveNameProvider provider)
{
    m_saveNameProvider = std::move(provider);
}

void MainWindow::showMessage(QMessageBox::Icon icon, const QString &title, const QString &text)
{
    if (m_messageSink) {
        m_messageSink(icon, title, text);
        return;
    }
    if (icon == QMessageBox::Warning)
        QMessageBox::warning(this, title, text);
    else
        QMessageBox::information(this, title, text);
}

// A mode outside 0..3 (a hand-edited settings file) takes mode 0.
void MainWindow::setCoverageMode(int mode)
{
    m_settings.FunSel = isValidCoverageMode(mode) ? mode : 0;
    m_coverage = m_coverageTable[m_settings.FunSel];
    schedulePreviewUpdate();
}

void MainWindow::pushSettingsToControls()
{
    // A bpp index the selector does not hold would leave it empty and the conversion without a
    // bit depth; it takes the first entry instead.
    const bool bppKnown = m_settings.Bpp >= 0 && m_settings.Bpp < ui->combo_bpp->count();
    ui->combo_bpp->setCurrentIndex(bppKnown ? m_settings.Bpp : 0);
    ui->spin_vh->setValue(m_settings.FontVS);
    ui->spin_fontH->setValue(m_settings.FontHeight);
    ui->combo_coding->setCurrentIndex(m_settings.Code);
    ui->combo_type->setCurrentIndex(m_settings.Type);
    ui->check_ascii->setChecked(m_settings.Ansi);
    ui->lineEdit_fontName->setText(m_settings.FontName);

    QFont font = ui->pte_input->font();
    font.setFamily(m_settings.FontFamily);
    font.setStyleName(m_settings.FontStyle);
    font.setPointSize(m_settings.FontPoint);
    ui->pte_input->setFont(font);
}

void MainWindow::captureControls()
{
    m_settings.Bpp = ui->combo_bpp->currentIndex();
    m_settings.FontVS = ui->spin_vh->value();
    m_settings.FontHeight = ui->spin_fontH->value();
    m_settings.Code = ui->combo_coding->currentIndex();
    m_settings.Type = ui->combo_type->currentIndex();
    m_settings.Ansi = ui->check_ascii->isChecked();
    m_settings.FontName = ui->lineEdit_fontName->text();
}

ConversionRequest MainWindow::conversionRequest() const
{
    ConversionRequest request;
    request.text = ui->pte_input->document()->toPlainText();
    request.includeAscii = ui->check_ascii->isChecked();
    request.fontName = ui->lineEdit_fontName->text();
    request.font = ui->pte_input->font();
    request.bppIndex = ui->combo_bpp->currentIndex();
    request.glyphHeight = ui->spin_fontH->value();
    request.vOffset = ui->spin_vh->value();
    request.coverage = m_coverage;
    request.type = FontType(qMax(0, ui->combo_type->currentIndex()));
    request.typeText = ui->combo_type->currentText();
    request.incText = m_settings.IncText;
    request.funText = m_settings.FunText;
    return request;
}

void MainWindow::on_btn_convert_clicked()
{
    // A stored type the selector does not hold leaves it without a current item: nothing is
    // generated.
    if (ui->combo_type->currentIndex() >= 0)
        writeFontSource();
    captureControls();
    saveSettings();
}

void MainWindow::writeFontSource()
{
    using Status = ConversionResult::Status;
    const ConversionRequest request = conversionRequest();

    QProgressDialog progress(this);
    progress.setWindowTitle(tr("正在转换/Convert..."));
    progress.setMinimumWidth(
        progress.fontMetrics().horizontalAdvance(progress.windowTitle()) + TitleBarRoom);
    progress.setLabelText(tr("等待中/Wait..."));
    progress.setCancelButtonText(tr("取消/cancel"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    progress.setAutoClose(false);
    progress.setAutoReset(false);

    QElapsedTimer sinceRepaint;
    int fillSteps = 0;
    const ConversionResult result =
        ::writeFontSource(request, [&](int position, int total) {
            if (position == 0) {
                // Drawing takes one step per character, filling the box one per chunk.
                fillSteps = total / 64 + 1;
                progress.setRange(0, total + fillSteps);
                progress.setValue(0);
                progress.show();
                sinceRepaint.start();
            } else if (sinceRepaint.elapsed() >= ProgressIntervalMs) {
                progress.setValue(position);
                sinceRepaint.restart();
            }
            return !progress.wasCanceled();
        });

    switch (result.status) {
    case Status::NothingToConvert:
        return;
    case Status::MissingFontName:
        showMessage(QMessageBox::Information, tr("错误提示/Error"),
                    tr("请输入字体名/Please Input Font Name"));
        return;
    case Status::InvalidRequest:
        showMessage(QMessageBox::Information, tr("错误提示/Error"), result.message);
        return;
    case Status::TooLarge:
        setupGlyphFont(result);
        showMessage(QMessageBox::Information, tr("错误提示/Error"), result.message);
        return;
    case Status::Cancelled:
        setupGlyphFont(result);
        return;
    case Status::Done:
        break;
    }

    setupGlyphFont(result);
    const int drawn = progress.maximum() - fillSteps;
    progress.setValue(drawn);
    progress.setCancelButton(nullptr); // the text is complete; filling the box is not stopped
    m_outputBinary = result.binary;
    fillOutput(result.text, progress, drawn);
    const QString notice = conversionNotice(request, result);
    if (!notice.isEmpty()) {
        progress.hide(); // the warning comes after the text is in the box, not over the progress
        showMessage(QMessageBox::Warning, tr("提示/Notice"), notice);
    }
}

// The preview label keeps the conversion's font and shows the last character drawn.
void MainWindow::setupGlyphFont(const ConversionResult &result)
{
    ui->label_img->setFont(result.drawFont);
    if (result.lastCharacter.isEmpty())
        return;
    ui->label_img->resize(result.lastAdvance, result.fontHeight);
    ui->label_img->setText(result.lastCharacter);
}

// Puts the text into the output box a chunk at a time, letting the window repaint in between.
void MainWindow::fillOutput(const QString &text, QProgressDialog &progress, int firstStep)
{
    QTextBrowser *output = ui->tb_output;
    output->setUndoRedoEnabled(false);
    output->clear();
    QTextCursor cursor(output->document());
    const QVector<QStringRef> chunks = chunksOf(text);
    progress.setMaximum(firstStep + chunks.size());
    int step = firstStep;
    for (const QStringRef &chunk : chunks) {
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(chunk.toString());
        progress.setValue(++step);
    }
}
