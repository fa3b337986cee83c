#pragma once

// What looks wrong in a race's odds: the takeout each pool implies, horses
// missing or repeated, quinella pairs missing, place ranges upside down,
// odds below zero, Z and U headers that disagree, a file cut short. Odds of
// 0 are no fault: the files give them to a scratched horse and to a
// combination not sold, and a pool lists them apart.

#include <optional>
#include <string>
#include <vector>

#include "oddsfile/pool_table.h"
#include "race/odds_rows.h"
#include "race/race_record.h"

namespace odds_io {

struct PoolCheck {
  oddsfile::Pool pool = oddsfile::Pool::Win;
  int odds = 0;                   // odds above zero, the ones summed
  double inverseSum = 0.0;        // the sum of 1/odds
  std::optional<double> takeout;  // 1 - 1/sum; none without odds
  double usualTakeout = 0.0;      // what the racing authority takes
  // The horses and pairs of odds 0, as "horse 5" and "1-2".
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

inline constexpr double kLeastPlausibleTakeout = 0.10;
inline constexpr double kMostPlausibleTakeout = 0.35;

RaceCheck CheckRace(const RaceRecord& race);

}  // namespace odds_io
