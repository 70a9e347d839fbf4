// The built-in character sets as generated from the standards' code tables (scripts/gen-charsets),
// each in code order, one 16-bit unit per character, without separators or repeats.
#pragma once

#include <QString>

QString gb2312Symbols(); // GB 2312 rows 0xA1..0xA9: 682 characters
QString gb2312Hanzi1();  // GB 2312 level-1 hanzi: 3755
QString big5Hanzi1();    // Big5 level-1 hanzi: 5401
QString jisX0208();      // JIS X 0208 non-kanji rows (524) and level-1 and level-2 kanji (6355)
QString ksX1001Hangul(); // KS X 1001 Hangul syllables: 2350
