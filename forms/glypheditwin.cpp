// The glyph editor, built in code: the pixel grid with the baseline and the cell's edges, the
// level palette, the width, undo and redo, the glyph at its size, and the save of the edits file.
#include "glypheditwin.h"

#include "formscale.h"
#include "previewpicture.h"
#include "wholefile.h"

#include <QAction>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QUndoCommand>
#include <QVBoxLayout>

namespace {

// This bounds the zoom chosen when the editor opens, not the widget: MinPixelSize wins over it. A
// cell 100 rows high gives 520 / 102 = 5, which is raised to 6, so that grid is larger than the
// room and the scroll area scrolls it.
constexpr int GridRoom = 520;   // at 96 DPI: the largest side of the grid at its chosen zoom
constexpr int MinPixelSize = 6; // at 96 DPI: the smallest cell pixel, so that a click hits one
constexpr int MaxPixelSize = 32;
constexpr int MinGridView = 160; // at 96 DPI: the grid's view on a small screen
constexpr int SmallAt2x = 32; // a glyph of at most this many rows is shown at 2x too
// QUndoStack tries to merge a pushed command with the one before it only when both have the same
// id and the id is not -1. Moves, strokes and restores use -1 and so stay separate steps.
constexpr int WidthMergeId = 1; // steps of the width box make one undo step
const QRgb Ink = qRgb(0, 0, 0);
const QRgb Paper = qRgb(255, 255, 255);
const QColor GridColor(205, 205, 205);
const QColor EdgeColor(0, 90, 255);
const QColor BaselineColor(230, 0, 0);

QString tr(const char *text)
{
    return QCoreApplication::translate("GlyphEditWin", text);
}

// The upper-casing is for the hex digits: é comes out as U+00E9, not U+00e9.
QString codeText(QChar ch)
{
    return QStringLiteral("U+%1").arg(ch.unicode(), 4, 16, QLatin1Char('0')).toUpper();
}

// One undo step, kept as the whole cell before and after it, so undo and redo need no knowledge of
// what the edit was. It works for strokes, moves, width changes and restores alike.
class CellCommand : public QUndoCommand
{
public:
    CellCommand(GlyphEditWin *win, const GlyphEditWin::State &before,
                const GlyphEditWin::State &after, const QString &text, int mergeId)
        : QUndoCommand(text), m_win(win), m_before(before), m_after(after), m_id(mergeId)
    { }
    void undo() override { m_win->applyState(m_before); }
    void redo() override { m_win->applyState(m_after); }
    int id() const override { return m_id; }
    // Qt calls this on the older command, after the newer one's redo() has run. The older keeps
    // its own "before" and takes the newer "after": widths 8 to 9 to 10 become one step from 8 to
    // 10. The cast relies on the ids being equal, so no other command class on this stack may use
    // the same id.
    bool mergeWith(const QUndoCommand *other) override
    {
        if (other->id() != m_id)
            return false;
        m_after = static_cast<const CellCommand *>(other)->m_after;
        return true;
    }

private:
    // Not owned. The stack holding these commands is a member of this window, so they do not
    // outlive it.
    GlyphEditWin *m_win;
    GlyphEditWin::State m_before;
    GlyphEditWin::State m_after;
    int m_id;
};

} // namespace

// The pixel grid: each cell pixel a square of the zoom, the cell's edges and the baseline drawn
// over it. Left button paints the chosen level, right button clears; arrow keys move the glyph.
class GlyphGrid : public QWidget
{
public:
    explicit GlyphGrid(GlyphEditWin *win) : QWidget(win), m_win(win)
    {
        // The grid needs the keyboard focus for its arrow keys; this policy gives it by click as
        // well as by Tab.
        setFocusPolicy(Qt::StrongFocus);
        setMouseTracking(false);
        setCursor(Qt::CrossCursor);
    }

    // One more pixel than cells and margins is needed for the closing edge line. A cell 8 wide and
    // 16 high at zoom 28 gives 8 * 28 + 56 + 1 = 281 by 505. The value changes with the cell's
    // width, so showState() resizes the grid to it.
    QSize sizeHint() const override
    {
        const int z = m_win->m_zoom;
        return QSize(m_win->m_state.advance * z + 2 * margin() + 1,
                     m_win->m_drawn.rows * z + 2 * margin() + 1);
    }
    QSize minimumSizeHint() const override { return sizeHint(); }
    int margin() const { return m_win->m_zoom; } // room for the baseline's ends
    // The sign is tested before dividing because integer division rounds towards zero: a point 5
    // left of the cell would give -5 / 28 = 0 and hit column 0. Points right of or below the cell
    // give indexes past the end, which strokeTo() skips.
    QPoint pixelAt(const QPoint &at) const
    {
        const int z = m_win->m_zoom;
        const QPoint inside = at - QPoint(margin(), margin());
        return QPoint(inside.x() >= 0 ? inside.x() / z : -1, inside.y() >= 0 ? inside.y() / z : -1);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().window());
        const int z = m_win->m_zoom;
        const int m = margin();
        const int width = m_win->m_state.advance;
        const int rows = m_win->m_drawn.rows;
        const int top = (1 << m_win->m_drawn.bpp) - 1;
        // One byte per pixel, row after row, rows * advance bytes in all. The loop reads it with
        // at() and no size check, so each state must keep its levels and its advance in step.
        const QByteArray &levels = m_win->m_state.levels;
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < width; ++x)
                painter.fillRect(m + x * z, m + y * z, z, z,
                                 QColor(blendedColor(uchar(levels.at(y * width + x)), top, Ink,
                                                     Paper)));
        painter.setPen(GridColor);
        if (z >= 4) {
            for (int x = 1; x < width; ++x)
                painter.drawLine(m + x * z, m, m + x * z, m + rows * z);
            for (int y = 1; y < rows; ++y)
                painter.drawLine(m, m + y * z, m + width * z, m + y * z);
        }
        painter.setPen(QPen(EdgeColor, 2));
        painter.drawRect(QRect(m, m, width * z, rows * z));
        const int baseline = m_win->m_drawn.baseline;
        // The baseline is a boundary between rows, drawn above the row of that number, so the
        // value equal to rows is valid and lies on the bottom edge. The line runs half a margin
        // past the frame on both sides.
        if (baseline >= 0 && baseline <= rows) {
            painter.setPen(QPen(BaselineColor, 2, Qt::DashLine));
            painter.drawLine(m / 2, m + baseline * z, 2 * m + width * z - m / 2, m + baseline * z);
        }
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton)
            return;
        // The right button paints level 0, so clearing is a stroke like painting and is undone the
        // same way. The strokeTo() that follows paints the pressed pixel itself, so a click
        // without a move has an effect.
        m_win->beginStroke(event->button() == Qt::LeftButton ? m_win->m_level : 0);
        const QPoint pixel = pixelAt(event->pos());
        m_win->strokeTo(pixel.x(), pixel.y());
        event->accept();
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (!m_win->m_stroking)
            return;
        const QPoint pixel = pixelAt(event->pos());
        m_win->strokeTo(pixel.x(), pixel.y());
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton)
            m_win->endStroke();
    }
    // Accepted arrow keys stop here, so the scroll area round the grid does not scroll on them as
    // well. Other keys go to the base class and return before accept(), which lets them travel up
    // to the dialog, where Escape ends in reject().
    void keyPressEvent(QKeyEvent *event) override
    {
        switch (event->key()) {
        case Qt::Key_Left: m_win->moveGlyph(-1, 0); break;
        case Qt::Key_Right: m_win->moveGlyph(1, 0); break;
        case Qt::Key_Up: m_win->moveGlyph(0, -1); break;
        case Qt::Key_Down: m_win->moveGlyph(0, 1); break;
        default: QWidget::keyPressEvent(event); return;
        }
        event->accept();
    }

private:
    // The grid holds no cell data: it reads the window's private members through the friend
    // declaration, so after a change of m_state an update() is enough. That declaration names a
    // class at global scope, which is why this class stands outside the unnamed namespace.
    GlyphEditWin *m_win;
};

GlyphEditWin::GlyphEditWin(QWidget *parent, const Setup &setup)
    : QDialog(parent)
    , m_drawn(setup.drawn)
    , m_edits(setup.edits)
    , m_editsPath(setup.editsPath)
    , m_proposedPath(setup.proposedPath)
    , m_fontName(setup.fontName)
    , m_inputs(setup.inputs)
{
    setObjectName(QStringLiteral("GlyphEditWin"));
    setModal(true);
    // A cell without rows is edited as one blank row. The corrected count goes back into m_drawn
    // because the other methods read the row count from there.
    const int rows = qMax(1, m_drawn.rows);
    m_drawn.rows = rows;
    // A glyph with no width gets one blank column, and one wider than the limit loses its right
    // columns. m_drawn.advance keeps its old value, since it is still the row length of the source
    // bytes copied below.
    m_drawnState.advance = qBound(1, m_drawn.advance, GlyphEditAdvanceMax);
    m_drawnState.levels = QByteArray(rows * m_drawnState.advance, '\0');
    // Source and target may have different row lengths, so each index uses its own advance. Where
    // the drawn levels are shorter than rows * advance, the rest stays blank.
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < qMin(m_drawn.advance, m_drawnState.advance); ++x)
            if (y * m_drawn.advance + x < m_drawn.levels.size())
                m_drawnState.levels[y * m_drawnState.advance + x]
                    = m_drawn.levels.at(y * m_drawn.advance + x);
    m_drawnState.edited = false;
    m_state = m_drawnState;
    // An edit made for another height or depth does not fit this cell, and the editor then starts
    // from the drawn glyph. An edit taken here is not pushed on the undo stack, so it counts as
    // saved.
    if (m_edits && m_edits->height == rows && m_edits->bpp == m_drawn.bpp) {
        if (const GlyphEdit *edit = m_edits->find(m_drawn.character.unicode())) {
            m_state.advance = edit->advance;
            m_state.levels = edit->levels;
            m_state.edited = true;
        }
    }
    m_level = (1 << m_drawn.bpp) - 1;
    // The grid with its margins (a pixel's width each side) within GridRoom where it can be.
    m_zoom = dpiScaled(
        qBound(MinPixelSize, GridRoom / (qMax(rows, m_state.advance) + 2), MaxPixelSize));

    const QString character = m_drawn.character.isPrint() ? QString(m_drawn.character) : QString();
    // Qt replaces [*] with its modified mark when setWindowModified(true) is called, which
    // showState() does. A character that cannot be printed is named by its code alone.
    setWindowTitle(tr("字模编辑/Glyph editor: %1 %2[*]").arg(character, codeText(m_drawn.character)));

    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    label_info = new QLabel(this);
    label_info->setObjectName(QStringLiteral("label_info"));
    label_info->setWordWrap(true);
    label_info->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label_info->setToolTip(tr("字符、字模的高度和位深（转换的设置），以及字模是字体画出的还是编辑过的\n"
                              "The character, the cell's height and bits per pixel (the "
                              "conversion's), and whether the glyph is drawn by the font or edited"));
    layout->addWidget(label_info);

    auto *middle = new QHBoxLayout;
    middle->setObjectName(QStringLiteral("horizontalLayout_middle"));
    scroll_grid = new QScrollArea(this);
    scroll_grid->setObjectName(QStringLiteral("scroll_grid"));
    scroll_grid->setAlignment(Qt::AlignCenter);
    grid_glyph = new GlyphGrid(this);
    grid_glyph->setObjectName(QStringLiteral("grid_glyph"));
    grid_glyph->setToolTip(tr("左键点击或拖动：画所选的灰度级；右键：清除；方向键：整个字形移动一个像素\n"
                              "Left click or drag: paint the chosen level; right button: clear; "
                              "arrow keys: move the whole glyph by a pixel"));
    scroll_grid->setWidget(grid_glyph);
    // The grid sets its own size in showState(). A resizable widget would be stretched to the
    // view, and the drawing would no longer match the widget's size.
    scroll_grid->setWidgetResizable(false);
    scroll_grid->setMinimumSize(dpiScaled(QSize(MinGridView, MinGridView)));
    middle->addWidget(scroll_grid, 1);

    auto *side = new QVBoxLayout;
    side->setObjectName(QStringLiteral("verticalLayout_side"));
    label_level = new QLabel(tr("灰度级:"), this);
    label_level->setObjectName(QStringLiteral("label_level"));
    const QString levelTip = tr("左键画的灰度级：0为空白，%1为全黑\n"
                                "The level a left click paints: 0 is blank, %1 full ink")
                                 .arg(m_level);
    label_level->setToolTip(levelTip);
    side->addWidget(label_level);
    group_levels = new QButtonGroup(this);
    group_levels->setObjectName(QStringLiteral("group_levels"));
    group_levels->setExclusive(true);
    auto *palette = new QGridLayout;
    palette->setObjectName(QStringLiteral("gridLayout_levels"));
    const int top = (1 << m_drawn.bpp) - 1;
    // Level 0 has no button, as the right mouse button paints it. At 4 bpp the levels 1 to 15 fill
    // rows of four, so level 15 lands in row 3, column 2.
    for (int level = 1; level <= top; ++level) {
        auto *button = new QPushButton(QString(QLatin1Char(glyphEditLevelChar(level, m_drawn.bpp))),
                                       this);
        button->setObjectName(QStringLiteral("btn_level_%1").arg(level));
        button->setCheckable(true);
        button->setAutoDefault(false);
        button->setFixedSize(dpiScaled(QSize(30, 26)));
        const QColor swatch(blendedColor(level, top, Ink, Paper));
        // The darker half of the levels gets white text: at 2 bpp level 1 has black text (2 is not
        // above 3) and level 2 white.
        const QColor text = level * 2 > top ? QColor(Qt::white) : QColor(Qt::black);
        button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: 1px "
                                             "solid #888; } QPushButton:checked { border: 3px "
                                             "solid %3; }")
                                  .arg(swatch.name(), text.name(), EdgeColor.name()));
        button->setToolTip(tr("灰度级%1（文件中写作“%2”）\nLevel %1 (written '%2' in the file)")
                               .arg(level)
                               .arg(QLatin1Char(glyphEditLevelChar(level, m_drawn.bpp))));
        // The level is the button's id in the group: idClicked hands it back, and setPaintLevel()
        // finds the button by it.
        group_levels->addButton(button, level);
        palette->addWidget(button, (level - 1) / 4, (level - 1) % 4);
    }
    group_levels->button(m_level)->setChecked(true);
    // idClicked comes from clicks, not from setChecked(), so code that checks a button must set
    // m_level itself, as setPaintLevel() does.
    connect(group_levels, &QButtonGroup::idClicked, this,
            [this](int level) { m_level = level; });
    side->addLayout(palette);
    // At 1 bpp the only level is the ink: no palette.
    label_level->setVisible(top > 1);
    for (QAbstractButton *button : group_levels->buttons())
        button->setVisible(top > 1);

    auto *widthRow = new QHBoxLayout;
    widthRow->setObjectName(QStringLiteral("horizontalLayout_width"));
    label_width = new QLabel(tr("宽度:"), this);
    label_width->setObjectName(QStringLiteral("label_width"));
    spin_width = new QSpinBox(this);
    spin_width->setObjectName(QStringLiteral("spin_width"));
    spin_width->setRange(1, GlyphEditAdvanceMax);
    spin_width->setSuffix(tr(" 像素"));
    const QString widthTip = tr("字形的宽度（前进量），像素；加宽时右边加空白列，变窄时去掉右边的列\n"
                                "The glyph's width (its advance) in pixels; widening adds blank "
                                "columns on the right, narrowing takes them away");
    spin_width->setToolTip(widthTip);
    label_width->setToolTip(widthTip);
    widthRow->addWidget(label_width);
    widthRow->addWidget(spin_width);
    side->addLayout(widthRow);
    // Connected only after setRange(): raising the minimum to 1 moves the box from its initial 0
    // and emits valueChanged, which would cut the cell to one column before the dialog is even
    // built.
    connect(spin_width, QOverload<int>::of(&QSpinBox::valueChanged), this,
            [this](int width) { setCellWidth(width); });

    const auto button = [this](QPushButton *&field, const char *name, const QString &text,
                               const QString &tip) {
        field = new QPushButton(text, this);
        field->setObjectName(QString::fromLatin1(name));
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would then
        // press one of them.
        field->setAutoDefault(false);
        field->setToolTip(tip);
    };
    button(btn_undo, "btn_undo", tr("撤销"),
           tr("撤销上一步修改（Ctrl+Z）\nUndo the last change (Ctrl+Z)"));
    button(btn_redo, "btn_redo", tr("重做"),
           tr("重做撤销的修改（Ctrl+Shift+Z）\nRedo the change undone (Ctrl+Shift+Z)"));
    button(btn_restore, "btn_restore", tr("恢复原字形"),
           tr("回到字体画出的字形；保存时从字模编辑文件中删除这个字符的编辑\n"
              "Back to the glyph the font draws; saving removes this character's edit from the "
              "glyph edits file"));
    auto *undoRow = new QHBoxLayout;
    undoRow->setObjectName(QStringLiteral("horizontalLayout_undo"));
    undoRow->addWidget(btn_undo);
    undoRow->addWidget(btn_redo);
    side->addLayout(undoRow);
    side->addWidget(btn_restore);
    side->addStretch(1);
    middle->addLayout(side);
    layout->addLayout(middle, 1);

    // The glyph at its size beside the drawn one, and what the grid's lines mean.
    auto *small = new QHBoxLayout;
    small->setObjectName(QStringLiteral("horizontalLayout_small"));
    auto *actualCaption = new QLabel(tr("实际大小:"), this);
    actualCaption->setObjectName(QStringLiteral("label_actualCaption"));
    small->addWidget(actualCaption);
    label_actual = new QLabel(this);
    label_actual->setObjectName(QStringLiteral("label_actual"));
    const QString actualTip = tr("编辑中的字形，实际大小（小的字形另有2倍大小）\n"
                                 "The glyph being edited at its size (a small one at 2x too)");
    label_actual->setToolTip(actualTip);
    actualCaption->setToolTip(actualTip);
    small->addWidget(label_actual);
    auto *drawnCaption = new QLabel(tr("原字形:"), this);
    drawnCaption->setObjectName(QStringLiteral("label_drawnCaption"));
    small->addWidget(drawnCaption);
    label_drawn = new QLabel(this);
    label_drawn->setObjectName(QStringLiteral("label_drawn"));
    const QString drawnTip = tr("字体画出的字形（没有编辑时转换写出的）\n"
                                "The glyph the font draws (what a conversion writes without the "
                                "edit)");
    label_drawn->setToolTip(drawnTip);
    drawnCaption->setToolTip(drawnTip);
    // Set once, as m_drawnState does not change after this constructor has filled it.
    label_drawn->setPixmap(QPixmap::fromImage(cellImage(m_drawnState.levels, m_drawnState.advance)));
    small->addWidget(label_drawn);
    label_marks = new QLabel(tr("蓝框：字模的边缘\n红色虚线：基线"), this);
    label_marks->setObjectName(QStringLiteral("label_marks"));
    label_marks->setToolTip(tr("蓝框是字模的边缘（宽度 × 高度），红色虚线是主字体的基线\n"
                               "The blue frame is the cell's edges (width x height), the dashed "
                               "red line the main font's baseline"));
    small->addWidget(label_marks);
    small->addStretch(1);
    layout->addLayout(small);

    auto *bottom = new QHBoxLayout;
    bottom->setObjectName(QStringLiteral("horizontalLayout_buttons"));
    bottom->addStretch(1);
    btn_save = new QPushButton(tr("保存"), this);
    btn_save->setObjectName(QStringLiteral("btn_save"));
    btn_save->setAutoDefault(false);
    btn_save->setToolTip(tr("把字模编辑文件整个写入磁盘；预览立即显示，下一次“开始转换”使用它\n"
                            "Writes the whole glyph edits file; the preview shows the edit at "
                            "once and the next conversion uses it"));
    bottom->addWidget(btn_save);
    btn_close = new QPushButton(tr("关闭"), this);
    btn_close->setObjectName(QStringLiteral("btn_close"));
    btn_close->setAutoDefault(false);
    btn_close->setToolTip(tr("关闭编辑器；有未保存的修改时先询问\n"
                             "Closes the editor, asking first about unsaved edits"));
    bottom->addWidget(btn_close);
    layout->addLayout(bottom);

    QAction *undo = m_undo.createUndoAction(this);
    undo->setObjectName(QStringLiteral("action_undo"));
    undo->setShortcut(QKeySequence::Undo);
    // The action is in no menu or toolbar; its shortcut works only because it is added to the
    // window. The buttons call the stack directly instead.
    addAction(undo);
    QAction *redo = m_undo.createRedoAction(this);
    redo->setObjectName(QStringLiteral("action_redo"));
    redo->setShortcuts({ QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z),
                         QKeySequence(Qt::CTRL | Qt::Key_Y) });
    addAction(redo);
    connect(btn_undo, &QPushButton::clicked, &m_undo, &QUndoStack::undo);
    connect(btn_redo, &QPushButton::clicked, &m_undo, &QUndoStack::redo);
    connect(btn_restore, &QPushButton::clicked, this, &GlyphEditWin::restoreDrawnGlyph);
    connect(btn_save, &QPushButton::clicked, this, [this] { save(); });
    connect(btn_close, &QPushButton::clicked, this, &GlyphEditWin::reject);
    // QUndoStack runs a command's undo() or redo() before it moves its index, so the showState()
    // inside applyState() still sees the old canUndo() and clean state. This second call, after
    // the move, sets the buttons and the unsaved mark right.
    connect(&m_undo, &QUndoStack::indexChanged, this, &GlyphEditWin::showState);
    connect(&m_undo, &QUndoStack::cleanChanged, this, &GlyphEditWin::showState);

    // This fills widgets made above, among them the spin box and the undo, redo and restore
    // buttons, so it has to come after all of them. It also gives the grid its first size.
    showState();
    // Large enough to show the whole grid where the screen has room (keepOnScreen shrinks it to
    // the screen, down to the grid's smallest view).
    const QSize gridSize = grid_glyph->sizeHint();
    const int frame = 2 * scroll_grid->frameWidth();
    const QSize smallest = scroll_grid->minimumSize();
    // The minimum is raised for a moment so that sizeHint() counts the whole grid and its frame.
    // It is put back before resize(); otherwise the window could not be made smaller than the
    // grid.
    scroll_grid->setMinimumSize(gridSize + QSize(frame, frame));
    const QSize whole = sizeHint();
    scroll_grid->setMinimumSize(smallest);
    resize(whole.expandedTo(dpiScaled(QSize(560, 420))));
    keepOnScreen(this);
    grid_glyph->setFocus();
}

GlyphEditWin::~GlyphEditWin()
{
    // The stack's own destructor also clears it, and that can emit the signals connected to
    // showState(). Clearing it here lets them arrive while the dialog's members and child widgets
    // still exist.
    m_undo.clear();
}

void GlyphEditWin::setPaintLevel(int level)
{
    const int top = (1 << m_drawn.bpp) - 1;
    // Level 0 cannot be chosen for the left button; 0 and below become 1, and values above the top
    // level become the top.
    m_level = qBound(1, level, top);
    if (QAbstractButton *button = group_levels->button(m_level))
        button->setChecked(true);
}

// The inverse of GlyphGrid::pixelAt(). At zoom 28 pixel (0, 0) gives 28 + 14 = 42, and pixelAt()
// turns 42 back into (42 - 28) / 28 = 0.
QPoint GlyphEditWin::pixelCentre(int x, int y) const
{
    const int margin = static_cast<GlyphGrid *>(grid_glyph)->margin();
    return QPoint(margin + x * m_zoom + m_zoom / 2, margin + y * m_zoom + m_zoom / 2);
}

// Called by the undo commands. It records nothing itself: pushing from here would start a new
// command inside a running one, and a direct call would change the cell behind the history's back.
void GlyphEditWin::applyState(const State &state)
{
    m_state = state;
    showState();
}

// m_state must still be the old state here, since it becomes the command's "before". The new state
// is not assigned: QUndoStack::push() calls redo() at once, and that sets it through applyState().
// An equal state adds no step, so it does not mark the glyph as unsaved.
void GlyphEditWin::push(const State &after, const QString &text, int mergeId)
{
    if (after == m_state)
        return;
    m_undo.push(new CellCommand(this, m_state, after, text, mergeId));
}

// Pixels pushed over an edge are dropped: a move right and then left leaves the last column blank,
// and only undo brings it back. The copy's levels are blanked first while the old ones are read
// from m_state, so no pixel is overwritten before it is read.
void GlyphEditWin::moveGlyph(int dx, int dy)
{
    State after = m_state;
    after.edited = true;
    const int width = m_state.advance;
    const int rows = m_drawn.rows;
    after.levels.fill('\0');
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < width; ++x) {
            const int tx = x + dx;
            const int ty = y + dy;
            if (tx >= 0 && tx < width && ty >= 0 && ty < rows)
                after.levels[ty * width + tx] = m_state.levels.at(y * width + x);
        }
    push(after, tr("移动"));
}

void GlyphEditWin::setCellWidth(int width)
{
    width = qBound(1, width, GlyphEditAdvanceMax);
    // Ends the call when the box reports the width the cell already has, so no empty step is made.
    if (width == m_state.advance)
        return;
    State after;
    after.advance = width;
    after.edited = true;
    after.levels = QByteArray(m_drawn.rows * width, '\0');
    // The row length changes, so rows must be copied one by one: from width 8 to 10, row 1 moves
    // from byte 8 to byte 10. Added columns keep the zero fill.
    for (int y = 0; y < m_drawn.rows; ++y)
        for (int x = 0; x < qMin(width, m_state.advance); ++x)
            after.levels[y * width + x] = m_state.levels.at(y * m_state.advance + x);
    push(after, tr("宽度"), WidthMergeId);
}

void GlyphEditWin::restoreDrawnGlyph()
{
    // Restoring is itself a step that can be undone. The drawn state has edited false, and that
    // flag makes the next save() remove the character's entry.
    push(m_drawnState, tr("恢复原字形"));
}

void GlyphEditWin::beginStroke(int level)
{
    m_stroking = true;
    m_strokeLevel = level;
    // The stroke paints straight into m_state, outside the undo stack; this copy is what
    // endStroke() goes back to.
    m_strokeBefore = m_state;
    m_strokeLast = QPoint(-1, -1);
}

// Paints the pixels from the last point of the stroke to (x, y), so that a fast drag leaves no
// gap.
void GlyphEditWin::strokeTo(int x, int y)
{
    if (!m_stroking)
        return;
    // A negative x means there is no last point to draw from, so only (x, y) itself is painted.
    // beginStroke() sets it so for each new stroke.
    const QPoint from = m_strokeLast.x() < 0 ? QPoint(x, y) : m_strokeLast;
    m_strokeLast = QPoint(x, y);
    // One step per pixel along the longer direction. From (2, 3) to (6, 5) that is 4 steps: (2,
    // 3), (3, 3), (4, 4), (5, 4), (6, 5). With 0 steps the division is skipped.
    const int steps = qMax(qAbs(x - from.x()), qAbs(y - from.y()));
    bool changed = false;
    for (int k = 0; k <= steps; ++k) {
        const int px = steps ? from.x() + (x - from.x()) * k / steps : x;
        const int py = steps ? from.y() + (y - from.y()) * k / steps : y;
        // Points outside the cell are skipped one by one, so a drag that crosses the edge still
        // paints its part inside.
        if (px < 0 || py < 0 || px >= m_state.advance || py >= m_drawn.rows)
            continue;
        const int at = py * m_state.advance + px;
        if (m_state.levels.at(at) != char(m_strokeLevel)) {
            m_state.levels[at] = char(m_strokeLevel);
            changed = true;
        }
    }
    if (changed) {
        m_state.edited = true;
        showState();
    }
}

void GlyphEditWin::endStroke()
{
    if (!m_stroking)
        return;
    m_stroking = false;
    const State after = m_state;
    if (after == m_strokeBefore)
        return;
    // The old state is put back first so that the whole drag becomes one command from before to
    // after. Without this, push() would find the new state equal to m_state and record nothing.
    m_state = m_strokeBefore;
    push(after, m_strokeLevel ? tr("画") : tr("清除"));
}

QImage GlyphEditWin::cellImage(const QByteArray &levels, int advance) const
{
    // The glyph at 1x, then a small one at 2x, beside each other on the paper.
    const int rows = m_drawn.rows;
    const int top = (1 << m_drawn.bpp) - 1;
    const int gap = 4;
    // Both sides must be small for the second picture. An 8 by 16 cell gives an image of 8 * 3 +
    // 12 = 36 by 16 * 2 + 8 = 40, with a gap of 4 round and between the two glyphs.
    const bool twice = rows <= SmallAt2x && advance <= SmallAt2x;
    QImage image(twice ? advance * 3 + gap * 3 : advance + gap * 2,
                 twice ? rows * 2 + gap * 2 : rows + gap * 2, QImage::Format_RGB32);
    image.fill(Paper);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < advance; ++x) {
            const QRgb color = blendedColor(uchar(levels.at(y * advance + x)), top, Ink, Paper);
            image.setPixel(gap + x, gap + y, color);
            // k runs over the 2 x 2 block of a doubled pixel: k % 2 is its column and k / 2 its
            // row.
            for (int k = 0; twice && k < 4; ++k)
                image.setPixel(2 * gap + advance + 2 * x + k % 2, gap + 2 * y + k / 2, color);
        }
    return image;
}

// Brings every widget that depends on the cell or the undo stack up to date. It only reads the
// state, so it may be called at any time once the widgets exist, also in the middle of a stroke or
// an undo.
void GlyphEditWin::showState()
{
    const QString character = m_drawn.character.isPrint() ? QString(m_drawn.character) : QString();
    QString state = m_state.edited ? tr("已编辑/edited") : tr("字体画出/drawn by the font");
    if (m_drawn.missing)
        state += tr("；字体没有这个字符/no font has this character");
    label_info->setText(tr("%1 %2 · %3 px × %4 bpp · %5%6")
                            .arg(character, codeText(m_drawn.character))
                            .arg(m_drawn.rows)
                            .arg(m_drawn.bpp)
                            .arg(state,
                                 hasUnsavedChanges() ? tr(" · 未保存/unsaved") : QString()));
    {
        // Keeps setValue() from calling back into setCellWidth() while the undo stack may be in
        // the middle of a command. The braces end the block right after the value is set.
        const QSignalBlocker blocker(spin_width);
        spin_width->setValue(m_state.advance);
    }
    // The resize follows a changed width; update() is still needed, as a resize to the same size
    // repaints nothing.
    grid_glyph->resize(grid_glyph->sizeHint());
    grid_glyph->update();
    label_actual->setPixmap(QPixmap::fromImage(cellImage(m_state.levels, m_state.advance)));
    btn_undo->setEnabled(m_undo.canUndo());
    btn_redo->setEnabled(m_undo.canRedo());
    // The comparison includes the edited flag, so an edit whose pixels equal the drawn glyph can
    // still be restored, which is how its entry leaves the file.
    btn_restore->setEnabled(m_state != m_drawnState);
    setWindowModified(hasUnsavedChanges());
}

void GlyphEditWin::message(const QString &text)
{
    if (m_messageSink)
        m_messageSink(tr("错误提示/Error"), text);
    else
        QMessageBox::warning(this, tr("错误提示/Error"), text);
}

// The steps run in this order: choose a path, read the file there, check that its edits fit this
// cell, change this character's entry, write the whole file. The window's own path, edits and
// clean mark change only after the write succeeded, so after a failure the edits still count as
// unsaved.
bool GlyphEditWin::save()
{
    QString path = m_editsPath;
    if (path.isEmpty()) {
        path = m_savePathProvider
            ? m_savePathProvider(m_proposedPath)
            : QFileDialog::getSaveFileName(this, tr("保存字模编辑文件"), m_proposedPath,
                                           tr("字模编辑文件 (*.glyphs);;所有文件 (*)"));
        // A cancelled choice returns false like a failure, so a save asked for on closing keeps
        // the dialog open.
        if (path.isEmpty())
            return false;
        const std::optional<OutputClash> clash = findOutputClash(
            { { path, NamedPath::Kind::File, QStringLiteral("the glyph edits file"),
                QStringLiteral("字模编辑文件") } },
            m_inputs);
        if (clash) {
            message(tr("不能保存：%1/Cannot save: %2").arg(clash->chinese(), clash->english()));
            return false;
        }
    }

    // The file as the disk holds it, so that what was changed in it meanwhile stays; one that
    // cannot be read as glyph edits is not written over.
    auto edits = std::make_shared<GlyphEdits>();
    const QFileInfo info(path);
    // An existing file of 0 bytes is treated as a new one and not read. A directory goes to the
    // reading step whatever size it reports.
    if (info.exists() && (info.isDir() || info.size() > 0)) {
        QString problem;
        if (!readGlyphEditsFile(path, *edits, problem)) {
            message(tr("不能保存：这个文件不是可以读取的字模编辑文件，没有改动它/Cannot save: the "
                       "file is not a glyph edits file that can be read, and it was left as it "
                       "was: %1")
                        .arg(problem));
            return false;
        }
    } else if (m_edits && info.exists() == false && path == m_editsPath) {
        *edits = *m_edits; // removed meanwhile: the edits the window holds are written again
    }
    // One file holds one height and one depth for all its glyphs. Edits for 16 px at 2 bpp refuse
    // a 16 px cell at 4 bpp, while a file without edits takes over this cell's values below.
    if (!edits->isEmpty() && (edits->height != m_drawn.rows || edits->bpp != m_drawn.bpp)) {
        message(tr("不能保存：文件中的%1个字模编辑是为%2像素、%3 bpp做的，而这个字模是%4像素、%5 "
                   "bpp/Cannot save: the %1 glyph edits of the file are for %2 px, %3 bpp, and "
                   "this cell is %4 px, %5 bpp")
                    .arg(edits->count())
                    .arg(edits->height)
                    .arg(edits->bpp)
                    .arg(m_drawn.rows)
                    .arg(m_drawn.bpp));
        return false;
    }
    if (edits->bpp == 0 && edits->headerComments.isEmpty())
        edits->headerComments
            << QStringLiteral("# Glyph edits for %1 (lines starting with # are comments)")
                   .arg(m_fontName.isEmpty() ? QStringLiteral("the font") : m_fontName);
    edits->height = m_drawn.rows;
    edits->bpp = m_drawn.bpp;
    const ushort code = m_drawn.character.unicode();
    // An edited glyph adds or replaces the entry of its character; a restored one removes it, and
    // removing an entry that is not there changes nothing. The other characters' entries stay as
    // read.
    if (m_state.edited) {
        GlyphEdit &glyph = edits->glyphs[code];
        glyph.code = code;
        glyph.advance = m_state.advance;
        glyph.levels = m_state.levels;
    } else {
        edits->glyphs.remove(code);
    }

    FileError error;
    if (writeWholeFile(path, glyphEditsText(*edits), &error) != WholeFileWrite::Written) {
        message(tr("字模编辑文件“%1”未保存：%2/The glyph edits file \"%1\" was not saved: %3")
                    .arg(QDir::toNativeSeparators(path), error.chinese, error.english));
        return false;
    }
    m_editsPath = path;
    m_edits = edits;
    // The current step becomes the saved one: undoing past it makes the glyph unsaved again, and
    // redoing back to it makes it saved.
    m_undo.setClean();
    // setClean() emits nothing when the stack was clean already, so the widgets are brought up to
    // date here in any case.
    showState();
    emit saved(edits, path);
    return true;
}

// Unsaved edits: "保存" saves them (the dialog stays when that fails), "不保存" drops them,
// "取消" keeps the dialog open.
bool GlyphEditWin::unsavedChangesSettled()
{
    if (!hasUnsavedChanges())
        return true;
    QMessageBox::StandardButton answer;
    if (m_closeQuestion) {
        answer = m_closeQuestion();
    } else {
        QMessageBox question(QMessageBox::Question, tr("字模编辑/Glyph editor"),
                             tr("字模有未保存的修改。要保存吗？/The glyph has unsaved edits. Save "
                                "them?"),
                             QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
        question.setObjectName(QStringLiteral("unsavedQuestion"));
        question.setDefaultButton(QMessageBox::Save);
        answer = QMessageBox::StandardButton(question.exec());
    }
    // The result of save() decides, so a failed or cancelled save does not close the dialog and
    // lose the edits.
    if (answer == QMessageBox::Save)
        return save();
    return answer == QMessageBox::Discard;
}

void GlyphEditWin::reject()
{
    if (m_closing || unsavedChangesSettled()) {
        // Set before the base call because QDialog's reject() and closeEvent() can lead into one
        // another: closing a visible dialog calls the virtual reject(). The flag keeps the
        // question from being asked twice.
        m_closing = true;
        QDialog::reject();
    }
}

void GlyphEditWin::closeEvent(QCloseEvent *event)
{
    if (m_closing || unsavedChangesSettled()) {
        m_closing = true;
        QDialog::closeEvent(event);
        return;
    }
    // An ignored close event leaves the window open, the answer to Cancel or to a save that did
    // not succeed.
    event->ignore();
}
