// Pixel sizes of fonts at a DPI.
#include "fontdpi.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

#include <cmath>

// Serves as the screen DPI in fontAtDpi(), where it is the divisor that cancels Qt's own
// conversion.
int logicalFontDpi()
{
    if (QCoreApplication::testAttribute(Qt::AA_Use96Dpi))
        return 96;
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        return qRound(screen->logicalDotsPerInchY());
    return 96;
}

qint64 fontPixelSize(const QFont &font, int dpi)
{
    if (font.pixelSize() > 0)
        return font.pixelSize();
    // Rounds to the nearest pixel: 10 pt at 96 DPI is 13.33, giving 13.
    return qint64(std::floor(font.pointSizeF() * dpi / 72.0 + 0.5));
}

QFont fontAtDpi(const QFont &font, int dpi)
{
    if (dpi <= 0 || font.pixelSize() > 0 || font.pointSizeF() <= 0)
        return font;
    const int screen = logicalFontDpi();
    if (screen == dpi || screen <= 0)
        return font;
    QFont scaled = font;
    // Qt multiplies by the screen's DPI again: 12 pt for 144 DPI on a 96 DPI screen becomes 18 pt,
    // drawn at 24 pixels.
    scaled.setPointSizeF(font.pointSizeF() * dpi / screen);
    return scaled;
}
