// The forms' places and sizes, given in pixels at 96 DPI, at the DPI the texts are drawn with.
#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

// The DPI every number of the forms is given for.
constexpr int FormDesignDpi = 96;

// The logical DPI the forms are laid out for: the primary screen's, the one widgets draw their
// texts in points with. A desktop's text scaling (Xft.dpi, QT_FONT_DPI, 125 % or 150 % on
// Windows) raises it; Qt's own scaling (QT_SCALE_FACTOR) leaves it at 96 and scales everything
// itself.
int formDpi();

// A length, size or rectangle given for 96 DPI, at dpi: each number times dpi / 96, rounded half
// up, so at 96 DPI nothing changes. A rectangle's four edges are scaled (its width and height
// follow from them), so controls that touch at 96 DPI touch at every DPI and a rounding never
// lays one over the other.
int dpiScaled(int length, int dpi = formDpi());
QSize dpiScaled(const QSize &size, int dpi = formDpi());
QRect dpiScaled(const QRect &rect, int dpi = formDpi());

class QWidget;

// A window's frame (title bar included) moved, and shrunk where it is larger, into the available
// area of a screen.
QRect fittedFrame(const QRect &frame, const QRect &available);

// The room a window's frame takes round it: the frame the window system gave it once it has one,
// else a title bar and thin edges for the form DPI.
QMargins windowFrameMargins(const QWidget *window);

// Makes a window fit the available area of a screen, frame included: where its form at this DPI
// is wider or taller than the area, the minimum widths of its push buttons come down towards
// their texts' width (the form scales down), then the window is shrunk to the area (not below
// what its layout needs) and moved into it with its title bar on the screen.
void fitWindowToScreen(QWidget *window, const QRect &available);

// Fits the window to the available area of its screen each time it is shown (through a child
// object named "screenFit"), on every platform but the offscreen one.
void keepOnScreen(QWidget *window);
