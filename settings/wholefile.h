// Writing a file whole or not at all, for the settings file and the saved sources.
#pragma once

#include <QByteArray>
#include <QString>

enum class WholeFileWrite {
    Written,
    OpenFailed,  // the file (or its temporary companion) could not be created
    WriteFailed, // the bytes could not all be written; the old file is untouched
};

// Writes bytes in text mode to a temporary file beside path, which replaces path only once every
// byte is on disk. errorString receives the reason of a failure.
WholeFileWrite writeWholeFile(const QString &path, const QByteArray &bytes,
                              QString *errorString = nullptr);
