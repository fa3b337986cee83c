#pragma once

// Shared by the tarvex-odds unit tests: races read from files made by the
// odds file maker, through the viewer's readers.

#include <optional>
#include <sstream>
#include <string>

#include "cli/diagnostics.h"
#include "cli/race_source.h"
#include "race/race_record.h"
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
  odds_io::ReadRace({dir.str(), "O1.QXT", z.has_value(), u.has_value()}, back.race, diagnostics);
  back.messages = err.str();
  return back;
}

inline RaceRecord ReadRaceOf(const std::optional<std::string>& z,
                             const std::optional<std::string>& u) {
  return ReadFiles(z, u).race;
}

}  // namespace cli_test
