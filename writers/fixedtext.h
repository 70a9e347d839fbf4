// The frame every generated font file shares, whatever its type: the header comment, the comment
// lines before the descriptor, and the font operations with their table, handle and init
// function. Each type passes in what differs.
#pragma once

#include "conversion.h"

#include <QString>

namespace FixedText {

// Who made the tool; shown in the header comment of every file and in the about box.
extern const QString authorName;
extern const QString authorContact;

// "V0.1": the tool's version (the CMake project's) as the generated files and the window name it.
QString versionText();

// The 11-line comment that opens every generated file.
QString headerComment();

// Bitmap format for an index of the bpp selector (0: 1 bpp, 1: 2 bpp, 2: 4 bpp).
QString bitmapFormat(int bppIndex);

// The three lines before the font descriptor, each ending in a line feed: the type's selector
// text, the family, style and point size (a font given in pixels: the pixel size and "px"; a
// family that is not installed: the family and style drawn in its place), the glyph height and
// vertical offset.
QString settingsLines(const ConversionRequest &request);

// What a type passes in to the font operations.
struct Operations
{
    QString name; // the font name
    bool markUnused = true; // put "(void)name;" for the parameters the frame does not use
    QString height; // the C expression of the font's height
    QString charInfoBody; // the lines of __get_char_info's body, each ending in a line feed
    QString drawCharComment; // lines before __draw_char (a comment), each ending in a line feed
    QString drawCharBody; // the lines of __draw_char's body, each ending in a line feed
    QString initBody; // lines of the init function before the font is created, each ending in
                      // a line feed
    QString afterInit; // lines between the init function and "//end font"
};

// __create_font, __delete_font, __get_font_info, __get_char_info and __draw_char, the
// operations table font_xft_ops, the handle, the init function and "//end font", lines joined by
// line feeds without one after the last. The type's lookup function comes before it.
QString operations(const Operations &parts);

// Names and bytes in the comments and arrays of a file: "U+4E2D"; "U+4E2D 中" (blanks, control
// characters and surrogate halves by their code alone); "0x3f" appended to out.
QString codeName(ushort code);
QString glyphName(ushort code);
void appendHexByte(QString &out, int byte);

// Bytes of the operations table (five function pointers).
int operationsTableBytes(int pointerSize);

// The names at file scope that every generated file declares or takes from "Quorva.h", and
// main, ended by nullptr; each type adds its own (FontTypeInfo::reservedNames).
extern const char *const frameNames[];

} // namespace FixedText
