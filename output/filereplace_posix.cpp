// Replacing a file whole on POSIX systems: an unnamed file (O_TMPFILE) linked into place where
// the system allows it, rename(2), link(2), fsync(2).
#include "filereplace.h"

#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace filereplace {

namespace {

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

// Takes errno as the system call just made left it, so nothing may run between the two. EIO stands
// in for an errno of 0, so that a failure is never returned as success.
int result(bool done)
{
    return done ? 0 : (errno != 0 ? errno : EIO);
}

} // namespace

int checkReplaceable(const QString &target)
{
    // A target that is not there can be replaced. For one that is, write permission is asked for
    // because rename() itself needs it only on the folder and would replace a read-only file.
    if (access(encoded(target).constData(), F_OK) != 0)
        return 0;
    return result(access(encoded(target).constData(), W_OK) == 0);
}

int openNewFile(const QString &target, QFile &file, QString &name,
                QString (*freshName)(const QString &target))
{
    name.clear();
    struct stat status {};
    const bool existing = ::stat(encoded(target).constData(), &status) == 0;
    // The new file has to be on the target's file system, since neither rename() nor linkat() can
    // cross to another.
    const QByteArray folder = encoded(QFileInfo(target).absolutePath());
    int handle = -1;
#ifdef O_TMPFILE
    // nameNewFile() reaches the unnamed file through /proc/self/fd, so without that folder a named
    // file is used from the start.
    static const bool canName = access("/proc/self/fd", X_OK) == 0;
    if (canName) {
        handle = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        // These three errors can mean that O_TMPFILE is not supported here, so the loop below
        // tries a named file; any other error is final.
        if (handle < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return errno;
    }
#endif
    for (int attempt = 0; handle < 0 && attempt < 100; ++attempt) {
        const QString fresh = freshName(target);
        // O_EXCL refuses a name already taken, and the loop then asks for another. Over an
        // existing target the file starts as 0600, so that others cannot open it before fchmod()
        // sets the old mode.
        handle = ::open(encoded(fresh).constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC,
                        existing ? 0600 : 0666);
        if (handle >= 0)
            name = fresh;
        else if (errno != EEXIST)
            return errno;
    }
    if (handle < 0)
        return EEXIST;
    const auto dropNamed = [&] {
        ::close(handle);
        if (!name.isEmpty())
            ::unlink(encoded(name).constData());
        name.clear();
    };
    // The mask keeps the permission bits and drops the file type: 0100644 becomes 0644. Unlike the
    // mode given to open(), this one is not cut by the umask.
    if (existing && fchmod(handle, status.st_mode & 07777) != 0) {
        // Saved first, because close() and unlink() in dropNamed() may change errno.
        const int code = errno;
        dropNamed();
        return code;
    }
    // Unbuffered, so written bytes are with the system before syncFile() calls fsync().
    // AutoCloseHandle makes file the owner of the descriptor, and closing it before nameNewFile()
    // loses an unnamed file.
    if (!file.open(handle, QIODevice::WriteOnly | QIODevice::Unbuffered,
                   QFileDevice::AutoCloseHandle)) {
        dropNamed();
        return EIO;
    }
    return 0;
}

int nameNewFile(QFile &file, const QString &path)
{
    const QByteArray descriptor = "/proc/self/fd/" + QByteArray::number(file.handle());
    // AT_SYMLINK_FOLLOW links the open file behind the /proc entry, not the entry itself.
    return result(linkat(AT_FDCWD, descriptor.constData(), AT_FDCWD, encoded(path).constData(),
                         AT_SYMLINK_FOLLOW)
                  == 0);
}

int replaceFile(const QString &from, const QString &to)
{
    return result(::rename(encoded(from).constData(), encoded(to).constData()) == 0);
}

int removeFile(const QString &path)
{
    return result(::unlink(encoded(path).constData()) == 0);
}

int linkFile(const QString &existing, const QString &link)
{
    return result(::link(encoded(existing).constData(), encoded(link).constData()) == 0);
}

bool nameExists(const QString &path)
{
    struct stat status {};
    // Any failure counts as no name, a folder that may not be searched included.
    return ::lstat(encoded(path).constData(), &status) == 0;
}

int syncFile(QFileDevice &file)
{
    const int handle = file.handle();
    struct stat status {};
    if (handle < 0 || fstat(handle, &status) != 0 || !S_ISREG(status.st_mode))
        return 0;
    // The three errors let through are those of a file or file system that cannot sync; others,
    // such as EIO or ENOSPC, are returned.
    if (fsync(handle) != 0 && errno != EINVAL && errno != EROFS && errno != ENOTSUP)
        return errno;
    return 0;
}

bool syncFolder(const QString &path)
{
    // A rename changes the folder, not the file, so the folder itself is opened and synced.
    const int folder = ::open(encoded(QFileInfo(path).absolutePath()).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return false;
    const bool synced = fsync(folder) == 0;
    ::close(folder);
    return synced;
}

QByteArray nameBytes(const QString &path)
{
    return QFile::encodeName(path);
}

QString nameFromBytes(const QByteArray &bytes)
{
    return QFile::decodeName(bytes);
}

} // namespace filereplace
