/*
 * Turns a race's odds and pool totals into JSON: the stakes on each combination, and the money
 * that came in since the previous reading. ReadingsOf groups the odds rows by pool into the form
 * the money functions take, and RaceMoneyJson runs it on both records and pairs them pool by pool.
 */
#include "serve/race_money.h"

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "money/pool_money.h"
#include "race/odds_rows.h"

namespace serve {

namespace {

using Json = nlohmann::ordered_json;

std::map<oddsfile::Pool, money::PoolReading> ReadingsOf(const RaceRecord& race) {
  std::map<oddsfile::Pool, money::PoolReading> readings;
  for (const OddsRow& row : OddsRows(race)) {
    money::PoolReading& reading = readings[row.pool];
    reading.pool = row.pool;
    // The key is the row's place within its pool, from 0, so it means the same combination in two
    // readings only while both list that pool's rows alike.
    const int key = static_cast<int>(reading.combinations.size());
    // The Z and U files give no status: their rows are odds as they stand.
    const bool unpriced = row.status == oddsfile::OddsStatus::NoVotes ||
                          row.status == oddsfile::OddsStatus::ScratchedBefore ||
                          row.status == oddsfile::OddsStatus::ScratchedAfter;
    reading.combinations.push_back(
        {key, unpriced ? 0.0 : row.odds, row.status == oddsfile::OddsStatus::AtLeast});
  }
  // Place pays two places where five to seven horses run, three otherwise.
  constexpr int kMostHorsesOfTwoPlaces = 7;
  constexpr int kTwoPlaces = 2;
  // Seven horses give two places; eight, or a race without the Z part, leave payingEntries at its
  // default.
  if (race.z && race.z->header.horseCount <= kMostHorsesOfTwoPlaces) {
    readings[oddsfile::Pool::Place].payingEntries = kTwoPlaces;
  }
  if (race.m) {
    for (const PoolTotal& total : race.m->totals) {
      // Looked up with find, so that a total for a pool without a reading adds none.
      const auto found = readings.find(total.pool);
      if (found != readings.end()) found->second.totalYen = total.yen;
    }
  }
  return readings;
}

Json OrNull(const std::optional<double>& value) {
  return value ? Json(*value) : Json(nullptr);
}

}  // namespace

std::string RaceMoneyJson(const RaceRecord& race, const RaceRecord* previous) {
  const std::map<oddsfile::Pool, money::PoolReading> now = ReadingsOf(race);
  std::map<oddsfile::Pool, money::PoolReading> before;
  if (previous != nullptr) before = ReadingsOf(*previous);
  Json pools = Json::object();
  for (const auto& [pool, reading] : now) {
    // A pool whose total is not known is left out of the answer altogether.
    if (!reading.totalYen) continue;
    Json entry;
    entry["total"] = *reading.totalYen;
    // Set now to keep its place after the total; it stays null when there is no earlier reading of
    // the pool or the new money cannot be told.
    entry["new_money"] = nullptr;
    Json stakes = Json::array();
    for (const money::Stake& stake : money::StakesOf(reading).stakes) {
      stakes.push_back(Json::array({stake.key, OrNull(stake.yen), stake.share}));
    }
    Json flow = Json::array();
    // A pool new since the previous record, or a race with no previous one, gets an empty flow
    // array.
    const auto earlier = before.find(pool);
    if (earlier != before.end()) {
      const money::PoolFlow between = money::FlowBetween(earlier->second, reading);
      if (between.newMoneyYen) entry["new_money"] = *between.newMoneyYen;
      for (const money::NewMoney& change : between.combinations) {
        flow.push_back(Json::array({change.key, OrNull(change.yen), change.bigBet}));
      }
    }
    entry["stakes"] = std::move(stakes);
    entry["flow"] = std::move(flow);
    pools[std::string(oddsfile::NameOf(pool))] = std::move(entry);
  }
  Json out;
  out["pools"] = std::move(pools);
  return out.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace serve
