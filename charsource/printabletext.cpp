// The texts of messages and of values.
#include "printabletext.h"

// Makes text fit for one-line messages and reads bounded whole numbers from it. printableText asks
// hasControlCharacter about one character at a time to choose between an escape and the character
// itself.
bool hasControlCharacter(const QString &text)
{
    for (QChar ch : text) {
        if (ch.category() == QChar::Other_Control || ch.category() == QChar::Separator_Line
            || ch.category() == QChar::Separator_Paragraph)
            return true;
    }
    return false;
}

QString printableText(const QString &text, int maxLength)
{
    QString shown;
    for (int i = 0; i < text.size(); ++i) {
        // The limit counts units already produced, escapes included, and is tested before each
        // character, so an escape can overshoot it: with maxLength 4, "abc" plus a line feed gives
        // 5 units.
        if (shown.size() >= maxLength) {
            shown += QStringLiteral("…");
            break;
        }
        const QChar ch = text.at(i);
        switch (ch.unicode()) {
        case '\n':
            shown += QStringLiteral("\\n");
            continue;
        case '\r':
            shown += QStringLiteral("\\r");
            continue;
        case '\t':
            shown += QStringLiteral("\\t");
            continue;
        default:
            break;
        }
        // U+007F becomes \x7f, while U+0085 and U+2028 take the four-digit form.
        if (ch.unicode() < 0x80 && hasControlCharacter(QString(ch)))
            shown += QStringLiteral("\\x%1").arg(ch.unicode(), 2, 16, QLatin1Char('0'));
        else if (hasControlCharacter(QString(ch)))
            shown += QStringLiteral("\\u%1").arg(ch.unicode(), 4, 16, QLatin1Char('0'));
        else
            shown += ch;
    }
    return shown;
}

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

std::optional<int> integerIn(const QString &text, int low, int high)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    // A failed toInt, as on empty or overflowing text, yields 0, which may lie within low..high,
    // so ok is tested too.
    if (!ok || value < low || value > high)
        return std::nullopt;
    return value;
}
