// The check of the C that the external types take from the settings: the header line put after
// the library's include (--inc-text, "IncText") and the statement that reads the image
// (--fun-text, "FunText"), each read as a compiler would read it in the file, so that neither
// reaches past its own text.
#pragma once

#include <QString>

// Why the header line and the read statement cannot go into the file: a read statement that is
// empty, a header line that is not one line, one preprocessor directive (not a conditional) or
// declarations that close on it, or a piece that would reach past its own text (a bracket left
// open or closed without its opening, an unterminated literal or comment, a line continuation at
// its end, a preprocessor line among statements) or that compilers read in different ways.
// Empty when both can; the Chinese and the English message otherwise.
QString readFunctionRefusal(const QString &incText, const QString &funText);
