// The converter's settings: the window's start values or a settings file, held to the limits of
// the window's controls, then the command line on top, and the conversion request they make.
#pragma once

#include "clioptions.h"
#include "conversiondriver.h"
#include "settingsrecord.h"
#include "settingsrequest.h"

#include <QByteArray>
#include <QFont>

// What the window shows on its first start, without a settings file.
SettingsRecord firstStartSettings();

// The record a settings file gives, read as the window reads it at start. Returns an error
// message when the bytes are not a JSON document (the window would fall back silently).
QString settingsFromConfig(const QByteArray &bytes, SettingsRecord &record);

// Holds the record to what the window's controls can show: the glyph height and offset clamp to
// their spin boxes, a bpp index or coverage mode the window does not offer becomes 0. Returns an
// error message when the type is one for which the window generates nothing, or when the DPI the
// file holds is outside MinDpi..MaxDpi.
QString applyControlLimits(SettingsRecord &record);

// The font size the window ignores at start (outside MinPointSize..MaxPointSize, or not a whole
// number) becomes 0, so that the input box keeps its own size as in the window. Returns the
// warning that says so; empty when the size is usable.
QString ignoreUnusablePointSize(SettingsRecord &record);

// The DPI a conversion draws with: --dpi, else the one the settings file holds, else DefaultDpi.
int conversionDpi(const CliOptions &options, const SettingsRecord &record);

// Puts the values given on the command line into the record.
void applyCliOptions(const CliOptions &options, SettingsRecord &record);

// The conversion font as the window's input box holds it: the box's font with the family, style
// and point size of the record, or its pixel size when it gives one (FontPixel).
QFont conversionFont(const SettingsRecord &record, const QFont &inputBoxFont);


// Decodes a text file as the input box would hold it after pasting. Returns false when the bytes
// are none of UTF-8, UTF-16 with a byte-order mark and GB 18030.
bool decodeInputText(const QByteArray &bytes, QString &text);
