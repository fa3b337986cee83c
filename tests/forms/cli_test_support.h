#pragma once

// Shared by the tarvex-odds unit tests: races read from files made by the
// odds file maker, through the viewer's readers.

#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "forms/diagnostics.h"
#include "forms/race_input.h"
#include "forms/race_source.h"
#include "oddsfile/odds_file_parts.h"
#include "race/race_reading.h"
#include "race/race_record.h"
#include "tests/oddsfile/pool_files.h"
#include "tests/support/odds_fixtures.h"
#include "tests/support/temp_dir.h"
#include "tools/odds_maker.h"

namespace cli_test {

struct ReadBack {
  RaceRecord race;
  std::string messages;  // what went to standard error
};

// Writes the given file bytes as ZO1.QXT and UO1.QXT and reads the race.
inline ReadBack ReadFiles(const std::optional<std::string>& z,
                          const std::optional<std::string>& u) {
  TempDir dir;
  if (z) dir.Write("ZO1.QXT", *z);
  if (u) dir.Write("UO1.QXT", *u);
  std::ostringstream err;
  odds_io::Diagnostics diagnostics(err);
  ReadBack back;
  oddsfile::FileKindSet files;
  if (z) files.Add(oddsfile::FileKind::Z);
  if (u) files.Add(oddsfile::FileKind::U);
  odds_io::ReadRace({dir.str(), "O1.QXT", files}, back.race, diagnostics);
  back.messages = err.str();
  return back;
}

inline RaceRecord ReadRaceOf(const std::optional<std::string>& z,
                             const std::optional<std::string>& u) {
  return ReadFiles(z, u).race;
}

// A race of both files under one header, with every bracket pair of 1 to
// `brackets` (a bracket with itself too) and every quinella pair of the
// header's horses, each pool at one odds; the horses are the caller's.
inline RaceRecord RaceWithEveryPair(std::string name, const RaceHeader& h, int brackets,
                                    double bracketOdds, double quinellaOdds) {
  RaceRecord race;
  race.race = std::move(name);
  race.z = ZPart{h, {}, {}};
  race.u = UPart{h, {}};
  for (int a = 1; a <= brackets; ++a) {
    for (int b = a; b <= brackets; ++b) race.z->bracketQuinella.push_back({a, b, bracketOdds});
  }
  for (int a = 1; a <= h.horseCount; ++a) {
    for (int b = a + 1; b <= h.horseCount; ++b) race.u->quinella.push_back({a, b, quinellaOdds});
  }
  return race;
}

// The bytes of a file the maker made of each new pool for `horses` horses
// (every combination, every status, the largest values) and of the sales
// totals, by kind.
inline std::vector<std::pair<oddsfile::FileKind, std::string>> EveryPoolFile(int horses) {
  std::vector<std::pair<oddsfile::FileKind, std::string>> files;
  for (const pool_files::PoolKind& each : pool_files::kPoolKinds) {
    odds_maker::CombinationFile file = pool_files::FullFile(each.pool, horses);
    file.header.horseCount = horses;
    files.emplace_back(each.kind, odds_maker::CombinationFileBytes(file));
  }
  odds_maker::TotalsFile totals = pool_files::FullTotals();
  totals.header.horseCount = horses;
  files.emplace_back(oddsfile::FileKind::M, odds_maker::TotalsFileBytes(totals));
  return files;
}

// A race of every kind of file as the readers give it: the Z and U files of
// the odds fixtures and EveryPoolFile's, all under the pool files' header.
inline RaceRecord EveryPoolRace(int horses) {
  odds_maker::ZFile z = odds_fixtures::SampleZFile(horses);
  z.header = pool_files::FullHeader(horses);
  odds_maker::UFile u = odds_fixtures::SampleUFile(horses, horses * (horses - 1) / 2);
  u.header = z.header;
  RaceRecord race = ReadRaceOf(odds_maker::ZFileBytes(z), odds_maker::UFileBytes(u));
  race.race = "O1.QXT";
  for (const auto& file : EveryPoolFile(horses)) {
    // Named, not bound: a lambda may not capture a structured binding in
    // every compiler the project is built with.
    const oddsfile::FileKind kind = file.first;
    const oddsfile::OddsFileParts parts = oddsfile::OddsFilePartsOf(file.second, kind);
    ReplacedFields replaced;
    ForEachPartSlot(race, [&](oddsfile::FileKind each, auto& slot) {
      if (each != kind) return;
      slot.emplace();
      PartOf(parts, replaced, *slot);
    });
  }
  return race;
}

// What import reads from a text named "input": the races handed on, the
// messages of the races refused, and the fault that stopped the reading.
struct InputRead {
  std::vector<odds_io::InputRace> races;
  std::string messages;
  std::string stop;  // "WHERE: WHAT", empty when the text was read to its end
};

// `most` races at most: the taker says stop after that many.
inline InputRead ReadInput(std::string_view text,
                           std::size_t most = std::numeric_limits<std::size_t>::max()) {
  std::istringstream in{std::string(text)};
  std::ostringstream err;
  odds_io::Diagnostics diagnostics(err);
  InputRead read;
  try {
    odds_io::ReadInputRaces(in, "input", diagnostics,
                            [&read, most](const odds_io::InputRace& race) {
                              read.races.push_back(race);
                              return read.races.size() < most;
                            });
  } catch (const odds_io::LocatedError& error) {
    read.stop = error.where() + ": " + error.what();
  }
  read.messages = err.str();
  return read;
}

}  // namespace cli_test
