#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "history/history_query.h"
#include "history/history_store.h"
#include "oddsfile/pool_table.h"

namespace history {

// One pool's sales as an M file's snapshot gave them, at its as-of time.
struct PoolSales {
  int hour = 0;
  int minute = 0;
  std::int64_t yen = 0;
};

// The race's sales of `pool` through the day, in the order recorded.
std::vector<PoolSales> LoadPoolSales(HistoryStore& store, const RecordedRace& race,
                                     oddsfile::Pool pool);

// The pool's total at a reading of its odds: the sales recorded with the
// same as-of time (a reading of the feed gives its odds and totals one
// time), the latest where there are several; none when no M file was read
// at that time.
std::optional<std::int64_t> SalesAt(const std::vector<PoolSales>& sales, int hour, int minute);

}  // namespace history
