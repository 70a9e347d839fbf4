// The forms' places and sizes, given in pixels at 96 DPI, at the DPI the texts are drawn with.
#pragma once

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
