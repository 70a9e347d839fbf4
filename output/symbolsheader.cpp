// Writing the icons' macro header.
#include "symbolsheader.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace {

// The header's first line: these around the font's name.
const char FirstLineStart[] = "/* The icons of the font ";
// isGeneratedSymbolsHeader() looks for these same texts, so a change to either makes headers
// already on disk unrecognized.
const char FirstLineEnd[] = ": the UTF-8 text of each private-use character it holds. */";

QString hexCode(uint code)
{
    return QStringLiteral("%1").arg(code, 4, 16, QLatin1Char('0')).toUpper();
}

// The UTF-8 bytes of a code as C escapes.
QString utf8Escapes(uint code)
{
    const QByteArray bytes = QString::fromUcs4(&code, 1).toUtf8();
    QString out;
    // U+F015 is the bytes EF 80 95 and gives \xEF\x80\x95. The cast to uchar keeps bytes from 0x80
    // up from turning negative where char is signed.
    for (const char byte : bytes)
        out += QStringLiteral("\\x") + QStringLiteral("%1").arg(uchar(byte), 2, 16, QLatin1Char('0')).toUpper();
    return out;
}

} // namespace

bool isPrivateUseCode(uint code)
{
    return code >= 0xe000 && code <= 0xf8ff;
}

QString symbolNamePart(const QString &glyphName)
{
    // Anchored at both ends, so only a whole name is dismissed: glyph12 is, glyph12-home is not.
    static const QRegularExpression meaningless(QStringLiteral(
        "^(\\.notdef|\\.null|nonmarkingreturn|uni[0-9A-Fa-f]{4,}|u[0-9A-Fa-f]{4,6}|glyph[0-9]+|"
        "g[0-9]+|cid[0-9]+|_?[0-9]+)$"));
    if (glyphName.isEmpty() || meaningless.match(glyphName).hasMatch())
        return QString();
    QString part;
    bool hasLetter = false;
    for (QChar ch : glyphName) {
        // isLetter() alone would accept letters such as é; the bound at 0x80 turns them into
        // underscores. For example, arrow-left becomes ARROW_LEFT.
        const bool letter = ch.unicode() < 0x80 && ch.isLetter();
        hasLetter = hasLetter || letter;
        part += letter || (ch.unicode() < 0x80 && ch.isDigit()) ? ch.toUpper() : QLatin1Char('_');
    }
    return hasLetter ? part : QString();
}

QString symbolsHeaderText(const QString &fontName, QVector<SymbolEntry> entries)
{
    // Stable, so among entries with the same code the one given first stays first, and its name is
    // the one kept below. The list is a copy; the caller's order does not change.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const SymbolEntry &a, const SymbolEntry &b) { return a.code < b.code; });
    const QString guard = fontName + QStringLiteral("_SYMBOLS_H");
    QString text = QStringLiteral("%1%2%3\n").arg(QLatin1String(FirstLineStart), fontName,
                                                 QLatin1String(FirstLineEnd));
    text += QStringLiteral("#ifndef ") + guard + QStringLiteral("\n#define ") + guard
            + QStringLiteral("\n\n");
    QSet<QString> taken;
    QSet<uint> seen;
    for (const SymbolEntry &entry : qAsConst(entries)) {
        if (!isPrivateUseCode(entry.code) || seen.contains(entry.code))
            continue;
        seen.insert(entry.code);
        QString part = symbolNamePart(entry.glyphName);
        if (part.isEmpty())
            part = hexCode(entry.code);
        QString name = fontName + QStringLiteral("_SYM_") + part;
        // Tests each candidate rather than counting uses, because a glyph's own name may already
        // end in a number: home, home_2, home in order of code give HOME, HOME_2, HOME_3.
        for (int n = 2; taken.contains(name); ++n)
            name = fontName + QStringLiteral("_SYM_") + part + QLatin1Char('_') + QString::number(n);
        taken.insert(name);
        text += QStringLiteral("#define ") + name + QStringLiteral(" \"") + utf8Escapes(entry.code)
                + QStringLiteral("\" /* U+") + hexCode(entry.code) + QStringLiteral(" */\n");
    }
    text += QStringLiteral("\n#endif /* ") + guard + QStringLiteral(" */\n");
    return text;
}

QString symbolsHeaderFileName(const QString &fontName)
{
    return fontName + QStringLiteral("_symbols.h");
}

bool isGeneratedSymbolsHeader(const QString &path)
{
    QFile file(path);
    // Checking isFile() first avoids opening a pipe, which could block.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return false;
    // The limit keeps a large file without line ends from being read whole.
    QByteArray line = file.readLine(4096);
    if (line.endsWith('\n'))
        line.chop(1);
    // Taken off after the line feed, so a header whose line ends became CRLF is still recognized.
    if (line.endsWith('\r'))
        line.chop(1);
    if (!line.startsWith(FirstLineStart) || !line.endsWith(FirstLineEnd))
        return false;
    // sizeof counts the terminating zero of each text, hence the two subtractions of 1; what
    // remains is the font name between them.
    const QByteArray name = line.mid(int(sizeof FirstLineStart) - 1,
                                     line.size() - int(sizeof FirstLineStart - 1 + sizeof FirstLineEnd - 1));
    return !name.isEmpty() && !name.contains(' ');
}
