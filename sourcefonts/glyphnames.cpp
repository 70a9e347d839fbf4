// FreeType behind the icons' glyph names and the fonts' licence entries.
#include "glyphnames.h"

#include "fontfileface.h"

#include <QFile>
#include <QFileInfo>
#include <QTextCodec>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H

#include <memory>

namespace {

// A FreeType library and one face, released together.
// The bytes of font files read once from a stream, by absolute path.
QHash<QString, QByteArray> &rememberedBytes()
{
    // Shared by every Face in the process. Entries are replaced but not removed, so remembered
    // bytes stay in memory until exit.
    static QHash<QString, QByteArray> bytes;
    return bytes;
}

// Each object owns its own library and face, and a failure at either step leaves face() null,
// which callers test before anything else. The FT_Face handed out is valid only while the object
// lives.
class Face
{
public:
    // A face of a font file; a file whose bytes were remembered (one read from a stream, say) is
    // opened from them.
    Face(const QString &file, int faceIndex)
    {
        if (FT_Init_FreeType(&m_library) != 0) {
            m_library = nullptr;
            return;
        }
        // The key is the absolute path, the same form rememberFontFileBytes stores. FreeType does
        // not copy a memory font, so m_data shares the buffer and keeps it alive even if the entry
        // is replaced meanwhile.
        m_data = rememberedBytes().value(QFileInfo(file).absoluteFilePath());
        // isNull rather than isEmpty: a path with no entry gives a null array and is opened from
        // disk, while an entry of zero length still takes the memory branch.
        const FT_Error error = m_data.isNull()
            ? openFontFileFace(m_library, file, faceIndex, &m_face)
            : FT_New_Memory_Face(m_library, reinterpret_cast<const FT_Byte *>(m_data.constData()),
                                 FT_Long(m_data.size()), faceIndex, &m_face);
        if (error != 0)
            m_face = nullptr;
    }
    ~Face()
    {
        // The face goes before the library, because FT_Done_FreeType also destroys the faces it
        // still holds. m_data is a member, so its bytes outlast this body.
        if (m_face)
            FT_Done_Face(m_face);
        if (m_library)
            FT_Done_FreeType(m_library);
    }
    // A copy would release the same FreeType handles twice.
    Face(const Face &) = delete;
    Face &operator=(const Face &) = delete;

    FT_Face face() const { return m_face; }

private:
    FT_Library m_library = nullptr;
    FT_Face m_face = nullptr;
    QByteArray m_data; // the bytes a face opened from memory reads
};

// The text of a naming-table entry; null for an encoding that is not read (the legacy East Asian
// ones of older fonts, which carry an English entry beside them).
QString nameText(const FT_SfntName &name)
{
    // The entry's bytes carry no terminator, so string_len alone bounds the reading.
    const auto *bytes = reinterpret_cast<const char *>(name.string);
    const int length = int(name.string_len);
    const bool utf16 = name.platform_id == TT_PLATFORM_APPLE_UNICODE
        || (name.platform_id == TT_PLATFORM_MICROSOFT
            && (name.encoding_id == TT_MS_ID_UNICODE_CS || name.encoding_id == TT_MS_ID_UCS_4
                || name.encoding_id == TT_MS_ID_SYMBOL_CS));
    if (utf16) {
        QString text;
        text.reserve(length / 2);
        // Pairs are big-endian: 0x5F 0xAE becomes U+5FAE. The uchar casts keep bytes from 0x80 up
        // from sign-extending into the high half, and an odd last byte is dropped.
        for (int i = 0; i + 1 < length; i += 2)
            text += QChar(ushort(uchar(bytes[i]) << 8 | uchar(bytes[i + 1])));
        return text;
    }
    if (name.platform_id == TT_PLATFORM_MACINTOSH && name.encoding_id == TT_MAC_ID_ROMAN) {
        // Qt may be built without this codec; Latin-1 then still reads the ASCII part correctly.
        if (QTextCodec *codec = QTextCodec::codecForName("Apple Roman"))
            return codec->toUnicode(bytes, length);
        return QString::fromLatin1(bytes, length);
    }
    return QString();
}

// Which entry of several for one name ID is taken: the lowest rank, English first.
int nameRank(const FT_SfntName &name)
{
    switch (name.platform_id) {
    case TT_PLATFORM_MICROSOFT:
        if (name.language_id == TT_MS_LANGID_ENGLISH_UNITED_STATES)
            return 0;
        // The low byte of a Windows language ID is the primary language: 0x0809 (British English)
        // gives 0x09 and rank 1, 0x0407 (German) gives 0x07 and rank 2.
        return (name.language_id & 0xff) == 0x09 ? 1 : 2; // another English, another language
    case TT_PLATFORM_APPLE_UNICODE:
        return 3;
    case TT_PLATFORM_MACINTOSH:
        return name.language_id == TT_MAC_LANGID_ENGLISH ? 4 : 5;
    default:
        return 6;
    }
}

} // namespace

// Face 0 is opened first only to learn the face count; each index then gets a Face of its own.
QVector<FileFace> fileFaces(const QString &file)
{
    QVector<FileFace> faces;
    const Face first(file, 0);
    if (!first.face())
        return faces;
    const int count = int(first.face()->num_faces);
    for (int index = 0; index < count; ++index) {
        const Face face(file, index);
        if (!face.face())
            continue;
        FileFace named;
        // FreeType leaves these names null when a font has none; the QString then stays empty.
        if (face.face()->family_name)
            named.family = QString::fromUtf8(face.face()->family_name);
        if (face.face()->style_name)
            named.style = QString::fromUtf8(face.face()->style_name);
        faces.append(named);
    }
    return faces;
}

// Call it before the first reading of the path. A second call replaces the bytes for Faces opened
// later, while one already open keeps its own.
void rememberFontFileBytes(const QString &file, const QByteArray &bytes)
{
    rememberedBytes().insert(QFileInfo(file).absoluteFilePath(), bytes);
}

QStringList faceFamilyNames(const QString &file, int faceIndex)
{
    QStringList names;
    const Face face(file, faceIndex);
    if (!face.face())
        return names;
    // FreeType's own name goes in first, so it leads the list and its spelling wins over a table
    // entry differing only in case.
    if (face.face()->family_name)
        names << QString::fromUtf8(face.face()->family_name);
    const FT_UInt count = FT_Get_Sfnt_Name_Count(face.face());
    for (FT_UInt k = 0; k < count; ++k) {
        FT_SfntName name {};
        if (FT_Get_Sfnt_Name(face.face(), k, &name) != 0
            || (name.name_id != TT_NAME_ID_FONT_FAMILY
                && name.name_id != TT_NAME_ID_TYPOGRAPHIC_FAMILY))
            continue;
        const QString text = nameText(name);
        if (!text.isEmpty() && !names.contains(text, Qt::CaseInsensitive))
            names << text;
    }
    return names;
}

// Compares only FreeType's family_name, not the naming table's other languages as faceFamilyNames
// does. A result of 0 can mean a match, no match or a file that did not open.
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
        // Glyph index 0 is the font's missing-glyph shape, so it counts as no glyph.
        const FT_UInt glyph = FT_Get_Char_Index(face.face(), code);
        // FreeType cuts a longer name to fit the buffer and terminates it.
        char buffer[128] = {};
        if (glyph != 0 && FT_Get_Glyph_Name(face.face(), glyph, buffer, sizeof buffer) == 0
            && buffer[0] != '\0')
            names.insert(code, QString::fromLatin1(buffer));
    }
    return names;
}

FontLicence fontLicenceOf(const QString &file, int faceIndex)
{
    FontLicence licence;
    const Face face(file, faceIndex);
    if (!face.face())
        return licence;
    // Set before the SFNT test, so a bitmap font without a naming table still differs from a file
    // that failed to open.
    licence.opened = true;
    if (!FT_IS_SFNT(face.face()))
        return licence;
    // Each row points at the field it fills and holds the rank of the text stored so far. 99 lies
    // above every rank nameRank returns, so the first usable entry is taken.
    struct Wanted
    {
        FT_UShort id;
        QString *text;
        int rank;
    } wanted[] = { { TT_NAME_ID_COPYRIGHT, &licence.copyright, 99 },
        { TT_NAME_ID_LICENSE, &licence.licence, 99 },
        { TT_NAME_ID_LICENSE_URL, &licence.licenceUrl, 99 } };
    const FT_UInt count = FT_Get_Sfnt_Name_Count(face.face());
    for (FT_UInt i = 0; i < count; ++i) {
        FT_SfntName name;
        if (FT_Get_Sfnt_Name(face.face(), i, &name) != 0)
            continue;
        for (Wanted &w : wanted) {
            // A tie keeps the earlier entry. With a Macintosh English entry (4), then a Microsoft
            // US English one (0), then a German one (2), the second replaces the first and the
            // third is passed over.
            if (name.name_id != w.id || nameRank(name) >= w.rank)
                continue;
            // The rank drops only once text is stored, so a blank or undecodable entry cannot shut
            // out a readable one of worse rank.
            const QString text = nameText(name);
            if (text.trimmed().isEmpty())
                continue;
            *w.text = text;
            w.rank = nameRank(name);
        }
    }
    return licence;
}

FaceBitmap faceBitmap(const QString &file, int faceIndex, int pixelSize, uint code)
{
    FaceBitmap bitmap;
    const Face face(file, faceIndex);
    FT_Face f = face.face();
    // Width 0 tells FreeType to use the height for both. The call fails for a bitmap font that has
    // no strike of this size.
    if (!f || FT_Set_Pixel_Sizes(f, 0, FT_UInt(pixelSize)) != 0)
        return bitmap;
    const FT_UInt glyph = FT_Get_Char_Index(f, code);
    if (glyph == 0 || FT_Load_Glyph(f, glyph, FT_LOAD_RENDER) != 0)
        return bitmap;
    const FT_GlyphSlot slot = f->glyph;
    const FT_Bitmap &source = slot->bitmap;
    bitmap.left = slot->bitmap_left;
    bitmap.top = slot->bitmap_top;
    bitmap.width = int(source.width);
    bitmap.rows = int(source.rows);
    // The advance is in 26.6 fixed point, 64 units to the pixel: 640 becomes 10.
    bitmap.advance = int(slot->advance.x >> 6);
    bitmap.pixels.resize(bitmap.width * bitmap.rows);
    for (int y = 0; y < bitmap.rows; ++y) {
        // Rows are pitch bytes apart, which padding can make more than the width, whereas
        // bitmap.pixels is packed without gaps.
        const unsigned char *line = source.buffer + y * source.pitch;
        for (int x = 0; x < bitmap.width; ++x) {
            int value = 0;
            // Monochrome rows hold eight pixels a byte, leftmost in the high bit: x = 10 reads
            // byte 1 with mask 0x20. A mode other than these two leaves the pixel 0.
            if (source.pixel_mode == FT_PIXEL_MODE_MONO)
                value = (line[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
            else if (source.pixel_mode == FT_PIXEL_MODE_GRAY)
                value = line[x];
            // Stored as char, so a reader must cast back to uchar to get 128..255.
            bitmap.pixels[y * bitmap.width + x] = char(value);
        }
    }
    // A blank glyph such as a space also gets here, with an advance but no pixels.
    bitmap.ok = true;
    return bitmap;
}
