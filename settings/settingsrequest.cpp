// The request a settings record makes.
#include "settingsrequest.h"

#include "fontsource/fonttype.h"
#include "glyph/coverage.h"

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
    request.type = fontTypeInfo(FontType(record.Type)) ? FontType(record.Type)
                                                      : fontTypes().front()->type;
    request.incText = record.IncText;
    request.funText = record.FunText;
    request.fontFile = record.FontFile;
    request.sources = record.FontSources;
    return request;
}
