// Checks a conversion request before anything is measured or drawn: the font name must make valid
// C, the family and style must stay on their comment line, and the font's pixel size must be one
// the renderer draws. Also the size limits that the command line and the settings file share.
#pragma once

#include "conversion.h"

#include <QString>

#include <optional>

// Point sizes and DPI that the command line's options and the settings file accept.
constexpr int MinPointSize = 1;
constexpr int MaxPointSize = 4000;
constexpr int MinDpi = 1;
constexpr int MaxDpi = 10000;
// The largest pixel size the renderer draws: beyond it Qt's font engine gives up and every glyph
// comes out as an empty 32-pixel box.
constexpr int MaxPixelSize = 65535;

// The refusal of a request that must not be converted (status InvalidRequest and the message that
// says why, Chinese first and English after a slash), or nothing when the request may go ahead.
std::optional<ConversionResult> refusedRequest(const ConversionRequest &request);

// Why a name cannot be the font name of a type's file, the prefix of every identifier in it: not
// `[A-Za-z_][A-Za-z0-9_]*`, a C keyword, a name the file itself uses or takes from "Quorva.h"
// (the frame every type shares and the type's own reserved names), or a name of a standard
// header the type includes. Empty when the name is usable (an empty name is refused elsewhere).
QString fontNameProblem(const QString &name, FontType type);

// True when text holds a line break or another control character, which would break the
// generated file's comment line "//family,style,size".
bool hasControlCharacter(const QString &text);

// The text as a message can show it on one line: control characters as C escapes ("\n", "\x01"),
// and at most maxLength characters followed by "…".
QString printableText(const QString &text, int maxLength = 40);

// The DPI that turns point sizes into pixel sizes where there is no device to draw on: the
// primary screen's logical DPI (on the offscreen platform, QT_FONT_DPI). Needs a QGuiApplication.
int logicalFontDpi();

// The pixel size a font is drawn at, from its pixel size or its point size at the given DPI.
qint64 fontPixelSize(const QFont &font, int dpi);

// The font that Qt draws at the pixel size that font's point size has at dpi: its point size
// scaled by dpi over logicalFontDpi(). A font given in pixels, a dpi of 0 or the DPI Qt already
// converts at leave it as it is. Drawing and measuring take this font; texts that name the font
// take the one given.
QFont fontAtDpi(const QFont &font, int dpi);
