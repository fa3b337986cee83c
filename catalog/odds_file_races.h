#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "host/dos_dir.h"
#include "host/dos_path.h"
#include "oddsfile/file_kind.h"
#include "oddsfile/file_kind_set.h"

// The races of a directory as the tools take them: the catalogue's names,
// pairing and order, but every race however many there are and however long
// the directory's path. The pick list's own scan (ScanOddsFiles) keeps its
// 16-bit positions and its 255-byte search path.

struct OddsFileRace {
  std::string name;             // the first file found of the race, type letter included
  oddsfile::FileKindSet files;  // the kinds of file found of it
  // By kind, in the order of oddsfile::kEveryFileKind: how the listing found
  // the file named by the kind's own letter and the base name, so that a
  // reader opens it by that name; kNotListed where the race's file of the
  // kind is spelled otherwise (a letter of the other case) or missing.
  std::array<ListedAs, oddsfile::kEveryFileKind.size()> listed{};
};

struct OddsFileRaces {
  std::vector<OddsFileRace> races;
  // Ordinary files that match the pattern but that the catalogue cannot name
  // (longer than kLongestDosFileName, or holding a backslash), in byte order:
  // left out, for the caller to tell.
  std::vector<std::string> leftOut;
};

// Searches `directory` (a DOS path, as the readers take it) for `pattern`:
// one race per base name, in the order its first file was found, flagged by
// every file of it. No race when nothing matched or the directory cannot be
// read.
OddsFileRaces ListOddsFileRaces(const DosPathIn& directory, std::string_view pattern);

// The same, from one listing of the directory: `leftOut` with each name left
// out, in byte order, then `take` with each race in order. The races are kept
// compactly meanwhile, for a directory of any size: each is made only to be
// taken.
void ForEachOddsFileRace(const DosPathIn& directory, std::string_view pattern,
                         const std::function<void(const std::string&)>& leftOut,
                         const std::function<void(const OddsFileRace&)>& take);

// Why a name of `leftOut` was left out, in the user's words.
std::string LeftOutBecause(std::string_view name);
