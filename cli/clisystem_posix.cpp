// The command line on POSIX systems.
#include "clisystem.h"

#include "clioptions.h"

#include <unistd.h>

// Hands the arguments to decodeArguments and answers the remaining platform questions with one
// isatty call or a fixed value.
QString commandLineArguments(int argc, char *argv[], QStringList &arguments)
{
    return decodeArguments(argc, argv, arguments);
}

void prepareStandardStreams()
{
}

bool standardErrorIsTerminal()
{
    return isatty(STDERR_FILENO);
}

const char *conversionPlatform()
{
    return "offscreen";
}
