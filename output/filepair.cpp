// Saving a source with its flash image: both complete on the disk first, then two renames under
// a lock whose file records them until both are done.
#include "filepair.h"

#include "filelock.h"
#include "filereplace.h"
#include "samefile.h"

#include <QFile>
#include <QFileInfo>
#include <QVector>

#include <cerrno>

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

QByteArray encoded(const QString &path)
{
    return filereplace::nameBytes(path);
}

bool exists(const QString &path)
{
    return filereplace::nameExists(path);
}

// The system's error of a step that failed without one.
int failure(int code)
{
    return code != 0 ? code : EIO;
}

// What the lock file holds while files are put in place: a state letter on the first line ('L'
// while the new files get their pending names, 'C' once the renames may begin), then one line
// per file ("P pending target" for a rename, "B backup target" for an old file kept until every
// rename is done, "D backup target" for a file the commit removes), names in base64 of their
// bytes, and a last line "end". A journal cut short was being written when its process died:
// nothing had been named yet.
struct Journal
{
    struct Entry
    {
        char kind; // 'P', 'B' or 'D'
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
            entries.append({ words.at(0).at(0),
                             filereplace::nameFromBytes(QByteArray::fromBase64(words.at(1))),
                             filereplace::nameFromBytes(QByteArray::fromBase64(words.at(2))) });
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
        for (;;) {
            if (const int code = m_file.lock(path))
                return code;
            if (m_file.isNamed())
                break;
            m_file.close(); // removed by the saver before: lock the file that is there now
        }
        return finishJournal() ? 0 : (errno != 0 ? errno : EIO);
    }

    bool record(const Journal &journal)
    {
        const QByteArray text = journal.bytes();
        return m_file.writeAt(0, text) && m_file.truncate(text.size()) && m_file.sync();
    }

    // One byte written over the state: the renames may begin.
    bool markCommitting() { return m_file.writeAt(0, QByteArray(1, 'C')) && m_file.sync(); }

    bool clear() { return m_file.truncate(0) && m_file.sync(); }

    // The lock file goes unless it still holds a journal that a later saver must finish.
    void release()
    {
        if (!m_file.isOpen())
            return;
        if (m_file.size() == 0)
            m_file.removeName();
        m_file.close();
    }

private:
    // A pair that had begun to be renamed is completed (the new files were whole on the disk
    // before it began); one that had not is dropped with its pending names and kept image.
    bool finishJournal()
    {
        const QByteArray text = m_file.readAll();
        if (text.isEmpty())
            return true;
        Journal journal;
        if (journal.parse(text)) {
            for (const Journal::Entry &entry : qAsConst(journal.entries)) {
                if (entry.kind == 'P' && journal.state == 'C' && exists(entry.from))
                    filereplace::replaceFile(entry.from, entry.to);
                else if (entry.kind == 'P' || entry.kind == 'B' || entry.kind == 'D')
                    filereplace::removeFile(entry.from);
                if (entry.kind == 'D' && journal.state == 'C')
                    filereplace::removeFile(entry.to);
            }
            for (const Journal::Entry &entry : qAsConst(journal.entries))
                syncFolderOf(entry.to);
        }
        return clear();
    }

    LockFile m_file;
};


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

namespace {

FileSetWrite setFailed(FileSetWrite::Status status, int index, const WholeFile &file)
{
    FileSetWrite result;
    result.status = status;
    result.index = index;
    result.step = file.state() == WholeFileWrite::Written ? WholeFileWrite::WriteFailed
                                                          : file.state();
    result.error = file.error();
    return result;
}

FileSetWrite setFailed(FileSetWrite::Status status, int index, int code)
{
    FileSetWrite result;
    result.status = status;
    result.index = index;
    result.step = WholeFileWrite::WriteFailed;
    result.error = fileErrorFromSystem(code != 0 ? code : EIO);
    return result;
}

void cancelAll(const QVector<WholeFile *> &files)
{
    for (WholeFile *file : files)
        file->cancel();
}

// Puts staged regular files in place as one: files[0] holds the lock and is renamed last.
FileSetWrite commitStaged(const QVector<WholeFile *> &files, const QStringList &removals)
{
    using Status = FileSetWrite::Status;
    const QString mainTarget = files.first()->targetPath();
    PairLock lock;
    if (const int code = lock.acquire(lockPathFor(mainTarget))) {
        cancelAll(files);
        return setFailed(Status::CommitFailed, 0, code);
    }

    // The renames in order: every other file, the removals, the first file last.
    struct Step
    {
        WholeFile *file; // nullptr for a removal
        QString target;
        QString pending;
        QString kept;
        bool had = false;  // an old file was there
        bool keeps = false; // the old file is kept under the second name
    };
    QVector<Step> steps;
    for (int k = 1; k < files.size(); ++k)
        steps.append({ files.at(k), files.at(k)->targetPath(), QString(), QString() });
    for (const QString &path : removals) {
        if (exists(path))
            steps.append({ nullptr, path, QString(), QString() });
    }
    steps.append({ files.first(), mainTarget, QString(), QString() });

    Journal journal;
    for (Step &step : steps) {
        step.kept = companionOf(step.target, ".old");
        step.had = exists(step.target);
        if (step.file) {
            step.pending = companionOf(step.target, ".new");
            journal.entries.append({ 'P', step.pending, step.target });
        } else {
            journal.entries.append({ 'D', step.kept, step.target });
        }
    }
    for (const Step &step : qAsConst(steps)) {
        if (step.had && step.file)
            journal.entries.append({ 'B', step.kept, step.target });
    }

    // Any step before the first rename that fails leaves the old files; the names given so far go.
    const auto dropNamed = [&](int index, int code) {
        cancelAll(files);
        for (const Step &step : qAsConst(steps)) {
            if (step.file)
                filereplace::removeFile(step.pending);
            filereplace::removeFile(step.kept);
        }
        lock.clear();
        return setFailed(Status::CommitFailed, index, code);
    };
    const auto indexOf = [&files](const WholeFile *file) {
        return file ? int(files.indexOf(const_cast<WholeFile *>(file))) : -1;
    };
    if (!lock.record(journal))
        return dropNamed(0, failure(errno));
    for (const Step &step : qAsConst(steps)) {
        if (step.file && !step.file->nameStaged(step.pending))
            return dropNamed(indexOf(step.file), step.file->error().code);
    }
    // Each old file is kept under a second name until every new one is in place, so that a
    // failed rename can put it back. A file system without hard links keeps none.
    for (Step &step : steps) {
        filereplace::removeFile(step.kept);
        const int linked = step.had ? filereplace::linkFile(step.target, step.kept) : 0;
        step.keeps = step.had && linked == 0;
        if (!step.file && !step.keeps)
            return dropNamed(-1, failure(linked)); // a file to remove goes only when it can come back
        syncFolderOf(step.file ? step.pending : step.kept);
    }
    if (!lock.markCommitting())
        return dropNamed(0, failure(errno));

    for (int k = 0; k < steps.size(); ++k) {
        Step &step = steps[k];
        const int removed = step.file ? 0 : filereplace::removeFile(step.target);
        const bool placed = step.file ? step.file->putInPlace() : removed == 0;
        if (!placed) {
            FileSetWrite result = step.file ? setFailed(Status::CommitFailed, indexOf(step.file),
                                                        *step.file)
                                            : setFailed(Status::CommitFailed, -1, removed);
            // Those already renamed get their old file back, or go when there was none.
            for (int back = 0; back < k; ++back) {
                const Step &earlier = steps.at(back);
                const bool restored = earlier.keeps
                    ? filereplace::replaceFile(earlier.kept, earlier.target) == 0
                    : !earlier.had && filereplace::removeFile(earlier.target) == 0;
                if (!restored) {
                    result.status = Status::Mixed;
                    result.replaced << earlier.target;
                }
                syncFolderOf(earlier.target);
            }
            for (int later = k; later < steps.size(); ++later) {
                if (steps.at(later).file)
                    filereplace::removeFile(steps.at(later).pending);
            }
            for (const Step &any : qAsConst(steps))
                filereplace::removeFile(any.kept);
            cancelAll(files);
            lock.clear();
            return result;
        }
        if (!step.file)
            syncFolderOf(step.target);
        if (k == 0)
            reach(FilePairStep::BetweenRenames);
    }
    for (const Step &step : qAsConst(steps))
        filereplace::removeFile(step.kept);
    lock.clear();
    return FileSetWrite();
}

} // namespace

FileSetWrite commitFileSet(const QVector<WholeFile *> &files, const QStringList &removals)
{
    using Status = FileSetWrite::Status;
    if (files.isEmpty())
        return FileSetWrite();
    // Each file is complete on the disk before anything is put in place, in the order given: the
    // first that cannot be drops them all.
    for (int k = 0; k < files.size(); ++k) {
        if (files.at(k)->isStandardOutput())
            continue; // written below, once the files are complete
        if (!files.at(k)->stage()) {
            FileSetWrite result = setFailed(Status::StageFailed, k, *files.at(k));
            cancelAll(files);
            return result;
        }
        for (int other = 0; other < k; ++other) {
            if (files.at(k)->isStandardOutput() || files.at(other)->isStandardOutput()
                || !isSameFile(files.at(k)->targetPath(), files.at(other)->targetPath()))
                continue;
            cancelAll(files);
            FileSetWrite result;
            result.status = Status::StageFailed;
            result.index = k;
            result.step = WholeFileWrite::OpenFailed;
            result.error.english = QStringLiteral("it is the same file as %1")
                                       .arg(other == 0 ? QStringLiteral("the source")
                                                       : QStringLiteral("another output"));
            result.error.chinese = other == 0 ? QStringLiteral("它与源文件是同一个文件")
                                              : QStringLiteral("它与另一个输出是同一个文件");
            return result;
        }
    }
    reach(FilePairStep::Staged);

    // Standard output cannot be taken back: once it took every byte the files follow it.
    QVector<WholeFile *> regular;
    for (int k = 0; k < files.size(); ++k) {
        if (!files.at(k)->isStandardOutput()) {
            regular.append(files.at(k));
            continue;
        }
        if (!files.at(k)->commit()) {
            FileSetWrite result = setFailed(Status::StageFailed, k, *files.at(k));
            cancelAll(files);
            return result;
        }
    }
    if (regular.isEmpty() && removals.isEmpty())
        return FileSetWrite();
    if (regular.isEmpty()) {
        for (const QString &path : removals)
            QFile::remove(path);
        return FileSetWrite();
    }
    // One file alone is put in place by its own rename.
    if (regular.size() == 1 && removals.isEmpty()) {
        if (regular.first()->commit())
            return FileSetWrite();
        FileSetWrite result = setFailed(Status::CommitFailed, int(files.indexOf(regular.first())),
                                        *regular.first());
        regular.first()->cancel();
        return result;
    }
    FileSetWrite result = commitStaged(regular, removals);
    if (result.index >= 0)
        result.index = int(files.indexOf(regular.at(result.index)));
    return result;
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
    if (!(imageFile.open(imagePath, WholeFile::Binary) && imageFile.write(image))) {
        imageFile.cancel();
        source.cancel();
        return failed(Status::ImageFailed, imageFile);
    }
    const FileSetWrite set = commitFileSet({ &source, &imageFile });
    FilePairWrite result;
    result.step = set.step;
    result.error = set.error;
    switch (set.status) {
    case FileSetWrite::Status::Written:
        break;
    case FileSetWrite::Status::StageFailed:
        result.status = set.index == 0 ? Status::SourceFailed : Status::ImageFailed;
        break;
    case FileSetWrite::Status::CommitFailed:
        // The image is renamed first: when that fails, nothing was put in place.
        result.status = set.index == 1 ? Status::ImageFailed : Status::CommitFailed;
        break;
    case FileSetWrite::Status::Mixed:
        result.status = Status::Mixed;
        break;
    }
    return result;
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
    QFileInfo target(sourcePath);
    for (int depth = 0; depth < 64 && target.isSymLink(); ++depth)
        target = QFileInfo(target.symLinkTarget());
    const QString lockPath = lockPathFor(target.filePath());
    if (!exists(lockPath))
        return true;
    PairLock lock;
    return lock.acquire(lockPath) == 0;
}
