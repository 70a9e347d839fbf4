// On Windows an unscaled screen draws a font with the default preference through GDI, with its
// full hinting; under Qt's scaling the same preference would switch to DirectWrite. Full hinting
// keeps GDI's glyphs.
#include "confighinting.h"

std::optional<QFont::HintingPreference> configuredHinting(const QString &, int)
{
    return QFont::PreferFullHinting;
}
