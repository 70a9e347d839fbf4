// The preview window: opened from "设置" → "预览" (Ctrl+P), it follows the conversion controls and
// its state goes into the settings file with the window's other settings.
#include "mainwindow.h"

#include "formscale.h"
#include "mainwindowform.h"
#include "previewwin.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>

namespace {

constexpr int SampleFromInput = 200; // characters of the input box a first sample takes

// Calls back when the watched widget's font changes (the conversion font is the input box's).
class FontChangeWatcher : public QObject
{
public:
    FontChangeWatcher(QObject *parent, std::function<void()> changed)
        : QObject(parent)
        , m_changed(std::move(changed))
    { }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FontChange)
            m_changed();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_changed;
};

} // namespace

// Every control the conversion reads leads to one preview update at the next turn of the event
// loop, however many of them change at once.
void MainWindow::setUpPreview()
{
    m_previewTimer = new QTimer(this);
    m_previewTimer->setSingleShot(true);
    m_previewTimer->setInterval(0);
    connect(m_previewTimer, &QTimer::timeout, this, &MainWindow::updatePreview);

    const auto changed = [this] { schedulePreviewUpdate(); };
    connect(ui->spin_fontH, QOverload<int>::of(&QSpinBox::valueChanged), this, changed);
    connect(ui->spin_vh, QOverload<int>::of(&QSpinBox::valueChanged), this, changed);
    connect(ui->combo_bpp, QOverload<int>::of(&QComboBox::currentIndexChanged), this, changed);
    connect(ui->combo_type, QOverload<int>::of(&QComboBox::currentIndexChanged), this, changed);
    connect(ui->check_ascii, &QCheckBox::toggled, this, changed);
    connect(ui->pte_input, &QPlainTextEdit::textChanged, this, changed);
    ui->pte_input->installEventFilter(new FontChangeWatcher(this, changed));

    if (m_settings.PreviewOpen)
        QTimer::singleShot(0, this, &MainWindow::showPreview);
}

void MainWindow::on_action_preview_triggered()
{
    showPreview();
}

void MainWindow::showPreview()
{
    if (!m_preview) {
        m_preview = new PreviewWin(this);
        placePreview();
        m_preview->setZoom(m_settings.PreviewZoom > 0 ? m_settings.PreviewZoom : m_preview->zoom());
        m_preview->setColors(m_settings.PreviewColors);
        QString sample = m_settings.PreviewText;
        if (sample.isEmpty())
            sample = ui->pte_input->toPlainText().left(SampleFromInput);
        if (sample.trimmed().isEmpty())
            sample = PreviewWin::pangram();
        m_preview->setSampleText(sample);
        // A row of the comparison strip is chosen as the coverage-mode dialog and the bit-depth
        // selector would choose it.
        connect(m_preview, &PreviewWin::rowChosen, this, [this](int mode, int bppIndex) {
            setCoverageMode(mode);
            ui->combo_bpp->setCurrentIndex(bppIndex);
        });
        connect(m_preview, &PreviewWin::characterActivated, this, &MainWindow::openGlyphEditor);
    }
    m_preview->show();
    m_preview->raise();
    m_preview->activateWindow();
    updatePreview();
}

// A first preview opens beside the main window, where it covers none of its controls; a
// geometry kept in the settings file comes back, moved and shrunk into the screen it was on (or
// this window's), so that a hand-edited or a stale size never opens it larger than the screen
// or with its controls out of reach.
void MainWindow::placePreview()
{
    // The preview's frame is taken to be as wide as this window's.
    const QRect frame = frameGeometry();
    const QMargins margins(geometry().left() - frame.left(), geometry().top() - frame.top(),
        frame.right() - geometry().right(), frame.bottom() - geometry().bottom());
    QScreen *screen = windowHandle() ? windowHandle()->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;

    const QByteArray kept = QByteArray::fromBase64(m_settings.PreviewGeometry.toLatin1());
    if (!kept.isEmpty() && m_preview->restoreGeometry(kept)) {
        QRect inside = m_preview->geometry();
        // Kept at another DPI: the same size for the texts at this one.
        const int keptDpi = m_settings.PreviewDpi;
        if (keptDpi > 0 && keptDpi != formDpi())
            inside.setSize(QSize(qRound(double(inside.width()) * formDpi() / keptDpi),
                qRound(double(inside.height()) * formDpi() / keptDpi)));
        const QRect restored = inside.marginsAdded(margins);
        if (QScreen *there = QGuiApplication::screenAt(restored.center()))
            screen = there;
        m_preview->setGeometry(
            PreviewWin::fittedInto(restored, screen->availableGeometry()).marginsRemoved(margins));
        return;
    }
    // The controls begin at the top of the left pane's buttons or of the settings area.
    const int controlsTop
        = qMin(ui->btn_font->mapToGlobal(QPoint()).y(), ui->widget_img->mapToGlobal(QPoint()).y());
    m_preview->setGeometry(PreviewWin::placedBeside(
        frame, controlsTop, m_preview->size().grownBy(margins), screen->availableGeometry())
                               .marginsRemoved(margins));
}

void MainWindow::schedulePreviewUpdate()
{
    if (m_preview && m_preview->isVisible() && m_previewTimer)
        m_previewTimer->start();
}

void MainWindow::updatePreview()
{
    m_previewTimer->stop();
    if (m_preview && m_preview->isVisible())
        m_preview->setRequest(conversionRequest(), m_settings.FunSel);
}

// Kept once the preview has been opened in this run; otherwise what the file held stays.
void MainWindow::capturePreviewState()
{
    if (!m_preview)
        return;
    m_settings.PreviewOpen = m_preview->isVisible();
    m_settings.PreviewGeometry = QString::fromLatin1(m_preview->saveGeometry().toBase64());
    m_settings.PreviewDpi = formDpi();
    m_settings.PreviewText = m_preview->sampleText();
    m_settings.PreviewZoom = m_preview->zoom();
    m_settings.PreviewColors = m_preview->colors();
}
