// The configured hinting of a font, asked for explicitly while Qt scales the screen.
#include "unscaledhinting.h"

#include <QFontInfo>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <optional>

#ifdef FONTGEN_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace {

bool screensScaled()
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    return std::any_of(screens.cbegin(), screens.cend(), [](const QScreen *screen) {
        return !qFuzzyCompare(screen->devicePixelRatio(), qreal(1));
    });
}

// The hint style fontconfig gives the family at the pixel size, matched the way Qt matches it
// when it sets up a font, as the preference that selects the same style. Medium hinting has no
// such preference.
std::optional<QFont::HintingPreference> configuredHinting(const QString &family, int pixelSize)
{
#ifdef FONTGEN_HAVE_FONTCONFIG
    FcPattern *pattern = FcPatternCreate();
    if (!pattern)
        return std::nullopt;
    const QByteArray name = family.toUtf8();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(name.constData()));
    FcPatternAddDouble(pattern, FC_PIXEL_SIZE, pixelSize);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern *match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match)
        return std::nullopt;
    int style = -1;
    const bool known = FcPatternGetInteger(match, FC_HINT_STYLE, 0, &style) == FcResultMatch;
    FcPatternDestroy(match);
    if (!known)
        return std::nullopt;
    switch (style) {
    case FC_HINT_NONE:
        return QFont::PreferNoHinting;
    case FC_HINT_SLIGHT:
        return QFont::PreferVerticalHinting;
    case FC_HINT_FULL:
        return QFont::PreferFullHinting;
    default:
        return std::nullopt;
    }
#else
    Q_UNUSED(family)
    Q_UNUSED(pixelSize)
    return std::nullopt;
#endif
}

} // namespace

QFont withUnscaledHinting(const QFont &font)
{
    if (font.hintingPreference() != QFont::PreferDefaultHinting || !screensScaled())
        return font;
    const QFontInfo info(font);
    const std::optional<QFont::HintingPreference> hinting
        = configuredHinting(info.family(), info.pixelSize());
    if (!hinting)
        return font;
    QFont hinted = font;
    hinted.setHintingPreference(*hinting);
    return hinted;
}
