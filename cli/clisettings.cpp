// The converter's settings, built the way the main window builds its state and its request.
#include "clisettings.h"

#include "textdecoding.h"
#include "fonttype.h"
#include "requestcheck.h"
#include "coverage.h"

namespace {

// Builds the SettingsRecord for a conversion and derives the font and DPI from it. One record
// passes by reference through the steps, each changing it in place: it is filled from defaults or
// a settings file, held to the control limits, then overlaid with the command line. The order
// matters, since a later step replaces what an earlier one left. Problems come back as text, empty
// when there are none.
constexpr int BppChoices = 3; // "1", "2", "4"

} // namespace

SettingsRecord firstStartSettings()
{
    SettingsRecord record;
    parseSettings(QByteArray(), record); // no file: the fallback values
    return record;
}

QString settingsFromConfig(const QByteArray &bytes, SettingsRecord &record)
{
    // Starting from a fresh record keeps values the caller's record held before from showing
    // through where the file sets none.
    record = SettingsRecord();
    if (parseSettings(bytes, record) == SettingsParse::Invalid)
        return QStringLiteral("is not valid JSON");
    return QString();
}

QString applyControlLimits(SettingsRecord &record)
{
    record.FontHeight = qBound(0, record.FontHeight, GlyphHeightMax);
    record.FontVS = qBound(-VerticalOffsetLimit, record.FontVS, VerticalOffsetLimit);
    // Zero means no pixel size, so an unusable value is dropped rather than clamped, and
    // conversionFont then stays with the points.
    if (record.FontPixel < 0 || record.FontPixel > MaxPixelSize)
        record.FontPixel = 0; // as the window ignores it: the points apply
    // Valid indexes are 0 to 2; an index of 3 becomes 0, not the nearest valid one.
    if (record.Bpp < 0 || record.Bpp >= BppChoices)
        record.Bpp = 0;
    if (!isValidCoverageMode(record.FunSel))
        record.FunSel = 0;
    // An error returned from here on leaves the fields above already adjusted.
    if (!fontTypeInfo(FontType(record.Type))) {
        QStringList types;
        for (const FontTypeInfo *type : fontTypes())
            types << QStringLiteral("%1 \"%2\"").arg(int(type->type)).arg(type->fileText());
        return QStringLiteral("selects output type %1, for which nothing is generated "
                              "(the types are %2)")
            .arg(record.Type)
            .arg(types.join(QStringLiteral(", ")));
    }
    // Zero passes because it stands for "not set"; conversionDpi turns it into DefaultDpi.
    if (record.Dpi != 0 && (record.Dpi < MinDpi || record.Dpi > MaxDpi))
        return QStringLiteral("holds Dpi %1, outside %2 to %3").arg(record.Dpi).arg(MinDpi).arg(MaxDpi);
    return QString();
}

QString ignoreUnusablePointSize(SettingsRecord &record)
{
    if (record.FontPoint >= MinPointSize && record.FontPoint <= MaxPointSize)
        return QString();
    const QString warning = QStringLiteral("FontPoint, read as %1, is not a whole number from %2 "
                                           "to %3; the input box's own size is used, as in the "
                                           "window")
                                .arg(record.FontPoint)
                                .arg(MinPointSize)
                                .arg(MaxPointSize);
    // The warning is built before this reset so that it can show the value read. QFont ignores a
    // point size of zero, which is how the input box's size survives in conversionFont.
    record.FontPoint = 0;
    return warning;
}

int conversionDpi(const CliOptions &options, const SettingsRecord &record)
{
    if (options.dpi)
        return *options.dpi;
    return record.Dpi != 0 ? record.Dpi : DefaultDpi;
}

void applyCliOptions(const CliOptions &options, SettingsRecord &record)
{
    if (options.family)
        record.FontFamily = *options.family;
    if (options.style)
        record.FontStyle = *options.style;
    if (options.pointSize) {
        record.FontPoint = *options.pointSize;
        // Without this, a file with FontPixel 24 would still win in conversionFont over 12 points
        // given on the command line.
        record.FontPixel = 0; // the size given here, not the file's pixels
    }
    if (options.glyphHeight)
        record.FontHeight = *options.glyphHeight;
    if (options.vOffset)
        record.FontVS = *options.vOffset;
    if (options.bppIndex)
        record.Bpp = *options.bppIndex;
    if (options.coverageMode)
        record.FunSel = *options.coverageMode;
    if (options.includeAscii)
        record.Ansi = *options.includeAscii;
    if (options.fontName)
        record.FontName = *options.fontName;
    if (options.type)
        record.Type = *options.type;
    if (options.incText)
        record.IncText = *options.incText;
    if (options.funText)
        record.FunText = *options.funText;
    if (options.fontFile)
        record.FontFile = *options.fontFile;
    // The given sources replace the record's whole list; the two are not merged.
    if (!options.fontSources.isEmpty())
        record.FontSources = options.fontSources;
}

QFont conversionFont(const SettingsRecord &record, const QFont &inputBoxFont)
{
    QFont font = inputBoxFont;
    font.setFamily(record.FontFamily);
    font.setStyleName(record.FontStyle);
    font.setPointSize(record.FontPoint);
    // QFont holds either a point or a pixel size and the last call wins, so this must follow
    // setPointSize().
    if (record.FontPixel > 0) // a size in pixels wins over the points
        font.setPixelSize(record.FontPixel);
    return font;
}

bool decodeInputText(const QByteArray &bytes, QString &text)
{
    const DecodedText decoded = decodeText(bytes);
    // On failure the caller's text is left untouched.
    if (!decoded.valid)
        return false;
    text = normalizedInputText(decoded.text);
    return true;
}
