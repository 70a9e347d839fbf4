// The hinting the system's font configuration gives a family at a pixel size, as the QFont
// preference that selects it: fontconfig's hint style on POSIX systems (confighinting_posix.cpp);
// on Windows (confighinting_windows.cpp) the full hinting GDI draws an unscaled font with.
// Nothing where the configuration names none, or where medium hinting has no such preference.
#pragma once

#include <QFont>
#include <QString>

#include <optional>

std::optional<QFont::HintingPreference> configuredHinting(const QString &family, int pixelSize);
