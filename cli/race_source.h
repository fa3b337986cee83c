#pragma once

// The races a path stands for, read through the viewer's own readers and
// catalogue: a data directory (its races in the catalogue's order), one odds
// file (its race), or a settings file (the data directory it names). Races
// come one at a time, so nothing but the catalogue grows with the directory.

#include <functional>
#include <string>
#include <string_view>

#include "cli/diagnostics.h"
#include "race/race_record.h"

namespace odds_io {

// The names the viewer lists.
inline constexpr std::string_view kOddsFilePattern = "?O*.QXT";
inline constexpr std::string_view kSettingsFileName = "tarvex.env";

// One race as the catalogue gives it.
struct RaceFiles {
  std::string directory;  // a DOS path; empty for the current directory
  std::string race;       // the base name
  bool hasZ = false;
  bool hasU = false;
};

// Reads the race's files with the viewer's readers. False, after a report,
// when a file the race has could not be opened, or when it has neither a Z
// nor a U file (only files of another type letter): such a race is left out.
// Odds that read as no finite number are told as warnings.
bool ReadRace(const RaceFiles& files, RaceRecord& race, Diagnostics& diagnostics);

// Calls `take` with every race of `path`, in order. Problems are reported;
// a path that gives nothing is reported too.
void ForEachRace(std::string_view path, Diagnostics& diagnostics,
                 const std::function<void(const RaceRecord&)>& take);

// Calls `take` with the host path of every file the races of `path` may be
// read from: the path itself, and every file the search of its data
// directory (or of the one a settings file names) lists.
void ForEachSourceFile(std::string_view path, const std::function<void(const std::string&)>& take);

}  // namespace odds_io
