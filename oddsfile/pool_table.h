#pragma once

// The pools a race's odds files hold, in one table: what every reader, form,
// history query, chart and command line knows of a pool comes from here.

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "oddsfile/file_kind.h"

namespace oddsfile {

// In the table's order, which is also each pool's code in a totals (M)
// file: its place plus one.
enum class Pool {
  Win,
  Place,
  BracketQuinella,
  Quinella,
  Wide,
  Exacta,
  Trio,
  Trifecta,
  BracketExacta,
};

inline constexpr std::size_t kPoolCount = 9;

struct PoolInfo {
  Pool pool;
  // Its name in JSON, CSV, the history and on the command line.
  std::string_view name;
  // Its Japanese label, UTF-8.
  std::string_view label;
  FileKind file;
  // How many numbers a combination names (1 for a horse alone), whether they
  // are brackets rather than horses, and whether their order counts.
  int numbers;
  bool brackets;
  bool ordered;
  // Odds given as a range, low and high, rather than one value.
  bool range;
  // The share of the pool the organiser keeps (JRA's rate, or for a pool
  // JRA does not sell a usual local one).
  double takeout;
  // Whether each organiser sets its own rate, so a check can hold it only to
  // broad bounds.
  bool takeoutByOrganiser;
};

// Every pool, in the order the forms and the history list them.
std::span<const PoolInfo> EveryPool();

const PoolInfo& InfoOf(Pool pool);
std::string_view NameOf(Pool pool);
// The pool a name names, exactly as the table spells it; none otherwise.
std::optional<Pool> PoolFromName(std::string_view name);

// Every pool's name in the table's order, as a command line offers them.
std::vector<std::string> EveryPoolName();
// The names as a message lists them: "win, place, bracket_quinella or
// quinella".
std::string PoolNamesInWords();

// A pool's code in a totals file (1 for win) and the pool a code names.
int TotalsCodeOf(Pool pool);
std::optional<Pool> PoolFromTotalsCode(int code);

// How many combinations a pool holds for a horse count: every one its numbers
// can make (for brackets, of eight; ordered pools count each order, and an
// ordered bracket pool also a bracket with itself).
int CombinationCount(Pool pool, int horseCount);

}  // namespace oddsfile
