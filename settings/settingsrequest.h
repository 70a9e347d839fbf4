// The conversion request that a settings record makes: one rule for the window, which gathers
// its controls into a record, and the command line, which reads a settings file and its options
// into one.
#pragma once

#include "fontsource/conversion.h"
#include "settingsrecord.h"

#include <QFont>
#include <QString>

// The request for the record, the input box's text and the conversion font (the record's
// family, style and size already in it), converted at the record's Dpi (DefaultDpi without one). A record's Type that no output type has gives the
// first type; the type's line of the file is the type table's text, never a translation.
ConversionRequest conversionRequestFor(
    const SettingsRecord &record, const QString &text, const QFont &font);
