// Writing the rule of a dependency file.
#include "depfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace {

QString absoluteClean(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// The name as a rule holds it: with '/' between folders (a backslash separates them on Windows,
// whose make and Ninja read '/' as well), in the bytes the system's file calls take.
QByteArray escaped(const QString &path)
{
    QByteArray out;
    for (const char byte : QFile::encodeName(QDir::fromNativeSeparators(path))) {
        if (byte == ' ' || byte == '#')
            out += '\\';
        else if (byte == '$')
            out += '$';
        out += byte;
    }
    return out;
}

} // namespace

QString dependencyNameProblem(const QString &given)
{
    const QString path = QDir::fromNativeSeparators(given);
    if (QFile::decodeName(QFile::encodeName(path)) != path)
        return QStringLiteral("a character the system's encoding of file names cannot spell");
    for (int i = 0; i < path.size(); ++i) {
        const QChar c = path.at(i);
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return c == QLatin1Char('\n') || c == QLatin1Char('\r')
                ? QStringLiteral("a line break")
                : QStringLiteral("the control character U+%1")
                      .arg(QString::number(c.unicode(), 16).toUpper().rightJustified(4, QLatin1Char('0')));
        const bool driveLetter = c == QLatin1Char(':') && i == 1 && path.at(0).isLetter()
            && path.size() > 2 && (path.at(2) == QLatin1Char('/') || path.at(2) == QLatin1Char('\\'));
        if (driveLetter)
            continue;
        if (QStringLiteral("\\:;%|").contains(c))
            return QStringLiteral("'%1'").arg(c);
    }
    return QString();
}

QByteArray dependencyRule(const QStringList &targets, const QStringList &inputs, QString *problem)
{
    // The targets on the first line, then one input a line, each line continued with a backslash.
    QByteArray rule;
    // Each path after a separator; the first target without one.
    const auto append = [&](const QStringList &paths, const char *separator, bool first) {
        QSet<QString> seen;
        for (const QString &path : paths) {
            const QString clean = absoluteClean(path);
            if (seen.contains(clean))
                continue;
            seen.insert(clean);
            const QString why = dependencyNameProblem(path);
            if (!why.isEmpty()) {
                if (problem)
                    *problem = QStringLiteral("\"%1\" cannot be named in a dependency file: it "
                                              "holds %2; rename it or keep it out of what the "
                                              "conversion reads")
                                   .arg(QDir::toNativeSeparators(path), why);
                return false;
            }
            if (!first)
                rule += separator;
            first = false;
            rule += escaped(path);
        }
        return true;
    };
    if (!append(targets, " ", true))
        return QByteArray();
    rule += ':';
    if (!append(inputs, " \\\n  ", false))
        return QByteArray();
    rule += '\n';
    if (problem)
        problem->clear();
    return rule;
}
