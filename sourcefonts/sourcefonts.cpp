// Loading the fonts of the extra sources and choosing a font for each character.
#include "sourcefonts.h"

#include "glyphnames.h"
#include "fontdpi.h"
#include "streamread.h"

#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHash>

namespace {

// The outcome of one attempt to load a font file, as kept in the cache of loadedFontFile. An empty
// problem goes with at least one family; a failed load has a problem and no families. setProblem
// puts a slash in problem, so a failure never looks empty.
struct LoadedFile
{
    QStringList families;
    QString problem; // Chinese, then English after a slash
    QString english; // the English alone
};

// A problem as "Chinese/English", the English kept apart too.
void setProblem(LoadedFile &file, const QString &chinese, const QString &english)
{
    file.problem = chinese + QLatin1Char('/') + english;
    file.english = english;
}

// The bytes of a font file, a pipe or a FIFO, read once to the end of its stream and at most
// MaxFontFileBytes of them; file's problem says why when they cannot be read or there are more.
bool readFontBytes(const QString &path, QByteArray &bytes, LoadedFile &file)
{
    const auto tooLarge = [&] {
        setProblem(file, QStringLiteral("“%1”大于字体文件的上限%2 MiB").arg(path).arg(MaxFontFileBytes >> 20),
                   QStringLiteral("\"%1\" is larger than the %2 MiB (%3 bytes) a font file may hold")
                       .arg(path, QString::number(MaxFontFileBytes >> 20),
                            QString::number(MaxFontFileBytes)));
        return false;
    };
    // Refuses a large regular file before any of it is read. A pipe has no size to ask for, so
    // there the cap is kept by readToEnd.
    if (QFileInfo(path).isFile() && QFileInfo(path).size() > MaxFontFileBytes)
        return tooLarge();
    QFile in;
    // Captures in by reference, so errorString() is asked at the moment of failure and fits both a
    // failed open and a failed read.
    const auto cannotRead = [&] {
        setProblem(file, QStringLiteral("不能读取“%1”：%2").arg(path, in.errorString()),
                   QStringLiteral("cannot read \"%1\": %2").arg(path, in.errorString()));
        return false;
    };
    if (!openStream(in, path))
        return cannotRead();
    switch (readToEnd(in, bytes, MaxFontFileBytes)) {
    case StreamRead::Whole:
        return true;
    case StreamRead::Failed:
        return cannotRead();
    case StreamRead::TooLong:
        return tooLarge();
    }
    return false;
}

// The font file at path, loaded once (a failed load is tried again).
LoadedFile loadedFontFile(const QString &path)
{
    // Kept for the life of the process, so a file changed on disk after a successful load still
    // gives its first families.
    static QHash<QString, LoadedFile> loaded;
    const QFileInfo info(path);
    // Relative and absolute spellings of a path share one entry. Symbolic links are not resolved,
    // so a link and its target are loaded separately.
    const QString key = info.absoluteFilePath();
    auto it = loaded.find(key);
    if (it == loaded.end() || !it->problem.isEmpty()) {
        LoadedFile file;
        QByteArray bytes;
        // Standard input named on Windows does not exist as a file there, so it is let past this
        // test and opened by openStream.
        if (!info.exists() && !namesStandardInput(path)) {
            setProblem(file, QStringLiteral("字体文件“%1”不存在").arg(path),
                       QStringLiteral("The font file \"%1\" does not exist").arg(path));
        } else if (info.isDir()) {
            setProblem(file, QStringLiteral("“%1”不是文件").arg(path),
                       QStringLiteral("\"%1\" is not a file").arg(path));
        } else if (readFontBytes(path, bytes, file)) {
            // Loaded from the bytes read, so that a stream is read only once.
            const int id = QFontDatabase::addApplicationFontFromData(bytes);
            // A negative id means that Qt could not load the data; the empty list then leads to
            // the problem set below.
            file.families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
            rememberFontFileBytes(path, bytes);
            if (file.families.isEmpty())
                setProblem(file,
                           QStringLiteral("“%1”中没有可以加载的字体（TTF、OTF、TTC、PCF、BDF）").arg(path),
                           QStringLiteral("\"%1\" holds no font that can be loaded (TTF, OTF, TTC, "
                                          "PCF, BDF)")
                               .arg(path));
        }
        // Failures are stored too, and a retry replaces the earlier entry under the same key. The
        // iterator must be renewed here because it may still be the end of the hash.
        it = loaded.insert(key, file);
    }
    return *it;
}

} // namespace

QStringList loadFontFile(const QString &path, QString *problem, QString *englishProblem)
{
    // Both messages are written on success as well, as empty strings, so a caller can test the
    // problem instead of the list.
    const LoadedFile file = loadedFontFile(path);
    if (problem)
        *problem = file.problem;
    if (englishProblem)
        *englishProblem = file.english;
    return file.families;
}

FontFileFace fontFileFace(const QString &path, const QString &family, const QString &style)
{
    FontFileFace face;
    const QStringList families = loadFontFile(path, &face.problem);
    if (families.isEmpty())
        return face;
    // The first family stands unless the loop finds the one asked for. The match ignores case but
    // takes the file's own spelling, which the comparison with the faces below then uses.
    face.family = families.first();
    for (const QString &held : families) {
        if (!family.isEmpty() && held.compare(family, Qt::CaseInsensitive) == 0)
            face.family = held;
    }
    // The styles of the family's faces in the file, first face first. A family name that FreeType
    // spells otherwise than the font database leaves the file's faces in their order.
    QStringList styles;
    // Every face's style, whatever its family, for when no face matches the family's name.
    QStringList allStyles;
    for (const FileFace &fileFace : fileFaces(path)) {
        allStyles << fileFace.style;
        if (fileFace.family.compare(face.family, Qt::CaseInsensitive) == 0)
            styles << fileFace.style;
    }
    if (styles.isEmpty())
        styles = allStyles;
    // With the styles Regular and Bold, "bold" is kept as the caller spelled it, while "Italic" or
    // an empty style gives Regular. When no faces are known, the style asked for is returned
    // unchecked.
    if (!style.isEmpty() && (styles.isEmpty() || styles.contains(style, Qt::CaseInsensitive)))
        face.style = style;
    else
        face.style = styles.value(0, style);
    return face;
}

bool fontHasCharacter(const QRawFont &raw, QChar ch)
{
    // A surrogate half is one UTF-16 unit and no character by itself, so it is ruled out before
    // the font is asked.
    return ch.category() != QChar::Other_Control && !ch.isSurrogate() && raw.isValid()
        && raw.supportsCharacter(ch);
}

bool LoadedFontSource::has(QChar ch) const
{
    // An unusable source has no raw font, since loadFontSource returns before making one.
    return usable() && fontHasCharacter(raw, ch);
}

// Works in steps: the character list, the family, the style, then the font and its size. The first
// step that fails sets problem and returns, leaving font and raw as default objects, so callers
// must check usable() before drawing.
LoadedFontSource loadFontSource(const FontSource &source, const QFont &mainFont, int dpi)
{
    LoadedFontSource loaded;
    loaded.source = source;
    QString why;
    if (!parseCharacterList(source.characters, loaded.ranges, &why)) {
        loaded.problem = QStringLiteral("字符列表无效/the characters are not valid: ") + why;
        return loaded;
    }
    QString family = source.family;
    if (source.isFile()) {
        const QStringList families = loadFontFile(source.file, &loaded.problem);
        // Past this point the file holds at least one family, which families.first() relies on.
        if (!loaded.problem.isEmpty())
            return loaded;
        if (family.isEmpty()) {
            family = families.first();
        } else if (!families.contains(family, Qt::CaseInsensitive)) {
            loaded.problem = QStringLiteral("字体文件“%1”中没有“%2”/The font file \"%1\" holds no "
                                            "family \"%2\" (it holds %3)")
                                 .arg(source.file, family, families.join(QStringLiteral(", ")));
            return loaded;
        }
    } else {
        const QFontDatabase database;
        if (!database.hasFamily(family)) {
            loaded.problem = QStringLiteral("字体“%1”未安装/The font family \"%1\" is not installed")
                                 .arg(family);
            return loaded;
        }
    }
    // The style must match the database's spelling exactly, case included. An empty style skips
    // the check.
    if (!source.style.isEmpty() && !QFontDatabase().styles(family).contains(source.style)) {
        loaded.problem = QStringLiteral("字体“%1”没有样式“%2”/The font family \"%1\" has no style "
                                        "\"%2\" (it has %3)")
                             .arg(family, source.style,
                                  QFontDatabase().styles(family).join(QStringLiteral(", ")));
        return loaded;
    }

    QFont font = mainFont;
    font.setFamily(family);
    font.setFamilies({ family }); // a families list of the main font would be matched first
    // A file's source without a style draws with the file's own face of the family.
    font.setStyleName(source.isFile() && source.style.isEmpty()
                          ? fontFileFace(source.file, family).style
                          : source.style);
    // pixelSize() is -1 for a font sized in points, so the main font's size is copied in whichever
    // unit it was set.
    if (source.size <= 0) {
        if (mainFont.pixelSize() > 0)
            font.setPixelSize(mainFont.pixelSize());
        else
            font.setPointSizeF(mainFont.pointSizeF());
    } else if (source.pixels) {
        font.setPixelSize(source.size);
    } else {
        // Only a source's own point size goes through dpi; pixels and the main font's size are
        // used as they are.
        font.setPointSize(source.size);
        font = fontAtDpi(font, dpi);
    }
    loaded.font = font;
    // Taken after the last change to font, because a raw font is resolved once and does not follow
    // later changes.
    loaded.raw = QRawFont::fromFont(font);
    return loaded;
}

// Unusable sources keep their place, so index k means the same source in both lists and in the
// results of assignCharacterSources.
QVector<LoadedFontSource> loadFontSources(const QVector<FontSource> &sources, const QFont &mainFont,
                                          int dpi)
{
    QVector<LoadedFontSource> loaded;
    loaded.reserve(sources.size());
    for (const FontSource &source : sources)
        loaded.append(loadFontSource(source, mainFont, dpi));
    return loaded;
}

QStringList fontSourceProblems(const QVector<LoadedFontSource> &sources, SourceProblems kind)
{
    QStringList lines;
    for (int k = 0; k < sources.size(); ++k) {
        if (sources.at(k).usable())
            continue;
        const QString text = kind == SourceProblems::Refused
            ? QStringLiteral("字体来源%1（%2）不能使用，没有写入任何文件：%3/Font source %1 (%2) "
                             "cannot be used, so nothing was written")
            : QStringLiteral("字体来源%1（%2）不能使用：%3/Font source %1 (%2) cannot be used, "
                             "its characters come from the other fonts");
        // The first call fills both places of %1 with the position. The second fills %2 and %3 in
        // one pass, so a percent sign in the description is not taken for a placeholder.
        lines << text.arg(k + 1).arg(fontSourceDescription(sources.at(k).source),
                                     sources.at(k).problem);
    }
    return lines;
}

QVector<int> assignCharacterSources(const QString &characters, const QFont &mainFont,
                                    const QVector<LoadedFontSource> &sources)
{
    const QRawFont mainRaw = QRawFont::fromFont(mainFont);
    // One list serves all characters: the rules are set once, while lists and has are overwritten
    // for each character before the choice is made.
    QVector<SourceCandidate> candidates(sources.size());
    for (int k = 0; k < sources.size(); ++k)
        candidates[k].rule = sources.at(k).source.rule;
    QVector<int> assigned;
    assigned.reserve(characters.size());
    for (QChar ch : characters) {
        for (int k = 0; k < sources.size(); ++k) {
            const LoadedFontSource &source = sources.at(k);
            candidates[k].lists = source.usable() && listsCharacter(source.ranges, ch.unicode());
            // The font is asked only about characters that the source lists, which spares a lookup
            // for the others.
            candidates[k].has = candidates[k].lists && source.has(ch);
        }
        // One entry is added per UTF-16 unit, so the result runs parallel to characters, as
        // sourceShares expects.
        assigned.append(chooseFontSource(fontHasCharacter(mainRaw, ch), candidates));
    }
    return assigned;
}

SourceShares sourceShares(const QString &characters, const QVector<int> &assigned,
                          const QVector<LoadedFontSource> &sources)
{
    SourceShares shares;
    shares.counts.fill(0, sources.size());
    // Stops at the shorter of the two. An index of zero or more must be a valid position in
    // sources.
    for (int k = 0; k < assigned.size() && k < characters.size(); ++k) {
        const QChar ch = characters.at(k);
        const int index = assigned.at(k);
        const bool reportable = ch.category() != QChar::Other_Control && !ch.isSurrogate();
        if (index == MainFontSource) {
            ++shares.mainCount;
        } else if (index >= 0) {
            ++shares.counts[index];
            // A source can be given a character that its face lacks; it then counts for that
            // source and is listed as missing too.
            if (reportable && !sources.at(index).has(ch))
                shares.missing.append(ch);
        } else if (reportable) {
            // Belongs to no count. For "AAB" assigned to the main font, source 0 (which has A) and
            // no font, mainCount is 1, counts[0] is 1 and missing is "B".
            shares.missing.append(ch);
        }
    }
    return shares;
}
