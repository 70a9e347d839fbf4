// The configured hinting of a font, asked for explicitly while Qt scales the screen.
#include "unscaledhinting.h"

#include <QFontInfo>
#include <QGuiApplication>
#include <QScreen>

#include "confighinting.h"

#include <algorithm>
#include <optional>

namespace {

bool screensScaled()
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    // One scaled screen is enough, whichever screen a window is on; the fuzzy comparison absorbs
    // rounding in the ratio.
    return std::any_of(screens.cbegin(), screens.cend(), [](const QScreen *screen) {
        return !qFuzzyCompare(screen->devicePixelRatio(), qreal(1));
    });
}

} // namespace

QFont withUnscaledHinting(const QFont &font)
{
    if (font.hintingPreference() != QFont::PreferDefaultHinting || !screensScaled())
        return font;
    // QFontInfo reports the font actually matched, so the configuration is asked about the family
    // and pixel size in use, which may differ from those requested.
    const QFontInfo info(font);
    const std::optional<QFont::HintingPreference> hinting
        = configuredHinting(info.family(), info.pixelSize());
    if (!hinting)
        return font;
    QFont hinted = font;
    hinted.setHintingPreference(*hinting);
    return hinted;
}
