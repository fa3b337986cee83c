#pragma once

// What looks wrong in a race's odds: the takeout each pool implies, horses
// missing or repeated, combinations missing, repeated or of a horse the race
// has not, scratched horses with odds left, place and wide ranges upside
// down, odds and sales below zero, headers that disagree, a file cut short.
// Odds of 0 are no fault: the files give them to a scratched horse and to a
// combination not sold, and a pool lists them apart.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "oddsfile/pool_table.h"
#include "race/odds_rows.h"
#include "race/race_record.h"

namespace odds_io {

struct PoolCheck {
  oddsfile::Pool pool = oddsfile::Pool::Win;
  int odds = 0;  // odds above zero, the ones summed
  // The sum of 1/odds (wide: the middle of its two ends' sums).
  double inverseSum = 0.0;
  // 1 - 1/sum (wide: 1 - 3/sum); none without odds.
  std::optional<double> takeout;
  // What the racing authority takes, or the rate given for the pool.
  double usualTakeout = 0.0;
  // The horses and combinations of odds 0, as "horse 5", "1-2" and "1-2-3".
  std::vector<std::string> withoutOdds;
};

struct RaceCheck {
  std::string race;
  std::vector<PoolCheck> pools;
  std::vector<std::string> flags;
};

// The pools whose odds are summed: those of one value; a range (place) has
// no one sum to hold to a takeout.
inline bool IsSummed(const oddsfile::PoolInfo& pool) {
  return !pool.range;
}

// Wide, a range too, pays three pairs of the first three horses: the middle
// of its ends' sums of 1/odds, shared by three, tells its takeout well
// enough to hold it to its rate.
inline bool IsSummedByItsRange(const oddsfile::PoolInfo& pool) {
  return pool.pool == oddsfile::Pool::Wide;
}
inline constexpr int kWideWinningPairs = 3;

// Any takeout outside these is flagged.
inline constexpr double kLeastPlausibleTakeout = 0.10;
inline constexpr double kMostPlausibleTakeout = 0.35;
// A pool whose rate is known (the table's, unless its organiser sets it, or
// one given) is flagged further from it than this: a point or two is the
// odds' rounding and late money, five another pool's or race's odds.
inline constexpr double kTakeoutTolerance = 0.05;

// The takeout a pool is held to instead of the table's, by pool.
using TakeoutRates = std::array<std::optional<double>, oddsfile::kPoolCount>;

RaceCheck CheckRace(const RaceRecord& race, const TakeoutRates& rates = {});

}  // namespace odds_io
