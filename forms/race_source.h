#pragma once

// The races a path stands for, read through the viewer's own readers and
// the catalogue's rules: a data directory (its races in the catalogue's
// order), one odds file (its race), or a settings file (the data directory it
// names). Races come one at a time, so nothing but the list of names grows
// with the directory; every race of it comes, however many there are and
// however long its path.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "forms/diagnostics.h"
#include "oddsfile/file_kind_set.h"
#include "race/race_record.h"

namespace odds_io {

// The names the viewer lists.
using oddsfile::kOddsFilePattern;

// One race as the catalogue gives it.
struct RaceFiles {
  std::string directory;        // a DOS path; empty for the current directory
  std::string race;             // the base name
  oddsfile::FileKindSet files;  // the kinds of file found of it
};

// What a path given to a command gives races from, found before any race is
// read: a readable data directory (for a settings file, the one it names) or
// the race of one odds file.
struct RacePath {
  std::string given;                  // as given, for messages
  std::string directory;              // the data directory, when no odds file
  std::optional<RaceFiles> oddsFile;  // the race of one odds file
};

// Reads the race's files with the viewer's readers. False, after a report,
// when a file the race has could not be opened.
bool ReadRace(const RaceFiles& files, RaceRecord& race, Diagnostics& diagnostics);

// Finds what every path stands for, so that a command refuses a path that
// gives no races before it writes anything. None, after a report on each,
// when any path does not exist, cannot be read, or is neither a directory, a
// settings file nor an odds file the viewer would list.
std::optional<std::vector<RacePath>> FindRacePaths(const std::vector<std::string>& paths,
                                                   Diagnostics& diagnostics);

// Calls `take` with every race of `path`, in order; files that cannot be
// read are reported.
void ForEachRace(const RacePath& path, Diagnostics& diagnostics,
                 const std::function<void(const RaceRecord&)>& take);

// Both for one path: finds what it stands for, then takes its races.
void ForEachRace(std::string_view path, Diagnostics& diagnostics,
                 const std::function<void(const RaceRecord&)>& take);

// Calls `take` with the host path of every file the races of `path` may be
// read from: the path itself, and every file the search of its data
// directory (or of the one a settings file names) lists.
void ForEachSourceFile(const RacePath& path, const std::function<void(const std::string&)>& take);

}  // namespace odds_io
