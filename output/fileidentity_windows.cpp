// A file's identity on Windows: the volume serial number and the file index of a handle opened
// without access (a folder too), links followed.
#include "fileidentity.h"

#include "windowserrors.h"

std::optional<FileIdentity> fileIdentity(const QString &path)
{
    const HANDLE handle = CreateFileW(widePath(path).c_str(), 0,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return std::nullopt;
    BY_HANDLE_FILE_INFORMATION information {};
    const bool known = GetFileInformationByHandle(handle, &information) != 0;
    CloseHandle(handle);
    if (!known)
        return std::nullopt;
    return FileIdentity { information.dwVolumeSerialNumber,
                          quint64(information.nFileIndexHigh) << 32 | information.nFileIndexLow };
}

Qt::CaseSensitivity fileNameCase()
{
    return Qt::CaseInsensitive;
}
