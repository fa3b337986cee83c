#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "history/history_store.h"
#include "oddsfile/pool_table.h"
#include "race/odds_rows.h"

namespace history {

struct RaceDate {
  int year = 0;
  int month = 0;
  int day = 0;
};

// "YYYY-MM-DD"; none for anything else.
std::optional<RaceDate> ParseRaceDate(std::string_view text);
std::string FormatRaceDate(const RaceDate& date);

struct RecordedRace {
  std::int64_t id = 0;
  std::string baseName;
  RaceDate date;
  std::string place;
  int meeting = 0;
  int dayOfMeeting = 0;
  int raceNumber = 0;
  std::array<std::string, 3> name;
};

// The race recorded under this base name on `date`, or on the latest date
// recorded when none is given.
std::optional<RecordedRace> FindRecordedRace(HistoryStore& store, std::string_view baseName,
                                             const std::optional<RaceDate>& date);

// A horse, or a pair or triple of brackets or horses.
struct OddsColumn {
  int first = 0;
  std::optional<int> second;
  std::optional<int> third;
  friend auto operator<=>(const OddsColumn&, const OddsColumn&) = default;
};

// "7" for a horse, "6-17" for a pair, "3-7-11" for a triple.
std::string ColumnLabel(const OddsColumn& column);
// The same as the pool names it: where the order counts (exacta, trifecta,
// bracket exacta) the numbers stand in it, first to last, with '>' between
// them ("3>7>11").
std::string ColumnLabel(const OddsColumn& column, oddsfile::Pool pool);

struct HistoryRow {
  int hour = 0;
  int minute = 0;
  std::string recordedAt;
  // One per column; none where the snapshot has no odds for it (0 in the
  // file: a scratched horse, a pair not sold).
  std::vector<std::optional<double>> odds;
  std::vector<std::optional<double>> oddsMax;
  // What each column's odds mean where the file says (the pools of many
  // combinations): no votes and scratched have no odds; "at least" has the
  // field's largest value.
  std::vector<oddsfile::OddsStatus> status;
};

// One pool of one race over its snapshots, oldest first; columns in number
// order.
struct OddsHistory {
  RecordedRace race;
  oddsfile::Pool pool = oddsfile::Pool::Win;
  std::vector<OddsColumn> columns;
  std::vector<HistoryRow> rows;
};

OddsHistory LoadOddsHistory(HistoryStore& store, const RecordedRace& race, oddsfile::Pool pool);

// Column indexes of the `count` most popular at the last snapshot (lowest
// odds first; columns without odds there come last, in number order).
std::vector<std::size_t> MostPopularColumns(const OddsHistory& history, std::size_t count);

// The base name a RACE argument names: a base name as it is, or a path to a
// Z or U file (its file name without the type letter).
std::string BaseNameOfRaceArgument(std::string_view argument);

}  // namespace history
