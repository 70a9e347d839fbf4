// Whole-or-nothing file writes: a temporary file beside the target, each step checked, renamed
// into place; with the system's reason when a step fails.
#include "wholefile.h"

#include "filereplace.h"

#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr int BufferSize = 1 << 20; // bytes gathered before they go to the device
constexpr int MaxLinkDepth = 64;

// The file a path ends at once symbolic links are followed (as the save itself follows them).
QFileInfo finalTarget(const QString &path)
{
    QFileInfo info(path);
    for (int depth = 0; depth < MaxLinkDepth && info.isSymLink(); ++depth)
        info = QFileInfo(info.symLinkTarget());
    return info;
}

// A fresh name beside the target: its name with six random letters and digits after a dot.
QString temporaryNameFor(const QString &target)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString name = target + QLatin1Char('.');
    for (int k = 0; k < 6; ++k)
        name += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))]);
    return name;
}

} // namespace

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
    default:
        error.english = QString::fromLocal8Bit(std::strerror(code));
        if (!error.english.isEmpty())
            error.english[0] = error.english.at(0).toLower();
        error.chinese = QStringLiteral("系统错误%1").arg(code);
        break;
    }
    return error;
}

WholeFile::~WholeFile()
{
    if (m_state != WholeFileWrite::Written)
        dropTemporary();
}

// Closes the temporary file and removes it when it has a name; an unnamed one is gone with its
// last descriptor.
void WholeFile::dropTemporary()
{
    if (m_temporary)
        m_temporary->close();
    m_temporary.reset();
    if (!m_temporaryPath.isEmpty())
        QFile::remove(m_temporaryPath);
    m_temporaryPath.clear();
    m_staged = false;
}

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
    dropTemporary();
    m_device = nullptr;
    m_buffer.clear();
    return false;
}

bool WholeFile::open(const QString &path, Mode mode)
{
    dropTemporary();
    m_buffer.clear();
    m_error = FileError();
    m_standardOutput.reset();
    m_device = nullptr;
    const QFileInfo target = finalTarget(path);
    m_target = target.filePath();
    if (target.exists() && target.isDir())
        return fail(WholeFileWrite::OpenFailed, EISDIR, QString());
    if (target.exists() && !target.isFile()) {
        m_state = WholeFileWrite::OpenFailed;
        m_error.english = QStringLiteral("it is not a regular file (a pipe, a socket or a device)");
        m_error.chinese = QStringLiteral("它不是普通文件（管道、套接字或设备）");
        return false;
    }

    // An old file that may not be replaced: the system says why (no permission, read-only).
    if (const int code = filereplace::checkReplaceable(m_target))
        return fail(WholeFileWrite::OpenFailed, code, QString());
    if (!openTemporary(mode))
        return false;
    m_device = m_temporary.get();
    m_state = WholeFileWrite::WriteFailed; // until committed
    return true;
}

// A new file in the target's folder: without a name where the system can make one (it gets its
// name at commit), else under the target's name with a random ending. It takes the permissions
// of the file it replaces, or those a new file gets. Either mode writes the bytes as given, so a
// generated file has the same line ends on every system.
bool WholeFile::openTemporary(Mode mode)
{
    Q_UNUSED(mode);
    m_temporary = std::make_unique<QFile>();
    if (const int code = filereplace::openNewFile(m_target, *m_temporary, m_temporaryPath,
                                                  temporaryNameFor))
        return fail(WholeFileWrite::OpenFailed, code, QString());
    return true;
}

bool WholeFile::openStandardOutput()
{
    dropTemporary();
    m_buffer.clear();
    m_error = FileError();
    m_target.clear();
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
        if (written <= 0)
            return fail(WholeFileWrite::WriteFailed, errno, m_device->errorString());
        data += written;
        size -= written;
    }
    return true;
}

bool WholeFile::flushBuffer()
{
    if (m_buffer.isEmpty())
        return true;
    const bool written = writeDevice(m_buffer.constData(), m_buffer.size());
    m_buffer.clear();
    return written;
}

bool WholeFile::write(const char *data, qint64 size)
{
    if (!m_device || m_staged)
        return false;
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
    if (const int code = filereplace::syncFile(*m_device))
        return fail(WholeFileWrite::WriteFailed, code, QString());
    return true;
}

bool WholeFile::stage()
{
    if (m_staged)
        return true;
    if (!m_device)
        return false;
    if (!flushBuffer() || !syncToDisk())
        return false;
    m_staged = true;
    return true;
}

bool WholeFile::commit()
{
    if (!stage())
        return false;
    if (m_standardOutput) {
        m_device = nullptr;
        m_state = WholeFileWrite::Written;
        return true;
    }
    // A new file without a name takes the target's name at once when there is none yet.
    if (m_temporaryPath.isEmpty()) {
        const int code = filereplace::nameNewFile(*m_temporary, m_target);
        if (code == 0)
            return placed();
        if (code != EEXIST)
            return fail(WholeFileWrite::WriteFailed, code, QString());
    }
    if (m_temporaryPath.isEmpty() && !nameStaged(temporaryNameFor(m_target)))
        return false;
    return putInPlace();
}

bool WholeFile::nameStaged(const QString &pendingPath)
{
    if (!m_staged || m_standardOutput)
        return false;
    if (m_temporaryPath.isEmpty()) {
        filereplace::removeFile(pendingPath);
        if (const int code = filereplace::nameNewFile(*m_temporary, pendingPath))
            return fail(WholeFileWrite::WriteFailed, code, QString());
    } else if (m_temporaryPath != pendingPath) {
        if (const int code = filereplace::replaceFile(m_temporaryPath, pendingPath))
            return fail(WholeFileWrite::WriteFailed, code, QString());
    }
    m_temporaryPath = pendingPath;
    return true;
}

bool WholeFile::putInPlace()
{
    if (!m_staged || m_temporaryPath.isEmpty())
        return false;
    if (m_temporary)
        m_temporary->close();
    m_temporary.reset();
    if (const int code = filereplace::replaceFile(m_temporaryPath, m_target))
        return fail(WholeFileWrite::WriteFailed, code, QString());
    return placed();
}

// The new file has taken the target's place.
bool WholeFile::placed()
{
    if (m_temporary)
        m_temporary->close();
    m_temporary.reset();
    m_temporaryPath.clear();
    m_device = nullptr;
    m_staged = false;
    m_state = WholeFileWrite::Written;
    syncFolderOf(m_target);
    return true;
}

void WholeFile::cancel()
{
    if (m_state != WholeFileWrite::Written)
        dropTemporary();
    m_device = nullptr;
    m_buffer.clear();
}

bool syncFolderOf(const QString &path)
{
    return filereplace::syncFolder(path);
}

WholeFileWrite writeWholeFile(const QString &path, const QByteArray &bytes, FileError *error,
                              WholeFile::Mode mode)
{
    WholeFile file;
    if (file.open(path, mode))
        file.write(bytes) && file.commit();
    if (error)
        *error = file.error();
    return file.state();
}
