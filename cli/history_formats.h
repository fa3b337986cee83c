#pragma once

#include <ostream>

#include "history/history_query.h"

// The history subcommand's three outputs. Place odds are ranges: csv and
// json give both bounds, the table the lower one.

// Fits 80 columns with the ten most popular at the last snapshot, in that
// order; `all`: every column in number order.
void WriteHistoryTable(std::ostream& out, const history::OddsHistory& history, bool all);

// A header row "as_of,recorded_at,<column>..." (place: "<column>_min",
// "<column>_max"), then one row per snapshot; empty cells where there are no
// odds.
void WriteHistoryCsv(std::ostream& out, const history::OddsHistory& history);

void WriteHistoryJson(std::ostream& out, const history::OddsHistory& history);
