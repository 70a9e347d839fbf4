// The style sheet every push button of the tool wears: pink face, grey while pressed.
#pragma once

#include "formscale.h"

#include <QString>

// The template at 96 DPI; at another DPI its lengths in pixels (corner radius, the font's pixel
// size, padding) are scaled as the forms' geometry is.
QString buttonStyleSheet(const QString &objectName, int dpi = FormDesignDpi);
