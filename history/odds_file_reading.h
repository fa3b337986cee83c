#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "race/odds_rows.h"
#include "race/race_record.h"

// What one reading of an odds file gives, in the terms the history keeps:
// the file's header and one row per odds value.
struct FileReading {
  OddsFileKind kind = OddsFileKind::Z;
  RaceHeader header;
  std::vector<OddsRow> rows;
};

// One odds file read through the viewer's own readers, as rows. None when
// the file cannot be opened.
std::optional<FileReading> ReadOddsFileRows(std::string_view dosPath, OddsFileKind kind);

// How many bytes a file of this kind and horse count must hold, counted as
// the readers count them (carriage returns dropped, nothing from a Ctrl-Z
// on), for every record its header promises to be there whole.
bool HoldsWholeLayout(std::string_view fileBytes, OddsFileKind kind, int horseCount);
