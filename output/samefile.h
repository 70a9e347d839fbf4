// Whether an output would overwrite an input or another output: the same file under another name
// (a symbolic or hard link), or a file inside a folder whose search reads it. Both front ends
// check their outputs with it before anything is drawn or written.
#pragma once

#include <QString>
#include <QVector>

#include <optional>

// The absolute path with its symbolic links resolved: those of the last part followed as a write
// follows them, those of the longest part that exists resolved, the rest of the path cleaned.
QString resolvedPath(const QString &path);

// Whether two paths name one file: the same device and inode where both exist (links followed, a
// hard link alike), else the same resolved path.
bool isSameFile(const QString &a, const QString &b);

// Whether a search through folder for characters (charsource's rules: no hidden or build folders,
// the searched extensions) reads a file at path, whether or not it exists yet. The path counts as
// given and as its links resolve.
bool folderSearchReads(const QString &folder, const QString &path);

// A file the front end reads or writes, with what it is in words for the messages ("the settings
// file (--config)", "设置文件").
struct NamedPath
{
    enum class Kind {
        File,         // the file itself
        // A path searched for characters: a folder, with any file its search reads (even one that
        // does not exist yet), or a file given by name.
        Folder,
        // A path that was searched: the same, but of a folder only the files that exist.
        FolderRead,
    };
    QString path;
    Kind kind = Kind::File;
    QString english;
    QString chinese;
};

// An output that must not be written.
struct OutputClash
{
    NamedPath output;
    NamedPath other;      // the input, or the other output, it would overwrite
    bool inFolder = false; // other is a folder and output a file its search reads

    // "\"a.c\" is the same file as the settings file (--config) \"c.ini\""
    QString english() const;
    QString chinese() const;
};

// The first output that is the same file as an input or as an earlier output, or that lies in a
// searched folder where the search reads it; nothing when every output may be written. Outputs
// and inputs with an empty path are passed over.
std::optional<OutputClash> findOutputClash(const QVector<NamedPath> &outputs,
                                           const QVector<NamedPath> &inputs);
