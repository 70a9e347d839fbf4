// The fixed frame of a generated font file: header comment, declarations and glue functions.
#pragma once

#include <QString>

namespace FixedText {

// Who made the tool; shown in the header comment of every file and in the about box.
extern const QString authorName;
extern const QString authorContact;

// The 11-line comment that opens every generated file.
QString headerComment();

// The include line and the three type definitions (26 lines).
extern const QString declarations;

// Bitmap format for an index of the bpp selector (0: 1 bpp, 1: 2 bpp, 2: 4 bpp).
QString bitmapFormat(int bppIndex);

// Character lookup, font operations, operations table, handle and init function (73 lines),
// ending with "//end font".
QString glueBlock(const QString &name, int bppIndex);

} // namespace FixedText
