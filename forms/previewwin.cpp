// The preview window, built in code: sample box, zoom and colours, the picture, the missing
// characters, the comparison strip and the size line.
#include "previewwin.h"

#include "formscale.h"
#include "groupednumber.h"
#include "missingreport.h"
#include "previewwidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>
#include <QVBoxLayout>

#include <functional>

using namespace PreviewWidgets;

namespace {

// Shows a sample text in the font a conversion request describes, and keeps the picture, warnings,
// comparison rows and flash sizes in step with that request. Changes are not drawn at once: the
// controls and setRequest() mark what is stale through scheduleRefresh(), and a zero-interval
// timer then runs refresh(), which samples glyphs, lays them out and rebuilds the rows as needed.
// Flash sizes take their own path, from a delay timer to restartSizes() and on to repeated
// sizeStep() calls. Both paths read m_request, so refresh() does nothing until setRequest() has
// run. picture(), glyphs() and missingLine() run a pending refresh before they answer.
constexpr int StripCharacters = 40; // of the sample's first line, in each comparison row
constexpr int SizeDelayMs = 150; // quiet time before the size pass starts again
constexpr int SizeSliceGlyphs = 400; // glyphs of the size pass per turn of the event loop
constexpr int ListedMissing = 20;
constexpr int DefaultZoom = 2;
constexpr int StripMaxZoom = 3; // so that several rows fit in view

QString tr(const char *text)
{
    return QCoreApplication::translate("PreviewWin", text);
}

} // namespace

PreviewWin::PreviewWin(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("PreviewWin"));
    setWindowTitle(tr("预览"));
    resize(dpiScaled(QSize(900, 680)));
    keepOnScreen(this);

    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));

    auto *sampleLabel = new QLabel(tr("示例文字:"), this);
    sampleLabel->setObjectName(QStringLiteral("label_sample"));
    layout->addWidget(sampleLabel);
    pte_sample = new SampleEdit(this);
    pte_sample->setObjectName(QStringLiteral("pte_sample"));
    pte_sample->setMaximumHeight(dpiScaled(72));
    pte_sample->setToolTip(tr("预览画出的文字，最多%1个字符，超出的部分不会加入\n"
                              "The text the preview draws, at most %2 characters; more is not "
                              "taken in")
                               .arg(MaxSampleLength)
                               .arg(groupedNumber(MaxSampleLength)));
    layout->addWidget(pte_sample);

    auto *controls = new QHBoxLayout();
    controls->setObjectName(QStringLiteral("horizontalLayout"));
    auto *zoomLabel = new QLabel(tr("放大:"), this);
    zoomLabel->setObjectName(QStringLiteral("label_zoom"));
    controls->addWidget(zoomLabel);
    spin_zoom = new QSpinBox(this);
    spin_zoom->setObjectName(QStringLiteral("spin_zoom"));
    spin_zoom->setRange(MinPreviewZoom, MaxPreviewZoom);
    spin_zoom->setSuffix(QStringLiteral("x"));
    // Set before the signals are connected further down, so giving the controls their starting
    // values schedules no refresh.
    spin_zoom->setValue(DefaultZoom);
    controls->addWidget(spin_zoom);
    auto *colorsLabel = new QLabel(tr("颜色:"), this);
    colorsLabel->setObjectName(QStringLiteral("label_colors"));
    controls->addWidget(colorsLabel);
    combo_colors = new QComboBox(this);
    combo_colors->setObjectName(QStringLiteral("combo_colors"));
    combo_colors->addItems({ tr("白字黑底"), tr("黑字白底") });
    controls->addWidget(combo_colors);
    check_grid = new QCheckBox(tr("像素网格（4x起）"), this);
    check_grid->setObjectName(QStringLiteral("check_grid"));
    check_grid->setChecked(true);
    controls->addWidget(check_grid);
    check_sources = new QCheckBox(tr("显示字体来源"), this);
    check_sources->setObjectName(QStringLiteral("check_sources"));
    check_sources->setToolTip(tr("每个来自附加字体的字符框上该字体的颜色；没有框的来自主字体"));
    controls->addWidget(check_sources);
    controls->addStretch(1);
    btn_export = new QPushButton(tr("导出图片..."), this);
    btn_export->setObjectName(QStringLiteral("btn_export"));
    controls->addWidget(btn_export);
    layout->addLayout(controls);

    // The picture above the comparison strip; the user moves the line between them.
    auto *splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName(QStringLiteral("splitter"));
    splitter->setChildrenCollapsible(false);
    scroll_picture = new QScrollArea(splitter);
    scroll_picture->setObjectName(QStringLiteral("scroll_picture"));
    scroll_picture->setBackgroundRole(QPalette::Dark);
    // The label holds no image of its own making: it asks for the area it has to paint, and the
    // first callback draws that from m_glyphs and m_layout as they are at that moment. refresh()
    // replaces both within one call, so a later paint finds a matching pair.
    label_picture = new PictureLabel(
        [this](const QRect &area) { return drawPreviewPart(m_glyphs, m_layout, style(), area); },
        [this](const QPoint &at) {
            const QChar ch = characterAt(at);
            if (!ch.isNull())
                emit characterActivated(ch);
        });
    label_picture->setObjectName(QStringLiteral("label_picture"));
    label_picture->setToolTip(tr("双击一个字符，编辑它的字模\n"
                                 "Double-click a character to edit its glyph"));
    label_picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    scroll_picture->setWidget(label_picture);
    // The label keeps the size showPicture() gives it and the area scrolls over it; a resizable
    // widget would be stretched to the viewport instead.
    scroll_picture->setWidgetResizable(false);

    auto *strip = new QWidget(splitter);
    strip->setObjectName(QStringLiteral("widget_strip"));
    auto *stripLayout = new QVBoxLayout(strip);
    stripLayout->setContentsMargins(0, 0, 0, 0);
    label_missing = new QLabel(strip);
    label_missing->setObjectName(QStringLiteral("label_missing"));
    label_missing->setWordWrap(true);
    label_missing->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label_missing->setStyleSheet(QStringLiteral("color: rgb(200, 0, 0);"));
    stripLayout->addWidget(label_missing);
    label_sources = new QLabel(strip);
    label_sources->setObjectName(QStringLiteral("label_sources"));
    label_sources->setWordWrap(true);
    // Rich text for the coloured squares, so font names must be HTML-escaped before they go into
    // the legend.
    label_sources->setTextFormat(Qt::RichText);
    label_sources->setVisible(false);
    stripLayout->addWidget(label_sources);
    label_compare = new QLabel(tr("抗锯齿方式与位深对比（示例的第一行，点击一行即选用）:"), strip);
    label_compare->setObjectName(QStringLiteral("label_compare"));
    stripLayout->addWidget(label_compare);
    scroll_compare = new QScrollArea(strip);
    scroll_compare->setObjectName(QStringLiteral("scroll_compare"));
    widget_compare = new QWidget();
    widget_compare->setObjectName(QStringLiteral("widget_compare"));
    compareLayout = new QVBoxLayout(widget_compare);
    compareLayout->setContentsMargins(0, 0, 0, 0);
    compareLayout->setSpacing(2);
    scroll_compare->setWidget(widget_compare);
    scroll_compare->setWidgetResizable(true);
    stripLayout->addWidget(scroll_compare);
    splitter->addWidget(scroll_picture);
    splitter->addWidget(strip);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    splitter->setSizes({ dpiScaled(360), dpiScaled(240) });
    layout->addWidget(splitter, 1);

    label_size = new QLabel(this);
    label_size->setObjectName(QStringLiteral("label_size"));
    label_size->setWordWrap(true);
    label_size->setTextFormat(Qt::RichText);
    label_size->setToolTip(
        tr("字模、表格和字体描述在32位目标上占用的闪存字节数（紧凑内部字体文件开头的"
           "注释给出同一个数）；字体函数的代码和操作表另需几百字节。"
           "外部字体的 .bin 放入外部闪存，另一项留在内部闪存。"));
    layout->addWidget(label_size);

    // Single shot with interval 0: however many changes arrive in one turn of the event loop, they
    // end in one refresh().
    m_refreshTimer.setSingleShot(true);
    m_refreshTimer.setInterval(0);
    connect(&m_refreshTimer, &QTimer::timeout, this, &PreviewWin::refresh);
    m_sizeDelay.setSingleShot(true);
    m_sizeDelay.setInterval(SizeDelayMs);
    connect(&m_sizeDelay, &QTimer::timeout, this, &PreviewWin::restartSizes);
    // Repeats at every turn of the event loop until stopped, so input and painting are handled
    // between two slices of the size pass.
    m_sizeStep.setInterval(0);
    connect(&m_sizeStep, &QTimer::timeout, this, &PreviewWin::sizeStep);

    // The two flags say what a change makes stale: the glyphs and the strip. New text needs both;
    // zoom, colours and grid keep the glyphs but alter the rows; the source frames need only the
    // picture and its legend.
    connect(
        pte_sample, &QPlainTextEdit::textChanged, this, [this] { scheduleRefresh(true, true); });
    connect(spin_zoom, QOverload<int>::of(&QSpinBox::valueChanged), this,
        [this] { scheduleRefresh(false, true); });
    connect(combo_colors, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
        [this] { scheduleRefresh(false, true); });
    connect(check_grid, &QCheckBox::toggled, this, [this] { scheduleRefresh(false, true); });
    connect(check_sources, &QCheckBox::toggled, this, [this] { scheduleRefresh(false, false); });

    // Wires on_btn_export_clicked() by object name, so the button must be called "btn_export" by
    // now and renaming either one breaks the export.
    QMetaObject::connectSlotsByName(this);
}

PreviewWin::~PreviewWin() = default;

// The line break matters: the comparison strip takes the first line alone, here 20 Chinese
// characters, which is within StripCharacters.
QString PreviewWin::pangram()
{
    return QStringLiteral("天地玄黄，宇宙洪荒。日月盈昃，辰宿列张。\n"
                          "The quick brown fox jumps over the lazy dog. 0123456789");
}

// Stops a size pass still running for the previous request and puts a placeholder in the size
// line, while the picture follows through the refresh timer. Starting m_sizeDelay again resets its
// countdown: requests at 0, 100 and 200 ms lead to one pass, at about 350 ms.
void PreviewWin::setRequest(const ConversionRequest &request, int coverageMode)
{
    m_request = request;
    m_mode = coverageMode;
    m_hasRequest = true;
    scheduleRefresh(true, true);
    m_sizeStep.stop();
    m_sizes.clear();
    // Must precede sizeLine(), which shows this message while no pass has started.
    m_sizeMessage = tr("计算中…");
    label_size->setText(sizeLine());
    m_sizeDelay.start();
}

QString PreviewWin::sampleText() const
{
    return pte_sample->toPlainText();
}

void PreviewWin::setSampleText(const QString &text)
{
    // setPlainText() emits textChanged, which schedules the resampling, so no explicit call is
    // needed here.
    pte_sample->setPlainText(cutTo(text, MaxSampleLength));
}

QRect PreviewWin::fittedInto(const QRect &frame, const QRect &available)
{
    return fittedFrame(frame, available);
}

QRect PreviewWin::placedBeside(
    const QRect &mainFrame, int controlsTop, const QSize &frameSize, const QRect &available)
{
    // Bounding the size first keeps the upper limit of the qBound() below from falling under its
    // lower one.
    const QSize size = frameSize.boundedTo(available.size());
    const int top
        = qBound(available.top(), mainFrame.top(), available.bottom() + 1 - size.height());
    // QRect::right() is the last column inside, not the one after it, hence the + 1 where a frame
    // is set to the right. With an area of columns 0 to 1919 and a main frame of 100 to 899,
    // roomRight is 1020, so a frame 900 wide starts at column 900.
    const int roomRight = available.right() - mainFrame.right();
    const int roomLeft = mainFrame.left() - available.left();
    if (roomRight >= size.width())
        return QRect(QPoint(mainFrame.right() + 1, top), size);
    if (roomLeft >= size.width())
        return QRect(QPoint(mainFrame.left() - size.width(), top), size);
    // Neither side holds the whole width. With 620 free on the right, 300 on the left and 900
    // wanted, the frame goes right at 620 wide; equal room also goes right.
    if (qMax(roomRight, roomLeft) >= MinBesideWidth) {
        if (roomRight >= roomLeft)
            return QRect(mainFrame.right() + 1, top, roomRight, size.height());
        return QRect(available.left(), top, roomLeft, size.height());
    }
    const int roomAbove = controlsTop - available.top();
    // The frame's bottom edge rests on controlsTop. With the area starting at 0, controlsTop 400
    // and a height of 680, the frame is cut to 400 and starts at 0; with controlsTop 700 it keeps
    // its 680 and starts at 20.
    if (roomAbove >= MinAboveHeight) {
        const int height = qMin(size.height(), roomAbove);
        return fittedInto(
            QRect(mainFrame.left(), controlsTop - height, size.width(), height), available);
    }
    return fittedInto(QRect(mainFrame.topLeft(), size), available);
}

int PreviewWin::zoom() const
{
    return spin_zoom->value();
}

void PreviewWin::setZoom(int zoom)
{
    spin_zoom->setValue(qBound(MinPreviewZoom, zoom, MaxPreviewZoom));
}

int PreviewWin::colors() const
{
    return combo_colors->currentIndex();
}

void PreviewWin::setColors(int colors)
{
    // Any value but 1 selects the first entry, so a value out of range cannot leave the box
    // without a selection.
    combo_colors->setCurrentIndex(colors == 1 ? 1 : 0);
}

void PreviewWin::setExportNameProvider(ExportNameProvider provider)
{
    m_exportNameProvider = std::move(provider);
}

// The window itself paints parts on demand, so the whole image is drawn here on first request and
// kept until showPicture() drops it. The result can still be null, which callers must check. When
// a refresh is pending it runs inside this call, and pictureUpdated() is emitted before this
// returns.
QImage PreviewWin::picture()
{
    if (m_refreshTimer.isActive())
        refresh();
    if (m_picture.isNull())
        m_picture = drawPreview(m_glyphs, m_layout, style());
    return m_picture;
}

const PreviewGlyphs &PreviewWin::glyphs()
{
    if (m_refreshTimer.isActive())
        refresh();
    return m_glyphs;
}

QString PreviewWin::missingLine()
{
    if (m_refreshTimer.isActive())
        refresh();
    return m_missingLine;
}

void PreviewWin::scheduleRefresh(bool resample, bool strip)
{
    // Flags are added, not assigned: typing and then toggling the source frames in the same turn
    // must still resample and rebuild the strip. refresh() clears them as it does the work.
    m_resample |= resample;
    m_stripDirty |= strip;
    m_refreshTimer.start();
}

PreviewStyle PreviewWin::style() const
{
    PreviewStyle style;
    style.zoom = zoom();
    style.grid = check_grid->isChecked();
    style.sources = check_sources->isChecked();
    if (colors() == 1)
        std::swap(style.ink, style.background);
    return style;
}

// Lines wrap at the visible width, in device pixels.
int PreviewWin::wrapWidth() const
{
    // The scroll area's inside with room for a scroll bar, which stays the same whether the bar
    // shows or not, so a wrap never makes the bar come and go.
    const int available = scroll_picture->contentsRect().width()
        - scroll_picture->verticalScrollBar()->sizeHint().width();
    // Turns screen pixels into font pixels: 864 available at zoom 2 wrap at 432. The lower bound
    // of 1 covers an area narrower than its scroll bar.
    return qMax(1, available / zoom());
}

void PreviewWin::refresh()
{
    // Stopped first because picture(), glyphs() and missingLine() call this directly. It spares a
    // second run from the timer, and a slot on pictureUpdated() that calls one of them does not
    // enter refresh() again.
    m_refreshTimer.stop();
    // Leaves the flags set, so work marked before the first request is still due.
    if (!m_hasRequest)
        return;
    const QString text = sampleText();
    // Sampling is skipped when just the zoom, colours, grid, frames or window width changed; the
    // layout and picture are then made from the glyphs already held. The warnings depend on the
    // same inputs as the glyphs, so they are rebuilt here too.
    if (m_resample) {
        m_resample = false;
        m_glyphs = PreviewGlyphs::sample(m_request, text);
        QStringList lines;
        // Without valid glyphs their message is the whole report. Otherwise the checks below are
        // independent and several lines can appear together.
        if (!m_glyphs.isValid()) {
            lines << m_glyphs.message();
        } else {
            if (m_glyphs.lineHeight() == 0)
                lines << tr("字模高度为0：字体没有像素行/The glyph height is 0: the font has no "
                            "rows");
            const QString missing = m_glyphs.missing();
            // arg() fills both %1 places with the count. The characters are appended after it has
            // run, so a percent sign among them is not taken for a place marker. The ellipsis
            // appears from 21 missing characters on.
            if (!missing.isEmpty())
                lines << tr("红框：字体缺少%1个字符，转换时会报告/Framed in red: the font lacks "
                            "%1 character(s), which a conversion reports: ")
                             .arg(missing.size())
                        + listedMissingCharacters(missing, ListedMissing)
                        + (missing.size() > ListedMissing ? QStringLiteral(" …") : QString());
            const QString outside = m_glyphs.outsideFont();
            if (!outside.isEmpty())
                lines << tr("橙框：%1个字符不在要转换的文字中，字体里没有它们/Framed in orange: "
                            "%1 character(s) the font will not hold: ")
                             .arg(outside.size())
                        + listedMissingCharacters(outside, ListedMissing)
                        + (outside.size() > ListedMissing ? QStringLiteral(" …") : QString());
            const QString used = substitutedFamily(m_request.font);
            if (!used.isEmpty())
                lines << substitutionReport(m_request.font.family(), used);
            if (!m_glyphs.editsNotApplied().isEmpty())
                lines << glyphEditsNotAppliedReport(m_request.glyphEditsFile,
                                                    m_glyphs.editsNotApplied());
        }
        m_missingLine = lines.join(QLatin1Char('\n'));
        label_missing->setText(m_missingLine);
        label_missing->setVisible(!m_missingLine.isEmpty());
    }
    // Runs at every refresh, whatever the flags say, and comes after sampling because the layout
    // and the legend both read m_glyphs.
    showPicture();
    if (m_stripDirty) {
        m_stripDirty = false;
        rebuildStrip();
    }
    // Emitted last, so that slots find the picture, the warnings and the strip already updated.
    emit pictureUpdated();
}

// Maps a picture point to a font pixel by integer division, then looks for the cell holding it: at
// zoom 4 the point (13, 9) is pixel (3, 2). A cell is as wide as its glyph's advance and as high
// as the line. Without a glyph the width is 0, and such an empty box contains no point.
QChar PreviewWin::characterAt(const QPoint &at) const
{
    const int zoom = style().zoom;
    const QPoint pixel(at.x() / zoom, at.y() / zoom);
    for (const PreviewCell &cell : m_layout.cells) {
        const PreviewGlyph *glyph = m_glyphs.glyph(cell.character);
        const QRect box(cell.position, QSize(glyph ? glyph->advance : 0, m_glyphs.lineHeight()));
        if (box.contains(pixel))
            return cell.character;
    }
    return QChar();
}

QWidget *PreviewWin::pictureWidget() const
{
    return label_picture;
}

QPoint PreviewWin::characterPosition(int index) const
{
    if (index < 0 || index >= m_layout.cells.size())
        return QPoint(-1, -1);
    const int zoom = style().zoom;
    // Aims at the middle of the cell's top left font pixel: at zoom 4 that is the scaled position
    // plus (2, 2). Dividing by the zoom in characterAt() gives the cell's own position back.
    return m_layout.cells.at(index).position * zoom + QPoint(zoom / 2, zoom / 2);
}

bool PreviewWin::showsSources() const
{
    return check_sources->isChecked();
}

void PreviewWin::setShowsSources(bool shown)
{
    check_sources->setChecked(shown);
}

QString PreviewWin::sourcesLegend() const
{
    // Asks the check box and not the label's visibility, which is false while the window is
    // hidden. A pending refresh is not run here, so the text is that of the last one.
    return check_sources->isChecked() ? label_sources->text() : QString();
}

// The legend under the picture: a coloured square and the name of each extra source, and the
// main font without a frame.
void PreviewWin::showSourcesLegend()
{
    const QStringList names = m_glyphs.sourceNames();
    const bool shown = check_sources->isChecked() && !names.isEmpty();
    QString legend;
    if (shown) {
        legend = tr("无框：主字体 %1").arg(m_request.font.family().toHtmlEscaped());
        // The index k ties a name to its colour, so the order of sourceNames() must match the
        // numbering sourceFrameColor() expects.
        for (int k = 0; k < names.size(); ++k)
            legend += QStringLiteral("　<span style=\"color:%1\">■</span> %2")
                          .arg(QColor(sourceFrameColor(k)).name(), names.at(k).toHtmlEscaped());
    } else if (check_sources->isChecked()) {
        legend = tr("没有附加的字体来源（设置 → 字体来源...）");
    }
    label_sources->setText(legend);
    label_sources->setVisible(check_sources->isChecked());
}

void PreviewWin::showPicture()
{
    showSourcesLegend();
    m_layout = layOutPreview(sampleText(), m_glyphs, wrapWidth());
    m_picture = QImage(); // drawn whole only when asked for
    // The member is declared as a QLabel; the cast holds because the constructor creates a
    // PictureLabel and nothing here replaces it.
    static_cast<PictureLabel *>(label_picture)->setPictureSize(
        previewPictureSize(m_layout, style()));
}

void PreviewWin::rebuildStrip()
{
    QLayoutItem *item;
    // takeAt() hands over the item but not its widget, so both are deleted. The trailing stretch
    // has no widget, and deleting null does nothing. setRequest() merely schedules this work, so a
    // row click that leads to it does not delete the row inside its own handler.
    while ((item = compareLayout->takeAt(0)) != nullptr) {
        delete item->widget();
        delete item;
    }
    // A sample that begins with a line break has an empty first line, and the strip then stays
    // empty.
    const QString firstLine = sampleText().section(QLatin1Char('\n'), 0, 0).left(StripCharacters);
    if (!m_glyphs.isValid() || firstLine.isEmpty())
        return;
    PreviewStyle rowStyle = style();
    rowStyle.zoom = qMin(rowStyle.zoom, StripMaxZoom);
    const QVector<ComparisonRow> rows = comparisonRows(m_request, m_mode, firstLine, rowStyle);
    for (int i = 0; i < rows.size(); ++i) {
        const ComparisonRow &row = rows[i];
        // Copied into locals for the callback, which outlives the local list of rows.
        const int mode = row.coverageMode;
        const int bppIndex = row.bppIndex;
        auto *widget = new ComparisonRowWidget(
            row, [this, mode, bppIndex] { emit rowChosen(mode, bppIndex); }, widget_compare);
        widget->setObjectName(QStringLiteral("row_compare_%1").arg(i));
        compareLayout->addWidget(widget);
        // Layouts skip hidden widgets, and a new child stays hidden until shown; without this,
        // activate() below would give the rows no space.
        widget->show();
    }
    compareLayout->addStretch(1);
    // Laid out now rather than at a later turn of the event loop, so that the strip is never
    // drawn (or grabbed) with its new rows in a heap: each row its whole height, the strip's
    // scroll bar reaching the last.
    compareLayout->activate();
    QEvent layoutRequest(QEvent::LayoutRequest);
    // sendEvent() delivers at once, which is why an event on the stack will do.
    QCoreApplication::sendEvent(scroll_compare, &layoutRequest);
}

// The size pass (FlashSizePass): plan the whole conversion, then draw its glyphs a slice at a time
// at each turn of the event loop.
void PreviewWin::restartSizes()
{
    m_sizeStep.stop();
    // From here on an empty message means the pass may run; any text keeps the step timer stopped
    // and is what sizeLine() shows.
    m_sizeMessage.clear();
    QString message;
    const auto status = m_sizes.start(m_request, message);
    if (status == ConversionResult::Status::NothingToConvert)
        m_sizeMessage = tr("输入框中没有要转换的文字");
    else if (status != ConversionResult::Status::Done)
        m_sizeMessage = message;
    if (m_sizeMessage.isEmpty())
        m_sizeStep.start();
    label_size->setText(sizeLine());
}

void PreviewWin::sizeStep()
{
    // Covers a timer turn that finds no pass under way, so the repeating timer does not spin for
    // nothing.
    if (!m_sizes.started()) {
        m_sizeStep.stop();
        return;
    }
    m_sizes.step(SizeSliceGlyphs);
    if (m_sizes.complete())
        m_sizeStep.stop();
    label_size->setText(sizeLine());
}

bool PreviewWin::sizesComplete() const
{
    return m_sizes.complete();
}

// Every type's flash, the chosen one in bold; a type whose size needs the ink of every glyph
// waits for the size pass.
QString PreviewWin::sizeLine() const
{
    const QString head = tr("闪存（32位目标）：");
    // The label shows rich text, so a message that may hold markup characters is escaped.
    if (!m_sizes.started())
        return head + m_sizeMessage.toHtmlEscaped();
    const QString bytes = tr("%1 字节");
    QString line = head + tr("%1个字符").arg(groupedNumber(m_sizes.characters()));
    QStringList pending;
    const std::vector<const FontTypeInfo *> &types = fontTypes();
    // k is both the position in fontTypes() and the index m_sizes uses, so the two orders must
    // agree.
    for (size_t k = 0; k < types.size(); ++k) {
        const FontTypeInfo *type = types[k];
        if (!m_sizes.knows(k)) {
            pending << tr(type->selectorText);
            continue;
        }
        const FlashSize size = m_sizes.size(k);
        QString item = tr(type->selectorText) + QLatin1Char(' ');
        if (type->writesImage)
            item += tr(".bin ") + bytes.arg(groupedNumber(size.image)) + tr(" + 内部 ")
                + bytes.arg(groupedNumber(size.fontData));
        else
            item += bytes.arg(groupedNumber(size.fontData));
        if (type->type == m_request.type)
            item = QStringLiteral("<b>") + item + QStringLiteral("</b>");
        line += QStringLiteral(" · ") + item;
    }
    if (!pending.isEmpty()) {
        // Widened to 64 bits before multiplying, as a count above 21,474,836 times 100 would
        // overflow an int. 150 of 600 glyphs give 25; fractions are cut off. qMax() avoids
        // dividing by zero when nothing is planned.
        const int percent = int(qint64(m_sizes.added()) * 100 / qMax(1, m_sizes.planned()));
        line += QStringLiteral(" · ")
            + tr("%1：计算中 %2%").arg(pending.join(tr("、"))).arg(percent);
    }
    return line;
}

void PreviewWin::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    scheduleRefresh(false, false); // the lines wrap anew; the strip does not wrap
}

void PreviewWin::on_btn_export_clicked()
{
    // picture() runs a pending refresh first, so the layout and style used for the size in the
    // warning belong to the same state as the failed image.
    const QImage image = picture();
    if (image.isNull()) {
        const QSize size = previewPictureSize(m_layout, style());
        // A null image of empty size means there is nothing to draw, and the export ends without a
        // message.
        if (!size.isEmpty())
            QMessageBox::warning(this, tr("错误提示/Error"),
                tr("图片有%1 x %2像素，超出一张图片能容纳的大小，请减小放大倍数或缩短示例文字/"
                   "The picture would be %1 x %2 pixels, more than one image can hold: choose a "
                   "smaller zoom or a shorter sample")
                    .arg(size.width())
                    .arg(size.height()));
        return;
    }
    const QString proposed = QDir::current().filePath(QStringLiteral("preview.png"));
    const QString path = m_exportNameProvider
        ? m_exportNameProvider(proposed)
        : QFileDialog::getSaveFileName(this, tr("导出图片"), proposed, tr("PNG 图片 (*.png)"));
    if (path.isEmpty())
        return;
    // The format is given outright, so the file is written as PNG whatever extension the chosen
    // name has.
    if (!image.save(path, "PNG"))
        QMessageBox::warning(this, tr("错误提示/Error"),
            tr("无法写入图片“%1”/Cannot write the picture \"%1\"").arg(path));
}
