// The companion header of a font's icons: one macro per private-use character holding its UTF-8
// text, so that firmware writes myFont_SYM_HOME instead of "\xEF\x80\x95".
#pragma once

#include <QString>
#include <QVector>

// One icon: its code and the glyph name its font gives it (empty when none).
struct SymbolEntry
{
    uint code = 0;
    QString glyphName;
};

// The private-use area the header covers: U+E000..U+F8FF.
bool isPrivateUseCode(uint code);

// The part of a macro name a glyph name gives: upper case, every character other than a letter,
// digit or '_' as '_'. Empty for names that say nothing of the icon (".notdef", "uniF240",
// "u1F600", "glyph12", "_540", or no letter at all), for which the code stands.
QString symbolNamePart(const QString &glyphName);

// The header for the font fontName: an include guard and, in order of code,
//   #define myFont_SYM_HOME "\xEF\x80\x95" /* U+F015 */
// the name from symbolNamePart or else the code's four hexadecimal digits ("myFont_SYM_F240"),
// a name taken twice numbered from its second use ("myFont_SYM_HOME_2"). Entries outside the
// private-use area and repeated codes are left out. Compiles as C99 with -pedantic-errors.
QString symbolsHeaderText(const QString &fontName, QVector<SymbolEntry> entries);

// The header's file name: fontName + "_symbols.h".
QString symbolsHeaderFileName(const QString &fontName);

// Whether the file at path is a header that symbolsHeaderText() wrote, told by its first line; a
// file that cannot be read, or another's, is not.
bool isGeneratedSymbolsHeader(const QString &path);
