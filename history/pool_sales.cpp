/*
 * Loads one pool's sales for a race with a single query, then answers lookups by time from that
 * list in memory.
 */
#include "history/pool_sales.h"

#include <string_view>

namespace history {

namespace {

// SalesAt relies on this order, taking the last row of a time as the latest.
constexpr std::string_view kSalesOfRace = R"sql(
SELECT s.hour, s.minute, m.yen
FROM snapshot AS s JOIN sales AS m ON m.snapshot_id = s.id
WHERE s.race_id = ?1 AND s.file = 'M' AND m.bet = ?2
ORDER BY s.id, m.seq)sql";

}  // namespace

std::vector<PoolSales> LoadPoolSales(HistoryStore& store, const RecordedRace& race,
                                     oddsfile::Pool pool) {
  std::vector<PoolSales> sales;
  SqliteStatement query = store.db().Prepare(kSalesOfRace);
  query.Bind(1, race.id).Bind(2, oddsfile::NameOf(pool));
  while (query.Step()) {
    sales.push_back({static_cast<int>(query.Int(0)), static_cast<int>(query.Int(1)), query.Int(2)});
  }
  return sales;
}

std::optional<std::int64_t> SalesAt(const std::vector<PoolSales>& sales, int hour, int minute) {
  // Backwards, so that where 10:30 has 500 yen and later 700, the 700 is met first and returned.
  for (auto at = sales.rbegin(); at != sales.rend(); ++at) {
    if (at->hour == hour && at->minute == minute) return at->yen;
  }
  return std::nullopt;
}

}  // namespace history
