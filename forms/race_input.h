#pragma once

// Races given to import: a JSON object, a JSON array of them, JSON lines,
// or CSV known by its header row. They are read a race at a time and each
// is handed on before the next is read, so memory is that of one race
// however many the input holds. A race that breaks the schema is refused
// alone; input that is no JSON or CSV stops the reading at its place.

#include <functional>
#include <istream>
#include <optional>
#include <string>
#include <string_view>

#include "forms/diagnostics.h"
#include "forms/race_csv.h"
#include "race/race_record.h"
#include "race/race_writing.h"

namespace odds_io {

// Deeper JSON is refused unread: a race needs four levels (race, part,
// header, name), an array of races five.
inline constexpr int kDeepestJson = 64;
// A race of more values than this (a full race of every pool has about
// 40,000, most of them its trifecta's) is refused once it is read, without
// being kept.
inline constexpr std::size_t kMostJsonValues = 100000;

// One race of the input, following the schema.
struct InputRace {
  std::string where;  // "[2]" in an array, "line 5" in JSON lines or CSV, empty alone
  RaceRecord race;
  std::optional<CsvLines> csv;  // for CSV, the lines its parts and rows came from
};

// Gets each race in input order, before the next is read; false: read no
// more.
using RaceTaker = std::function<bool(const InputRace&)>;

// Reads `in` to its end (or until `take` says stop). A race that does not
// follow the schema, or has a member given twice, is reported on
// `diagnostics` (bad input, naming `source`, the place, the race) and passed
// over. LocatedError ("line 3, column 7") for input that cannot be read on:
// malformed JSON or CSV, JSON nested deeper than kDeepestJson, neither JSON
// nor CSV, no races at all; every race before that place has been handed on.
void ReadInputRaces(std::istream& in, std::string_view source, Diagnostics& diagnostics,
                    const RaceTaker& take);

// Where a refused value is in the input: "line 7, column odds",
// "[2]: z.horses[1].win".
std::string PlaceOf(const InputRace& input, const FieldRef& ref);

}  // namespace odds_io
