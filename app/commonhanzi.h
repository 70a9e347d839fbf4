// The built-in list of common hanzi that "加入常用汉字" appends to the input box.
#pragma once

#include <QString>

// The level-1 and level-2 hanzi of GB 2312 in code order, one 16-bit unit each, without the
// last column of each row: 3716 + 2976 = 6692 characters, no separators and no repeats.
extern const QString commonHanziList;
