// The hinting a font is drawn with for the device, whatever the scaling of the screen.
#pragma once

#include <QFont>

// Qt's own scaling of the screen (QT_SCALE_FACTOR, QT_SCREEN_SCALE_FACTORS and the like) turns
// the default hinting of every font off, so the same font and DPI would give other glyph pixels
// in a scaled window than in an unscaled one or the command line. While a screen is scaled, this
// returns the font asking for the hinting the desktop's font configuration sets for it, which an
// unscaled process draws with; otherwise, for a font with a hinting of its own, or where that
// hinting cannot be asked for, the font unchanged.
QFont withUnscaledHinting(const QFont &font);
