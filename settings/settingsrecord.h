// The settings kept between runs ("./config.ini"): the record, its JSON form and the file.
#pragma once

#include "fontsources.h"

#include <QByteArray>
#include <QString>
#include <QVector>

// The font family of a first start, of the input box and of the preview label.
inline QString defaultFontFamily()
{
    return QStringLiteral("微软雅黑");
}

// The DPI at which a settings file's point sizes become pixels when it holds no "Dpi": 12 pt is
// 16 px, as on a standard screen.
constexpr int DefaultDpi = 96;

// Field names are the keys of the settings file. The values here are those of a first start;
// setFallbackSettings() gives those of a file that cannot be read (a glyph height of 999, the
// font's own, instead of 24).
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
    QString FontFamily = defaultFontFamily();
    QString FontStyle = QStringLiteral("Regular");
    int FontPoint = 12;
    // The DPI at which the window and the command line turn the point sizes into pixels, whatever
    // the screen's; 0 when the file does not hold it, which converts at DefaultDpi. The window
    // saves the DPI it converted at.
    int Dpi = 0;
    // The main font's size in pixels; 0 when it is given in points (FontPoint at Dpi). Written
    // only when set.
    int FontPixel = 0;
    // The preview window's own state. PreviewZoom stays 0 until the preview has been opened, and
    // while it is 0 none of these keys is written, so files of users who never open it stay as
    // they were.
    bool PreviewOpen = false;
    QString PreviewGeometry; // the window's geometry (QWidget::saveGeometry) in base64
    // The forms' DPI that geometry was saved at (formDpi()), so that another DPI opens the
    // preview at the same size for its texts; 0 when the file does not hold it.
    int PreviewDpi = 0;
    QString PreviewText;     // the sample text; empty: taken from the input box when it opens
    int PreviewZoom = 0;     // 1 to 8
    int PreviewColors = 0;   // 0: white ink on black, 1: black ink on white
    // The main font's file when it was loaded from one rather than installed ("从文件加载字体...");
    // empty otherwise. Written only when set.
    QString FontFile;
    // The extra source fonts in their order ("字体来源..."); written only when there are any.
    QVector<FontSource> FontSources;
    // The glyph edits file: relative to the settings file's folder when it lies inside it
    // (glyphEditsSettingsValue), else absolute; empty without edits. Written only when set.
    QString GlyphEdits;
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

// The whole record as indented JSON with sorted keys; "Dpi" only when it is set, the preview's
// keys only once it has been opened (PreviewZoom above 0), "FontFile" and "FontSources" only when
// they hold something.
QByteArray serializeSettings(const SettingsRecord &record);

// The largest settings file that is read; a larger one reads as unreadable.
constexpr qint64 MaxSettingsFileSize = 16 * 1024 * 1024;

// The bytes of a settings file. Only a regular file is read: a pipe or a device would block the
// reading for ever. Returns false with the reason in problem (English, lower case) when the path
// is missing, not a regular file, larger than MaxSettingsFileSize or cannot be read.
bool readSettingsBytes(const QString &path, QByteArray &bytes, QString *problem = nullptr);

// File layer: a missing or unreadable file parses as invalid. Saving writes the file whole or not
// at all and reports nothing but its success.
SettingsParse loadSettingsFile(const QString &path, SettingsRecord &record);
bool saveSettingsFile(const QString &path, const SettingsRecord &record);

// True when a load that parsed as given left bytes in the file that were not taken as settings
// (not JSON, not an object, too large), which a save must not overwrite before they are kept.
bool settingsFileHoldsUnreadBytes(const QString &path, SettingsParse parsed);
// Keeps the file's bytes whole as path + ".bak", replacing an older copy. True once they are kept
// or when there is no regular file to keep.
bool backUpSettingsFile(const QString &path);

extern const QString settingsFileName;   // "./config.ini"
extern const QString settingsBackupSuffix; // ".bak"
