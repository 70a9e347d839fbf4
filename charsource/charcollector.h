// Gathering the characters a firmware uses from its own files: sources, string tables, folders.
#pragma once

#include "textdecoding.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <array>
#include <functional>

// Whether a file name has one of the extensions of C-family sources: .c .h .cpp .hpp .cc .cxx .hh
// .hxx .ino. Of these only the literals count.
bool isCFamilyFileName(const QString &fileName);

// Whether a search through a folder reads a file of this name: C-family sources and the text
// extensions .txt .csv .json .xml .po .ts .ini .md .yaml .yml.
bool isSearchedFileName(const QString &fileName);

// Whether a search through a folder passes over a subfolder of this name: hidden folders, build,
// .git and node_modules.
bool isSkippedFolderName(const QString &folderName);

// The characters a file contributes: the literals of a C-family source, every character of any
// other text. With offsets, offsets->at(i) is where in text the i-th unit of the result stands
// (for a literal: where the literal begins).
QString charactersOfFile(const QString &fileName, const QString &text,
                         QVector<int> *offsets = nullptr);

// The line numbers of a text, counted from 1; LF, CR LF and CR each end a line.
class LineIndex
{
public:
    explicit LineIndex(const QString &text);
    // The line that holds the unit at offset.
    int lineOf(int offset) const;

private:
    QVector<int> m_starts; // where each line after the first begins
};

// Where a character was first found: a file and its line.
struct CharacterPlace
{
    QString path;
    int line = 0;
};

struct SkippedFile
{
    enum class Reason {
        Unreadable,   // missing, a special file, a link to nothing, no permission, a read error,
                      // a name the file system's encoding cannot spell
        NotText,      // a NUL byte in the first 8 KB
        BadEncoding,  // none of UTF-8, UTF-16 with a byte-order mark, GB 18030
        TooLarge,     // larger than MaxCharacterFileBytes
        LinkRepeated, // a link to a folder that the search has been through already
    };
    QString path;   // a name the file system's encoding cannot spell shows its bytes as \xNN
    Reason reason;
    QString detail; // the system's words for an unreadable file; a repeated link's target
    bool named;     // given by name, rather than found in a folder

    // A file that was named, or that could not be read, decoded or held, is what a build must not
    // pass over silently; a found file that is not text, or a link not followed again, is not.
    bool isError() const;
};

constexpr qint64 MaxCharacterFileBytes = 64 * 1024 * 1024;

struct CharCollection
{
    QString added;                 // the new characters, in order of first appearance
    int filesRead = 0;
    std::array<int, TextEncodingCount> filesByEncoding {}; // indexed by TextEncoding
    QVector<uint> aboveBmp;        // characters above U+FFFF, not added; each once, in order
    QVector<SkippedFile> skipped;
    bool cancelled = false;
    QVector<CharacterPlace> places; // where each character of added first appears
    // Every file opened or looked at and every folder searched, in order: what a build rule that
    // makes a font from these characters depends on.
    QStringList inputs;

    int addedCount() const { return added.size(); }
    // Whether anything skipped is an error (SkippedFile::isError).
    bool hasErrors() const;
};

// Called before each file is read with the number of files done and the number found; returning
// false stops the collection (what was read so far is kept, cancelled is set).
using CollectProgress = std::function<bool(int done, int total)>;

// Reads the files and folders (searched recursively, in name order, following links to folders
// once each) and collects, in order of first appearance, each character that is not in existing
// yet: no line ends, control characters or non-characters; a no-break space counts as a space,
// as the input box holds it.
CharCollection collectCharacters(const QStringList &paths, const QString &existing,
                                 const CollectProgress &progress = {});

// The report for the window, Chinese first and English after a slash, one fact a line.
QString collectionReport(const CharCollection &collection);

// The report for the command line, in English: one line, and a second one that names what was
// skipped, if anything was.
QStringList collectionReportLines(const CharCollection &collection);

// "a.bin: not text" and the like.
QString skippedFileText(const SkippedFile &file);
