// Main window controller: construction, the state record and the conversion command.
#include "mainwindow.h"

#include "fonttype.h"
#include "groupednumber.h"
#include "missingreport.h"
#include "formscale.h"
#include "sourcefonts.h"
#include "mainwindowform.h"
#include "settingsrequest.h"

#include "outputdocument.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressDialog>
#include <QStatusBar>
#include <QTimer>
#include <QTextDocument>

#include <memory>
#include <optional>

namespace {

// Keeps the input of a person (mouse, keys, shortcuts, drops) from a window and the windows it
// owns (the preview) while it exists, as a modal dialog would; the one dialog it lets through and
// modal dialogs (questions, messages) take theirs.
class InputBlock : public QObject
{
public:
    InputBlock(QWidget *window, QWidget *open) : m_window(window), m_open(open)
    {
        qApp->installEventFilter(this);
    }
    ~InputBlock() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletMove:
        case QEvent::TabletRelease:
        case QEvent::InputMethod:
            break;
        case QEvent::ShortcutOverride: // taken, so that no shortcut of the window fires
            if (!blocked(watched))
                return false;
            event->accept();
            return true;
        default:
            return false;
        }
        if (!blocked(watched))
            return false;
        event->ignore();
        return true;
    }

private:
    // The window of the nearest widget at or above the object (an action's, its owner's).
    bool blocked(QObject *object) const
    {
        while (object && !object->isWidgetType())
            object = object->parent();
        if (!object)
            return false;
        const QWidget *window = static_cast<QWidget *>(object)->window();
        if (window == m_window)
            return true;
        if (window == m_open || window->isModal())
            return false;
        for (const QWidget *owner = window->parentWidget(); owner; owner = owner->parentWidget()) {
            if (owner == m_window)
                return true;
        }
        return false;
    }

    QWidget *m_window;
    QWidget *m_open;
};

constexpr int ProgressIntervalMs = 25; // how often the progress dialog takes its events
constexpr int TitleBarRoom = 160; // beside a dialog's title: its icon and the title bar's buttons

} // namespace

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent), ui(new Ui::MainWindow)
{
    ui->setupUi(this);
    keepOnScreen(this);
    ui->splitter->setStretchFactor(0, 0);
    ui->splitter->setStretchFactor(1, 1);
    ui->pte_input->viewport()->installEventFilter(this); // drops of files (mainwindow_charfiles)

    for (int mode = 0; mode < CoverageModeCount; ++mode)
        m_coverageTable[mode] = coverageTable[mode];
    m_settings = SettingsRecord();
    loadSettings();
    loadGlyphEdits();
    // Before the font is set, with the face of the file the command line takes for the same
    // settings; a failure is said below.
    if (!m_settings.FontFile.isEmpty()) {
        const FontFileFace face
            = fontFileFace(m_settings.FontFile, m_settings.FontFamily, m_settings.FontStyle);
        if (face.problem.isEmpty()) {
            m_settings.FontFamily = face.family;
            m_settings.FontStyle = face.style;
        }
    }
    setCoverageMode(m_settings.FunSel);
    pushSettingsToControls();
    setUpFontControls();
    setUpPreview();
    setUpOutputSummary();
    // A main font file or a source font that is gone is said once the window is up.
    if (!m_settings.FontFile.isEmpty() || !m_settings.FontSources.isEmpty())
        QTimer::singleShot(0, this, &MainWindow::reportFontProblems);
    if (!m_glyphEditsProblem.isEmpty())
        QTimer::singleShot(0, this, &MainWindow::reportGlyphEditsProblem);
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
    showOutputSummary();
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
    ui->combo_type->setCurrentIndex(fontTypeIndex(FontType(m_settings.Type)));
    ui->check_ascii->setChecked(m_settings.Ansi);
    ui->lineEdit_fontName->setText(m_settings.FontName);

    QFont font = ui->pte_input->font();
    font.setFamily(m_settings.FontFamily);
    font.setStyleName(m_settings.FontStyle);
    font.setPointSize(m_settings.FontPoint);
    ui->pte_input->setFont(font);
}

// The settings with the values the controls show.
SettingsRecord MainWindow::controlsRecord() const
{
    SettingsRecord record = m_settings;
    record.Bpp = ui->combo_bpp->currentIndex();
    record.FontVS = ui->spin_vh->value();
    record.FontHeight = ui->spin_fontH->value();
    record.Code = ui->combo_coding->currentIndex();
    const int typeIndex = ui->combo_type->currentIndex();
    record.Type = typeIndex < 0 ? -1 : int(fontTypes()[size_t(typeIndex)]->type);
    record.Ansi = ui->check_ascii->isChecked();
    record.FontName = ui->lineEdit_fontName->text();
    return record;
}

void MainWindow::captureControls()
{
    m_settings = controlsRecord();
}

// The request the command line makes for the same settings; the conversion font is the input
// box's (in pixels when a pixel size is set), converted at the settings' DPI.
ConversionRequest MainWindow::conversionRequest() const
{
    ConversionRequest request = conversionRequestFor(
        controlsRecord(), ui->pte_input->document()->toPlainText(), conversionFont());
    request.glyphEdits = m_glyphEdits;
    if (m_glyphEdits)
        request.glyphEditsFile = m_glyphEditsPath;
    return request;
}

void MainWindow::on_btn_convert_clicked()
{
    // The conversion is modal, so the button takes no click meanwhile; a click made in code
    // (or one that slips through) does nothing until the running conversion has ended.
    if (m_converting)
        return;
    // A stored type the selector does not hold leaves it without a current item: nothing is
    // generated.
    if (ui->combo_type->currentIndex() >= 0)
        writeFontSource();
    captureControls();
    saveSettings();
    if (m_closeAfterConversion) { // asked for while it ran (closeEvent)
        m_closeAfterConversion = false;
        close();
    }
}

// While a conversion runs, closing the window asks first; a yes cancels the conversion, which
// closes the window once it has ended (the settings are saved as after any conversion).
void MainWindow::closeEvent(QCloseEvent *event)
{
    if (!m_converting) {
        QMainWindow::closeEvent(event);
        return;
    }
    event->ignore();
    if (m_closeAfterConversion)
        return;
    QMessageBox question(QMessageBox::Question, tr("正在转换/Converting"),
                         tr("正在转换。要取消转换并关闭窗口吗？/A conversion is running. Cancel it "
                            "and close the window?"),
                         QMessageBox::Yes | QMessageBox::No, this);
    question.setObjectName(QStringLiteral("closeQuestion"));
    question.setDefaultButton(QMessageBox::No);
    if (question.exec() == QMessageBox::Yes && m_converting)
        m_closeAfterConversion = true;
}

// One operation from the click until the file is in the output box: the glyph pass, then
// building the box's document, under one progress dialog whose bar runs through both. A cancel
// (the button, Escape or the dialog's close button) in the glyph pass ends the file after the
// characters drawn so far, and that file goes into the box (its header, the title and "保存" say
// that it is partial); a cancel while the writer finishes the file or the document is being built
// keeps the box's previous file; a line in the status bar says which of the two happened.
// The box takes a new document only once it is complete, so the box, "复制" and "保存" always give
// one whole file.
void MainWindow::writeFontSource()
{
    using Status = ConversionResult::Status;
    // The edits file as the disk holds it: a fault in it stops the conversion, as on the
    // command line.
    if (!glyphEditsReadyForConversion())
        return;
    const ConversionRequest request = conversionRequest();
    m_converting = true;
    const auto converted = qScopeGuard([this] { m_converting = false; });

    // The dialog is made only once the conversion has passed its checks (at its first progress
    // call), so that a refusal's message has no dialog over it or behind it. It is not modal, so
    // that the window's close button still asks (closeEvent); the window takes no input from the
    // user meanwhile.
    std::optional<InputBlock> inputBlock;
    std::unique_ptr<QProgressDialog> progress;
    bool rejected = false; // Escape closes the dialog without cancelling it
    const auto stopAsked = [&] {
        return rejected || m_closeAfterConversion || (progress && progress->wasCanceled());
    };
    // After a cancel in the glyph pass the file of the glyphs drawn is finished (coding them
    // takes a while for a large compressed font): the window keeps taking its events, under a
    // busy cursor, until that file is in the box.
    bool finishingPartial = false;
    const auto busyCursor = qScopeGuard([&finishingPartial] {
        if (finishingPartial)
            QApplication::restoreOverrideCursor();
    });
    const auto makeDialog = [&] {
        progress = std::make_unique<QProgressDialog>(this);
        inputBlock.emplace(this, progress.get());
        progress->setWindowTitle(tr("正在转换/Convert..."));
        progress->setMinimumWidth(
            progress->fontMetrics().horizontalAdvance(progress->windowTitle())
            + dpiScaled(TitleBarRoom));
        progress->setLabelText(tr("等待中/Wait..."));
        progress->setCancelButtonText(tr("取消/cancel"));
        progress->setMinimumDuration(0);
        progress->setAutoClose(false);
        progress->setAutoReset(false);
        connect(progress.get(), &QDialog::rejected, this, [&rejected] { rejected = true; });
    };

    // The bar gives each character one step of the glyph pass and the building of the box half
    // as many steps in all, about the share of the time each takes.
    QElapsedTimer sinceRepaint;
    int drawSteps = 0;
    int buildSteps = 0;
    OutputPieces pieces;
    const ConversionResult result =
        ::writeFontSource(request, pieces, [&](int position, int total) {
            if (position == 0) {
                makeDialog();
                drawSteps = total;
                buildSteps = total / 2 + 1;
                progress->setRange(0, drawSteps + buildSteps);
                progress->setValue(0);
                progress->show();
                QCoreApplication::processEvents(); // the dialog appears before the first glyph
                sinceRepaint.start();
            } else if (sinceRepaint.elapsed() >= ProgressIntervalMs || position == total - 1) {
                // Before the last glyph too: the end of the file follows without events. Once
                // every glyph is drawn (position == total) the writer finishes the file: the bar
                // stays, and a cancel still ends the run at once.
                progress->setValue(position);
                QCoreApplication::processEvents();
                sinceRepaint.restart();
            }
            const bool stop = stopAsked();
            if (stop && position < total && !finishingPartial) {
                finishingPartial = true;
                QApplication::setOverrideCursor(Qt::WaitCursor);
            }
            return !stop;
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
        showMessage(QMessageBox::Information, tr("错误提示/Error"),
                    result.overLengthLimit
                        ? tr("生成的文件约%1 MB，超过输出框可容纳的%2 MB，请用命令行生成/The "
                             "generated file would be about %1 MB, more than the %2 MB the "
                             "output box holds; the command line writes it")
                              .arg(result.estimatedLength / (1000 * 1000))
                              .arg(OutputBoxLengthLimit / (1000 * 1000))
                        : result.message);
        return;
    case Status::Cancelled:
        // Cancelled before the first character: no file, the box keeps the one it has.
        if (result.drawn == 0) {
            noteCancel(result.drawn, drawSteps);
            return;
        }
        // The file of the characters drawn so far goes into the box. The dialog is gone with
        // the cancel; building takes a fraction of the time drawing took, under a busy cursor,
        // the window taking its events meanwhile (the input stays blocked) but no second cancel.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        sinceRepaint.restart();
        showOutputDocument(ui->tb_output,
                           buildOutputDocument(pieces, [&sinceRepaint](qint64, qint64) {
                               if (sinceRepaint.elapsed() >= ProgressIntervalMs) {
                                   QCoreApplication::processEvents();
                                   sinceRepaint.restart();
                               }
                               return true;
                           }));
        QApplication::restoreOverrideCursor();
        m_outputBinary = result.binary;
        noteOutputMade(request, result, pieces.utf8Size());
        keepSymbols(request, result);
        setupGlyphFont(result);
        noteCancel(result.drawn, drawSteps);
        return;
    case Status::Done:
        break;
    }

    if (!progress) // every conversion that gets here asked its progress first
        makeDialog();
    progress->setValue(drawSteps);
    QCoreApplication::processEvents();
    sinceRepaint.restart();
    QTextDocument *document = buildOutputDocument(pieces, [&](qint64 done, qint64 total) {
        if (sinceRepaint.elapsed() >= ProgressIntervalMs) {
            progress->setValue(drawSteps + int(buildSteps * done / qMax<qint64>(1, total)));
            QCoreApplication::processEvents();
            sinceRepaint.restart();
        }
        return !stopAsked();
    });
    if (document)
        progress->setValue(progress->maximum());
    if (!document || stopAsked()) {
        delete document;
        noteCancel(0, drawSteps);
        return; // cancelled: the box, its flash image and the preview stay as they were
    }
    showOutputDocument(ui->tb_output, document);
    noteCancel(-1, 0);
    m_outputBinary = result.binary;
    noteOutputMade(request, result, pieces.utf8Size());
    keepSymbols(request, result);
    setupGlyphFont(result);
    const QString notice = conversionNotice(request, result);
    if (!notice.isEmpty()) {
        progress->hide(); // the warning comes after the text is in the box, not over the progress
        showMessage(QMessageBox::Warning, tr("提示/Notice"), notice);
    }
}

// What a cancel left in the output box: the first drawn of total characters, or (drawn 0) the
// file the box held before. A cancel is the user's own act, so it is said on a line of the
// status bar rather than in a message box that asks for one more click; the line stays as long
// as it holds true, until the box takes a whole new file (drawn -1 clears it). It is a label, not
// a status message, so that pointing at a menu item does not wipe it.
void MainWindow::noteCancel(int drawn, int total)
{
    auto *note = findChild<QLabel *>(QStringLiteral("label_cancelled"));
    if (drawn < 0) {
        if (note)
            note->clear();
        return;
    }
    if (!note) {
        note = new QLabel(this);
        note->setObjectName(QStringLiteral("label_cancelled"));
        note->setTextInteractionFlags(Qt::TextSelectableByMouse);
        statusBar()->addWidget(note, 1);
        statusBar()->show(); // made while the window is shown
    }
    if (drawn > 0)
        note->setText(
            tr("已取消：输出框中的文件只含前%1个字符（共%2个）/Cancelled: the file in the "
               "output box holds the first %3 of %4 characters")
                .arg(QString::number(drawn), QString::number(total), groupedNumber(drawn),
                    groupedNumber(total)));
    else if (ui->tb_output->document()->isEmpty())
        note->setText(tr("已取消：没有生成文件/Cancelled: no file was made"));
    else
        note->setText(tr("已取消：输出框保留上一次的结果/Cancelled: the output box keeps the "
                         "previous file"));
}

// The icons' header of the file now in the output box, saved beside it.
void MainWindow::keepSymbols(const ConversionRequest &request, const ConversionResult &result)
{
    m_outputSymbols.clear();
    m_outputSymbolsName.clear();
    if (result.symbols.isEmpty())
        return;
    m_outputSymbols = symbolsHeaderText(request.fontName, result.symbols);
    m_outputSymbolsName = symbolsHeaderFileName(request.fontName);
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
