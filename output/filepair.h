// The files of one conversion (a C source, the flash image of the external types, the icons'
// header, a dependency file) saved as one: after a failure, or a process killed at any point, the
// files on disk are the old ones or the new ones, never some of each, and no temporary file is
// left. The window's save and the command line both save through commitFileSet();
// commitFilePair() is the source and its image alone.
#pragma once

#include "wholefile.h"

#include <QStringList>
#include <QVector>

// The image's file name for a source: the source's path with ".bin" in place of its last
// extension, or added when it has none ("font.c" -> "font.bin", "v1.2/font" -> "v1.2/font.bin").
QString imagePathForSource(const QString &sourcePath);

struct FilePairWrite
{
    enum class Status {
        Written,
        SourceFailed, // the source could not be written; the image was not touched
        ImageFailed,  // the image could not be written; the source was not put in place
        CommitFailed, // a step of putting the two in place failed; the old pair was put back
        Mixed,        // as CommitFailed, but the old image could not be put back
    };
    Status status = Status::Written;
    QString path;    // the file whose step failed
    WholeFileWrite step = WholeFileWrite::Written; // OpenFailed or WriteFailed for that file
    FileError error; // the system's reason

    bool written() const { return status == Status::Written; }
};

struct FileSetWrite
{
    enum class Status {
        Written,
        StageFailed,  // file index could not be written whole: nothing was put in place
        CommitFailed, // putting file index in place failed (-1: a removal); the old files are back
        Mixed,        // as CommitFailed, but the old files of replaced could not be put back
    };
    Status status = Status::Written;
    int index = -1;  // the file whose step failed, in the order given
    WholeFileWrite step = WholeFileWrite::Written; // OpenFailed or WriteFailed for that file
    FileError error; // the system's reason
    QStringList replaced; // with Mixed: the files left new

    bool written() const { return status == Status::Written; }
};

// Puts files (each opened on its path and written by the caller, not committed) in place together,
// and removes the files of removals that exist. Each file is synced to the disk in the order given;
// the first that fails drops them all and nothing else is done. Only when all are complete do they
// replace the old files, by renames back to back (every other file first, files[0] last), under a
// lock on ".NAME.lock" beside files[0] (so two savers of one set take turns) that also records the
// renames until all are done: a commit that a killed process left half done is finished by the
// next one (see completeInterruptedPair()). A rename that fails puts back the old files of those
// before it. Two files of the set must not be one file. A file on standard output (one at most)
// is written once all are complete; the others follow it.
FileSetWrite commitFileSet(const QVector<WholeFile *> &files,
                           const QStringList &removals = QStringList());

// Puts the source (opened on its path and written by the caller, not committed) and the image
// bytes in place together. First the source is synced to the disk; when that fails it is dropped
// and nothing else is done. Then the image is written and synced beside imagePath. Only when both
// are complete do they replace the old files, by two renames back to back, under a lock on
// ".NAME.lock" beside the source (so two savers of one pair take turns) that also records the
// renames until both are done: a commit that a killed process left half done is finished by the
// next one (see completeInterruptedPair()). The source and the image must be two files.
FilePairWrite commitFilePair(WholeFile &source, const QString &imagePath, const QByteArray &image);

// The same from the source's bytes, written in text mode.
FilePairWrite writeFilePair(const QString &sourcePath, const QByteArray &source,
                            const QString &imagePath, const QByteArray &image);

// Finishes what a process killed while it put the pair of sourcePath in place left: the pair it
// was renaming is completed, a commit that had not begun to rename is dropped, and the lock file
// goes. True when nothing was left or it is finished; commitFilePair() calls it first.
bool completeInterruptedPair(const QString &sourcePath);

// Steps of commitFilePair(), for tests that stop a child process at one of them; no hook is set
// in the programs.
enum class FilePairStep {
    Staged,         // every file complete on the disk, nothing renamed
    BetweenRenames, // the first rename done (a pair's image), the source not yet in place
};
using FilePairStepHook = void (*)(FilePairStep step);
void setFilePairStepHook(FilePairStepHook hook);
