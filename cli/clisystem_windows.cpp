// The command line on Windows: UTF-16 arguments, binary standard streams, a UTF-8 console.
#include "clisystem.h"

#include <cstdio>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <shellapi.h>

// Takes the words from the process's own UTF-16 command line and ignores argv, whose narrow text
// can lose characters; an empty return means success, which is what main tests for.
QString commandLineArguments(int, char *[], QStringList &arguments)
{
    arguments.clear();
    int count = 0;
    LPWSTR *words = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!words)
        return QStringLiteral("cannot read the command line");
    // Word 0 is the program itself.
    for (int i = 1; i < count; ++i)
        arguments.append(QString::fromWCharArray(words[i]));
    LocalFree(words);
    return QString();
}

void prepareStandardStreams()
{
    // Text mode would write each \n as \r\n and so alter binary output.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    SetConsoleOutputCP(CP_UTF8);
}

bool standardErrorIsTerminal()
{
    return _isatty(_fileno(stderr)) != 0;
}

const char *conversionPlatform()
{
    return "windows";
}
