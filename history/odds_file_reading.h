#pragma once

#include <vector>

#include "oddsfile/file_kind.h"
#include "oddsfile/odds_file_parts.h"
#include "race/odds_rows.h"
#include "race/race_record.h"

namespace history {

// What one reading of an odds file gives, in the terms the history keeps:
// the file's header and one row per odds value.
struct FileReading {
  oddsfile::FileKind kind = oddsfile::FileKind::Z;
  RaceHeader header;
  std::vector<OddsRow> rows;
};

// The rows of an odds file's parts, as the race's plain data gives them.
FileReading ReadingOf(const oddsfile::OddsFileParts& parts);

}  // namespace history
