// The warning text that names the characters a conversion font cannot draw itself.
#pragma once

#include <QString>

// How many characters the font lacks and the first maxListed of them with their codes, for
// example "丂 U+4E02", Chinese first and English after a slash; empty when nothing is missing.
// The window shows it in a message box, the command line prints it on standard error.
QString missingCharactersReport(const QString &missing, int maxListed = 20);

// The first maxListed missing characters with their codes, joined by ", ".
QString listedMissingCharacters(const QString &missing, int maxListed);
