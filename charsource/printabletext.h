// The texts of messages and of values: shown on one line, quoted, and whole numbers read from
// them.
#pragma once

#include <QString>

#include <optional>

// True when text holds a line break or another control character, which would break the
// generated file's comment line "//family,style,size".
bool hasControlCharacter(const QString &text);

// The text as a message can show it on one line: control characters as C escapes ("\n", "\x01"),
// and at most maxLength characters followed by "…".
QString printableText(const QString &text, int maxLength = 40);

// The text in double quotes, as messages name a file, a family or a value.
QString quoted(const QString &text);

// The whole number text holds, blanks around it allowed, when it lies in low..high; nothing
// otherwise.
std::optional<int> integerIn(const QString &text, int low, int high);
