// Streams on Windows: "/dev/stdin" names standard input, as on Linux, so that a build script
// written for both passes a pipe the same way.
#include "streamread.h"

#include <cstdio>

bool namesStandardInput(const QString &path)
{
    return path == QLatin1String("/dev/stdin") || path == QLatin1String("\\dev\\stdin");
}

bool openStream(QFile &file, const QString &path)
{
    if (namesStandardInput(path))
        return file.open(fileno(stdin), QIODevice::ReadOnly);
    file.setFileName(path);
    return file.open(QIODevice::ReadOnly);
}
