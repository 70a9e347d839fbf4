// The built-in character sets by name, for the window's "加入字符集" menu and --charset.
#pragma once

#include <QString>
#include <QVector>

struct BuiltInCharset
{
    QString name;        // for --charset, e.g. "gb2312-symbols"
    QString menuText;    // the menu item's text
    QString description; // one line in English for --charset help
    QString (*characters)();
};

// In menu order.
const QVector<BuiltInCharset> &builtInCharsets();

// The set of that name, or null.
const BuiltInCharset *builtInCharset(const QString &name);

// The lines --charset help prints: each name, its count and what it holds.
QString builtInCharsetHelp();
