// The warning texts that name what a conversion could not draw as asked.
#include "missingreport.h"

#include <QDir>
#include <QFontDatabase>
#include <QFontInfo>
#include <QRawFont>
#include <QSet>
#include <QStringList>

namespace {

// One character and its code: "丂 U+4E02". An unpaired surrogate shows as the replacement
// character, since it cannot be displayed on its own.
QString listedCharacter(QChar ch)
{
    const QString shown
        = ch.isSurrogate() ? QString(QChar(QChar::ReplacementCharacter)) : QString(ch);
    // The width of 4 pads with zeros, so 'A' becomes U+0041. Only the digits go through toUpper.
    return shown + QStringLiteral(" U+")
        + QStringLiteral("%1").arg(ch.unicode(), 4, 16, QLatin1Char('0')).toUpper();
}

} // namespace

QString charactersMissingFrom(const QFont &font, const QStringRef &characters)
{
    // A QRawFont stands for one physical face, so supportsCharacter answers for that face alone,
    // without the fallback fonts that Qt merges in when it draws text.
    const QRawFont raw = QRawFont::fromFont(font);
    QString missing;
    for (QChar ch : characters) {
        // A character that occurs twice in characters is appended twice. Nothing here removes
        // duplicates, so missingCharactersReport counts occurrences.
        if (ch.category() != QChar::Other_Control && !ch.isSurrogate()
            && !raw.supportsCharacter(ch))
            missing.append(ch);
    }
    return missing;
}

QString listedMissingCharacters(const QString &missing, int maxListed)
{
    // A negative maxListed becomes 0 and gives an empty string; one above the size lists
    // everything.
    const int listed = qBound(0, maxListed, int(missing.size()));
    QStringList items;
    items.reserve(listed);
    for (int k = 0; k < listed; ++k)
        items.append(listedCharacter(missing.at(k)));
    return items.join(QStringLiteral(", "));
}

QString missingCharactersReport(const QString &missing, int maxListed, const QString &family)
{
    if (missing.isEmpty())
        return QString();
    const int count = missing.size();
    // Bounded here as well as in listedMissingCharacters because the closing line needs the
    // number: 25 missing with maxListed 20 end in "and 5 more".
    const int listed = qBound(0, maxListed, count);
    const QString items = listedMissingCharacters(missing, listed);

    const QString characters
        = count == 1 ? QStringLiteral("character") : QStringLiteral("characters");
    // Each place marker that stands in both the Chinese and the English half is filled by one
    // argument. The family goes in through the arg overload that takes all strings at once, so a
    // "%2" inside a family name is not taken for a marker.
    QString report = family.isEmpty()
        ? QStringLiteral("所选字体缺少%1个字符，它们将以其他字体或方框绘制/"
                         "The selected font lacks %1 %2; they are drawn with another "
                         "font or as boxes:")
              .arg(count)
              .arg(characters)
        : QStringLiteral("字体“%1”缺少%2个字符，它们将以其他字体或方框绘制/"
                         "The font \"%1\" lacks %2 %3; they are drawn with another "
                         "font or as boxes:")
              .arg(family, QString::number(count), characters);
    if (!items.isEmpty())
        report += QLatin1Char('\n') + items;
    if (listed < count)
        report += QStringLiteral("\n……另有%1个/… and %1 more").arg(count - listed);
    return report;
}

QString substitutedFamily(const QFont &font)
{
    // QFontInfo tells the family that the request resolved to, where font.family() only repeats
    // what was asked for.
    const QString used = QFontInfo(font).family();
    // Either test is enough to call the family present. The second covers a family that is
    // installed but that QFontInfo reports under another name.
    if (used.compare(font.family(), Qt::CaseInsensitive) == 0
        || QFontDatabase().hasFamily(font.family()))
        return QString();
    return used;
}

QString substitutionReport(const QString &requested, const QString &used)
{
    return QStringLiteral("所选字体“%1”未安装，转换使用的是“%2”/The font family \"%1\" is not "
                          "installed; \"%2\" is used instead")
        .arg(requested, used);
}

QVector<uint> charactersAboveBmp(const QString &text)
{
    QVector<uint> codes;
    // The set only answers whether a code was seen; the vector keeps the order of first
    // appearance.
    QSet<uint> seen;
    for (int i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (!ch.isSurrogate())
            continue;
        uint code = ch.unicode();
        // The ++i consumes the low half together with the high one, so D83D DE00 gives the single
        // code 1F600. A high half at the end of the text, or before anything but a low half, keeps
        // its own code, as does a low half met alone.
        if (ch.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            code = QChar::surrogateToUcs4(ch, text.at(++i));
        if (!seen.contains(code)) {
            seen.insert(code);
            codes.append(code);
        }
    }
    return codes;
}

QString listedCharactersAboveBmp(const QVector<uint> &codes, int maxListed)
{
    const auto hex = [](uint code) {
        return QStringLiteral("U+") + QStringLiteral("%1").arg(code, 4, 16, QLatin1Char('0')).toUpper();
    };
    const int listed = qBound(0, maxListed, int(codes.size()));
    QStringList items;
    for (int k = 0; k < listed; ++k) {
        const uint code = codes.at(k);
        // charactersAboveBmp yields only codes above U+FFFF and lone halves, so a code that needs
        // no surrogates is a lone half here.
        if (QChar::requiresSurrogates(code)) {
            items.append(QString::fromUcs4(&code, 1) + QLatin1Char(' ') + hex(code)
                         + QStringLiteral(" (") + hex(QChar::highSurrogate(code))
                         + QLatin1Char(' ') + hex(QChar::lowSurrogate(code)) + QLatin1Char(')'));
        } else {
            items.append(QString(QChar(QChar::ReplacementCharacter)) + QLatin1Char(' ') + hex(code)
                         + QStringLiteral(" (unpaired half)"));
        }
    }
    return items.join(QStringLiteral(", "));
}

QString charactersAboveBmpReport(const QVector<uint> &codes, int maxListed)
{
    if (codes.isEmpty())
        return QString();
    const int count = codes.size();
    const int listed = qBound(0, maxListed, count);
    QString report
        = QStringLiteral("%1个字符超出U+FFFF：16位的表把每个字符存为两个半字（代理项），"
                         "按码位查找字符的固件找不到它们/%1 %2 above U+FFFF: the 16-bit tables "
                         "store each as two halves (surrogates), which a firmware looking a "
                         "character up by its code point will not find:")
              .arg(count)
              .arg(count == 1 ? QStringLiteral("character") : QStringLiteral("characters"));
    report += QLatin1Char('\n') + listedCharactersAboveBmp(codes, listed);
    if (listed < count)
        report += QStringLiteral("\n……另有%1个/… and %1 more").arg(count - listed);
    return report;
}

QString cutGlyphsReport(const ConversionRequest &request, const ConversionResult &result,
                        bool english)
{
    if (result.cutGlyphs <= 0)
        return QString();
    QString listed;
    // cutCharacters may hold fewer entries than cutGlyphs counts; the ", ..." added after the loop
    // marks the difference.
    for (const QChar ch : result.cutCharacters) {
        if (!listed.isEmpty())
            listed += QStringLiteral(", ");
        // Borrowed for its format: a string of one character gives one "X U+0058" item without a
        // separator.
        listed += listedMissingCharacters(QString(ch), 1);
    }
    if (result.cutGlyphs > result.cutCharacters.size())
        listed += QStringLiteral(", ...");
    const QString glyphs = result.cutGlyphs == 1 ? QStringLiteral("glyph") : QStringLiteral("glyphs");
    const QString englishText = QStringLiteral("the glyph height %1 (vertical offset %2) cuts the "
                                               "ink of %3 %4: %5")
                                    .arg(QString::number(request.glyphHeight),
                                         QString::number(request.vOffset),
                                         QString::number(result.cutGlyphs), glyphs, listed);
    if (english)
        return englishText;
    // The markers are numbered differently from the English text above: here %4 is the list and %5
    // the noun, so the arguments are passed in another order.
    return QStringLiteral("字模高度%1（垂直偏移%2）裁掉了%3个字形的部分笔画：%4/The glyph height "
                          "%1 (vertical offset %2) cuts the ink of %3 %5: %4")
        .arg(QString::number(request.glyphHeight), QString::number(request.vOffset),
             QString::number(result.cutGlyphs), listed, glyphs);
}

QString glyphEditsNotAppliedReport(const QString &file, const QString &why)
{
    return QStringLiteral("字模编辑未应用/Glyph edits not applied: %1: %2")
        .arg(QDir::toNativeSeparators(file), why);
}

QString conversionNotice(const ConversionRequest &request, const ConversionResult &result)
{
    // The order of the steps below is the order of the paragraphs. Each is added only when it has
    // text, so no blank paragraphs arise and an empty result means there is nothing to say.
    QStringList paragraphs = result.sourceProblems;
    // Empty when the requested family is present. It is also handed to the missing characters'
    // report, which then names the substitute, the font that really lacks them, instead of "the
    // selected font".
    const QString used = substitutedFamily(request.font);
    if (!used.isEmpty())
        paragraphs << substitutionReport(request.font.family(), used);
    if (!result.missingCharacters.isEmpty())
        paragraphs << missingCharactersReport(result.missingCharacters, 20, used);
    const QString aboveBmp = charactersAboveBmpReport(charactersAboveBmp(request.text));
    if (!aboveBmp.isEmpty())
        paragraphs << aboveBmp;
    const QString cut = cutGlyphsReport(request, result);
    if (!cut.isEmpty())
        paragraphs << cut;
    // The reason decides, not the file name: a request may name an edits file whose edits did
    // apply.
    if (!result.glyphEditsNotApplied.isEmpty())
        paragraphs << glyphEditsNotAppliedReport(request.glyphEditsFile, result.glyphEditsNotApplied);
    return paragraphs.join(QStringLiteral("\n\n"));
}
