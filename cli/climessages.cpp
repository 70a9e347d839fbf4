// The command line's messages.
#include "climessages.h"

#include "printabletext.h"

#include <cstdio>
#include <limits>

namespace Cli {

// External linkage comes from the header's extern declaration; a namespace-scope const is
// otherwise local to its file.
const char programName[] = "quorva-fontgen-cli";

void printLine(const char *kind, const QString &text)
{
    // The maximum length keeps long messages uncut. The temporary UTF-8 bytes live until fprintf
    // returns, so constData stays valid.
    std::fprintf(stderr, "%s: %s%s\n", programName, kind,
                 printableText(text, std::numeric_limits<int>::max()).toUtf8().constData());
}

int fail(const QString &text, int exitCode)
{
    printLine("error: ", text);
    return exitCode;
}

void printPlain(const QStringList &lines)
{
    for (const QString &line : lines)
        std::fprintf(stderr, "%s\n",
                     printableText(line, std::numeric_limits<int>::max()).toUtf8().constData());
}

} // namespace Cli
