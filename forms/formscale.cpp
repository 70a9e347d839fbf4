// Scaling the forms' 96-DPI geometry to the logical DPI.
#include "formscale.h"

#include <QGuiApplication>
#include <QScreen>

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
