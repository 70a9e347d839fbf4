// The system's side of replacing a file whole: a new file beside its target, its name, the rename
// that puts it in place, links, removals and syncs. Each system has its own file
// (filereplace_posix.cpp, filereplace_windows.cpp); results are 0 or the system's error as an
// errno value (ENOSPC, EACCES, ...), which fileErrorFromSystem() puts into words.
#pragma once

#include <QFile>
#include <QString>

namespace filereplace {

// 0 when an existing file at target may be replaced, else why not (no permission, read-only).
int checkReplaceable(const QString &target);

// Opens a new, empty file for writing in target's folder, with the permissions of the file at
// target when there is one. Where the system allows it the file has no name (name is left empty)
// until nameNewFile(); otherwise it is created under a fresh name from freshName(), put into name.
// Bytes written to file go to the disk as given (no line-end translation).
int openNewFile(const QString &target, QFile &file, QString &name,
                QString (*freshName)(const QString &target));

// Gives a file opened without a name the name path; EEXIST when something has that name.
int nameNewFile(QFile &file, const QString &path);

// Puts the file from in the place of to, in one step: to names either its old file or the new one
// at every moment. The file from need not be closed.
int replaceFile(const QString &from, const QString &to);

// Removes the name path (a symbolic link itself, not what it points to).
int removeFile(const QString &path);

// Makes link a second name of the file existing (a hard link).
int linkFile(const QString &existing, const QString &link);

// Whether something has the name path (a symbolic link that leads nowhere included).
bool nameExists(const QString &path);

// Syncs what was written to file to the disk; a file that is no regular file, or a file system
// that cannot sync, is no failure.
int syncFile(QFileDevice &file);

// Syncs the folder of path, so that what was renamed in it lasts through a power loss.
bool syncFolder(const QString &path);

// A name as bytes for a record on the disk (the lock file's journal), and back: the bytes the
// system holds for it on POSIX systems, UTF-8 on Windows.
QByteArray nameBytes(const QString &path);
QString nameFromBytes(const QByteArray &bytes);

} // namespace filereplace
