#pragma once

// The kinds of odds file the viewer reads, each with its flag in the
// settings and in a catalogue entry and the reader that takes it: loading,
// reading again and following a race loop over this table. A kind the viewer
// has no view of is not in it, and its files are left to the tools.

#include <array>
#include <cstdint>

#include "catalog/odds_file_entry.h"
#include "odds/odds.h"
#include "oddsfile/file_kind.h"
#include "settings/settings.h"

struct ViewerFile {
  oddsfile::FileKind kind;
  // Whether the chosen race has its file.
  std::int16_t settings::cEnv::*chosen;
  // Whether a race of the catalogue has it.
  std::int16_t OddsFileEntry::*found;
  std::int16_t (cOdds::*read)(const DosPathIn& path);
};

// In the order the files are read.
inline constexpr std::array kViewerFiles = {
    ViewerFile{oddsfile::FileKind::Z, &settings::cEnv::hasZ, &OddsFileEntry::hasZ,
               &cOdds::ReadZFile},
    ViewerFile{oddsfile::FileKind::U, &settings::cEnv::hasU, &OddsFileEntry::hasU,
               &cOdds::ReadUFile},
};
