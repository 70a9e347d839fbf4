// Reading the firmware's files and folders and keeping the characters the input box lacks.
#include "charcollector.h"

#include "literalscanner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTextCodec>

#include <algorithm>
#include <vector>

#ifdef Q_OS_UNIX
#include <dirent.h>
#include <sys/stat.h>
#endif

namespace {

constexpr int ListedCharacters = 10; // characters above U+FFFF named in a report
constexpr int ListedFiles = 5; // skipped files named in a report

// A path still to be read, before any check that it can be. It carries its origin along, because
// the same failure counts differently for a file the caller gave and for one come upon in a
// folder.
struct FoundFile
{
    QString path;
    // True when the path itself was given, false when a folder search found it; it is copied into
    // SkippedFile, where isError() makes each failure of a named file an error.
    bool named;
};

// Takes a bare name or a whole path and yields what follows the last dot in lower case, so
// "MAIN.C" gives "c" and "menu.zh.json" gives "json". A name without a dot gives an empty string,
// which is in neither extension set.
QString extensionOf(const QString &fileName)
{
    return QFileInfo(fileName).suffix().toLower();
}

#ifdef Q_OS_UNIX
// A name in the file system's bytes, those outside ASCII as \xNN: what a user can find it by.
QString shownBytes(const QByteArray &name)
{
    QString shown;
    for (const char byte : name) {
        // A plain char may be signed; without the cast a byte such as 0xD6 would be negative and
        // print as more than two hex digits.
        const uchar c = uchar(byte);
        // Control bytes and 0x7F are escaped too. The bytes D6 D0 2E 63 come out as "\xd6\xd0.c",
        // so the extension stays readable.
        shown += c >= 0x20 && c < 0x7F ? QString(QLatin1Char(char(c)))
                                       : QStringLiteral("\\x%1").arg(c, 2, 16, QLatin1Char('0'));
    }
    return shown;
}

// The entries of a folder whose names the file system's encoding cannot spell (a GBK name on a
// UTF-8 system): Qt's listing leaves them out, so they are found here and reported, as they
// cannot be opened by a name Qt holds.
void unspellableEntries(const QString &folder, QVector<SkippedFile> &skipped)
{
    const QByteArray native = QFile::encodeName(folder);
    DIR *dir = ::opendir(native.constData());
    if (!dir)
        return;
    QVector<QByteArray> names;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        // A name is spellable when decoding and encoding again returns the same bytes. An invalid
        // sequence becomes a replacement character, which encodes to different bytes, so the
        // comparison fails for just the names wanted here.
        if (QFile::encodeName(QFile::decodeName(name)) != name)
            names.append(name);
    }
    ::closedir(dir);
    // readdir promises no order; sorting the raw bytes keeps the report the same from run to run.
    std::sort(names.begin(), names.end());
    const QString encoding = QString::fromLatin1(QTextCodec::codecForLocale()->name());
    for (const QByteArray &name : qAsConst(names)) {
        struct stat status;
        // The stat goes through the raw bytes because the decoded name would lead nowhere. It
        // follows links, so a link to a folder counts as a folder, and an entry whose stat fails
        // is treated as a file.
        const bool isFolder
            = ::stat((native + '/' + name).constData(), &status) == 0 && S_ISDIR(status.st_mode);
        const QString decoded = QFile::decodeName(name);
        // The same name rules as in searchFolder, so an entry the search would have passed over
        // anyway is not reported. The decoded name is good enough for this, as a leading dot and
        // an ASCII extension survive the decoding.
        if (isFolder ? isSkippedFolderName(decoded) : !isSearchedFileName(decoded))
            continue;
        skipped.append({ QDir(folder).filePath(shownBytes(name)), SkippedFile::Reason::Unreadable,
            (isFolder ? QStringLiteral("the folder's name is not valid %1")
                      : QStringLiteral("its name is not valid %1"))
                .arg(encoding),
            false });
    }
}
#endif

// The files of a folder with a searched name, then its subfolders, each in name order. A link to
// a folder is followed unless the search has been through that folder already (a link back to
// a folder above it, or a second link to the same folder), which is reported; folders gets each
// folder searched.
void searchFolder(const QString &folder, QSet<QString> &searched, QVector<FoundFile> &files,
    QVector<SkippedFile> &skipped, QStringList &folders)
{
    // Entered before the entries are visited: a link further down that leads back here must
    // already find this folder in the set, or the recursion would not end. The canonical path
    // makes all routes to one folder compare equal.
    searched.insert(QFileInfo(folder).canonicalFilePath());
    folders.append(folder);
    const QDir dir(folder);
    if (!dir.isReadable()) {
        skipped.append({ folder, SkippedFile::Reason::Unreadable,
            QStringLiteral("the folder cannot be listed"), false });
        return;
    }
    // System: links to nothing and special files, which are reported when read.
    const QFileInfoList entries
        = dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::System | QDir::NoDotAndDotDot,
            QDir::Name | QDir::DirsLast);
    for (const QFileInfo &entry : entries) {
        // isDir() looks through links, so a linked folder takes this branch and a link to nothing
        // falls to the file branch.
        if (entry.isDir()) {
            // This test applies to entries found, not to the folder a search starts from: a folder
            // given as "build" is searched, one met inside another folder is not.
            if (isSkippedFolderName(entry.fileName()))
                continue;
            // A folder searched already is passed over. Only a link to it is reported; a real
            // folder can get here when it was given earlier in the list or reached through a link
            // first, and then its files are already collected.
            if (!searched.contains(entry.canonicalFilePath()))
                searchFolder(entry.filePath(), searched, files, skipped, folders);
            else if (entry.isSymLink())
                skipped.append({ entry.filePath(), SkippedFile::Reason::LinkRepeated,
                    QDir::toNativeSeparators(entry.canonicalFilePath()), false });
        } else if (isSearchedFileName(entry.fileName())) {
            files.append({ entry.filePath(), false });
        }
    }
#ifdef Q_OS_UNIX
    unspellableEntries(folder, skipped);
#endif
}

// Turns the given paths into the list to read, in the order given, with each folder expanded in
// place. Name rules are not applied to a path given directly, so a file with any extension gets
// through. Missing paths go straight to skipped as named, and folders receives the folders
// searched.
QVector<FoundFile> filesToRead(const QStringList &paths, QVector<SkippedFile> &skipped,
                               QStringList &folders)
{
    QVector<FoundFile> files;
    QSet<QString> searched; // the folders searched, by canonical path
    for (const QString &path : paths) {
        const QFileInfo info(path);
        if (info.isDir())
            searchFolder(path, searched, files, skipped, folders);
        else if (!info.exists())
            skipped.append({ path, SkippedFile::Reason::Unreadable,
                QStringLiteral("no such file or folder"), true });
        else
            files.append({ path, true });
    }
    // A file given twice, or given and found in a folder also given, is read once.
    QSet<QString> seen;
    QVector<FoundFile> unique;
    for (const FoundFile &file : qAsConst(files)) {
        // The canonical path is empty for a link to nothing. Such entries are all kept rather than
        // taken for duplicates of one another, so each gets its own report when read. Otherwise
        // the first occurrence stays, with its path and named flag.
        const QString key = QFileInfo(file.path).canonicalFilePath();
        if (key.isEmpty() || !seen.contains(key)) {
            seen.insert(key);
            unique.append(file);
        }
    }
    return unique;
}

// Reads one file whole; on failure returns false with the reason in skipped.
bool readTextFile(const FoundFile &file, DecodedText &decoded, SkippedFile &skipped)
{
    // Filled in before anything can fail, so the branches below only change the reason or add a
    // detail. It therefore holds a record after a successful read as well, and the caller must go
    // by the return value.
    skipped = { file.path, SkippedFile::Reason::Unreadable, QString(), file.named };
    const QFileInfo info(file.path);
    // Tested before opening, since opening a named pipe could wait forever for a writer.
    if (!info.isFile()) {
        skipped.detail = info.isSymLink() && !info.exists() ? QStringLiteral("a link to nothing")
                                                            : QStringLiteral("not a regular file");
        return false;
    }
    if (info.size() > MaxCharacterFileBytes) {
        skipped.reason = SkippedFile::Reason::TooLarge;
        return false;
    }
    QFile in(file.path);
    if (!in.open(QIODevice::ReadOnly)) {
        skipped.detail = in.errorString();
        return false;
    }
    // One byte more than the limit is asked for, so a file that grew after the size test, or whose
    // reported size was too small, is noticed without reading it all. A file of exactly the limit
    // is accepted.
    const QByteArray bytes = in.read(MaxCharacterFileBytes + 1);
    if (in.error() != QFileDevice::NoError) {
        skipped.detail = in.errorString();
        return false;
    }
    if (bytes.size() > MaxCharacterFileBytes) {
        skipped.reason = SkippedFile::Reason::TooLarge;
        return false;
    }
    if (looksBinary(bytes)) {
        skipped.reason = SkippedFile::Reason::NotText;
        return false;
    }
    decoded = decodeText(bytes);
    if (!decoded.valid) {
        skipped.reason = SkippedFile::Reason::BadEncoding;
        return false;
    }
    return true;
}

// Line ends, control characters, the byte-order mark and non-characters add nothing.
bool isAddable(uint code)
{
    // These three are not in the control category, so the test at the end would let them through.
    if (code == 0xFEFF || code == QChar::LineSeparator || code == QChar::ParagraphSeparator)
        return false;
    // A surrogate seen here is an unpaired half, as take() joins proper pairs before asking.
    if (QChar::isNonCharacter(code) || QChar::isSurrogate(code))
        return false;
    // Control characters include tab, line feed and carriage return. Other invisible characters,
    // such as the zero-width joiner U+200D, are kept.
    return QChar::category(code) != QChar::Other_Control;
}

// Remembers which characters are known while the files go by. One instance must serve the whole
// run: its sets are what stops a character found in one file from being added again from the next,
// so the recorded place is that of the first occurrence.
class Collector
{
public:
    explicit Collector(const QString &existing)
        : m_seen(0x10000, false)
    {
        // Halves of surrogate pairs in the existing text get marked too, without effect: take()
        // never looks them up.
        for (const QChar unit : existing)
            m_seen[normalized(unit.unicode())] = true;
    }

    // place(i) tells where the i-th unit of text was found.
    void take(const QString &text, CharCollection &collection,
              const std::function<CharacterPlace(int)> &place)
    {
        for (int i = 0; i < text.size(); ++i) {
            const int at = i;
            uint code = text.at(i).unicode();
            if (QChar::isHighSurrogate(code) && i + 1 < text.size()
                && text.at(i + 1).isLowSurrogate()) {
                // A proper pair is one character and uses up two units, hence the extra step of i.
                code = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
                ++i;
            }
            if (!isAddable(code))
                continue;
            // Characters above U+FFFF are noted once each for the report and never added. This
            // branch must come before m_seen is indexed, because the vector ends at 0xFFFF.
            if (code > 0xFFFF) {
                if (!m_aboveBmp.contains(code)) {
                    m_aboveBmp.insert(code);
                    collection.aboveBmp.append(code);
                }
                continue;
            }
            // From here on a no-break space is an ordinary space: it is added as U+0020, and not
            // at all if a space is known.
            code = normalized(code);
            if (m_seen[code])
                continue;
            m_seen[code] = true;
            // added and places grow together, so the n-th place belongs to the n-th added
            // character. place() is called for new characters only, which spares a line lookup for
            // every repeated one.
            collection.added.append(QChar(ushort(code)));
            collection.places.append(place(at));
        }
    }

private:
    static uint normalized(uint code) { return code == QChar::Nbsp ? uint(' ') : code; }

    // One flag for each 16-bit code, indexed by the normalised code.
    std::vector<bool> m_seen;
    QSet<uint> m_aboveBmp;
};

// The English reason. Only two reasons use detail: for Unreadable it is an optional explanation,
// for LinkRepeated the path of the folder the link leads to.
QString reasonText(const SkippedFile &file)
{
    switch (file.reason) {
    case SkippedFile::Reason::Unreadable:
        return QStringLiteral("cannot be read")
            + (file.detail.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(file.detail));
    case SkippedFile::Reason::NotText:
        return QStringLiteral("not text");
    case SkippedFile::Reason::BadEncoding:
        return QStringLiteral("not UTF-8, UTF-16 with a byte-order mark or GB 18030");
    case SkippedFile::Reason::TooLarge:
        return QStringLiteral("larger than %1 MB").arg(MaxCharacterFileBytes / (1024 * 1024));
    case SkippedFile::Reason::LinkRepeated:
        return QStringLiteral("a link to a folder searched already (%1), not followed again")
            .arg(file.detail);
    }
    return QString();
}

// The Chinese reason, without the detail: collectionReport prints both languages side by side, and
// the English half carries it.
QString reasonTextZh(const SkippedFile &file)
{
    switch (file.reason) {
    case SkippedFile::Reason::Unreadable:
        return QStringLiteral("无法读取");
    case SkippedFile::Reason::NotText:
        return QStringLiteral("不是文本");
    case SkippedFile::Reason::BadEncoding:
        return QStringLiteral("编码无法识别");
    case SkippedFile::Reason::TooLarge:
        return QStringLiteral("文件过大");
    case SkippedFile::Reason::LinkRepeated:
        return QStringLiteral("链接到已搜索过的文件夹");
    }
    return QString();
}

// At least four hex digits, padded with zeros: 0xE9 gives "U+00E9" and 0x1F600 gives "U+1F600".
QString codeText(uint code)
{
    return QStringLiteral("U+%1").arg(code, 4, 16, QLatin1Char('0')).toUpper();
}

// "😀 U+1F600, 𠀀 U+20000" and " … and N more" as the words given say it.
QString listedAboveBmp(const CharCollection &c, bool withCharacter)
{
    QStringList items;
    // Stops at the limit without saying so; the callers add the remainder in their own wording.
    // With 12 characters, 10 are listed and the caller writes that 2 more follow.
    for (int k = 0; k < qMin(ListedCharacters, int(c.aboveBmp.size())); ++k) {
        const uint code = c.aboveBmp.at(k);
        const QString character = QString::fromUcs4(&code, 1);
        items.append(
            withCharacter ? character + QLatin1Char(' ') + codeText(code) : codeText(code));
    }
    return items.join(QStringLiteral(", "));
}

// Only 1 takes the singular, so zero gives "0 files".
QString plural(int count, const char *singular, const char *pluralForm)
{
    return QStringLiteral("%1 %2").arg(count).arg(
        QLatin1String(count == 1 ? singular : pluralForm));
}

// "UTF-8: 2, GB 18030: 1", or empty when every file was UTF-8.
QString encodingBreakdown(const CharCollection &c, const QString &separator)
{
    // Also true when no file was read, as both counts are then 0.
    if (c.filesByEncoding[int(TextEncoding::Utf8)] == c.filesRead)
        return QString();
    QStringList parts;
    for (int e = 0; e < TextEncodingCount; ++e) {
        if (c.filesByEncoding[e] > 0)
            parts.append(textEncodingName(TextEncoding(e)) + QStringLiteral(": ")
                + QString::number(c.filesByEncoding[e]));
    }
    return parts.join(separator);
}

} // namespace

bool isCFamilyFileName(const QString &fileName)
{
    static const QSet<QString> extensions = { QStringLiteral("c"), QStringLiteral("h"),
        QStringLiteral("cpp"), QStringLiteral("hpp"), QStringLiteral("cc"), QStringLiteral("cxx"),
        QStringLiteral("hh"), QStringLiteral("hxx"), QStringLiteral("ino") };
    return extensions.contains(extensionOf(fileName));
}

bool isSearchedFileName(const QString &fileName)
{
    static const QSet<QString> extensions = { QStringLiteral("txt"), QStringLiteral("csv"),
        QStringLiteral("json"), QStringLiteral("xml"), QStringLiteral("po"), QStringLiteral("ts"),
        QStringLiteral("ini"), QStringLiteral("md"), QStringLiteral("yaml"),
        QStringLiteral("yml") };
    // Needed on its own, because the suffix of a name like ".txt" is "txt" and would match.
    if (fileName.startsWith(QLatin1Char('.')))
        return false;
    return isCFamilyFileName(fileName) || extensions.contains(extensionOf(fileName));
}

bool isSkippedFolderName(const QString &folderName)
{
    // The comparison is exact in case, so a folder called "Build" is searched.
    return folderName.startsWith(QLatin1Char('.')) || folderName == QLatin1String("build")
        || folderName == QLatin1String("node_modules");
}

// Gives the text whose characters count: for C-family names what cLiteralText returns, for others
// everything. offsets may be null; otherwise entry i is the position in text of unit i of the
// result, which is the identity when the whole text is returned.
QString charactersOfFile(const QString &fileName, const QString &text, QVector<int> *offsets)
{
    if (isCFamilyFileName(fileName))
        return cLiteralText(text, offsets);
    if (offsets) {
        offsets->resize(text.size());
        for (int i = 0; i < text.size(); ++i)
            (*offsets)[i] = i;
    }
    return text;
}

// Stores where each line after the first begins. The CR of a CR LF pair is passed over so that the
// pair ends one line, while a lone CR ends a line itself. "a\r\nb\n" gives the starts 3 and 5.
LineIndex::LineIndex(const QString &text)
{
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\n')
            || (c == QLatin1Char('\r') && (i + 1 == text.size() || text.at(i + 1) != QLatin1Char('\n'))))
            m_starts.append(i + 1);
    }
}

int LineIndex::lineOf(int offset) const
{
    return int(std::upper_bound(m_starts.begin(), m_starts.end(), offset) - m_starts.begin()) + 1;
}

bool SkippedFile::isError() const
{
    // A folder may well hold binary files and repeated links, so those are no error there. The
    // same reason is an error for a path given by name, since the caller expected it to be read.
    return named || (reason != Reason::NotText && reason != Reason::LinkRepeated);
}

bool CharCollection::hasErrors() const
{
    return std::any_of(
        skipped.begin(), skipped.end(), [](const SkippedFile &file) { return file.isError(); });
}

CharCollection collectCharacters(
    const QStringList &paths, const QString &existing, const CollectProgress &progress)
{
    CharCollection collection;
    QStringList folders;
    // Listing comes first in full, so the total passed to progress is fixed from the start, and
    // problems with folders precede those of reading in skipped.
    const QVector<FoundFile> files = filesToRead(paths, collection.skipped, folders);
    collection.inputs = folders;
    // Files are entered whether or not they can be read later, and also when the run is cancelled.
    for (const FoundFile &file : files)
        collection.inputs.append(file.path);
    Collector collector(existing);
    for (int k = 0; k < files.size(); ++k) {
        // Asked before each file with the number already dealt with. An empty function means no
        // progress is wanted; a false answer ends the run but keeps what was collected so far.
        if (progress && !progress(k, files.size())) {
            collection.cancelled = true;
            break;
        }
        DecodedText decoded;
        SkippedFile skipped;
        if (!readTextFile(files.at(k), decoded, skipped)) {
            collection.skipped.append(skipped);
            continue;
        }
        ++collection.filesRead;
        ++collection.filesByEncoding[int(decoded.encoding)];
        const QString &path = files.at(k).path;
        QVector<int> offsets;
        const QString characters = charactersOfFile(path, decoded.text, &offsets);
        // Built from the decoded text, not from the extracted characters, because offsets point
        // into the decoded text.
        const LineIndex lines(decoded.text);
        collector.take(characters, collection, [&](int i) {
            // Two steps: position in the extracted characters to position in the file's text, then
            // to a line number counted from 1.
            return CharacterPlace { path, lines.lineOf(offsets.value(i)) };
        });
    }
    return collection;
}

QString skippedFileText(const SkippedFile &file)
{
    return QDir::toNativeSeparators(file.path) + QStringLiteral(": ") + reasonText(file);
}

// The report for people, Chinese and English on the same line. The lines on characters above
// U+FFFF and on skipped files appear only when there are some.
QString collectionReport(const CharCollection &c)
{
    QStringList lines;
    if (c.cancelled)
        lines << QStringLiteral("已取消，只加入了取消前读到的字符/"
                                "Cancelled; only the characters read before are added");
    QString read = QStringLiteral("已读取%1个文件/Read %2")
                       .arg(c.filesRead)
                       .arg(plural(c.filesRead, "file", "files"));
    const QString breakdown = encodingBreakdown(c, QStringLiteral(", "));
    if (!breakdown.isEmpty())
        read += QStringLiteral(" (%1)").arg(breakdown);
    lines << read;
    lines << QStringLiteral("新加入%1个字符/Added %2")
                 .arg(c.addedCount())
                 .arg(plural(c.addedCount(), "new character", "new characters"));
    if (!c.aboveBmp.isEmpty()) {
        QString line = QStringLiteral("跳过%1个超出U+FFFF的字符/Skipped %2 above U+FFFF: %3")
                           .arg(c.aboveBmp.size())
                           .arg(plural(c.aboveBmp.size(), "character", "characters"),
                               listedAboveBmp(c, true));
        if (c.aboveBmp.size() > ListedCharacters)
            line += QStringLiteral(" ……另有%1个/… and %1 more")
                        .arg(c.aboveBmp.size() - ListedCharacters);
        lines << line;
    }
    if (!c.skipped.isEmpty()) {
        lines << QStringLiteral("跳过%1个文件/Skipped %2:")
                     .arg(c.skipped.size())
                     .arg(plural(c.skipped.size(), "file", "files"));
        for (int k = 0; k < qMin(ListedFiles, int(c.skipped.size())); ++k) {
            const SkippedFile &file = c.skipped.at(k);
            lines << QDir::toNativeSeparators(file.path) + QStringLiteral(": ") + reasonTextZh(file)
                    + QLatin1Char('/') + reasonText(file);
        }
        // The single argument fills both places marked %1.
        if (c.skipped.size() > ListedFiles)
            lines << QStringLiteral("……另有%1个/… and %1 more").arg(c.skipped.size() - ListedFiles);
    }
    return lines.join(QLatin1Char('\n'));
}

// The English-only form, in one or two lines, for example "read 3 files (UTF-8: 2, GB 18030: 1),
// added 12 new characters" and "skipped 1 character above U+FFFF (U+1F600) and 1 file (a.bin: not
// text)". The second line is left out when nothing was skipped.
QStringList collectionReportLines(const CharCollection &c)
{
    QString first = QStringLiteral("read %1").arg(plural(c.filesRead, "file", "files"));
    const QString breakdown = encodingBreakdown(c, QStringLiteral(", "));
    if (!breakdown.isEmpty())
        first += QStringLiteral(" (%1)").arg(breakdown);
    first += QStringLiteral(", added %1")
                 .arg(plural(c.addedCount(), "new character", "new characters"));
    QStringList skipped;
    if (!c.aboveBmp.isEmpty()) {
        QString part = QStringLiteral("%1 above U+FFFF (%2")
                           .arg(plural(c.aboveBmp.size(), "character", "characters"),
                               listedAboveBmp(c, false));
        if (c.aboveBmp.size() > ListedCharacters)
            part += QStringLiteral(" and %1 more").arg(c.aboveBmp.size() - ListedCharacters);
        skipped << part + QLatin1Char(')');
    }
    if (!c.skipped.isEmpty()) {
        QStringList names;
        for (int k = 0; k < qMin(ListedFiles, int(c.skipped.size())); ++k)
            names << skippedFileText(c.skipped.at(k));
        if (c.skipped.size() > ListedFiles)
            names << QStringLiteral("%1 more").arg(c.skipped.size() - ListedFiles);
        // Both arguments go into one arg() call, which replaces them in a single pass; with two
        // calls in a row, a "%2" in the first text would be replaced as well.
        skipped << QStringLiteral("%1 (%2)").arg(
            plural(c.skipped.size(), "file", "files"), names.join(QStringLiteral("; ")));
    }
    QStringList lines { first };
    if (!skipped.isEmpty())
        lines << QStringLiteral("skipped ") + skipped.join(QStringLiteral(" and "));
    return lines;
}
