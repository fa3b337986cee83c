#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "history/odds_rows.h"

// One odds file read through the viewer's own readers, as rows. None when
// the file cannot be opened.
std::optional<FileReading> ReadOddsFileRows(std::string_view dosPath, OddsFileKind kind);

// How many bytes a file of this kind and horse count must hold, counted as
// the readers count them (carriage returns dropped, nothing from a Ctrl-Z
// on), for every record its header promises to be there whole.
bool HoldsWholeLayout(std::string_view fileBytes, OddsFileKind kind, int horseCount);
