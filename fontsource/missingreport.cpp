// The warning text that names the characters a conversion font cannot draw itself.
#include "missingreport.h"

#include <QStringList>

namespace {

// One character and its code: "丂 U+4E02". An unpaired surrogate shows as the replacement
// character, since it cannot be displayed on its own.
QString listedCharacter(QChar ch)
{
    // A lone surrogate half is not valid text, so U+D83D is listed with the replacement character
    // but keeps its own code.
    const QString shown
        = ch.isSurrogate() ? QString(QChar(QChar::ReplacementCharacter)) : QString(ch);
    // The code is padded to at least four digits, so 'A' gives "A U+0041". toUpper() applies to
    // the digits alone; the character itself keeps its case.
    return shown + QStringLiteral(" U+")
        + QStringLiteral("%1").arg(ch.unicode(), 4, 16, QLatin1Char('0')).toUpper();
}

} // namespace

QString listedMissingCharacters(const QString &missing, int maxListed)
{
    // The bound keeps the loop inside the text: a negative maxListed lists nothing, and one above
    // the size lists everything.
    const int listed = qBound(0, maxListed, int(missing.size()));
    QStringList items;
    items.reserve(listed);
    for (int k = 0; k < listed; ++k)
        items.append(listedCharacter(missing.at(k)));
    return items.join(QStringLiteral(", "));
}

QString missingCharactersReport(const QString &missing, int maxListed)
{
    if (missing.isEmpty())
        return QString();
    const int count = missing.size();
    const int listed = qBound(0, maxListed, count);
    const QString items = listedMissingCharacters(missing, listed);

    QString report
        = QStringLiteral("所选字体缺少%1个字符，它们将以其他字体或方框绘制/"
                         "The selected font lacks %1 %2; they are drawn with another "
                         "font or as boxes:")
              .arg(count)
              .arg(count == 1 ? QStringLiteral("character") : QStringLiteral("characters"));
    if (!items.isEmpty())
        report += QLatin1Char('\n') + items;
    if (listed < count)
        report += QStringLiteral("\n……另有%1个/… and %1 more").arg(count - listed);
    return report;
}
