#pragma once

#include <cstddef>
#include <optional>
#include <ostream>

#include "history/history_query.h"

// The history subcommand's three outputs. Place and wide odds are ranges:
// csv and json give both bounds, the table the lower one. Combinations are
// named as ColumnLabel names them for their pool ("3-7", "3>7>11"). Odds
// whose file gives a status show it: no_votes, scratched or scratched_late
// for none, and at or above the field's largest value that value with '+'.

// Which columns, in which order: `top`, the `top` most popular at the last
// snapshot; else `all`, every one in number order; else (none) as the
// output has them by default.
struct ColumnChoice {
  std::optional<std::size_t> top;
  bool all = false;
};

// Fits 80 columns with (at most) the ten most popular at the last snapshot,
// in that order.
void WriteHistoryTable(std::ostream& out, const history::OddsHistory& history,
                       const ColumnChoice& choice);

// A header row "as_of,recorded_at,<column>..." (ranges: "<column>_min",
// "<column>_max"), then one row per snapshot; empty cells where there are no
// odds. Every column in number order by default.
void WriteHistoryCsv(std::ostream& out, const history::OddsHistory& history,
                     const ColumnChoice& choice);

// The race, its columns and one object per snapshot; a pool whose file
// gives statuses has a "status" list beside the odds, null for odds as
// given. Every column in number order by default.
void WriteHistoryJson(std::ostream& out, const history::OddsHistory& history,
                      const ColumnChoice& choice);
