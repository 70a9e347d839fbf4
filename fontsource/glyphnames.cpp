// FreeType and fontconfig behind the icons' glyph names.
#include "glyphnames.h"

#include <QFile>

#include <ft2build.h>
#include FT_FREETYPE_H
#ifdef FONTGEN_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

#include <memory>

namespace {

// A FreeType library and one face, released together.
class Face
{
public:
    // A failure is not reported here: face() is then null, and each user of the class tests it
    // before going on.
    Face(const QString &file, int faceIndex)
    {
        if (FT_Init_FreeType(&m_library) != 0) {
            m_library = nullptr;
            return;
        }
        const QByteArray path = QFile::encodeName(file);
        if (FT_New_Face(m_library, path.constData(), faceIndex, &m_face) != 0)
            m_face = nullptr;
    }
    ~Face()
    {
        // The face goes first, because closing the library also destroys the faces still open in
        // it.
        if (m_face)
            FT_Done_Face(m_face);
        if (m_library)
            FT_Done_FreeType(m_library);
    }
    // A copy would release the same handles a second time.
    Face(const Face &) = delete;
    Face &operator=(const Face &) = delete;

    FT_Face face() const { return m_face; }

private:
    FT_Library m_library = nullptr;
    FT_Face m_face = nullptr;
};

} // namespace

bool installedFontFile(const QString &family, const QString &style, QString &file, int &faceIndex)
{
#ifdef FONTGEN_HAVE_FONTCONFIG
    // file and faceIndex are written only when the result is true. An empty style is left out of
    // the pattern, so the defaults choose one.
    FcPattern *pattern = FcPatternCreate();
    const QByteArray familyBytes = family.toUtf8();
    const QByteArray styleBytes = style.toUtf8();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(familyBytes.constData()));
    if (!style.isEmpty())
        FcPatternAddString(pattern, FC_STYLE, reinterpret_cast<const FcChar8 *>(styleBytes.constData()));
    // Both substitutions have to run before the match, which expects a pattern completed by the
    // configuration and the defaults.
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
        if (FcPatternGetString(match, FC_FAMILY, 0, &matchedFamily) == FcResultMatch
            && QString::fromUtf8(reinterpret_cast<const char *>(matchedFamily))
                       .compare(family, Qt::CaseInsensitive) == 0
            && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) {
            FcPatternGetInteger(match, FC_INDEX, 0, &index);
            // The path belongs to the match, so it is converted into the caller's string before
            // the match is destroyed. The index stays 0 if the pattern has none.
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

QVector<FileFace> fileFaces(const QString &file)
{
    QVector<FileFace> faces;
    // Face 0 is opened first to learn how many faces the file holds; a collection has several. A
    // file that cannot be opened gives an empty list.
    const Face first(file, 0);
    if (!first.face())
        return faces;
    const int count = int(first.face()->num_faces);
    for (int index = 0; index < count; ++index) {
        const Face face(file, index);
        if (!face.face())
            continue;
        FileFace named;
        // FreeType can leave either name null, and the field then stays empty.
        if (face.face()->family_name)
            named.family = QString::fromUtf8(face.face()->family_name);
        if (face.face()->style_name)
            named.style = QString::fromUtf8(face.face()->style_name);
        faces.append(named);
    }
    return faces;
}

// Returns 0 for an empty family, an unreadable file and a name that is not found, so 0 does not
// tell a caller that the family matched.
int faceIndexOfFamily(const QString &file, const QString &family)
{
    if (family.isEmpty())
        return 0;
    const Face first(file, 0);
    if (!first.face())
        return 0;
    const int faces = int(first.face()->num_faces);
    for (int index = 0; index < faces; ++index) {
        const Face face(file, index);
        if (face.face() && face.face()->family_name
            && QString::fromUtf8(face.face()->family_name).compare(family, Qt::CaseInsensitive) == 0)
            return index;
    }
    return 0;
}

QHash<uint, QString> glyphNamesFor(const QString &file, int faceIndex, const QVector<uint> &codes)
{
    QHash<uint, QString> names;
    const Face face(file, faceIndex);
    if (!face.face() || !FT_HAS_GLYPH_NAMES(face.face()))
        return names;
    for (const uint code : codes) {
        const FT_UInt glyph = FT_Get_Char_Index(face.face(), code);
        char buffer[128] = {};
        // Glyph 0 stands for a character the font lacks, so such codes get no entry, and neither
        // do glyphs with an empty name. Callers have to expect fewer names than codes.
        if (glyph != 0 && FT_Get_Glyph_Name(face.face(), glyph, buffer, sizeof buffer) == 0
            && buffer[0] != '\0')
            names.insert(code, QString::fromLatin1(buffer));
    }
    return names;
}

FaceBitmap faceBitmap(const QString &file, int faceIndex, int pixelSize, uint code)
{
    FaceBitmap bitmap;
    const Face face(file, faceIndex);
    FT_Face f = face.face();
    // A width of 0 makes FreeType use the height for both directions.
    if (!f || FT_Set_Pixel_Sizes(f, 0, FT_UInt(pixelSize)) != 0)
        return bitmap;
    const FT_UInt glyph = FT_Get_Char_Index(f, code);
    if (glyph == 0 || FT_Load_Glyph(f, glyph, FT_LOAD_RENDER) != 0)
        return bitmap;
    // The slot belongs to the face and goes away with it at the end of this function, so the
    // pixels are copied out.
    const FT_GlyphSlot slot = f->glyph;
    const FT_Bitmap &source = slot->bitmap;
    bitmap.left = slot->bitmap_left;
    bitmap.top = slot->bitmap_top;
    bitmap.width = int(source.width);
    bitmap.rows = int(source.rows);
    // The advance is in 64ths of a pixel: 640 gives 10, and a fraction is dropped.
    bitmap.advance = int(slot->advance.x >> 6);
    bitmap.pixels.resize(bitmap.width * bitmap.rows);
    for (int y = 0; y < bitmap.rows; ++y) {
        // Rows are pitch bytes apart, which can be more than the width needs.
        const unsigned char *line = source.buffer + y * source.pitch;
        for (int x = 0; x < bitmap.width; ++x) {
            int value = 0;
            // Mono rows pack eight pixels a byte, high bit first: pixel 10 is bit 0x20 of byte 1.
            // They become 0 or 255, the same scale as gray; other pixel modes read as 0.
            if (source.pixel_mode == FT_PIXEL_MODE_MONO)
                value = (line[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
            else if (source.pixel_mode == FT_PIXEL_MODE_GRAY)
                value = line[x];
            bitmap.pixels[y * bitmap.width + x] = char(value);
        }
    }
    // Set only after every step succeeded. A blank glyph such as a space is also ok, with no
    // pixels but a valid advance.
    bitmap.ok = true;
    return bitmap;
}
