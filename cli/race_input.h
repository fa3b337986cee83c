#pragma once

// Races given to import: a JSON object, a JSON array of them, JSON lines,
// or CSV known by its header row. The text is split into races first (a
// syntax error refuses the whole text, with its line and column); each race
// is then taken on its own, so one bad race refuses that race alone.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/race_csv.h"
#include "cli/race_json.h"
#include "race/race_record.h"

namespace odds_io {

struct InputRace {
  std::string where;  // "[2]" in an array, "line 5" in JSON lines, empty alone
  std::optional<Json> json;
  std::optional<CsvRace> csv;
};

// LocatedError for a text that is no JSON or CSV of races.
std::vector<InputRace> SplitRaceInput(std::string_view text);

// The race; Refusal when it does not follow the schema.
RaceRecord TakeRace(const InputRace& input);

// Where a refused value is in the input: "line 7, column odds",
// "[2]: z.horses[1].win".
std::string PlaceOf(const InputRace& input, const FieldRef& ref);

}  // namespace odds_io
