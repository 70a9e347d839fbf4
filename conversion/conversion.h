// What a conversion is asked for and what it gives back: the request, the result, the output
// type's settings value and the characters in table order. Every other part of the conversion and
// the writers builds on these; this header includes none of them.
#pragma once

#include "fontsources.h"
#include "glyphedits.h"
#include "coverage.h"
#include "symbolsheader.h"

#include <QByteArray>
#include <QFont>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>

// An output type by its settings value (the settings file's "Type"). The types themselves, with
// their order in the type selector, are the rows of the type table (fonttype.h); a value that no
// row has is no type.
enum class FontType {
    Internal = 0, // "内部字体"
    Compact = 1, // "紧凑内部字体"
    External = 2, // "外部字体"
    Compressed = 3, // "压缩内部字体"
    ExternalCompressed = 4, // "压缩外部字体"
};

// The ranges of the glyph height ("字模高度", 0..999; 999, or anything above the font's height,
// keeps the font's own) and of the vertical offset ("垂直偏移", -99..99), as the window's spin
// boxes, the command line and a settings file take them.
constexpr int GlyphHeightMax = 999;
constexpr int VerticalOffsetLimit = 99;

// Everything a conversion needs, taken from the window's controls or the command line.
struct ConversionRequest
{
    QString text; // the characters, as the input box holds them
    bool includeAscii = true; // put U+0020..U+007F in front ("自动加入英文和数字")
    QString fontName = QStringLiteral("myFont");
    QFont font; // the conversion font
    // The DPI its point sizes (and those of the sources) become pixels at, whatever the screen's;
    // 0: the DPI Qt converts at in this process (logicalFontDpi()).
    int dpi = 0;
    int bppIndex = 0; // 0: 1 bpp, 1: 2 bpp, 2: 4 bpp
    int glyphHeight = GlyphHeightMax; // "字模高度"
    int vOffset = 0; // "垂直偏移"
    CoverageFunc coverage = coverageAverage;
    FontType type = FontType::Internal; // the file's "//字体类型：" line is this type's text
    // The external type's read function: a header line put after the library's include, and
    // the statement that reads from the flash ("设置外部字体读取函数").
    QString incText;
    QString funText;
    // The file the main font was loaded from ("从文件加载字体...", --font-file); empty for an
    // installed family. Only the icons' glyph names are read from it.
    QString fontFile;
    // Extra source fonts in their order ("字体来源..."); empty: every character from the font.
    QVector<FontSource> sources;
    // The file name the flash image is saved under, which the comments of the types with an
    // image name (--bin-output); empty: NAME.bin, the name beside NAME.c.
    QString imageFileName;
    // Cells drawn by hand that replace the drawn glyphs of their characters (and add the ones
    // the text lacks), applied when made for the conversion's glyph height and bpp; none when
    // null. glyphEditsFile names the file they were read from in the file's header.
    std::shared_ptr<const GlyphEdits> glyphEdits;
    QString glyphEditsFile;
};

// How many of the glyphs cut by the glyph height a result names.
constexpr int CutCharactersListed = 5;

struct ConversionResult
{
    enum class Status {
        Done, // text holds the whole file
        NothingToConvert, // no characters: nothing happens
        MissingFontName, // the font name is empty
        TooLarge, // a value does not fit the u8 fields of the generated tables, or
                  // the type refuses a setting (message says why)
        InvalidRequest, // the name, family, style or size cannot make a valid file
        Cancelled, // the progress callback asked to stop. In the glyph pass: text holds the
                   // file of the characters drawn before (empty when none was), its header
                   // saying so (partialFileLine). While the file was being finished: no file
                   // (text empty, drawn 0).
    };
    Status status = Status::NothingToConvert;
    QString text; // the file, when no sink was given
    QByteArray binary; // data that goes with the source (the external type's flash image)
    int drawn = 0; // characters drawn into the file
    int planned = 0; // characters the conversion was to draw (drawn is fewer after a cancel)
    // Distinct characters among them, each a glyph the file's lookup finds: the count the
    // headers of the types that give one state ("97 glyphs"); a repeated character counts once.
    int glyphs = 0;
    qint64 estimatedLength = 0; // about how many characters the whole file has (0: not planned)
    bool overLengthLimit = false; // TooLarge because the sink cannot hold that many characters
    QString message; // why a TooLarge or InvalidRequest conversion was refused

    // State of the preview label after the conversion: the font it draws with and the last
    // character drawn with its size (empty when nothing was drawn).
    QFont drawFont;
    QString lastCharacter;
    int lastAdvance = 0;
    int fontHeight = 0;

    // Glyphs whose ink the glyph height ("字模高度") or the vertical offset cut, and the first
    // CutCharactersListed of them.
    int cutGlyphs = 0;
    QString cutCharacters;

    // Characters of the conversion that the font itself cannot draw (control characters and
    // surrogate halves aside).
    QString missingCharacters;

    // With extra sources: a line for each source that could not be used (its font not installed,
    // its file gone), whose characters came from the other fonts; and how many characters each
    // source gave.
    QStringList sourceProblems;
    QVector<int> sourceCounts;
    // The private-use characters drawn (U+E000..U+F8FF) with their glyph names, for the icons'
    // header; empty when there are none.
    QVector<SymbolEntry> symbols;
    // Glyph edits: how many replaced or added a glyph, how many of those the text lacked, and
    // why edits given were not applied (made for another height or bpp; empty when applied).
    int glyphEditsApplied = 0;
    int glyphEditsAdded = 0;
    QString glyphEditsNotApplied;
};

// Called before each glyph is drawn with its position and the number of characters, then, once
// every glyph is drawn, with position == total about once a glyph while the file is finished;
// returning false cancels the conversion. After a cancel in the glyph pass the file of the glyphs
// drawn is finished, and the call comes about once a glyph meanwhile with position == the number
// drawn (less than total), its answer ignored.
using ConversionProgress = std::function<bool(int position, int total)>;

// The line the header of a file cut short by a cancel holds, after the fixed header comment:
// "// Cancelled: 12,997 of 20,998 characters converted". A whole file has none.
QString partialFileLine(int drawn, int planned);

// Bits per pixel for an index of the bpp selector; index -1 or unknown gives 1.
int bppForIndex(int bppIndex);

// The characters in table order: the ASCII block when asked for, then the text with U+0000 and
// every repeat of a code unit already taken removed (first occurrence kept).
QString conversionCharacters(const QString &text, bool includeAscii);
