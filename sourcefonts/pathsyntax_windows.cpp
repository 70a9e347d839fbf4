/*
 * Backslashes in a path divide folders on this system.
 */
#include "pathsyntax.h"

bool backslashSeparatesFolders()
{
    return true;
}
