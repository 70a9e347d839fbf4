// The file of an installed family on Windows: the font files the system has registered (for every
// user and for this one) and those in its Fonts folder, searched for a face of the family, whose
// name may be given in any language the font names it in ("微软雅黑", "Microsoft YaHei").
#include "glyphnames.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSet>

#include <windows.h>

namespace {

// Finds a font file by listing candidates from the registry and the Fonts folder, then opening
// them through fileFaces and faceFamilyNames until a face fits. Registered names only decide which
// files are tried first; the names inside the fonts decide the match. Because that search may open
// every installed font, its result is kept per family and style for the rest of the process.
const wchar_t FontsKey[] = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";

struct RegisteredFont
{
    QString name; // the value's name: "Microsoft YaHei & Microsoft YaHei UI (TrueType)"
    QString file;
};

QString fontsFolder()
{
    wchar_t folder[MAX_PATH] {};
    const UINT length = GetWindowsDirectoryW(folder, MAX_PATH);
    return QDir::fromNativeSeparators(QString::fromWCharArray(folder, int(length)))
        + QStringLiteral("/Fonts");
}

void readRegistered(HKEY root, QVector<RegisteredFont> &fonts)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, FontsKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return;
    const QString folder = fontsFolder();
    for (DWORD index = 0;; ++index) {
        wchar_t name[512];
        DWORD nameLength = 512;
        wchar_t data[1024];
        DWORD dataBytes = sizeof data;
        DWORD type = 0;
        const LONG status = RegEnumValueW(key, index, name, &nameLength, nullptr, &type,
                                          reinterpret_cast<BYTE *>(data), &dataBytes);
        if (status == ERROR_NO_MORE_ITEMS)
            break;
        // Values that are not text, or too long for the buffers, are passed over.
        if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ))
            continue;
        // dataBytes counts bytes and may include the terminator, so the text is cut at the first
        // null.
        QString file = QString::fromWCharArray(data, int(dataBytes / sizeof(wchar_t)));
        file.truncate(file.indexOf(QChar(0)) < 0 ? file.size() : file.indexOf(QChar(0)));
        file = QDir::fromNativeSeparators(file);
        // Fonts in the system folder are usually registered by bare file name: "msyh.ttc" becomes
        // "C:/Windows/Fonts/msyh.ttc".
        if (QFileInfo(file).isRelative())
            file = folder + QLatin1Char('/') + file;
        fonts.append({ QString::fromWCharArray(name, int(nameLength)), file });
    }
    RegCloseKey(key);
}

// Every installed font file, those whose registered name holds the family first.
QStringList candidateFiles(const QString &family)
{
    QVector<RegisteredFont> registered;
    // The user's own fonts are listed first, so within each group they are tried before the
    // system's.
    readRegistered(HKEY_CURRENT_USER, registered);
    readRegistered(HKEY_LOCAL_MACHINE, registered);
    QStringList named;
    QStringList others;
    QSet<QString> seen;
    const auto add = [&](const QString &file, bool first) {
        // Windows paths ignore case, so a file both registered and found in the folder is tried
        // once.
        const QString key = file.toLower();
        if (seen.contains(key))
            return;
        seen.insert(key);
        (first ? named : others) << file;
    };
    for (const RegisteredFont &font : qAsConst(registered))
        add(font.file, font.name.contains(family, Qt::CaseInsensitive));
    const QDir folder(fontsFolder());
    const QStringList patterns { QStringLiteral("*.ttf"), QStringLiteral("*.ttc"),
                                 QStringLiteral("*.otf"), QStringLiteral("*.otc") };
    for (const QString &name : folder.entryList(patterns, QDir::Files))
        add(folder.filePath(name), false);
    return named + others;
}

struct Found
{
    bool found = false;
    QString file;
    int faceIndex = 0;
};

} // namespace

// An exact style ends the search at once; otherwise the first face of the family in another style
// is used. The outputs stay untouched on failure.
bool installedFontFile(const QString &family, const QString &style, QString &file, int &faceIndex)
{
    static QMutex mutex;
    static QHash<QString, Found> known;
    // Held through the whole search, so a second caller waits for the result instead of repeating
    // the work, and cached stays valid.
    const QMutexLocker locker(&mutex);
    // The null character keeps the two parts apart: "ab" with "c" and "a" with "bc" get different
    // keys.
    const QString key = family.toLower() + QChar(0) + style.toLower();
    auto cached = known.constFind(key);
    if (cached == known.constEnd()) {
        Found result;
        Found familyOnly;
        const QStringList files = candidateFiles(family);
        for (const QString &candidate : files) {
            const QVector<FileFace> faces = fileFaces(candidate);
            for (int index = 0; index < faces.size() && !result.found; ++index) {
                if (!faceFamilyNames(candidate, index).contains(family, Qt::CaseInsensitive))
                    continue;
                if (style.isEmpty() || faces.at(index).style.compare(style, Qt::CaseInsensitive) == 0)
                    result = { true, candidate, index };
                else if (!familyOnly.found)
                    familyOnly = { true, candidate, index };
            }
            if (result.found)
                break;
        }
        // A failed search is remembered too, so a font installed later is not found under the same
        // key until the process restarts.
        cached = known.insert(key, result.found ? result : familyOnly);
    }
    if (!cached->found)
        return false;
    file = cached->file;
    faceIndex = cached->faceIndex;
    return true;
}
