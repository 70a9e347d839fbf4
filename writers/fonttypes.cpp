// The table of output types. A new type is a folder of writers/ whose writer defines its row, and
// one line here: its declaration and its place in the table (the type selector's order).
#include "fonttype.h"

#include <QStringList>

// A const object has internal linkage by default, so each row's definition must say extern as well
// to be found from here.
extern const FontTypeInfo internalFontType; // internalwriter.cpp
extern const FontTypeInfo compactFontType; // compactwriter.cpp
extern const FontTypeInfo externalFontType; // externalwriter.cpp
extern const FontTypeInfo compressedFontType; // compressedwriter.cpp
extern const FontTypeInfo externalCompressedFontType; // compressedwriter.cpp

const std::vector<const FontTypeInfo *> &fontTypes()
{
    // Built on the first call, and it stores only addresses, so it does not depend on the rows
    // being initialized earlier. Reordering it moves the selector positions but leaves the
    // settings values alone; the first row is also the fallback of fontTypeText().
    static const std::vector<const FontTypeInfo *> table {
        &internalFontType,
        &compactFontType,
        &externalFontType,
        &compressedFontType,
        &externalCompressedFontType,
    };
    return table;
}

const FontTypeInfo *fontTypeInfo(FontType type)
{
    for (const FontTypeInfo *info : fontTypes()) {
        if (info->type == type)
            return info;
    }
    return nullptr;
}

const FontTypeInfo *fontTypeForKeyword(const QString &keyword)
{
    for (const FontTypeInfo *info : fontTypes()) {
        // The comparison is case-sensitive: "Internal" finds no row.
        if (keyword == QLatin1String(info->keyword))
            return info;
    }
    return nullptr;
}

int fontTypeIndex(FontType type)
{
    const std::vector<const FontTypeInfo *> &types = fontTypes();
    for (size_t i = 0; i < types.size(); ++i) {
        if (types[i]->type == type)
            return int(i);
    }
    return -1;
}

QString fontTypeText(FontType type)
{
    const FontTypeInfo *info = fontTypeInfo(type);
    return (info ? info : fontTypes().front())->fileText();
}

int flashSizeContent()
{
    // Each row's needs are flags joined by OR, so starting from zero adds none of its own.
    int content = 0; // FontModel::Metrics
    for (const FontTypeInfo *info : fontTypes())
        content |= info->sizeContent;
    return content;
}

QString fontTypeKeywordList()
{
    QStringList keywords;
    for (const FontTypeInfo *info : fontTypes())
        keywords << QLatin1String(info->keyword);
    // Taking the last keyword out first lets "or" stand before it alone. takeLast() needs a list
    // that is not empty, so the table must hold at least one row.
    const QString last = keywords.takeLast();
    return keywords.isEmpty() ? last
                              : keywords.join(QStringLiteral(", ")) + QStringLiteral(" or ") + last;
}

QString fontTypeHelp()
{
    int width = 0;
    for (const FontTypeInfo *info : fontTypes())
        width = qMax(width, int(qstrlen(info->keyword)));
    QString help;
    for (const FontTypeInfo *info : fontTypes()) {
        // The negative field width pads on the right, lining up the columns two blanks past the
        // longest keyword. The two texts go in through one arg() call, so a "%4" inside the
        // selector text would not be replaced.
        help += QStringLiteral("%1 Type %2, \"%3\": %4\n")
                    .arg(QLatin1String(info->keyword), -(width + 2))
                    .arg(int(info->type))
                    .arg(info->fileText(), QString::fromUtf8(info->summary));
    }
    return help;
}

qint64 structWithPointers(int fieldBytes, int pointers, int pointerSize)
{
    // Rounds the fields up to the pointers' alignment: 3 bytes with 4-byte pointers become 4, and
    // one pointer makes 8; with 8-byte pointers it is 8 + 8 = 16. Ending on pointers, the struct
    // needs no padding after them.
    const int aligned = (fieldBytes + pointerSize - 1) / pointerSize * pointerSize;
    return aligned + qint64(pointers) * pointerSize;
}
