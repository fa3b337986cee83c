#pragma once

// What a request's path asks for. The path comes decoded (%2F is a slash by
// then), and a race is named by one whole segment that the caller looks up in
// the day's races: a name is never joined to a file path, so no segment can
// reach a file the catalogue does not list.

#include <optional>
#include <string>
#include <string_view>

#include "oddsfile/pool_table.h"

namespace serve {

enum class Route {
  kIndex,        // /
  kRacePage,     // /race/BASE
  kAsset,        // /static/NAME, a file built into the program
  kRaces,        // /api/races
  kRace,         // /api/race/BASE
  kRaceHistory,  // /api/race/BASE/history?bet=POOL
  kRaceMoney,    // /api/race/BASE/money
  kRaceChart,    // /api/race/BASE/chart.svg?bet=POOL
  kEvents,       // /api/events
  kNotFound,
};

struct RouteRequest {
  Route route = Route::kNotFound;
  std::string name;  // the race's base name, or the asset's file name
};

// The longest path looked at; anything longer is no page of ours.
inline constexpr std::size_t kLongestPath = 512;

RouteRequest RouteOf(std::string_view path);

// The pool a "bet" parameter names (as `history --bet` takes it); win when
// none is given, none when it names no pool.
std::optional<oddsfile::Pool> PoolOfBet(std::string_view bet);

}  // namespace serve
