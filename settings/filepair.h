// A C source and the flash image that goes with it (the external type), saved as one: after a
// failure, or a process killed at any point, the two files on disk are the old pair or the new
// pair, never one of each, and no temporary file is left. The window's save and the command line
// both save through commitFilePair().
#pragma once

#include "wholefile.h"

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
    Staged,         // both files complete on the disk, nothing renamed
    BetweenRenames, // the image is in place, the source not yet
};
using FilePairStepHook = void (*)(FilePairStep step);
void setFilePairStepHook(FilePairStepHook hook);
