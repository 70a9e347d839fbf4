// The pixel size a font is drawn at from its point size and a DPI, and the size limits that the
// command line and the settings file share.
#pragma once

#include <QFont>

// Point sizes and DPI that the command line's options and the settings file accept.
constexpr int MinPointSize = 1;
constexpr int MaxPointSize = 4000;
constexpr int MinDpi = 1;
constexpr int MaxDpi = 10000;
// The largest pixel size the renderer draws: beyond it Qt's font engine gives up and every glyph
// comes out as an empty 32-pixel box.
constexpr int MaxPixelSize = 65535;

// The DPI that turns point sizes into pixel sizes where there is no device to draw on: the
// primary screen's logical DPI (on the offscreen platform, QT_FONT_DPI). Needs a QGuiApplication.
int logicalFontDpi();

// The pixel size a font is drawn at, from its pixel size or its point size at the given DPI.
qint64 fontPixelSize(const QFont &font, int dpi);

// The font that Qt draws at the pixel size that font's point size has at dpi: its point size
// scaled by dpi over logicalFontDpi(). A font given in pixels, a dpi of 0 or the DPI Qt already
// converts at leave it as it is. Drawing and measuring take this font; texts that name the font
// take the one given.
QFont fontAtDpi(const QFont &font, int dpi);
