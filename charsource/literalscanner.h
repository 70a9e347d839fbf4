// The text inside the string and character literals of C-family source code.
#pragma once

#include <QString>
#include <QVector>

// The characters of every string and character literal of a C, C++ or Arduino source, decoded and
// in order, joined without separators. Comments, identifiers, numbers, the paths of #include and
// the text of #error, #warning, #pragma and #line give nothing, nor does a block that #if 0 turns
// off, nor the "C" of extern "C". Handled on the way: the prefixes L, u, U and u8, raw strings
// R"delim(...)delim", line splices (a backslash at the end of a line), digit separators (1'000).
//
// Escapes are decoded: \n \t \" \\ and the other simple ones, \x.. (hex), octal, \u.... and
// \U........; an escape that gives a control character gives nothing. In a literal without the
// prefixes L, u and U, a run of \x or octal escapes at or above 0x80 is read as the bytes of UTF-8
// (or of GB 18030 when it is not UTF-8), as in "\xE4\xB8\xAD" for 中; the run goes on into the
// narrow string literals the compiler joins to it ("\xE6\x96" "\x87" is 文). A UTF-8 sequence cut
// short gives nothing, never a GB 18030 character; bytes valid in neither give nothing. A literal
// that does not end on its own line gives nothing.
//
// With origins, origins->at(i) is where in source the literal that gave the i-th UTF-16 unit of
// the result begins (its prefix or opening quote), so each character can be traced to its line.
QString cLiteralText(const QString &source, QVector<int> *origins = nullptr);
