// A run of the command line once its arguments are parsed and its settings file read: the
// conversion from the inputs to the outputs, or the list of the outputs it would write. Both
// print their messages on standard error and return the exit status; tests call them in-process.
#pragma once

#include "clioptions.h"
#include "settingsrecord.h"

#include <QStringList>

namespace Cli {

// --list-outputs: the source and, for a type that writes one, the flash image, one a line.
int listOutputs(const CliOptions &options, SettingsRecord record);

// Reads the inputs, converts and writes the outputs together, whole, or none of them; notices
// (from reading the settings file) are printed with the run's own once the outputs are written.
// Needs a QApplication.
int convert(const CliOptions &options, SettingsRecord record, QStringList notices);

} // namespace Cli
