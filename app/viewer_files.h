#pragma once

// The kinds of odds file the viewer reads, each with its flag in the
// settings and the reader that takes it: loading, reading again and
// following a race loop over this table. A kind the viewer has no view of is
// not in it, and its files are left to the tools.

#include <array>
#include <cstdint>

#include "odds/odds.h"
#include "oddsfile/file_kind.h"
#include "settings/settings.h"

struct ViewerFile {
  oddsfile::FileKind kind;
  // Whether the chosen race has its file.
  std::int16_t settings::cEnv::*chosen;
  std::int16_t (cOdds::*read)(const DosPathIn& path);
};

// In the order the files are read.
inline constexpr std::array kViewerFiles = {
    ViewerFile{oddsfile::FileKind::Z, &settings::cEnv::hasZ, &cOdds::ReadZFile},
    ViewerFile{oddsfile::FileKind::U, &settings::cEnv::hasU, &cOdds::ReadUFile},
    // After U: its reader fills the quinella slots the U file made.
    ViewerFile{oddsfile::FileKind::W, &settings::cEnv::hasW, &cOdds::ReadWFile},
    ViewerFile{oddsfile::FileKind::E, &settings::cEnv::hasE, &cOdds::ReadEFile},
    ViewerFile{oddsfile::FileKind::T, &settings::cEnv::hasT, &cOdds::ReadTFile},
    ViewerFile{oddsfile::FileKind::S, &settings::cEnv::hasS, &cOdds::ReadSFile},
    ViewerFile{oddsfile::FileKind::B, &settings::cEnv::hasB, &cOdds::ReadBFile},
    ViewerFile{oddsfile::FileKind::M, &settings::cEnv::hasM, &cOdds::ReadMFile},
};
