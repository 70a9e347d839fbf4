// Settings: tolerant JSON reader, indented writer and the atomic file layer.
#include "settingsrecord.h"

#include "conversion.h"
#include "wholefile.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <cmath>
#include <limits>

// Relative to the working folder of the process, so changing that folder changes which file is
// meant. The content is JSON in spite of the ending.
const QString settingsFileName = QStringLiteral("./config.ini");
const QString settingsBackupSuffix = QStringLiteral(".bak");

namespace {

// Nearest integer with halves upward, kept within the int range.
int roundedInt(double value, int previous)
{
    // NaN and the infinities have no nearest integer, so the field keeps its previous value.
    if (!std::isfinite(value))
        return previous;
    // 2.5 gives 3 and -2.5 gives -2, where std::round() would give -3.
    const double rounded = std::floor(value + 0.5);
    // The limits are compared as doubles before the cast, because converting an out-of-range
    // double to int is undefined.
    if (rounded <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    if (rounded >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return int(rounded);
}

// A whole number within the int range, else 0.
int wholeInt(double value)
{
    // The range test must come before the cast below, which is undefined for values an int cannot
    // hold.
    if (!std::isfinite(value) || value < double(std::numeric_limits<int>::min())
        || value > double(std::numeric_limits<int>::max()))
        return 0;
    const int whole = int(value);
    // 12.0 converts to 12 and compares equal, so 12 is returned; 12.5 converts to 12, differs, and
    // gives 0.
    return double(whole) == value ? whole : 0;
}

// A missing key or a value of another type leaves the field as it was, so whatever the caller put
// in the record serves as the default.
void takeString(const QJsonObject &object, const char *key, QString &field)
{
    const auto it = object.constFind(QLatin1String(key));
    if (it != object.constEnd() && it.value().isString())
        field = it.value().toString();
}

// Only JSON numbers count: 3.7 is stored as 4, while the string "3" leaves the field alone.
void takeNumber(const QJsonObject &object, const char *key, int &field)
{
    const auto it = object.constFind(QLatin1String(key));
    if (it != object.constEnd() && it.value().isDouble())
        field = roundedInt(it.value().toDouble(), field);
}

} // namespace

// Resets the record in place. FontFamily, FontStyle, FontPoint and GlyphEdits are not assigned
// here and keep what the record held.
void setFallbackSettings(SettingsRecord &record)
{
    record.IncText.clear();
    record.FunText.clear();
    record.DirText.clear();
    record.FunSel = 0;
    record.Bpp = 0;
    record.FontVS = 0;
    record.FontHeight = GlyphHeightMax;
    record.Code = 0;
    record.Type = 0;
    record.Ansi = true;
    record.FontName = QStringLiteral("myFont");
    record.Dpi = 0;
    record.FontPixel = 0;
    record.PreviewOpen = false;
    record.PreviewGeometry.clear();
    record.PreviewDpi = 0;
    record.PreviewText.clear();
    // Zero also keeps the whole group of preview keys out of the file, see serializeSettings().
    record.PreviewZoom = 0;
    record.PreviewColors = 0;
    record.FontFile.clear();
    record.FontSources.clear();
}

// Merges the JSON into the record, and the result tells what happened to it. Invalid means the
// fallback values were set, Array that the record was left untouched, and Object that each usable
// key replaced its field while the others kept their values.
SettingsParse parseSettings(const QByteArray &bytes, SettingsRecord &record)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    // Empty input ends here too, since it is not a JSON document; loadSettingsFile() relies on
    // that for files it cannot read.
    if (document.isNull() || error.error != QJsonParseError::NoError) {
        setFallbackSettings(record);
        return SettingsParse::Invalid;
    }
    if (!document.isObject())
        return SettingsParse::Array;

    const QJsonObject object = document.object();
    takeString(object, "IncText", record.IncText);
    takeString(object, "FunText", record.FunText);
    takeString(object, "DirText", record.DirText);
    takeNumber(object, "FunSel", record.FunSel);
    takeNumber(object, "Bpp", record.Bpp);
    takeNumber(object, "FontHeight", record.FontHeight);
    takeNumber(object, "FontVS", record.FontVS);
    takeNumber(object, "Code", record.Code);
    takeNumber(object, "Type", record.Type);
    const auto ansi = object.constFind(QLatin1String("Ansi"));
    // Only true and false are accepted; a 1 or the string "true" leaves the field unchanged.
    if (ansi != object.constEnd() && ansi.value().isBool())
        record.Ansi = ansi.value().toBool();
    takeString(object, "FontName", record.FontName);
    takeString(object, "FontFamily", record.FontFamily);
    takeString(object, "FontStyle", record.FontStyle);
    const auto point = object.constFind(QLatin1String("FontPoint"));
    // Unlike the other numbers this one is not rounded: 10.5 gives 0, not 11, and a value outside
    // the int range gives 0 instead of the nearest limit.
    if (point != object.constEnd() && point.value().isDouble())
        record.FontPoint = wholeInt(point.value().toDouble());
    takeNumber(object, "Dpi", record.Dpi);
    takeNumber(object, "FontPixel", record.FontPixel);
    const auto open = object.constFind(QLatin1String("PreviewOpen"));
    if (open != object.constEnd() && open.value().isBool())
        record.PreviewOpen = open.value().toBool();
    takeString(object, "PreviewGeometry", record.PreviewGeometry);
    takeNumber(object, "PreviewDpi", record.PreviewDpi);
    takeString(object, "PreviewText", record.PreviewText);
    takeNumber(object, "PreviewZoom", record.PreviewZoom);
    takeNumber(object, "PreviewColors", record.PreviewColors);
    takeString(object, "FontFile", record.FontFile);
    takeString(object, "GlyphEdits", record.GlyphEdits);
    const auto sources = object.constFind(QLatin1String("FontSources"));
    // The array replaces the list and is not added to it: an empty array clears it, while a
    // missing key keeps the record's list.
    if (sources != object.constEnd() && sources.value().isArray()) {
        record.FontSources.clear();
        const QJsonArray array = sources.value().toArray();
        for (const QJsonValue &source : array) {
            // Elements that are not objects are skipped, so an array of an object, a 3 and another
            // object gives two sources.
            if (source.isObject())
                record.FontSources.append(fontSourceFromJson(source.toObject()));
        }
    }
    return SettingsParse::Object;
}

// Optional keys are left out while they are unset. As parseSettings() keeps the field of a missing
// key, reading the file back restores an unset value only if the record already held it.
// QJsonObject sorts its keys, so the order of the inserts does not show in the file.
QByteArray serializeSettings(const SettingsRecord &record)
{
    QJsonObject object;
    object.insert(QStringLiteral("IncText"), record.IncText);
    object.insert(QStringLiteral("FunText"), record.FunText);
    object.insert(QStringLiteral("DirText"), record.DirText);
    object.insert(QStringLiteral("FunSel"), record.FunSel);
    object.insert(QStringLiteral("Bpp"), record.Bpp);
    object.insert(QStringLiteral("FontHeight"), record.FontHeight);
    object.insert(QStringLiteral("FontVS"), record.FontVS);
    object.insert(QStringLiteral("Code"), record.Code);
    object.insert(QStringLiteral("Type"), record.Type);
    object.insert(QStringLiteral("Ansi"), record.Ansi);
    object.insert(QStringLiteral("FontName"), record.FontName);
    object.insert(QStringLiteral("FontFamily"), record.FontFamily);
    object.insert(QStringLiteral("FontStyle"), record.FontStyle);
    object.insert(QStringLiteral("FontPoint"), record.FontPoint);
    if (record.Dpi > 0)
        object.insert(QStringLiteral("Dpi"), record.Dpi);
    if (record.FontPixel > 0)
        object.insert(QStringLiteral("FontPixel"), record.FontPixel);
    // The zoom decides for the whole group: with PreviewZoom at 0 even a true PreviewOpen or a
    // stored text is not written.
    if (record.PreviewZoom > 0) {
        object.insert(QStringLiteral("PreviewOpen"), record.PreviewOpen);
        object.insert(QStringLiteral("PreviewGeometry"), record.PreviewGeometry);
        if (record.PreviewDpi > 0)
            object.insert(QStringLiteral("PreviewDpi"), record.PreviewDpi);
        object.insert(QStringLiteral("PreviewText"), record.PreviewText);
        object.insert(QStringLiteral("PreviewZoom"), record.PreviewZoom);
        object.insert(QStringLiteral("PreviewColors"), record.PreviewColors);
    }
    if (!record.FontFile.isEmpty())
        object.insert(QStringLiteral("FontFile"), record.FontFile);
    if (!record.FontSources.isEmpty()) {
        QJsonArray sources;
        for (const FontSource &source : record.FontSources)
            sources.append(fontSourceToJson(source));
        object.insert(QStringLiteral("FontSources"), sources);
    }
    if (!record.GlyphEdits.isEmpty())
        object.insert(QStringLiteral("GlyphEdits"), record.GlyphEdits);
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

// Fills bytes only after the cheap checks on the path have passed. On failure the reason goes to
// problem, which may be null, and bytes may hold a partial read, so callers must not use it then.
bool readSettingsBytes(const QString &path, QByteArray &bytes, QString *problem)
{
    const auto fail = [problem](const QString &why) {
        if (problem)
            *problem = why;
        return false;
    };
    const QFileInfo info(path);
    if (!info.exists())
        return fail(QStringLiteral("does not exist"));
    // Tested before open(), because opening a pipe for reading can block until something writes to
    // it.
    if (!info.isFile())
        return fail(info.isDir() ? QStringLiteral("is a folder")
                                 : QStringLiteral("is not a regular file (a pipe, a socket or a "
                                                  "device)"));
    // Checked before reading, so an oversized file is never loaded into memory; a file of exactly
    // the limit is accepted.
    if (info.size() > MaxSettingsFileSize)
        return fail(QStringLiteral("is %1 bytes, larger than the %2 bytes a settings file may hold")
                        .arg(info.size())
                        .arg(MaxSettingsFileSize));
    QFile file(path);
    // Text mode turns "\r\n" into "\n", so bytes can be shorter than the size of the file.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return fail(file.errorString());
    bytes = file.readAll();
    // readAll() returns what it got even when reading fails, so only error() tells a broken read
    // from a short or empty file.
    if (file.error() != QFileDevice::NoError)
        return fail(file.errorString());
    return true;
}

// A file that is missing, too large or unreadable is treated as empty input: the result is Invalid
// and the fallback values are set. settingsFileHoldsUnreadBytes() tells these cases from a file
// with nothing in it.
SettingsParse loadSettingsFile(const QString &path, SettingsRecord &record)
{
    QByteArray bytes;
    // Drops a partial read, so that no cut-off content reaches the parser.
    if (!readSettingsBytes(path, bytes))
        bytes.clear();
    return parseSettings(bytes, record);
}

bool saveSettingsFile(const QString &path, const SettingsRecord &record)
{
    return writeWholeFile(path, serializeSettings(record)) == WholeFileWrite::Written;
}

// Takes the result of loading the same path. Invalid alone is not enough, since a missing or empty
// file gives it too; a regular file with at least one byte must also be there. A file over the
// size limit therefore counts as unread.
bool settingsFileHoldsUnreadBytes(const QString &path, SettingsParse parsed)
{
    const QFileInfo info(path);
    return parsed != SettingsParse::Object && info.isFile() && info.size() > 0;
}

// True also when there is no regular file to copy; otherwise true only once the copy has been
// committed.
bool backUpSettingsFile(const QString &path)
{
    QFile file(path);
    if (!QFileInfo(path).isFile())
        return true;
    // Opened without Text, and the copy as Binary, so line endings are kept byte for byte.
    if (!file.open(QIODevice::ReadOnly))
        return false;
    WholeFile backup;
    if (!backup.open(path + settingsBackupSuffix, WholeFile::Binary))
        return false;
    // Pieces of 1048576 bytes bound the memory needed, as the size limit of readSettingsBytes() is
    // not applied here. A file of 2.5 MiB takes three reads.
    constexpr qint64 PieceSize = 1 << 20;
    while (!file.atEnd()) {
        const QByteArray piece = file.read(PieceSize);
        // Returning here skips commit(), so a copy that was cut short is not reported as a backup.
        if (file.error() != QFileDevice::NoError || !backup.write(piece))
            return false;
    }
    return backup.commit();
}
