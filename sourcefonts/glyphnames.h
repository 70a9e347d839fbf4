// Glyph names, licence entries and files of fonts, read through FreeType (and fontconfig for
// installed families): what the icons' header names its macros after and what the generated
// files say about the fonts their glyphs come from.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

// The file and face index of an installed family and style; false when no file is found. On
// POSIX systems fontconfig matches them (installedfontfile_posix.cpp; false without fontconfig),
// on Windows the fonts the system has registered and those of its Fonts folder are searched for
// a face of that family name, in any of its languages (installedfontfile_windows.cpp).
bool installedFontFile(const QString &family, const QString &style, QString &file, int &faceIndex);

// The family and style names of a face of a font file, as FreeType reads them.
struct FileFace
{
    QString family;
    QString style;
};
// Every face of a font file in its order; empty when FreeType cannot open the file.
QVector<FileFace> fileFaces(const QString &file);

// Makes every later reading of file through FreeType here (faces, glyph names, licence entries)
// use bytes, read from it once: a pipe or a FIFO cannot be read again.
void rememberFontFileBytes(const QString &file, const QByteArray &bytes);

// The family names of a face: FreeType's, then those of the naming table (entries 1 and 16) in
// every language it holds them in.
QStringList faceFamilyNames(const QString &file, int faceIndex);

// The face of a font file that holds family (any case; the first face when family is empty or no
// face holds it).
int faceIndexOfFamily(const QString &file, const QString &family);

// The glyph names a face gives the codes' glyphs; a code without a glyph or a name is left out.
// Empty when the file cannot be opened or its face has no glyph names.
QHash<uint, QString> glyphNamesFor(const QString &file, int faceIndex, const QVector<uint> &codes);

// What a face's naming table (SFNT name IDs 0, 13 and 14) says of its copyright and licence, as
// written there (English entries first); empty where the face has no such entry, as bitmap
// fonts (PCF, BDF) have none. opened is false when the file cannot be opened as a font.
struct FontLicence
{
    QString copyright;
    QString licence;
    QString licenceUrl;
    bool opened = false;
};
FontLicence fontLicenceOf(const QString &file, int faceIndex);

// One bitmap of a face at a pixel size as FreeType renders it, for checks against the drawn
// glyphs: 0 or 255 per pixel for a monochrome strike, 0..255 otherwise.
struct FaceBitmap
{
    int left = 0;    // from the pen position to the first column
    int top = 0;     // from the baseline up to the first row
    int width = 0;
    int rows = 0;
    int advance = 0; // pixels
    QByteArray pixels; // rows x width
    bool ok = false;
};
FaceBitmap faceBitmap(const QString &file, int faceIndex, int pixelSize, uint code);
