// The hinting fontconfig gives a family.
#include "confighinting.h"

#ifdef FONTGEN_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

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

