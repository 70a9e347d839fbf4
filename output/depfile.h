// The dependency file of a conversion: one rule in the syntax of a Makefile, naming the files the
// conversion wrote and every file and folder it read, as a compiler's -MD file does, for make,
// Ninja and CMake's DEPFILE.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The character of path that a rule cannot carry, with the reason, or an empty string when the
// rule can name it. A line break or other control character, a backslash, ':' (but for a drive
// letter's), ';', '%' and '|' have no escape that make and CMake's reader agree on. On Windows a
// backslash separates folders and is written '/'; a character the system's code page cannot
// spell is refused there.
QString dependencyNameProblem(const QString &path);

// "TARGETS: INPUTS" with each path as it was given (a relative one stays relative, so that it
// matches the rules of a Makefile run in the same folder, as a compiler's -MD file does), given
// once (two names of one file count once), and written as make reads it: a space as "\ ", '#'
// as "\#", '$' as "$$", folders separated by '/'. A path that cannot be written leaves the
// result empty and problem naming the path and the reason.
QByteArray dependencyRule(const QStringList &targets, const QStringList &inputs,
                          QString *problem = nullptr);
