// The warning texts after a conversion: the characters a conversion font cannot draw itself, a
// family drawn by a substitute, and characters the 16-bit tables store as two halves.
#pragma once

#include "conversion.h"

#include <QFont>
#include <QString>
#include <QVector>

// The characters the face the font resolves to cannot draw itself, in their order; the substitute
// faces Qt draws them from otherwise are not asked. Control characters and surrogate halves are
// left out: the characters above U+FFFF they stand for are reported apart. A conversion reports
// these for the font it draws with, and the preview frames them.
QString charactersMissingFrom(const QFont &font, const QStringRef &characters);

// How many characters the font lacks and the first maxListed of them with their codes, for
// example "丂 U+4E02", Chinese first and English after a slash; empty when nothing is missing.
// The window shows it in a message box, the command line prints it on standard error. With a
// family, the report names it instead of "the selected font" (the family used for another).
QString missingCharactersReport(const QString &missing, int maxListed = 20,
                                const QString &family = QString());

// The first maxListed missing characters with their codes, joined by ", ".
QString listedMissingCharacters(const QString &missing, int maxListed);

// The family drawn instead of the font's own when that is not installed; empty when it is.
QString substitutedFamily(const QFont &font);

// The window's note that the family asked for is not installed and another is drawn instead.
QString substitutionReport(const QString &requested, const QString &used);

// The characters above U+FFFF in text as code points, each once, in the order they first appear;
// a surrogate half without its partner is taken as its own code.
QVector<uint> charactersAboveBmp(const QString &text);

// The first maxListed of them with their code and the two halves the tables hold, joined by
// ", ": "😀 U+1F600 (U+D83D U+DE00)".
QString listedCharactersAboveBmp(const QVector<uint> &codes, int maxListed);

// The window's warning that the 16-bit tables store such characters as two halves, which a
// firmware looking a character up by its code point will not find; empty for none.
QString charactersAboveBmpReport(const QVector<uint> &codes, int maxListed = 20);

// The note that the glyph height ("字模高度") or the vertical offset of the request cut the ink of
// result.cutGlyphs glyphs, naming the first of them; empty when none was cut. Chinese and English
// after a slash, or (english) the English alone, for the command line.
QString cutGlyphsReport(const ConversionRequest &request, const ConversionResult &result,
                        bool english = false);

// Everything the window says after a finished conversion, one paragraph each: the family drawn
// by a substitute, the characters the font drawn lacks, the characters above U+FFFF, the glyphs
// the glyph height cuts, glyph edits that were not applied. Empty when there is nothing to say.
QString conversionNotice(const ConversionRequest &request, const ConversionResult &result);

// The notice's paragraph on glyph edits made for another height or bpp than the conversion's:
// the file and why they were not applied (ConversionResult::glyphEditsNotApplied).
QString glyphEditsNotAppliedReport(const QString &file, const QString &why);
