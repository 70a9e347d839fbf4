// Loading the fonts of the extra sources and choosing a font for each character.
#include "sourcefonts.h"

#include "glyphnames.h"
#include "requestcheck.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QHash>

namespace {

// Resolves each extra font source into a QFont and QRawFont, or into the reason it cannot be used,
// and then shares the characters out among them. loadFontSources keeps the order of its input, so
// an index names the same source in assignCharacterSources, which picks one per character, and in
// sourceShares, which tallies the picks and collects characters their pick lacks. File lookups go
// through loadFontFile and its cache, where a LoadedFile is one entry.
struct LoadedFile
{
    QStringList families;
    // Empty after a successful load; otherwise families is empty and the next request tries the
    // file again.
    QString problem;
};

} // namespace

QStringList loadFontFile(const QString &path, QString *problem)
{
    // The cache lasts as long as the process and has no lock, so calls belong on one thread.
    static QHash<QString, LoadedFile> loaded;
    const QFileInfo info(path);
    // The absolute path is the key, so a relative and a full spelling of one path share an entry
    // and the font is registered once.
    const QString key = info.absoluteFilePath();
    auto it = loaded.find(key);
    // A failed entry is tried again, since the file may have appeared meanwhile. A successful one
    // is reused without looking at the disk.
    if (it == loaded.end() || !it->problem.isEmpty()) {
        LoadedFile file;
        if (!info.exists())
            file.problem = QStringLiteral("字体文件“%1”不存在/The font file \"%1\" does not exist")
                               .arg(path);
        else if (!info.isFile())
            file.problem = QStringLiteral("“%1”不是文件/\"%1\" is not a file").arg(path);
        else {
            // The id is used for this lookup and then dropped, so the font stays registered with
            // Qt for the rest of the run.
            const int id = QFontDatabase::addApplicationFont(key);
            file.families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
            if (file.families.isEmpty())
                file.problem = QStringLiteral("“%1”中没有可以加载的字体（TTF、OTF、TTC、PCF、BDF）/"
                                              "\"%1\" holds no font that can be loaded (TTF, OTF, "
                                              "TTC, PCF, BDF)")
                                   .arg(path);
        }
        it = loaded.insert(key, file);
    }
    // Written on success too, which clears any text the caller's string held before.
    if (problem)
        *problem = it->problem;
    return it->families;
}

// Picks a face the file really holds: the asked family and style where they match, otherwise the
// first ones found. If the file cannot be loaded, problem is set and both names stay empty.
FontFileFace fontFileFace(const QString &path, const QString &family, const QString &style)
{
    FontFileFace face;
    const QStringList families = loadFontFile(path, &face.problem);
    if (families.isEmpty())
        return face;
    face.family = families.first();
    for (const QString &held : families) {
        // The match ignores case but takes the file's spelling: "some sans" becomes "Some Sans".
        // Without a match the first family stays.
        if (!family.isEmpty() && held.compare(family, Qt::CaseInsensitive) == 0)
            face.family = held;
    }
    // The styles of the family's faces in the file, first face first. A family name that FreeType
    // spells otherwise than the font database leaves the file's faces in their order.
    QStringList styles;
    QStringList allStyles;
    for (const FileFace &fileFace : fileFaces(path)) {
        allStyles << fileFace.style;
        if (fileFace.family.compare(face.family, Qt::CaseInsensitive) == 0)
            styles << fileFace.style;
    }
    if (styles.isEmpty())
        styles = allStyles;
    // The asked style is kept if the file lists it or lists no styles at all. Otherwise the first
    // listed one is taken: "Bold" against "Regular, Italic" gives "Regular".
    if (!style.isEmpty() && (styles.isEmpty() || styles.contains(style, Qt::CaseInsensitive)))
        face.style = style;
    else
        face.style = styles.value(0, style);
    return face;
}

bool fontHasCharacter(const QRawFont &raw, QChar ch)
{
    // Control characters and surrogate halves count as absent whatever the font says. A QChar is
    // one UTF-16 unit, so characters above U+FFFF are never found here.
    return ch.category() != QChar::Other_Control && !ch.isSurrogate() && raw.isValid()
        && raw.supportsCharacter(ch);
}

bool LoadedFontSource::has(QChar ch) const
{
    return usable() && fontHasCharacter(raw, ch);
}

// Checks run in order: character list, family, style. The first failure sets problem and returns
// before font and raw are filled, so those two mean something only for a source without a problem.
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
        // With no problem the families list is not empty, which first() below depends on.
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
    // The style has to match in exact case, unlike a file's family above. An empty style skips the
    // check.
    if (!source.style.isEmpty() && !QFontDatabase().styles(family).contains(source.style)) {
        loaded.problem = QStringLiteral("字体“%1”没有样式“%2”/The font family \"%1\" has no style "
                                        "\"%2\" (it has %3)")
                             .arg(family, source.style,
                                  QFontDatabase().styles(family).join(QStringLiteral(", ")));
        return loaded;
    }

    // Starting from a copy carries over the main font's other settings; family, style and size are
    // then replaced.
    QFont font = mainFont;
    font.setFamily(family);
    font.setFamilies({ family }); // a families list of the main font would be matched first
    // A file's source without a style draws with the file's own face of the family.
    font.setStyleName(source.isFile() && source.style.isEmpty()
                          ? fontFileFace(source.file, family).style
                          : source.style);
    // No size of its own means the main font's size, in the unit it was set in: pixelSize() is -1
    // for a font sized in points.
    if (source.size <= 0) {
        if (mainFont.pixelSize() > 0)
            font.setPixelSize(mainFont.pixelSize());
        else
            font.setPointSizeF(mainFont.pointSizeF());
    } else if (source.pixels) {
        font.setPixelSize(source.size);
    } else {
        font.setPointSize(source.size);
        // Only sizes given in points depend on the DPI: 12 points at 144 DPI become 18 where Qt
        // converts at 96.
        font = fontAtDpi(font, dpi);
    }
    loaded.font = font;
    // Taken last, because the raw font has to reflect the final family, style and size.
    loaded.raw = QRawFont::fromFont(font);
    return loaded;
}

QVector<LoadedFontSource> loadFontSources(const QVector<FontSource> &sources, const QFont &mainFont,
                                          int dpi)
{
    QVector<LoadedFontSource> loaded;
    loaded.reserve(sources.size());
    // Unusable sources are kept in the list too; dropping one would shift every later index.
    for (const FontSource &source : sources)
        loaded.append(loadFontSource(source, mainFont, dpi));
    return loaded;
}

QStringList fontSourceProblems(const QVector<LoadedFontSource> &sources)
{
    QStringList lines;
    for (int k = 0; k < sources.size(); ++k) {
        // Numbers start at 1 for the reader. Description and problem go into one arg() call, so a
        // percent sign in the description is not taken for a place marker.
        if (!sources.at(k).usable())
            lines << QStringLiteral("字体来源%1（%2）不能使用：%3/Font source %1 (%2) cannot be used, "
                                    "its characters come from the other fonts")
                         .arg(k + 1)
                         .arg(fontSourceDescription(sources.at(k).source), sources.at(k).problem);
    }
    return lines;
}

QVector<int> assignCharacterSources(const QString &characters, const QFont &mainFont,
                                    const QVector<LoadedFontSource> &sources)
{
    const QRawFont mainRaw = QRawFont::fromFont(mainFont);
    // The candidates are reused for all characters: rule is set once per source, while lists and
    // has are rewritten for each character.
    QVector<SourceCandidate> candidates(sources.size());
    for (int k = 0; k < sources.size(); ++k)
        candidates[k].rule = sources.at(k).source.rule;
    QVector<int> assigned;
    assigned.reserve(characters.size());
    for (QChar ch : characters) {
        for (int k = 0; k < sources.size(); ++k) {
            const LoadedFontSource &source = sources.at(k);
            candidates[k].lists = source.usable() && listsCharacter(source.ranges, ch.unicode());
            // The font is asked only about characters the source lists.
            candidates[k].has = candidates[k].lists && source.has(ch);
        }
        assigned.append(chooseFontSource(fontHasCharacter(mainRaw, ch), candidates));
    }
    return assigned;
}

SourceShares sourceShares(const QString &characters, const QVector<int> &assigned,
                          const QVector<LoadedFontSource> &sources)
{
    SourceShares shares;
    shares.counts.fill(0, sources.size());
    // Stops at the shorter of the two, so a mismatch in length cannot read past either end.
    for (int k = 0; k < assigned.size() && k < characters.size(); ++k) {
        const QChar ch = characters.at(k);
        const int index = assigned.at(k);
        const bool reportable = ch.category() != QChar::Other_Control && !ch.isSurrogate();
        if (index == MainFontSource) {
            ++shares.mainCount;
        } else if (index >= 0) {
            // The index must come from an assignment made with this same sources list, as counts
            // has one slot per source.
            ++shares.counts[index];
            // A source can be picked although it lacks the character; it is then both counted and
            // reported missing.
            if (reportable && !sources.at(index).has(ch))
                shares.missing.append(ch);
        } else if (reportable) {
            // Any other negative index means no pick. It raises no count, so the counts can add up
            // to less than the text: 2 for the main font and 2 for a source out of 5 characters
            // leave one unassigned.
            shares.missing.append(ch);
        }
    }
    return shares;
}
