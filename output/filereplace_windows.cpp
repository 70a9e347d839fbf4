// Replacing a file whole on Windows: a new file under a fresh name, opened so that it may be
// renamed while open, put in place by MoveFileExW (MOVEFILE_REPLACE_EXISTING |
// MOVEFILE_WRITE_THROUGH), synced with FlushFileBuffers.
#include "filereplace.h"

#include "windowserrors.h"

#include <fcntl.h>
#include <io.h>

namespace filereplace {

namespace {

// A scanner or an indexer that has just opened a file holds it for a moment: a rename or a
// removal that meets it is tried again a few times before it counts as failed.
template <typename Call>
bool retried(Call call)
{
    for (int attempt = 0;; ++attempt) {
        if (call())
            return true;
        const DWORD code = GetLastError();
        if (attempt == 20 || (code != ERROR_SHARING_VIOLATION && code != ERROR_ACCESS_DENIED
                              && code != ERROR_LOCK_VIOLATION))
            return false;
        Sleep(25);
        SetLastError(code);
    }
}

} // namespace

int checkReplaceable(const QString &target)
{
    const DWORD attributes = GetFileAttributesW(widePath(target).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return 0;
    return (attributes & FILE_ATTRIBUTE_READONLY) != 0 ? EACCES : 0;
}

int openNewFile(const QString &target, QFile &file, QString &name,
                QString (*freshName)(const QString &target))
{
    name.clear();
    HANDLE handle = INVALID_HANDLE_VALUE;
    QString fresh;
    for (int attempt = 0; handle == INVALID_HANDLE_VALUE && attempt < 100; ++attempt) {
        fresh = freshName(target);
        handle = CreateFileW(widePath(fresh).c_str(), GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS
            && GetLastError() != ERROR_ALREADY_EXISTS)
            return lastErrno();
    }
    if (handle == INVALID_HANDLE_VALUE)
        return EEXIST;
    // A descriptor in binary mode: the bytes go out as written.
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), 0);
    if (descriptor < 0) {
        CloseHandle(handle);
        DeleteFileW(widePath(fresh).c_str());
        return EMFILE;
    }
    if (!file.open(descriptor, QIODevice::WriteOnly | QIODevice::Unbuffered,
                   QFileDevice::AutoCloseHandle)) {
        _close(descriptor);
        DeleteFileW(widePath(fresh).c_str());
        return EIO;
    }
    name = fresh;
    return 0;
}

int nameNewFile(QFile &, const QString &)
{
    return ENOTSUP; // every new file has a name from the start
}

int replaceFile(const QString &from, const QString &to)
{
    const std::wstring source = widePath(from);
    const std::wstring target = widePath(to);
    return retried([&] {
               return MoveFileExW(source.c_str(), target.c_str(),
                                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
                   != 0;
           })
        ? 0
        : lastErrno();
}

int removeFile(const QString &path)
{
    const std::wstring name = widePath(path);
    return retried([&] { return DeleteFileW(name.c_str()) != 0; }) ? 0 : lastErrno();
}

int linkFile(const QString &existing, const QString &link)
{
    return CreateHardLinkW(widePath(link).c_str(), widePath(existing).c_str(), nullptr) != 0
        ? 0
        : lastErrno();
}

bool nameExists(const QString &path)
{
    return GetFileAttributesW(widePath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

int syncFile(QFileDevice &file)
{
    const int descriptor = file.handle();
    if (descriptor < 0)
        return 0;
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
    if (handle == INVALID_HANDLE_VALUE || GetFileType(handle) != FILE_TYPE_DISK)
        return 0;
    if (FlushFileBuffers(handle) != 0)
        return 0;
    const DWORD code = GetLastError();
    return code == ERROR_INVALID_FUNCTION || code == ERROR_NOT_SUPPORTED
            || code == ERROR_ACCESS_DENIED
        ? 0
        : errnoFromWindows(code);
}

bool syncFolder(const QString &)
{
    return true; // MOVEFILE_WRITE_THROUGH returns once the rename is on the disk
}

QByteArray nameBytes(const QString &path)
{
    return path.toUtf8();
}

QString nameFromBytes(const QByteArray &bytes)
{
    return QString::fromUtf8(bytes);
}

} // namespace filereplace
