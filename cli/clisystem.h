// What the command line does differently on each system (clisystem_posix.cpp,
// clisystem_windows.cpp): its arguments, its standard streams and the platform it draws on.
#pragma once

#include <QString>
#include <QStringList>

// The arguments after the program's name as the user typed them: decoded from the locale's
// encoding on POSIX systems (an empty text, or the message of an argument it cannot decode), from
// the UTF-16 command line on Windows.
QString commandLineArguments(int argc, char *argv[], QStringList &arguments);

// Standard input and output carry bytes as they are (no line-end translation), and standard
// error's UTF-8 text shows as such in a console.
void prepareStandardStreams();

bool standardErrorIsTerminal();

// Qt's platform the conversion draws on: the offscreen one where Qt draws with FreeType and the
// system's fontconfig fonts; on Windows its own, whose font engine and installed fonts a user
// there expects (the offscreen one would see only Qt's fonts folder).
const char *conversionPlatform();
