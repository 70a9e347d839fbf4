// The table of built-in character sets over the generated lists.
#include "charsets.h"

#include "charsetlists.h"

// Keeps one table of character sets that a lookup by name and the help text both read. Each entry
// holds a pointer to the function that yields its characters, not the characters, so building or
// searching the table generates no list. The table is built on the first call and lives until the
// program ends, which keeps references and pointers into it valid.
const QVector<BuiltInCharset> &builtInCharsets()
{
    static const QVector<BuiltInCharset> sets = {
        { QStringLiteral("gb2312-symbols"), QStringLiteral("GB 2312 标点符号与全角字符 (682)"),
            QStringLiteral(
                "GB 2312 rows 0xA1-0xA9: Chinese punctuation, symbols, full-width forms"),
            gb2312Symbols },
        { QStringLiteral("gb2312-hanzi1"), QStringLiteral("GB 2312 一级汉字 (3755)"),
            QStringLiteral("GB 2312 level-1 hanzi (Simplified Chinese)"), gb2312Hanzi1 },
        { QStringLiteral("gb2312-hanzi"), QStringLiteral("GB 2312 一二级汉字 (6763)"),
            QStringLiteral("GB 2312 level-1 and level-2 hanzi, the list of \"加入常用汉字\""),
            gb2312Hanzi },
        // The 16-bit tables cannot hold the characters above U+FFFF: 3 of level 2 and 193 of
        // level 3 are left out, and the texts say so.
        { QStringLiteral("tgh-1"), QStringLiteral("通用规范汉字 一级 (3500)"),
            QStringLiteral("通用规范汉字表 (General Standard Chinese Characters, 2013), level 1, "
                           "in the standard's order"),
            tghHanzi1 },
        { QStringLiteral("tgh-2"),
            QStringLiteral("通用规范汉字 一二级 (6497，不含3个超出U+FFFF的字)"),
            QStringLiteral("通用规范汉字表, levels 1-2, without the 3 of 6500 above U+FFFF"),
            tghHanzi2 },
        { QStringLiteral("tgh-3"),
            QStringLiteral("通用规范汉字 全部 (7909，不含196个超出U+FFFF的字)"),
            QStringLiteral("通用规范汉字表, levels 1-3, without the 196 of 8105 above U+FFFF"),
            tghHanzi3 },
        { QStringLiteral("big5-hanzi1"), QStringLiteral("Big5 常用字 (5401)"),
            QStringLiteral("Big5 level-1 hanzi (Traditional Chinese)"), big5Hanzi1 },
        { QStringLiteral("jisx0208"), QStringLiteral("JIS X 0208 日文 (6879)"),
            QStringLiteral("JIS X 0208: symbols, kana and the 6355 kanji of levels 1 and 2"),
            jisX0208 },
        { QStringLiteral("ksx1001-hangul"), QStringLiteral("KS X 1001 韩文 (2350)"),
            QStringLiteral("KS X 1001 Hangul syllables (Korean)"), ksX1001Hangul },
    };
    return sets;
}

// Blanks around the name and its letter case don't matter, but the rest must match in full: "
// TGH-1 " finds tgh-1, while "tgh" or an empty name gives null.
const BuiltInCharset *builtInCharset(const QString &name)
{
    // The loop variable has to stay a reference: the address returned is that of the table's own
    // element, and a copy would be gone on return.
    for (const BuiltInCharset &set : builtInCharsets()) {
        if (set.name.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return &set;
    }
    return nullptr;
}

// Calls every set's function to count its units, so the numbers follow the lists themselves rather
// than the menu texts.
QString builtInCharsetHelp()
{
    QString text;
    // Names are padded on the right to 16 and counts on the left to 4, so 682 lines up with 6763.
    // Each arg() fills the lowest placeholder left, so a name must not contain one such as %2.
    for (const BuiltInCharset &set : builtInCharsets())
        text += QStringLiteral("%1  %2 characters: %3\n")
                    .arg(set.name, -16)
                    .arg(set.characters().size(), 4)
                    .arg(set.description);
    return text;
}
