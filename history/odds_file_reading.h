#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "odds/odds_file_layout.h"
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

// The layout of a file of this kind (odds/odds_file_layout.h).
OddsLayout LayoutOf(OddsFileKind kind);
