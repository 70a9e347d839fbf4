// Writing a file whole or not at all, for the settings file and the saved sources; also the
// command line's standard output, with the same checks and reasons.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QSaveFile>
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
// come all at once or piece by piece.
//
// Standard output can be written through the same interface: pieces go out as they come, and
// every write and the final flush are checked, but nothing can be taken back.
//
// Only regular files are written: an existing folder, pipe or device at the path is refused.
class WholeFile
{
public:
    enum Mode { Text, Binary }; // text mode writes line ends as the platform does

    WholeFile() = default;
    ~WholeFile();
    WholeFile(const WholeFile &) = delete;
    WholeFile &operator=(const WholeFile &) = delete;

    bool open(const QString &path, Mode mode = Text);
    bool openStandardOutput();
    bool write(const char *data, qint64 size);
    bool write(const QByteArray &bytes) { return write(bytes.constData(), bytes.size()); }
    // Writes what is still buffered, syncs it to the disk and puts the file in place.
    bool commit();
    // Drops the temporary file; the old file stays.
    void cancel();

    // Written once committed; otherwise which step failed (or OpenFailed before any open).
    WholeFileWrite state() const { return m_state; }
    const FileError &error() const { return m_error; }

private:
    bool flushBuffer();
    bool writeDevice(const char *data, qint64 size);
    bool syncToDisk();
    bool fail(WholeFileWrite state, int code, const QString &fallback);

    std::unique_ptr<QSaveFile> m_file;
    std::unique_ptr<QFile> m_standardOutput;
    QFileDevice *m_device = nullptr;
    QByteArray m_buffer;
    WholeFileWrite m_state = WholeFileWrite::OpenFailed;
    FileError m_error;
};

// Writes bytes (in text mode unless asked otherwise) to a temporary file beside path, which
// replaces path only once every byte is on disk. error receives the reason of a failure.
WholeFileWrite writeWholeFile(const QString &path, const QByteArray &bytes,
                              FileError *error = nullptr,
                              WholeFile::Mode mode = WholeFile::Text);
