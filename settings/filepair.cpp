// Saving a source with its flash image: both complete on the disk first, then two renames under
// a lock whose file records them until both are done.
#include "filepair.h"

#include "samefile.h"

#include <QFile>
#include <QFileInfo>
#include <QVector>

#include <cerrno>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

FilePairStepHook stepHook = nullptr;

void reach(FilePairStep step)
{
    if (stepHook)
        stepHook(step);
}

// A hidden companion of a file in the same folder: ".NAME" + ending.
QString companionOf(const QString &target, const char *ending)
{
    const QFileInfo info(target);
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() + QLatin1String(ending);
}

QString lockPathFor(const QString &sourceTarget)
{
    return companionOf(sourceTarget, ".lock");
}

FilePairWrite failed(FilePairWrite::Status status, const WholeFile &file)
{
    FilePairWrite result;
    result.status = status;
    result.step = file.state() == WholeFileWrite::Written ? WholeFileWrite::WriteFailed
                                                          : file.state();
    result.error = file.error();
    return result;
}

FilePairWrite failed(FilePairWrite::Status status, WholeFileWrite step, int code)
{
    FilePairWrite result;
    result.status = status;
    result.step = step;
    result.error = fileErrorFromSystem(code);
    return result;
}

#ifdef Q_OS_UNIX

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

bool exists(const QString &path)
{
    struct stat status {};
    return ::lstat(encoded(path).constData(), &status) == 0;
}

// What the lock file holds while a pair is put in place: a state letter on the first line ('L'
// while the new files get their pending names, 'C' once the renames may begin), then one line
// per file ("P pending target" for a rename, "B backup target" for the old image kept until both
// renames are done), names in base64 of their bytes, and a last line "end". A journal cut short
// was being written when its process died: nothing had been named yet.
struct Journal
{
    struct Entry
    {
        char kind; // 'P' or 'B'
        QString from;
        QString to;
    };
    char state = 'L';
    QVector<Entry> entries;

    QByteArray bytes() const
    {
        QByteArray text(1, state);
        text += '\n';
        for (const Entry &entry : entries)
            text += QByteArray(1, entry.kind) + ' ' + encoded(entry.from).toBase64() + ' '
                + encoded(entry.to).toBase64() + '\n';
        return text + "end\n";
    }

    bool parse(const QByteArray &text)
    {
        const QList<QByteArray> lines = text.split('\n');
        if (lines.size() < 3 || lines.at(0).size() != 1 || lines.at(lines.size() - 2) != "end"
            || !lines.last().isEmpty())
            return false;
        state = lines.at(0).at(0);
        entries.clear();
        for (int k = 1; k + 2 < lines.size(); ++k) {
            const QList<QByteArray> words = lines.at(k).split(' ');
            if (words.size() != 3 || words.at(0).size() != 1)
                return false;
            entries.append({ words.at(0).at(0), QFile::decodeName(QByteArray::fromBase64(words.at(1))),
                             QFile::decodeName(QByteArray::fromBase64(words.at(2))) });
        }
        return state == 'L' || state == 'C';
    }
};

// An exclusive lock on the lock file beside the source, held while the pair is put in place.
// The file goes when the lock is released with nothing left to finish; a saver that was waiting
// on a file that has gone meanwhile takes the lock on the new one.
class PairLock
{
public:
    PairLock() = default;
    PairLock(const PairLock &) = delete;
    PairLock &operator=(const PairLock &) = delete;
    ~PairLock() { release(); }

    // Takes the lock and finishes what the journal holds; the system's error number on failure.
    int acquire(const QString &path)
    {
        m_path = path;
        const QByteArray name = encoded(path);
        for (;;) {
            m_handle = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
            if (m_handle < 0)
                return errno;
            int code = 0;
            do {
                code = ::flock(m_handle, LOCK_EX) == 0 ? 0 : errno;
            } while (code == EINTR);
            // Where the file system has no locks the journal still keeps the pair whole.
            if (code != 0 && code != ENOLCK && code != EOPNOTSUPP) {
                close();
                return code;
            }
            struct stat held {};
            struct stat named {};
            if (::fstat(m_handle, &held) == 0 && ::stat(name.constData(), &named) == 0
                && held.st_dev == named.st_dev && held.st_ino == named.st_ino)
                break;
            close(); // removed by the saver before: lock the file that is there now
        }
        return finishJournal() ? 0 : (errno != 0 ? errno : EIO);
    }

    bool record(const Journal &journal)
    {
        const QByteArray text = journal.bytes();
        return writeAt(0, text) && ::ftruncate(m_handle, text.size()) == 0
            && ::fsync(m_handle) == 0;
    }

    // One byte written over the state: the renames may begin.
    bool markCommitting() { return writeAt(0, QByteArray(1, 'C')) && ::fsync(m_handle) == 0; }

    bool clear() { return ::ftruncate(m_handle, 0) == 0 && ::fsync(m_handle) == 0; }

    // The lock file goes unless it still holds a journal that a later saver must finish.
    void release()
    {
        if (m_handle < 0)
            return;
        struct stat held {};
        if (::fstat(m_handle, &held) == 0 && held.st_size == 0)
            ::unlink(encoded(m_path).constData());
        close();
    }

private:
    void close()
    {
        if (m_handle >= 0)
            ::close(m_handle);
        m_handle = -1;
    }

    bool writeAt(off_t offset, const QByteArray &bytes)
    {
        qint64 done = 0;
        while (done < bytes.size()) {
            const ssize_t written =
                ::pwrite(m_handle, bytes.constData() + done, size_t(bytes.size() - done),
                         offset + off_t(done));
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                return false;
            done += written;
        }
        return true;
    }

    QByteArray readAll()
    {
        QByteArray text;
        char piece[4096];
        for (off_t offset = 0;;) {
            const ssize_t got = ::pread(m_handle, piece, sizeof piece, offset);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            text.append(piece, int(got));
            offset += got;
        }
        return text;
    }

    // A pair that had begun to be renamed is completed (the new files were whole on the disk
    // before it began); one that had not is dropped with its pending names and kept image.
    bool finishJournal()
    {
        const QByteArray text = readAll();
        if (text.isEmpty())
            return true;
        Journal journal;
        if (journal.parse(text)) {
            for (const Journal::Entry &entry : qAsConst(journal.entries)) {
                if (entry.kind == 'P' && journal.state == 'C' && exists(entry.from))
                    ::rename(encoded(entry.from).constData(), encoded(entry.to).constData());
                else if (entry.kind == 'P' || entry.kind == 'B')
                    ::unlink(encoded(entry.from).constData());
            }
            for (const Journal::Entry &entry : qAsConst(journal.entries))
                syncFolderOf(entry.to);
        }
        return clear();
    }

    QString m_path;
    int m_handle = -1;
};

#endif // Q_OS_UNIX

} // namespace

QString imagePathForSource(const QString &sourcePath)
{
    QString path = sourcePath;
    const QString suffix = QFileInfo(sourcePath).suffix();
    if (!suffix.isEmpty())
        path.chop(suffix.size() + 1);
    return path + QLatin1String(".bin");
}

void setFilePairStepHook(FilePairStepHook hook)
{
    stepHook = hook;
}

FilePairWrite commitFilePair(WholeFile &source, const QString &imagePath, const QByteArray &image)
{
    using Status = FilePairWrite::Status;

    // A source that cannot be completed goes at once, before the image is touched.
    if (!source.stage()) {
        source.cancel();
        return failed(Status::SourceFailed, source);
    }
    WholeFile imageFile;
    if (!source.isStandardOutput() && isSameFile(source.targetPath(), imagePath)) {
        source.cancel();
        FilePairWrite result;
        result.status = Status::ImageFailed;
        result.step = WholeFileWrite::OpenFailed;
        result.error.english = QStringLiteral("it is the same file as the source");
        result.error.chinese = QStringLiteral("它与源文件是同一个文件");
        return result;
    }
    if (!(imageFile.open(imagePath, WholeFile::Binary) && imageFile.write(image)
          && imageFile.stage())) {
        imageFile.cancel();
        source.cancel();
        return failed(Status::ImageFailed, imageFile);
    }
    reach(FilePairStep::Staged);

    // Standard output cannot be taken back: what it took stays, and the image follows it.
    if (source.isStandardOutput()) {
        if (!source.commit())
            return failed(Status::SourceFailed, source);
        if (!imageFile.commit())
            return failed(Status::ImageFailed, imageFile);
        return FilePairWrite();
    }

#ifdef Q_OS_UNIX
    const QString sourceTarget = source.targetPath();
    const QString imageTarget = imageFile.targetPath();
    PairLock lock;
    if (const int code = lock.acquire(lockPathFor(sourceTarget))) {
        imageFile.cancel();
        source.cancel();
        return failed(Status::CommitFailed, WholeFileWrite::WriteFailed, code);
    }

    Journal journal;
    const QString pendingImage = companionOf(imageTarget, ".new");
    const QString pendingSource = companionOf(sourceTarget, ".new");
    const QString keptImage = companionOf(imageTarget, ".old");
    const bool hadImage = exists(imageTarget);
    journal.entries.append({ 'P', pendingImage, imageTarget });
    journal.entries.append({ 'P', pendingSource, sourceTarget });
    if (hadImage)
        journal.entries.append({ 'B', keptImage, imageTarget });

    // Any step before the first rename that fails leaves the old pair; the names given so far go.
    const auto dropNamed = [&](int code) {
        imageFile.cancel();
        source.cancel();
        ::unlink(encoded(pendingImage).constData());
        ::unlink(encoded(pendingSource).constData());
        ::unlink(encoded(keptImage).constData());
        lock.clear();
        return failed(Status::CommitFailed, WholeFileWrite::WriteFailed, code != 0 ? code : EIO);
    };
    if (!lock.record(journal))
        return dropNamed(errno);
    if (!imageFile.nameStaged(pendingImage))
        return dropNamed(imageFile.error().code);
    if (!source.nameStaged(pendingSource))
        return dropNamed(source.error().code);
    // The old image is kept under a second name until the source is in place too, so that a
    // failed second rename can put it back. A file system without hard links keeps none.
    ::unlink(encoded(keptImage).constData());
    const bool kept = hadImage
        && ::link(encoded(imageTarget).constData(), encoded(keptImage).constData()) == 0;
    syncFolderOf(pendingImage);
    syncFolderOf(pendingSource);
    if (!lock.markCommitting())
        return dropNamed(errno);

    if (!imageFile.putInPlace()) {
        const FilePairWrite result = failed(Status::ImageFailed, imageFile);
        dropNamed(0);
        return result;
    }
    reach(FilePairStep::BetweenRenames);
    if (!source.putInPlace()) {
        FilePairWrite result = failed(Status::CommitFailed, source);
        const bool restored = kept
            ? ::rename(encoded(keptImage).constData(), encoded(imageTarget).constData()) == 0
            : !hadImage && ::unlink(encoded(imageTarget).constData()) == 0;
        if (!restored)
            result.status = Status::Mixed;
        ::unlink(encoded(keptImage).constData());
        syncFolderOf(imageTarget);
        lock.clear();
        return result;
    }
    ::unlink(encoded(keptImage).constData());
    lock.clear();
    return FilePairWrite();
#else
    if (!imageFile.commit()) {
        source.cancel();
        return failed(Status::ImageFailed, imageFile);
    }
    reach(FilePairStep::BetweenRenames);
    if (!source.commit())
        return failed(Status::Mixed, source);
    return FilePairWrite();
#endif
}

FilePairWrite writeFilePair(const QString &sourcePath, const QByteArray &source,
                            const QString &imagePath, const QByteArray &image)
{
    WholeFile file;
    if (file.open(sourcePath, WholeFile::Text))
        file.write(source);
    return commitFilePair(file, imagePath, image);
}

bool completeInterruptedPair(const QString &sourcePath)
{
#ifdef Q_OS_UNIX
    QFileInfo target(sourcePath);
    for (int depth = 0; depth < 64 && target.isSymLink(); ++depth)
        target = QFileInfo(target.symLinkTarget());
    const QString lockPath = lockPathFor(target.filePath());
    if (!exists(lockPath))
        return true;
    PairLock lock;
    return lock.acquire(lockPath) == 0;
#else
    Q_UNUSED(sourcePath);
    return true;
#endif
}
