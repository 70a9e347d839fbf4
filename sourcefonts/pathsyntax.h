// How the system writes paths, where text that holds one must know: on Windows a backslash
// separates folders (pathsyntax_windows.cpp), elsewhere it is a character like any other
// (pathsyntax_posix.cpp).
#pragma once

bool backslashSeparatesFolders();
