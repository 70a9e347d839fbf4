// A FreeType face of a font file named by a path in any script: FT_New_Face with the path's
// bytes on POSIX systems (fontfileface_posix.cpp); on Windows, whose C library takes ANSI
// paths, a stream over the file opened by its UTF-16 name (fontfileface_windows.cpp).
#pragma once

#include <QString>

#include <ft2build.h>
#include FT_FREETYPE_H

FT_Error openFontFileFace(FT_Library library, const QString &file, long faceIndex, FT_Face *face);
