// A lock file held exclusively: the system's side of the lock of a source and its flash image.
// Each system has its own file (filelock_posix.cpp with flock(2), filelock_windows.cpp with
// LockFileEx). Results are 0 or an errno value.
#pragma once

#include <QByteArray>
#include <QString>

class LockFile
{
public:
    LockFile() = default;
    LockFile(const LockFile &) = delete;
    LockFile &operator=(const LockFile &) = delete;
    ~LockFile() { close(); }

    // Opens (creating it when missing) and locks the file at path, waiting for another holder to
    // let go. A file system without locks is no failure: the journal still keeps the pair whole.
    int lock(const QString &path);
    // Whether the locked file still has its name: another holder may have removed it meanwhile.
    bool isNamed() const;

    bool writeAt(qint64 offset, const QByteArray &bytes);
    QByteArray readAll() const;
    bool truncate(qint64 size);
    bool sync();
    qint64 size() const;
    // Removes the file's name while it is held (the lock goes with close()).
    void removeName();
    void close();
    bool isOpen() const;

private:
    QString m_path;
    qintptr m_handle = -1; // a descriptor, or a Windows handle
};
