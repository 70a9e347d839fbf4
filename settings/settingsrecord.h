// The settings kept between runs ("./config.ini"): the record, its JSON form and the file.
#pragma once

#include <QByteArray>
#include <QString>

// Field names are the keys of the settings file.
struct SettingsRecord
{
    QString IncText;
    QString FunText;
    QString DirText;
    int FunSel = 0;
    int Bpp = 0;
    int FontVS = 0;
    int FontHeight = 24;
    int Code = 0;
    int Type = 0;
    bool Ansi = true;
    QString FontName = QStringLiteral("myFont");
    QString FontFamily = QStringLiteral("微软雅黑");
    QString FontStyle = QStringLiteral("Regular");
    int FontPoint = 12;
};

enum class SettingsParse {
    Object,  // an object: each valid key was taken
    Array,   // valid JSON but an array: nothing changed
    Invalid, // not a JSON document: the fallback values were set
};

// Applies the bytes of a settings file to the record. A key that is missing or holds another
// JSON type leaves its field as it was; numbers are rounded (halves upward) and kept within the
// 32-bit range; "FontPoint" takes whole numbers only (anything else gives 0).
SettingsParse parseSettings(const QByteArray &bytes, SettingsRecord &record);

// The values a missing or unreadable settings file leaves; the three font fields stay.
void setFallbackSettings(SettingsRecord &record);

// The whole record as indented JSON with sorted keys.
QByteArray serializeSettings(const SettingsRecord &record);

// File layer: a missing or unreadable file parses as invalid. Saving writes the file whole or not
// at all and reports nothing but its success.
SettingsParse loadSettingsFile(const QString &path, SettingsRecord &record);
bool saveSettingsFile(const QString &path, const SettingsRecord &record);

extern const QString settingsFileName; // "./config.ini"
