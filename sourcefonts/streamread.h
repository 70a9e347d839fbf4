// Reading a file, a pipe, a FIFO or standard input to the end of its stream, up to a cap.
#pragma once

#include <QByteArray>
#include <QFile>

enum class StreamRead {
    Whole, // bytes holds the whole stream
    Failed, // a read failed: the file's errorString() says why
    TooLong, // the stream holds more than maxSize bytes; bytes is cleared
};

// Reads an open file to the end of its stream, at most maxSize bytes: a pipe, a FIFO or standard
// input has no size, so the pieces are read until the stream ends.
StreamRead readToEnd(QFile &file, QByteArray &bytes, qint64 maxSize);

// Opens path for reading to its end. "/dev/stdin" is standard input on every system: a file on
// Linux, a name the Windows file opens as standard input (streamread_windows.cpp).
bool openStream(QFile &file, const QString &path);
// Whether path names standard input without being a file of the system's (Windows' "/dev/stdin").
bool namesStandardInput(const QString &path);
