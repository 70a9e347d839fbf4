// The lock file on Windows: LockFileEx on a handle opened with every sharing mode, identity by
// volume serial number and file index, removal by the handle's delete disposition.
#include "filelock.h"

#include "windowserrors.h"

namespace {

// The handle is kept as a qintptr, where INVALID_HANDLE_VALUE becomes -1, the value close() and
// isOpen() take for no file.
HANDLE handleOf(qintptr value)
{
    return reinterpret_cast<HANDLE>(value);
}

// A file index is unique only within its volume, so two handles lead to one file only when all
// three values agree.
struct Identity
{
    DWORD volume = 0;
    DWORD high = 0;
    DWORD low = 0;
};

bool identityOf(HANDLE handle, Identity &identity)
{
    BY_HANDLE_FILE_INFORMATION information {};
    if (!GetFileInformationByHandle(handle, &information))
        return false;
    identity = { information.dwVolumeSerialNumber, information.nFileIndexHigh,
                 information.nFileIndexLow };
    return true;
}

// Splits the offset into its 32-bit halves: 0x100000005 gives Offset 5 and OffsetHigh 1. Each read
// or write names its own place this way and does not depend on the file pointer, which truncate()
// moves.
OVERLAPPED at(qint64 offset)
{
    OVERLAPPED overlapped {};
    overlapped.Offset = DWORD(quint64(offset) & 0xffffffffu);
    overlapped.OffsetHigh = DWORD(quint64(offset) >> 32);
    return overlapped;
}

} // namespace

int LockFile::lock(const QString &path)
{
    // Lets go of a file held from an earlier call, whose handle would otherwise be lost when
    // m_handle is overwritten.
    close();
    m_path = path;
    const std::wstring name = widePath(path);
    HANDLE handle = INVALID_HANDLE_VALUE;
    // A file whose name another holder has just removed cannot be opened until that holder's
    // last handle goes, which is at once.
    for (int attempt = 0; attempt < 400; ++attempt) {
        // DELETE access is what lets removeName() work through this handle. OPEN_ALWAYS creates a
        // missing file but leaves the contents of an existing one, so a journal in it can still be
        // read.
        handle = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        // Only a denied access is tried again, for about two seconds (400 times 5 ms); any other
        // error ends the loop at once.
        if (handle != INVALID_HANDLE_VALUE || GetLastError() != ERROR_ACCESS_DENIED)
            break;
        Sleep(5);
    }
    if (handle == INVALID_HANDLE_VALUE)
        return lastErrno();
    m_handle = reinterpret_cast<qintptr>(handle);
    OVERLAPPED whole {};
    // Without LOCKFILE_FAIL_IMMEDIATELY this waits until the other holder lets go. The range runs
    // from offset 0 over the greatest length, so it covers the file however it grows.
    if (!LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole)) {
        const DWORD code = GetLastError();
        // Where the file system knows no locks, the file stays open without one and the call still
        // returns 0.
        if (code != ERROR_NOT_SUPPORTED && code != ERROR_INVALID_FUNCTION) {
            close();
            return errnoFromWindows(code);
        }
    }
    return 0;
}

// A saver that waited in lock() may get a file whose name has gone or now belongs to a newer file.
// False sends PairLock::acquire() round to lock again.
bool LockFile::isNamed() const
{
    FILE_STANDARD_INFO standard {};
    if (GetFileInformationByHandleEx(handleOf(m_handle), FileStandardInfo, &standard,
                                     sizeof standard)
        && standard.DeletePending)
        return false;
    Identity held;
    if (!identityOf(handleOf(m_handle), held))
        return false;
    // Access 0 is enough to ask for the identity, and OPEN_EXISTING keeps the check from creating
    // the file it looks for.
    const HANDLE named = CreateFileW(widePath(m_path).c_str(), 0,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (named == INVALID_HANDLE_VALUE)
        return false;
    Identity found;
    const bool same = identityOf(named, found) && found.volume == held.volume
        && found.high == held.high && found.low == held.low;
    CloseHandle(named);
    return same;
}

bool LockFile::writeAt(qint64 offset, const QByteArray &bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        OVERLAPPED place = at(offset + done);
        DWORD written = 0;
        // A write may take fewer bytes than asked, so the loop goes on from there; one that takes
        // none counts as failed, or the loop would never end.
        if (!WriteFile(handleOf(m_handle), bytes.constData() + done, DWORD(bytes.size() - done),
                       &written, &place)
            || written == 0)
            return false;
        done += written;
    }
    return true;
}

QByteArray LockFile::readAll() const
{
    QByteArray text;
    char piece[4096];
    for (qint64 offset = 0;;) {
        OVERLAPPED place = at(offset);
        DWORD got = 0;
        // The end of the file and a read error both end the loop, and the caller gets what was
        // read until then.
        if (!ReadFile(handleOf(m_handle), piece, sizeof piece, &got, &place) || got == 0)
            break;
        text.append(piece, int(got));
        offset += got;
    }
    return text;
}

bool LockFile::truncate(qint64 size)
{
    LARGE_INTEGER position {};
    position.QuadPart = size;
    // SetEndOfFile cuts or extends the file at the file pointer, so the pointer has to be moved
    // first.
    return SetFilePointerEx(handleOf(m_handle), position, nullptr, FILE_BEGIN)
        && SetEndOfFile(handleOf(m_handle));
}

bool LockFile::sync()
{
    return FlushFileBuffers(handleOf(m_handle)) != 0;
}

qint64 LockFile::size() const
{
    LARGE_INTEGER size {};
    // The -1 differs from an empty file's 0, so PairLock::release() keeps the name of a file it
    // could not measure.
    return GetFileSizeEx(handleOf(m_handle), &size) ? qint64(size.QuadPart) : -1;
}

// Works on the open handle, so it must come before close().
void LockFile::removeName()
{
    FILE_DISPOSITION_INFO disposition {};
    disposition.DeleteFile = TRUE;
    SetFileInformationByHandle(handleOf(m_handle), FileDispositionInfo, &disposition,
                               sizeof disposition);
}

void LockFile::close()
{
    // Closing the handle also gives up the lock; the -1 set afterwards makes a second call do
    // nothing.
    if (m_handle != -1)
        CloseHandle(handleOf(m_handle));
    m_handle = -1;
}

bool LockFile::isOpen() const
{
    return m_handle != -1;
}
