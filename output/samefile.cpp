// Outputs compared with inputs by device and inode, or by resolved path where a file is missing.
#include "samefile.h"

#include "charcollector.h"
#include "fileidentity.h"
#include "printabletext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Bounds followLinks() where links point at each other in a loop; after 64 steps the path reached
// so far is taken as it stands.
constexpr int MaxLinkDepth = 64;

// The path with the links of its last part followed, as far as they lead.
QString followLinks(const QString &path)
{
    QFileInfo info(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    // A relative target counts from the folder that holds the link, not from the working
    // directory; an absolute one passes through absoluteFilePath() unchanged. A link whose target
    // is missing is followed too, since a write through it would create that target.
    for (int depth = 0; depth < MaxLinkDepth && info.isSymLink(); ++depth)
        info = QFileInfo(QDir::cleanPath(info.absoluteDir().absoluteFilePath(info.symLinkTarget())));
    return info.absoluteFilePath();
}

// The path with the links of its longest existing part resolved; the missing rest is appended.
QString resolvedExistingPart(const QString &absolute)
{
    QString existing = QDir::cleanPath(absolute);
    QStringList missing;
    // Climbs until something exists: with only /a present, /a/x/y.c leaves existing at /a and
    // missing as x, y.c. At the root the parent is the path itself, which ends the climb even if
    // the root does not exist.
    while (!QFileInfo::exists(existing)) {
        const QFileInfo info(existing);
        const QString parent = info.absolutePath();
        if (parent == existing)
            break;
        missing.prepend(info.fileName());
        existing = parent;
    }
    QString resolved = QFileInfo(existing).canonicalFilePath();
    // canonicalFilePath() is empty for a path that does not exist, as after the break above.
    if (resolved.isEmpty())
        resolved = existing;
    for (const QString &part : qAsConst(missing))
        resolved = QDir::cleanPath(resolved + QLatin1Char('/') + part);
    return resolved;
}

// The path as the user gave it, with only its folder resolved: a link inside a searched folder
// is read by the search under its own name.
QString folderResolved(const QString &path)
{
    const QFileInfo info(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    // The last part stays unresolved: where /in links to /src, /in/a.c becomes /src/a.c even if
    // a.c is itself a link.
    return QDir::cleanPath(resolvedExistingPart(info.absolutePath()) + QLatin1Char('/')
                           + info.fileName());
}

// Whether the search through the folder at root reads the file at path; both resolved.
bool searchReads(const QString &root, const QString &path)
{
    // The closing slash keeps /src from matching /src2/a.c; a root folder already ends in one.
    const QString prefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    if (!path.startsWith(prefix, fileNameCase()))
        return false;
    const QStringList parts = path.mid(prefix.size()).split(QLatin1Char('/'));
    // Stops before the last part, which is the file name. Only folders below root are tested, so
    // root's own name never excludes a file.
    for (int k = 0; k + 1 < parts.size(); ++k) {
        if (isSkippedFolderName(parts.at(k)))
            return false;
    }
    const QString &name = parts.last();
    return !name.startsWith(QLatin1Char('.')) && isSearchedFileName(name);
}

QString quotedPath(const QString &path)
{
    return quoted(QDir::toNativeSeparators(path));
}

} // namespace

QString resolvedPath(const QString &path)
{
    return resolvedExistingPart(followLinks(path));
}

bool isSameFile(const QString &a, const QString &b)
{
    const std::optional<FileIdentity> first = fileIdentity(a);
    const std::optional<FileIdentity> second = first ? fileIdentity(b) : std::nullopt;
    // Identities decide only when both were obtained; otherwise the resolved paths are compared,
    // which also covers two names for a file not yet created.
    if (first && second)
        return *first == *second;
    return resolvedPath(a).compare(resolvedPath(b), fileNameCase()) == 0;
}

bool folderSearchReads(const QString &folder, const QString &path)
{
    const QString root = resolvedPath(folder);
    // The first test catches a link lying in the folder, the second a path elsewhere whose links
    // end in the folder; either one is enough.
    return searchReads(root, folderResolved(path)) || searchReads(root, resolvedPath(path));
}

QString OutputClash::english() const
{
    if (inFolder)
        return QStringLiteral("%1 lies in %2 %3, whose search would read it")
            .arg(quotedPath(output.path), other.english, quotedPath(other.path));
    // All texts go in through one arg() call, so a path that itself contains %1 is not substituted
    // again.
    return QStringLiteral("%1 is the same file as %2 %3")
        .arg(quotedPath(output.path), other.english, quotedPath(other.path));
}

QString OutputClash::chinese() const
{
    if (inFolder)
        return QStringLiteral("%1位于%2%3中，读取该文件夹时会读入它")
            .arg(quotedPath(output.path), other.chinese, quotedPath(other.path));
    return QStringLiteral("%1与%2%3是同一个文件")
        .arg(quotedPath(output.path), other.chinese, quotedPath(other.path));
}

std::optional<OutputClash> findOutputClash(const QVector<NamedPath> &outputs,
                                           const QVector<NamedPath> &inputs)
{
    for (int k = 0; k < outputs.size(); ++k) {
        const NamedPath &output = outputs.at(k);
        if (output.path.isEmpty())
            continue;
        // Inputs are checked before earlier outputs, so a clash with an input is the one reported
        // when an output has both.
        for (const NamedPath &input : inputs) {
            if (input.path.isEmpty())
                continue;
            switch (input.kind) {
            case NamedPath::Kind::File:
                if (isSameFile(output.path, input.path))
                    return OutputClash { output, input, false };
                break;
            case NamedPath::Kind::FolderRead:
                // A search already done cannot have read a file that does not exist yet. The break
                // leaves the switch only, and the next input follows.
                if (!QFileInfo::exists(output.path))
                    break;
                Q_FALLTHROUGH();
            case NamedPath::Kind::Folder:
                if (QFileInfo(input.path).isDir() && folderSearchReads(input.path, output.path))
                    return OutputClash { output, input, true };
                // A path that is no folder, or does not exist, is compared as a single file.
                if (!QFileInfo(input.path).isDir() && isSameFile(output.path, input.path))
                    return OutputClash { output, input, false };
                break;
            }
        }
        // Looking only at earlier outputs compares each pair once and never an output with itself;
        // the later one is reported as the output, the earlier as the other.
        for (int j = 0; j < k; ++j) {
            if (!outputs.at(j).path.isEmpty() && isSameFile(output.path, outputs.at(j).path))
                return OutputClash { output, outputs.at(j), false };
        }
    }
    return std::nullopt;
}
