// Scaling the forms' 96-DPI geometry to the logical DPI.
#include "formscale.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QWidget>
#include <QWindow>
#include <QtMath>

#include <algorithm>

int formDpi()
{
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        return qRound(screen->logicalDotsPerInchY());
    return FormDesignDpi;
}

int dpiScaled(int length, int dpi)
{
    // A whole number over 96 that ends in a half is exact in a double, so halves always round up.
    return qRound(double(qint64(length) * dpi) / FormDesignDpi);
}

QSize dpiScaled(const QSize &size, int dpi)
{
    return QSize(dpiScaled(size.width(), dpi), dpiScaled(size.height(), dpi));
}

QRect dpiScaled(const QRect &rect, int dpi)
{
    const int left = dpiScaled(rect.x(), dpi);
    const int top = dpiScaled(rect.y(), dpi);
    return QRect(left, top, dpiScaled(rect.x() + rect.width(), dpi) - left,
                 dpiScaled(rect.y() + rect.height(), dpi) - top);
}

QRect fittedFrame(const QRect &frame, const QRect &available)
{
    QRect fitted(frame.topLeft(), frame.size().boundedTo(available.size()));
    fitted.moveLeft(
        qBound(available.left(), fitted.left(), available.right() + 1 - fitted.width()));
    fitted.moveTop(qBound(available.top(), fitted.top(), available.bottom() + 1 - fitted.height()));
    return fitted;
}

QMargins windowFrameMargins(const QWidget *window)
{
    const QRect frame = window->frameGeometry();
    const QRect inside = window->geometry();
    if (window->isVisible() && frame != inside)
        return QMargins(inside.left() - frame.left(), inside.top() - frame.top(),
                        frame.right() - inside.right(), frame.bottom() - inside.bottom());
    const int edge = dpiScaled(4);
    return QMargins(edge, dpiScaled(30), edge, edge);
}

namespace {

// Brings the minimum widths of the window's push buttons down by excess in all, each by the same
// share of what it has above its text's width. False when none has anything to give.
bool narrowButtons(QWidget *window, int excess)
{
    if (excess <= 0)
        return false;
    const QList<QPushButton *> buttons = window->findChildren<QPushButton *>();
    int slack = 0;
    for (const QPushButton *button : buttons) {
        if (button->window() == window && button->minimumWidth() > 0)
            slack += qMax(0, button->minimumWidth() - button->sizeHint().width());
    }
    if (slack == 0)
        return false;
    // Each button gives up the same share of what it can give (rounded up, so that together
    // they give at least the excess when they can).
    const double share = qMin(1.0, double(excess) / slack);
    for (QPushButton *button : buttons) {
        if (button->window() != window || button->minimumWidth() <= 0)
            continue;
        const int text = button->sizeHint().width();
        const int room = qMax(0, button->minimumWidth() - text);
        button->setMinimumWidth(button->minimumWidth() - qMin(room, qCeil(room * share)));
    }
    return true;
}

int depthIn(const QWidget *widget, const QWidget *window)
{
    int depth = 0;
    for (; widget && widget != window; widget = widget->parentWidget())
        ++depth;
    return depth;
}

// Lays out the window now, the innermost layouts first, so that its minimum size follows a
// change of its controls' minimums.
void activateLayouts(QWidget *window)
{
    QList<QWidget *> widgets = window->findChildren<QWidget *>();
    std::stable_sort(widgets.begin(), widgets.end(), [window](QWidget *a, QWidget *b) {
        return depthIn(a, window) > depthIn(b, window);
    });
    widgets.append(window);
    // Every size kept for a widget forgotten (a splitter learns of its panes' minimums only so
    // while the window is hidden), then each layout done again from the inside out.
    for (QWidget *widget : qAsConst(widgets)) {
        if (widget->window() != window)
            continue;
        widget->updateGeometry();
        if (widget->layout())
            widget->layout()->invalidate();
    }
    for (QWidget *widget : qAsConst(widgets)) {
        if (widget->window() == window && widget->layout())
            widget->layout()->activate();
    }
}

// How wide a pane of a splitter has to be to show all of it: its layout's minimum, and the
// children that a widget without a layout places itself.
int paneWidth(QWidget *pane)
{
    int width = pane->minimumSizeHint().width();
    for (QWidget *widget : pane->findChildren<QWidget *>()) {
        if (widget->layout() || widget->isWindow() || widget->children().isEmpty())
            continue;
        const QRect placed = widget->childrenRect();
        if (placed.isEmpty())
            continue;
        // The widget grows and shrinks with the pane, from their present layout: the pane needs
        // as much more width as the widget's children reach past the widget.
        const int extra = placed.right() + 1 - widget->width();
        if (extra > 0)
            width = qMax(width, pane->width() + extra);
    }
    return width;
}

// The width that shows all of the window: its minimum, and what the panes of its splitters need
// beyond theirs.
int neededWidth(QWidget *window)
{
    int width = window->minimumSizeHint().width();
    for (QSplitter *splitter : window->findChildren<QSplitter *>()) {
        if (splitter->window() != window || splitter->orientation() != Qt::Horizontal)
            continue;
        for (int i = 0; i < splitter->count(); ++i) {
            QWidget *pane = splitter->widget(i);
            width += qMax(0, paneWidth(pane) - pane->minimumSizeHint().width());
        }
    }
    return width;
}

// The panes of each horizontal splitter given at least the width that shows all of them, the
// rest to the panes that stretch.
void widenPanes(QWidget *window)
{
    for (QSplitter *splitter : window->findChildren<QSplitter *>()) {
        if (splitter->window() != window || splitter->orientation() != Qt::Horizontal)
            continue;
        QList<int> sizes = splitter->sizes();
        bool narrow = false;
        for (int i = 0; i < splitter->count(); ++i) {
            const int need = paneWidth(splitter->widget(i));
            if (i < sizes.size() && sizes[i] < need) {
                sizes[i] = need;
                narrow = true;
            }
        }
        if (narrow)
            splitter->setSizes(sizes);
    }
}

class ScreenFit : public QObject
{
public:
    explicit ScreenFit(QWidget *window)
        : QObject(window)
        , m_window(window)
    {
        setObjectName(QStringLiteral("screenFit"));
        window->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The offscreen platform, which draws the pictures of the documentation and runs the
        // tests, has a fixed 800 x 600 stand-in for a screen that nobody looks at: there a
        // window keeps its form's size.
        if (watched == m_window && event->type() == QEvent::Show
            && QGuiApplication::platformName() != QLatin1String("offscreen")) {
            const QWindow *handle = m_window->windowHandle();
            QScreen *screen = handle ? handle->screen() : nullptr;
            if (!screen)
                screen = QGuiApplication::screenAt(m_window->frameGeometry().center());
            if (!screen)
                screen = QGuiApplication::primaryScreen();
            if (screen)
                fitWindowToScreen(m_window, screen->availableGeometry());
        }
        return false;
    }

private:
    QWidget *m_window;
};

} // namespace

void fitWindowToScreen(QWidget *window, const QRect &available)
{
    const QMargins margins = windowFrameMargins(window);
    const QSize room = available.size().shrunkBy(margins);
    if (room.isEmpty())
        return;
    activateLayouts(window);
    // A button's text keeps its width, and the buttons of a pane side by side give the pane
    // only their share of what all give, so a round may give less than asked: rounds until the
    // window fits or no button has anything left to give.
    for (int round = 0; round < 32; ++round) {
        const int excess = neededWidth(window) - room.width();
        if (excess <= 0 || !narrowButtons(window, excess))
            break;
        activateLayouts(window);
    }
    QSize size = window->size().boundedTo(room).expandedTo(window->minimumSize());
    if (window->layout())
        size = size.expandedTo(window->minimumSizeHint());
    if (size != window->size())
        window->resize(size);
    widenPanes(window);
    const QRect frame = fittedFrame(
        QRect(window->pos(), window->size().grownBy(margins)), available);
    if (frame.topLeft() != window->pos())
        window->move(frame.topLeft());
}

void keepOnScreen(QWidget *window)
{
    new ScreenFit(window);
}
