// A face of a font file through FreeType's own file access.
#include "fontfileface.h"

#include <QFile>

FT_Error openFontFileFace(FT_Library library, const QString &file, long faceIndex, FT_Face *face)
{
    return FT_New_Face(library, QFile::encodeName(file).constData(), faceIndex, face);
}
