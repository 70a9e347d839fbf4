// Texts shown on one line of a message or a comment.
#pragma once

#include <QString>

// True when text holds a line break or another control character, which would break the
// generated file's comment line "//family,style,size".
bool hasControlCharacter(const QString &text);

// The text as a message can show it on one line: control characters as C escapes ("\n", "\x01"),
// and at most maxLength characters followed by "…".
QString printableText(const QString &text, int maxLength = 40);

// The text in double quotes, as messages name a file, a family or a value.
QString quoted(const QString &text);
