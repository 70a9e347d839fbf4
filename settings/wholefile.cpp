// Whole-or-nothing file writes through QSaveFile, each step checked, with the system's reason.
#include "wholefile.h"

#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

constexpr int BufferSize = 1 << 20; // bytes gathered before they go to the device
// Ends the walk when links point at each other in a circle.
constexpr int MaxLinkDepth = 64;

// The file a path ends at once symbolic links are followed (as the save itself follows them).
QFileInfo finalTarget(const QString &path)
{
    // symLinkTarget() answers with an absolute path, so a relative link is followed from its own
    // folder and not from the working directory. A path that is no link comes back unchanged.
    QFileInfo info(path);
    for (int depth = 0; depth < MaxLinkDepth && info.isSymLink(); ++depth)
        info = QFileInfo(info.symLinkTarget());
    return info;
}

} // namespace

// Turns an errno value into both phrases. The caller must take errno right after the failing call,
// since later calls may change it.
FileError fileErrorFromSystem(int code)
{
    FileError error;
    error.code = code;
    switch (code) {
    case ENOSPC:
        error.english = QStringLiteral("no space left on the device");
        error.chinese = QStringLiteral("磁盘空间已满");
        break;
#ifdef EDQUOT
    case EDQUOT:
        error.english = QStringLiteral("the disk quota is used up");
        error.chinese = QStringLiteral("磁盘配额已用完");
        break;
#endif
    case EFBIG:
        error.english = QStringLiteral("the file would exceed the file size limit");
        error.chinese = QStringLiteral("文件超过了大小限制");
        break;
    case EACCES:
    case EPERM:
        error.english = QStringLiteral("permission denied");
        error.chinese = QStringLiteral("没有写入权限");
        break;
    case EROFS:
        error.english = QStringLiteral("read-only file system");
        error.chinese = QStringLiteral("文件系统是只读的");
        break;
    case ENOENT:
        error.english = QStringLiteral("the folder does not exist");
        error.chinese = QStringLiteral("文件夹不存在");
        break;
    case ENOTDIR:
        error.english = QStringLiteral("a part of the path is not a folder");
        error.chinese = QStringLiteral("路径中有一部分不是文件夹");
        break;
    case EISDIR:
        error.english = QStringLiteral("it is a folder");
        error.chinese = QStringLiteral("这是一个文件夹");
        break;
    case ENAMETOOLONG:
        error.english = QStringLiteral("the name is too long");
        error.chinese = QStringLiteral("文件名过长");
        break;
    case EIO:
        error.english = QStringLiteral("input/output error on the device");
        error.chinese = QStringLiteral("设备读写错误");
        break;
    case EPIPE:
        error.english = QStringLiteral("the reading end was closed");
        error.chinese = QStringLiteral("读取端已关闭");
        break;
    // Codes without a phrase of their own get the system's text, with a small first letter like
    // the phrases above because it stands inside a longer message. The text is tested for
    // emptiness first, as it has no first letter then.
    default:
        error.english = QString::fromLocal8Bit(std::strerror(code));
        if (!error.english.isEmpty())
            error.english[0] = error.english.at(0).toLower();
        error.chinese = QStringLiteral("系统错误%1").arg(code);
        break;
    }
    return error;
}

// A file that was opened but never committed is dropped here, so an early return in a caller
// leaves the old file in place.
WholeFile::~WholeFile()
{
    if (m_file && m_state != WholeFileWrite::Written)
        m_file->cancelWriting();
}

// The common end of every failing step that goes through here: it records the state and the
// reason, drops the temporary file and returns false so that callers can return its result
// directly. A code of 0 means the system gave no number, and then the device's own text in
// fallback is used.
bool WholeFile::fail(WholeFileWrite state, int code, const QString &fallback)
{
    m_state = state;
    if (code != 0) {
        m_error = fileErrorFromSystem(code);
    } else {
        m_error = FileError();
        m_error.english = fallback.isEmpty() ? QStringLiteral("unknown error") : fallback;
        if (!m_error.english.isEmpty())
            m_error.english[0] = m_error.english.at(0).toLower();
        m_error.chinese = QStringLiteral("写入失败");
    }
    if (m_file)
        m_file->cancelWriting();
    // Without a device, later write() and commit() calls return false at once and leave the first
    // reason in m_error.
    m_device = nullptr;
    m_buffer.clear();
    return false;
}

bool WholeFile::open(const QString &path, Mode mode)
{
    m_buffer.clear();
    m_error = FileError();
    m_standardOutput.reset();
    // The checks look at the file behind a link, while QSaveFile below is given the path as it
    // came and follows the link itself. A target that does not exist yet passes all of them, and
    // opening decides.
    const QFileInfo target = finalTarget(path);
    if (target.exists() && target.isDir())
        return fail(WholeFileWrite::OpenFailed, EISDIR, QString());
    if (target.exists() && !target.isFile()) {
        m_state = WholeFileWrite::OpenFailed;
        m_error.english = QStringLiteral("it is not a regular file (a pipe, a socket or a device)");
        m_error.chinese = QStringLiteral("它不是普通文件（管道、套接字或设备）");
        return false;
    }

    // An old file that may not be replaced: the system says why (no permission, read-only).
#ifdef Q_OS_UNIX
    if (target.exists() && access(QFile::encodeName(target.filePath()).constData(), W_OK) != 0)
        return fail(WholeFileWrite::OpenFailed, errno, QString());
#else
    if (target.exists() && !target.isWritable())
        return fail(WholeFileWrite::OpenFailed, EACCES, QString());
#endif

    // QSaveFile creates its temporary file beside the target, so the folder must be writable too,
    // even when the old file is. Unbuffered leaves the gathering of bytes to m_buffer, and a
    // failed write shows up at the call that made it.
    m_file = std::make_unique<QSaveFile>(path);
    QIODevice::OpenMode openMode = QIODevice::WriteOnly | QIODevice::Unbuffered;
    if (mode == Text)
        openMode |= QIODevice::Text;
    // Cleared so that a number left by some earlier call is not reported as the reason; if it is
    // still 0 after a failure, fail() falls back to the device's text.
    errno = 0;
    if (!m_file->open(openMode))
        return fail(WholeFileWrite::OpenFailed, errno, m_file->errorString());
    m_device = m_file.get();
    m_state = WholeFileWrite::WriteFailed; // until committed
    return true;
}

bool WholeFile::openStandardOutput()
{
    m_buffer.clear();
    m_error = FileError();
    m_file.reset();
    // Text already printed through the C stream has to leave first, or it would come out after
    // bytes written straight to the descriptor.
    std::fflush(stdout);
    m_standardOutput = std::make_unique<QFile>();
    errno = 0;
    // Through the descriptor, not the C library's buffered stream, so that every write is checked.
    if (!m_standardOutput->open(fileno(stdout), QIODevice::WriteOnly | QIODevice::Unbuffered,
                                QFileDevice::DontCloseHandle))
        return fail(WholeFileWrite::OpenFailed, errno, m_standardOutput->errorString());
    m_device = m_standardOutput.get();
    m_state = WholeFileWrite::WriteFailed; // until committed
    return true;
}

// A short write is retried with the rest, so that the call that finally fails tells why.
bool WholeFile::writeDevice(const char *data, qint64 size)
{
    while (size > 0) {
        errno = 0;
        const qint64 written = m_device->write(data, size);
        // A write that takes no bytes counts as a failure, since the loop would otherwise never
        // end.
        if (written <= 0)
            return fail(WholeFileWrite::WriteFailed, errno, m_device->errorString());
        data += written;
        size -= written;
    }
    return true;
}

// Sends the gathered bytes on. The buffer is empty afterwards whether or not that worked, so no
// byte is sent twice.
bool WholeFile::flushBuffer()
{
    if (m_buffer.isEmpty())
        return true;
    const bool written = writeDevice(m_buffer.constData(), m_buffer.size());
    m_buffer.clear();
    return written;
}

// True may only mean that the bytes were gathered; their failure can then surface in a later
// write() or in commit(), whose result therefore has to be checked.
bool WholeFile::write(const char *data, qint64 size)
{
    if (!m_device)
        return false;
    // With 1,000,000 bytes gathered, 48,576 more fill the buffer exactly and are kept; one byte
    // more sends the buffer out first and then the new piece directly, which keeps the order and
    // spares a copy of large pieces.
    if (m_buffer.size() + size <= BufferSize) {
        m_buffer.append(data, int(size));
        return true;
    }
    return flushBuffer() && writeDevice(data, size);
}

// Some file systems report a full disk only when the data reach it; a sync that the file system
// does not support is no failure.
bool WholeFile::syncToDisk()
{
#ifdef Q_OS_UNIX
    // Standard output may be a terminal or a pipe, which cannot be synced, so only a regular file
    // goes on to fsync().
    const int handle = m_device->handle();
    struct stat status {};
    if (handle < 0 || fstat(handle, &status) != 0 || !S_ISREG(status.st_mode))
        return true;
    if (fsync(handle) != 0 && errno != EINVAL && errno != EROFS && errno != ENOTSUP)
        return fail(WholeFileWrite::WriteFailed, errno, QString());
#endif
    return true;
}

// The order matters: gathered bytes go out, the data reach the disk, and only then does the new
// file take the old one's name. Renaming before the sync could leave the name on incomplete data
// after a crash.
bool WholeFile::commit()
{
    if (!m_device)
        return false;
    if (!flushBuffer() || !syncToDisk())
        return false;
    // Standard output has no temporary file to move, so it is done once its bytes are out.
    if (m_standardOutput) {
        m_device = nullptr;
        m_state = WholeFileWrite::Written;
        return true;
    }
    errno = 0;
    if (!m_file->commit())
        return fail(WholeFileWrite::WriteFailed, errno, m_file->errorString());
    m_device = nullptr;
    m_state = WholeFileWrite::Written;
    return true;
}

// Leaves state and error as they are: after a good open() the state is still WriteFailed, which
// tells that nothing was committed. For standard output only the bytes still gathered are dropped.
void WholeFile::cancel()
{
    if (m_file && m_state != WholeFileWrite::Written)
        m_file->cancelWriting();
    m_device = nullptr;
    m_buffer.clear();
}

WholeFileWrite writeWholeFile(const QString &path, const QByteArray &bytes, FileError *error,
                              WholeFile::Mode mode)
{
    WholeFile file;
    // The results need no test here because the object keeps the state and the first reason. A
    // failed write skips the commit.
    if (file.open(path, mode))
        file.write(bytes) && file.commit();
    if (error)
        *error = file.error();
    return file.state();
}
