// The built-in character sets as generated from the standards' code tables (scripts/gen-charsets),
// each in code order (the 通用规范汉字表 in its own order), one 16-bit unit per character, without
// separators or repeats.
#pragma once

#include <QString>

QString gb2312Symbols(); // GB 2312 rows 0xA1..0xA9: 682 characters
QString gb2312Hanzi();   // GB 2312 level-1 and level-2 hanzi: 3755 + 3008 = 6763 ("加入常用汉字")
QString gb2312Hanzi1();  // GB 2312 level-1 hanzi: the first 3755 of gb2312Hanzi()
QString big5Hanzi1();    // Big5 level-1 hanzi: 5401
QString jisX0208();      // JIS X 0208 non-kanji rows (524) and level-1 and level-2 kanji (6355)
QString ksX1001Hangul(); // KS X 1001 Hangul syllables: 2350
// 通用规范汉字表 (2013) without its characters above U+FFFF, which 16-bit tables cannot hold:
QString tghHanzi1();     // level 1: 3500, the first 3500 of tghHanzi3()
QString tghHanzi2();     // levels 1 and 2: 6497 of 6500, the first 6497 of tghHanzi3()
QString tghHanzi3();     // levels 1 to 3: 7909 of 8105
