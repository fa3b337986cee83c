#pragma once

#include <string>

#include "settings/settings.h"

// The one line for standard error after a run whose every scan of the data
// directory found no race: the screen shows only an empty table then, as it
// always has, and nothing on it says which directory was looked in or why.
// It names the directory (control bytes and bytes that are no UTF-8 shown
// escaped), where it came from, whether it exists, and points to --help.
std::string NoRaceNotice(const settings::cEnv& settings, bool directoryExists);

// Whether the settings' data directory is there to be scanned.
bool DataDirectoryExists(const settings::cEnv& settings);
