// What an output type is, and the table of the types in the order of the type selector. Each type
// is a folder of writers/ (internal/internalwriter.cpp, ...) whose writer defines its row; fonttypes.cpp lists
// the rows. The window's type selector, the command line's --type and its help, the settings file's
// "Type", the preview's size line, the font-name check and the CMake function's TYPE all read this
// table.
#pragma once

#include "conversion.h"

#include <QString>

#include <memory>
#include <vector>

class FontModel;
class FontWriter;

// The flash a font takes, worked out from its font model: the bytes of its bitmaps, tables and
// descriptor as a C compiler lays them out for a target with the given pointer size, and the
// flash image that goes with the file. The code of the font's functions and their operations
// table come on top (a few hundred bytes, the same for any set of glyphs).
struct FlashSize
{
    qint64 fontData = 0; // what the C file's arrays and structures take
    qint64 image = 0; // the image for an external flash; 0 for a type that writes none
};

struct FontTypeInfo
{
    FontType type; // its settings value ("Type" of the settings file)
    const char *keyword; // --type and CMake's TYPE: lower case, digits and '-'
    // The type selector's item and the generated file's "//字体类型：" line, in UTF-8, marked
    // with QT_TRANSLATE_NOOP("MainWindow", ...): a window shows it translated with its own
    // context, the file never.
    const char *selectorText;
    const char *toolTip; // the selector item's tooltip (QT_TRANSLATE_NOOP), or nullptr
    const char *summary; // what it is for, one English sentence for --type help
    // Whether a flash image goes with the source (ConversionResult::binary, NAME.bin).
    bool writesImage;
    // What its flash size reads of the font model (FontModel::Content): FontModel::Metrics when
    // it follows from the measured advances alone; otherwise it needs the ink of every glyph and
    // is known only once the glyph pass is over.
    int sizeContent;
    // The names at file scope that its file declares besides the frame every type shares
    // (FixedText::frameNames), ended by nullptr: the font name may not be one of them.
    const char *const *reservedNames;
    // The standard headers its file includes ("string.h"), ended by nullptr, or nullptr for none:
    // the names they declare are reserved too.
    const char *const *standardHeaders;
    // Its writer for a request (the request outlives the writer).
    std::unique_ptr<FontWriter> (*makeWriter)(const ConversionRequest &request);
    // Its flash for a finished font model that keeps sizeContent; for sizeContent Metrics, also
    // for a model whose glyphs are not yet drawn.
    FlashSize (*flashSize)(const FontModel &model, int pointerSize);

    // The selector text as the generated file names it.
    QString fileText() const { return QString::fromUtf8(selectorText); }
};

// The types in the order of the type selector.
const std::vector<const FontTypeInfo *> &fontTypes();

// The row of a settings value, or nullptr when no type has it.
const FontTypeInfo *fontTypeInfo(FontType type);
// The row of a --type keyword, or nullptr.
const FontTypeInfo *fontTypeForKeyword(const QString &keyword);
// The position of a settings value in the type selector, or -1.
int fontTypeIndex(FontType type);

// The type selector's text of a type, as the file's "//字体类型：" line names it (the first type's
// for a value no type has).
QString fontTypeText(FontType type);

// What a font model must keep so that every type's flash size can be worked out from it.
int flashSizeContent();

// The keywords in table order, "internal, compact or external" (for messages).
QString fontTypeKeywordList();

// The lines of "--type help": each type's keyword, settings value, selector text and summary.
QString fontTypeHelp();

// Bytes of a struct whose leading fields take fieldBytes, followed by pointers pointers, on a
// target whose pointers (and their alignment) are pointerSize bytes.
qint64 structWithPointers(int fieldBytes, int pointers, int pointerSize);
