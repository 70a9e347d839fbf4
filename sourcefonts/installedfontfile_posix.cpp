// The file of an installed family as fontconfig matches it.
#include "glyphnames.h"

#include <QFile>

#ifdef FONTGEN_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

// Asks fontconfig for the closest font to a family and style, and accepts the answer only when its
// family is the one requested. The style merely steers the match, so a different style of the
// right family still succeeds. The outputs are written only on success, and a build without
// fontconfig returns false.
bool installedFontFile(const QString &family, const QString &style, QString &file, int &faceIndex)
{
#ifdef FONTGEN_HAVE_FONTCONFIG
    FcPattern *pattern = FcPatternCreate();
    const QByteArray familyBytes = family.toUtf8();
    const QByteArray styleBytes = style.toUtf8();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(familyBytes.constData()));
    if (!style.isEmpty())
        FcPatternAddString(pattern, FC_STYLE, reinterpret_cast<const FcChar8 *>(styleBytes.constData()));
    // Both substitutions must precede FcFontMatch, which expects a completed pattern.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern *match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    bool found = false;
    if (match) {
        FcChar8 *matchedFamily = nullptr;
        FcChar8 *path = nullptr;
        int index = 0;
        // FcFontMatch falls back to some other font when the family is not installed; this
        // comparison rejects it.
        if (FcPatternGetString(match, FC_FAMILY, 0, &matchedFamily) == FcResultMatch
            && QString::fromUtf8(reinterpret_cast<const char *>(matchedFamily))
                       .compare(family, Qt::CaseInsensitive) == 0
            && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) {
            FcPatternGetInteger(match, FC_INDEX, 0, &index);
            // path points into match, so it is converted before match is destroyed.
            file = QFile::decodeName(reinterpret_cast<const char *>(path));
            faceIndex = index;
            found = true;
        }
        FcPatternDestroy(match);
    }
    return found;
#else
    Q_UNUSED(family);
    Q_UNUSED(style);
    Q_UNUSED(file);
    Q_UNUSED(faceIndex);
    return false;
#endif
}

