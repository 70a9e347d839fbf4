// The lock file on POSIX systems: flock(2) on a descriptor, identity by device and inode.
#include "filelock.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

int LockFile::lock(const QString &path)
{
    // Lets go of any earlier file first; overwriting m_handle would leak its descriptor and keep
    // its lock held.
    close();
    m_path = path;
    m_handle = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (m_handle < 0)
        return errno;
    int code = 0;
    do {
        // The error is saved at once, because close() below may change errno. A signal
        // interrupting the wait only restarts it.
        code = ::flock(int(m_handle), LOCK_EX) == 0 ? 0 : errno;
    } while (code == EINTR);
    // Where locks are unsupported the file stays open and 0 is returned, so isOpen() tells of a
    // descriptor, not of a lock.
    if (code != 0 && code != ENOLCK && code != EOPNOTSUPP) {
        close();
        return code;
    }
    return 0;
}

bool LockFile::isNamed() const
{
    struct stat held {};
    struct stat named {};
    // fstat() follows the descriptor and stat() the path; a file removed and created anew under
    // the same name differs in inode.
    return ::fstat(int(m_handle), &held) == 0
        && ::stat(QFile::encodeName(m_path).constData(), &named) == 0
        && held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

bool LockFile::writeAt(qint64 offset, const QByteArray &bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        // pwrite() may take only part of the bytes, so each round continues after those already
        // written.
        const ssize_t written = ::pwrite(int(m_handle), bytes.constData() + done,
                                         size_t(bytes.size() - done), off_t(offset + done));
        if (written < 0 && errno == EINTR)
            continue;
        // Zero counts as failure too, or the loop could spin without progress.
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

QByteArray LockFile::readAll() const
{
    QByteArray text;
    char piece[4096];
    for (off_t offset = 0;;) {
        const ssize_t got = ::pread(int(m_handle), piece, sizeof piece, offset);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        text.append(piece, int(got));
        offset += got;
    }
    return text;
}

bool LockFile::truncate(qint64 size)
{
    return ::ftruncate(int(m_handle), off_t(size)) == 0;
}

bool LockFile::sync()
{
    return ::fsync(int(m_handle)) == 0;
}

qint64 LockFile::size() const
{
    struct stat held {};
    return ::fstat(int(m_handle), &held) == 0 ? qint64(held.st_size) : -1;
}

void LockFile::removeName()
{
    ::unlink(QFile::encodeName(m_path).constData());
}

void LockFile::close()
{
    if (m_handle >= 0)
        ::close(int(m_handle));
    // Makes a repeated close harmless, as when the destructor follows an explicit one.
    m_handle = -1;
}

bool LockFile::isOpen() const
{
    return m_handle >= 0;
}
