// Glyph edits: cells drawn by hand that replace a conversion's drawn glyphs, kept in a text file
// beside the settings so that they survive every regeneration and read well in a diff.
//
//     # comment
//     cell HEIGHT BPP
//     U+4E2D 16
//     ......@@........     (HEIGHT rows of ADVANCE characters)
//
// '.' is level 0, '1'-'9' and 'A'-'F' a level, '@' the top level of BPP (1, 3 or 15).
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

struct GlyphEdit
{
    ushort code = 0;
    int advance = 0; // 1..255
    QByteArray levels; // height rows of advance levels, row after row
    // The comment lines ('#' included) between the previous glyph and this one, and those among
    // its rows; written back before its code line.
    QStringList comments;
};

struct GlyphEdits
{
    int height = 0; // the cell's rows
    int bpp = 0; // 1, 2 or 4; 0 while no cell line was read
    QStringList headerComments; // the comment lines before the cell line, '#' included
    QStringList trailingComments; // those after the last glyph's rows
    QMap<ushort, GlyphEdit> glyphs; // by code

    bool isEmpty() const { return glyphs.isEmpty(); }
    int count() const { return glyphs.size(); }
    const GlyphEdit *find(ushort code) const
    {
        const auto it = glyphs.constFind(code);
        return it == glyphs.constEnd() ? nullptr : &it.value();
    }
};

// Files larger than this are refused unread.
constexpr qint64 GlyphEditsMaxBytes = 16 * 1024 * 1024;
constexpr int GlyphEditAdvanceMax = 255;
constexpr int GlyphEditHeightMax = 255;

// Reads the text of an edits file; fileName only names it in the message. On a fault returns false
// with one message "FILE:LINE: what is wrong" and leaves edits empty.
bool parseGlyphEdits(const QByteArray &data, const QString &fileName, GlyphEdits &edits,
                     QString &error);
// Reads and parses the file at path (refusing one larger than GlyphEditsMaxBytes).
bool readGlyphEditsFile(const QString &path, GlyphEdits &edits, QString &error);

// The text of the edits: the header comments, the cell line and each glyph in code order, a
// blank line before each, its comments before its code line, then the trailing comments; the top
// level is written '@'. Parsing it gives the same edits back.
QByteArray glyphEditsText(const GlyphEdits &edits);

// The character of a level in a row ('.', '1'-'9', 'A'-'F', '@' for the top level of bpp).
char glyphEditLevelChar(int level, int bpp);
