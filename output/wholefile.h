// Writing a file whole or not at all, for the settings file and the saved sources; also the
// command line's standard output, with the same checks and reasons.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <memory>

enum class WholeFileWrite {
    Written,
    OpenFailed,  // the file (or its temporary companion) could not be created
    WriteFailed, // the bytes could not all be written; the old file is untouched
};

// Why a file could not be written, in words for a message: the English phrase for the command
// line's error line, the Chinese one for the window, which shows both ("中文/English").
struct FileError
{
    int code = 0;    // the system's error number of the call that failed; 0 when there is none
    QString english; // "no space left on the device"
    QString chinese; // "磁盘空间不足"
};

// The words for a system error number (ENOSPC, EACCES, EROFS, ...).
FileError fileErrorFromSystem(int code);

// A file that replaces the one at its path only when committed whole: the bytes go to a temporary
// file beside it, are flushed and synced with every step checked, and then take the old file's
// place; a failure or a destruction before commit() leaves the old file as it was. The bytes may
// come all at once or piece by piece. Where the system allows it the temporary file has no name
// until it is committed, so a process that is killed while writing leaves nothing behind.
//
// Standard output can be written through the same interface: pieces go out as they come, and
// every write and the final flush are checked, but nothing can be taken back.
//
// Only regular files are written: an existing folder, pipe or device at the path is refused. A
// symbolic link is followed: the file it ends at is replaced.
class WholeFile
{
public:
    // Both write the bytes as given: a generated file has LF line ends on every system.
    enum Mode { Text, Binary };

    WholeFile() = default;
    ~WholeFile();
    WholeFile(const WholeFile &) = delete;
    WholeFile &operator=(const WholeFile &) = delete;

    bool open(const QString &path, Mode mode = Text);
    bool openStandardOutput();
    bool write(const char *data, qint64 size);
    bool write(const QByteArray &bytes) { return write(bytes.constData(), bytes.size()); }
    // Writes what is still buffered and syncs it to the disk: the new file is complete but not in
    // place yet. A later commit() only puts it in place.
    bool stage();
    // Stages the file if that is still to do and puts it in place.
    bool commit();
    // Drops the temporary file; the old file stays.
    void cancel();

    // Written once committed; otherwise which step failed (or OpenFailed before any open).
    WholeFileWrite state() const { return m_state; }
    const FileError &error() const { return m_error; }
    // The file commit() replaces: the path given, or the file its symbolic links end at.
    QString targetPath() const { return m_target; }
    bool isStandardOutput() const { return m_standardOutput != nullptr; }

    // For files committed together (filepair.h): gives the staged file the name pendingPath, in
    // its target's folder, in place of whatever had that name; then puts it in place by renaming.
    bool nameStaged(const QString &pendingPath);
    bool putInPlace();

private:
    bool openTemporary(Mode mode);
    bool placed();
    bool flushBuffer();
    bool writeDevice(const char *data, qint64 size);
    bool syncToDisk();
    bool fail(WholeFileWrite state, int code, const QString &fallback);
    void dropTemporary();

    std::unique_ptr<QFile> m_temporary;      // the new file while it is written
    QString m_temporaryPath;                 // its name; empty while it has none
    std::unique_ptr<QFile> m_standardOutput;
    QFileDevice *m_device = nullptr;
    QString m_target;
    bool m_staged = false;
    QByteArray m_buffer;
    WholeFileWrite m_state = WholeFileWrite::OpenFailed;
    FileError m_error;
};

// Makes what was renamed in a folder last through a power loss; false when the folder cannot be
// synced (which most callers can only ignore).
bool syncFolderOf(const QString &path);

// Writes bytes to a temporary file beside path, which
// replaces path only once every byte is on disk. error receives the reason of a failure.
WholeFileWrite writeWholeFile(const QString &path, const QByteArray &bytes,
                              FileError *error = nullptr,
                              WholeFile::Mode mode = WholeFile::Text);
