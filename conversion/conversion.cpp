// The bit depth of a request and its characters in table order.
#include "conversion.h"

#include "groupednumber.h"

#include <vector>

// Maps the bpp selector's index to a depth and builds the ordered, repeat-free character list of a
// conversion, one entry per UTF-16 code unit.
int bppForIndex(int bppIndex)
{
    switch (bppIndex) {
    case 1:
        return 2;
    case 2:
        return 4;
    default:
        return 1;
    }
}

QString conversionCharacters(const QString &text, bool includeAscii)
{
    std::vector<bool> seen(0x10000, false);
    // Marking U+0000 as seen drops it from the text without a test of its own.
    seen[0] = true;
    QString characters;
    characters.reserve(text.size() + 96);
    if (includeAscii) {
        for (ushort code = 0x20; code <= 0x7f; ++code) {
            characters.append(QChar(code));
            seen[code] = true;
        }
    }
    for (QChar ch : text) {
        if (seen[ch.unicode()])
            continue;
        seen[ch.unicode()] = true;
        characters.append(ch);
    }
    return characters;
}

QString partialFileLine(int drawn, int planned)
{
    return QStringLiteral("// Cancelled: %1 of %2 characters converted")
        .arg(groupedNumber(drawn), groupedNumber(planned));
}
