// Which file a path names, for the same-file check: device and inode on POSIX systems
// (fileidentity_posix.cpp), volume serial number and file index on Windows
// (fileidentity_windows.cpp). Symbolic links are followed.
#pragma once

#include <QString>

#include <optional>

struct FileIdentity
{
    quint64 volume = 0;
    quint64 file = 0;
    bool operator==(const FileIdentity &other) const
    {
        return volume == other.volume && file == other.file;
    }
};

// How the system compares names of files: with case on POSIX systems, without on Windows.
Qt::CaseSensitivity fileNameCase();

// Nothing when nothing exists at path (or it cannot be asked).
std::optional<FileIdentity> fileIdentity(const QString &path);
