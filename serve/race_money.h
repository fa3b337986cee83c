#pragma once

// The money behind a race's odds for the page's money columns, from the
// money library: each pool's stakes where the race has its total, and the
// new money since the reading before with its big bets.

#include <string>

#include "race/race_record.h"

namespace serve {

// {"pools": {"win": {"total": YEN, "new_money": YEN or null,
//   "stakes": [[ROW, YEN or null, SHARE], ...],
//   "flow": [[ROW, YEN or null, BIG_BET], ...]}, ...}}
// ROW is the combination's place in the pool's list of the race's JSON. A
// pool without a total is left out; so is a list the library gives empty.
std::string RaceMoneyJson(const RaceRecord& race, const RaceRecord* previous);

}  // namespace serve
