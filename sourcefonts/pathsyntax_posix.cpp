/*
 * Backslashes in a path are ordinary name characters on these systems.
 */
#include "pathsyntax.h"

bool backslashSeparatesFolders()
{
    return false;
}
