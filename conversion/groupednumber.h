// Numbers as the English texts of the generated files, the preview and the window's title show
// them, whatever the system's locale.
#pragma once

#include <QLocale>
#include <QString>

// 1234567 as "1,234,567", -1234 as "-1,234", 123 as "123".
inline QString groupedNumber(qint64 value)
{
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(value);
}
