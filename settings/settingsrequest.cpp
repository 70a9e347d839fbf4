// The request a settings record makes.
#include "settingsrequest.h"

#include "fonttype.h"
#include "coverage.h"

#include <QDir>
#include <QFileInfo>

// The record's own font fields are not read here: the caller has already put them into font, and a
// record whose fields and font disagree is converted with font.
ConversionRequest conversionRequestFor(
    const SettingsRecord &record, const QString &text, const QFont &font)
{
    ConversionRequest request;
    request.text = text;
    request.includeAscii = record.Ansi;
    request.fontName = record.FontName;
    request.font = font;
    request.dpi = record.Dpi > 0 ? record.Dpi : DefaultDpi;
    request.bppIndex = record.Bpp;
    request.glyphHeight = record.FontHeight;
    request.vOffset = record.FontVS;
    request.coverage = coverageForMode(record.FunSel);
    // fontTypeInfo() gives null for a number that no type has, such as one typed into the file by
    // hand, and the table's first type stands in.
    request.type = fontTypeInfo(FontType(record.Type)) ? FontType(record.Type)
                                                      : fontTypes().front()->type;
    request.incText = record.IncText;
    request.funText = record.FunText;
    request.fontFile = record.FontFile;
    request.sources = record.FontSources;
    return request;
}

QString glyphEditsSettingsValue(const QString &editsPath, const QString &settingsPath)
{
    if (editsPath.isEmpty())
        return QString();
    // Both paths are made absolute first, so that relative ones compare from the same working
    // directory.
    const QString absolute = QDir::cleanPath(QFileInfo(editsPath).absoluteFilePath());
    const QDir folder(QFileInfo(settingsPath).absolutePath());
    const QString relative = folder.relativeFilePath(absolute);
    // With the settings in /p, /p/e/x gives "e/x", while /q/x gives "../q/x" and stays absolute.
    // On Windows another drive has no relative form.
    if (!relative.startsWith(QLatin1String("../")) && relative != QLatin1String("..")
        && !QDir::isAbsolutePath(relative))
        return relative;
    return absolute;
}

QString glyphEditsPathOf(const QString &value, const QString &settingsPath)
{
    if (value.isEmpty() || QDir::isAbsolutePath(value))
        return value;
    return QDir::cleanPath(QFileInfo(settingsPath).absoluteDir().filePath(value));
}
