// The fonts behind a conversion's sources: font files loaded without installing them, the font
// each extra source draws with, and the one font each character is drawn from.
#pragma once

#include "fontsources.h"

#include <QFont>
#include <QRawFont>
#include <QString>
#include <QStringList>
#include <QVector>

// The most bytes a font file (or a stream given as one) may hold: far more than the largest CJK
// collections, and little enough to be held in memory while it is loaded.
constexpr qint64 MaxFontFileBytes = 256 * 1024 * 1024;

// Loads a font file (TTF, OTF, TTC, or a bitmap font FreeType reads: PCF, BDF) for this process
// without installing it. The file is read once, to its end (a pipe or a FIFO too) and at most
// MaxFontFileBytes, and the font loaded from the bytes read. A path is loaded once; later calls
// give the families of the first load. Returns the families the file holds; empty, with problem
// set ("Chinese/English"; englishProblem gets the English alone), when it cannot be loaded. Needs
// a QGuiApplication.
QStringList loadFontFile(const QString &path, QString *problem = nullptr,
                         QString *englishProblem = nullptr);

// The face of a font file that draws the main font: the family asked for when the file holds it,
// else the file's first family; the style asked for when the file has a face of that family with
// it, else the style of that family's first face in the file. The window ("从文件加载字体...", a
// settings file's FontFile) and the command line (--font-file, FontFile) both take the main font
// from here, so that a file of one face is drawn with that face whatever else of its family is
// installed. problem is set (and the names empty) when the file cannot be loaded.
struct FontFileFace
{
    QString family;
    QString style;
    QString problem;
};
FontFileFace fontFileFace(const QString &path, const QString &family = QString(),
                          const QString &style = QString());

// An extra source made ready to draw.
struct LoadedFontSource
{
    FontSource source;
    QVector<CharacterRange> ranges; // the characters it lists
    QFont font;                // the font it draws with, at its own size
    QRawFont raw;              // the face that font resolves to, which is asked what it has
    QString problem;           // why it gives nothing (file gone, family not installed, a list
                               // that does not parse); empty when it is usable

    bool usable() const { return problem.isEmpty(); }
    // True when the source's own face can draw ch; control characters and surrogate halves never.
    bool has(QChar ch) const;
};

// The source's font: its family and style (or the file's family) at its size, or at the main
// font's size when it gives none; the main font's other properties are kept. A size in points
// draws at dpi (fontAtDpi); the main font is given as it draws.
LoadedFontSource loadFontSource(const FontSource &source, const QFont &mainFont, int dpi = 0);
QVector<LoadedFontSource> loadFontSources(const QVector<FontSource> &sources, const QFont &mainFont,
                                          int dpi = 0);

// What becomes of a conversion with a source that cannot be used: it goes on without the source
// (its characters come from the other fonts), or it is refused and nothing is written.
enum class SourceProblems { Skipped, Refused };

// A line for each source that cannot be used, naming it by its position (counted from 1) and
// saying why and what becomes of the conversion: Chinese first and English after a slash. Empty
// when every source is usable.
QStringList fontSourceProblems(const QVector<LoadedFontSource> &sources,
                               SourceProblems kind = SourceProblems::Skipped);

// True when the face a font resolves to can draw ch itself; control characters and surrogate
// halves never count.
bool fontHasCharacter(const QRawFont &raw, QChar ch);

// The font each character is drawn from, by chooseFontSource: MainFontSource, an index into
// sources, or MissingSource.
QVector<int> assignCharacterSources(const QString &characters, const QFont &mainFont,
                                    const QVector<LoadedFontSource> &sources);

// How many of the characters each source gives (index k for sources[k]), the main font's count
// and the characters no font has.
struct SourceShares
{
    QVector<int> counts;
    int mainCount = 0;
    QString missing; // drawn by the main font and reported
};
SourceShares sourceShares(const QString &characters, const QVector<int> &assigned,
                          const QVector<LoadedFontSource> &sources);
