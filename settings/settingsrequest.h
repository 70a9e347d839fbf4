// The conversion request that a settings record makes: one rule for the window, which gathers
// its controls into a record, and the command line, which reads a settings file and its options
// into one.
#pragma once

#include "conversion.h"
#include "settingsrecord.h"

#include <QFont>
#include <QString>

// The request for the record, the input box's text and the conversion font (the record's
// family, style and size already in it), converted at the record's Dpi (DefaultDpi without one). A record's Type that no output type has gives the
// first type; the type's line of the file is the type table's text, never a translation.
ConversionRequest conversionRequestFor(
    const SettingsRecord &record, const QString &text, const QFont &font);

// The GlyphEdits value for the edits file at editsPath in the settings file at settingsPath: the
// path from the settings file's folder when the file lies inside it (a project keeps its
// settings and its edits together), else the absolute path; empty for an empty path.
QString glyphEditsSettingsValue(const QString &editsPath, const QString &settingsPath);
// The edits file a GlyphEdits value of the settings file at settingsPath names: a relative value
// is taken from the settings file's folder. Empty for an empty value.
QString glyphEditsPathOf(const QString &value, const QString &settingsPath);
