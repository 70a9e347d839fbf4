// Streams on POSIX systems: /dev/stdin is a file like any other.
#include "streamread.h"

bool openStream(QFile &file, const QString &path)
{
    file.setFileName(path);
    return file.open(QIODevice::ReadOnly);
}

bool namesStandardInput(const QString &)
{
    return false;
}
