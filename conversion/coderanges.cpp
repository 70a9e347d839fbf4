// Code ranges of sorted glyphs.
#include "coderanges.h"

std::vector<CodeRange> codeRanges(const std::vector<ushort> &codes)
{
    std::vector<CodeRange> ranges;
    for (int i = 0; i < int(codes.size()); ++i) {
        const ushort code = codes[i];
        if (!ranges.empty() && ranges.back().last + 1 == code) {
            ranges.back().last = code;
            continue;
        }
        Q_ASSERT(ranges.empty() || code > ranges.back().last);
        ranges.push_back(CodeRange { code, code, i });
    }
    return ranges;
}

bool foundByLookup(ushort code, bool includeAscii)
{
    // Repeats are removed before drawing, so with the block on the only codes at or below
    // U+007F outside it are the control characters of the text.
    return !includeAscii || code >= 0x20;
}
