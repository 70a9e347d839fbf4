// The command line's messages: one line each on standard error, and its exit statuses.
#pragma once

#include <QString>
#include <QStringList>

namespace Cli {

extern const char programName[];
constexpr int ExitFailure = 1;
constexpr int ExitUsage = 2;

// Prints one line on standard error: the line breaks, other control characters and NULs the
// text holds (from a value given by the user) shown escaped, so that a message stays one line and
// is never cut short. kind goes after the program's name ("error: ", "" for a notice that says
// its own kind).
void printLine(const char *kind, const QString &text);

// Prints "error: " and text, and returns exitCode.
int fail(const QString &text, int exitCode = ExitFailure);

// Prints each line as it is, without the program's name, escaped as printLine escapes.
void printPlain(const QStringList &lines);

} // namespace Cli
