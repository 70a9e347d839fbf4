// Runs of consecutive codes among glyphs sorted by code, and which characters a lookup finds,
// for the types that search their glyphs by code.
#pragma once

#include <QtGlobal>

#include <vector>

struct CodeRange
{
    ushort first = 0;
    ushort last = 0;
    int firstGlyph = 0; // index of first's glyph in the sorted glyphs
};

// One range per run of consecutive codes; codes are sorted ascending without repeats, glyph i
// has codes[i].
std::vector<CodeRange> codeRanges(const std::vector<ushort> &codes);

// Whether a font's lookup finds a character of its table. With the ASCII block on, "内部字体"
// gives the characters of the text at or below U+007F rows but no range entry (only the block's
// own 96 have one), so no lookup finds them; every type finds the same characters.
bool foundByLookup(ushort code, bool includeAscii);
