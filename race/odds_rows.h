#pragma once

// The odds of a race in long form, one row per odds value, for anything that
// wants a tidy table (the CSV form, the history, its charts); the pools are
// the pool table's.

#include <optional>
#include <vector>

#include "oddsfile/file_kind.h"
#include "oddsfile/pool_table.h"
#include "race/race_record.h"

// One odds value. A pool of ranges (place, wide) carries its lower bound in
// `odds` and its upper bound in `oddsMax`; `second` is the pair's second
// number, which a pool of single horses has not, and `third` a triple's third.
// `status` is what the value means where a file can say it (the new pools').
struct OddsRow {
  oddsfile::Pool pool = oddsfile::Pool::Win;
  int first = 0;
  std::optional<int> second;
  double odds = 0.0;
  std::optional<double> oddsMax;
  std::optional<int> third;
  oddsfile::OddsStatus status = oddsfile::OddsStatus::Given;

  bool operator==(const OddsRow&) const = default;
};

// Win rows in file order, then place, then bracket quinella, then quinella,
// then each new pool's in the pool table's order (the totals are no odds).
std::vector<OddsRow> OddsRows(const RaceRecord& race);

// The odds rows of one file of the race.
std::vector<OddsRow> OddsRows(const ZPart& z);
std::vector<OddsRow> OddsRows(const UPart& u);
std::vector<OddsRow> OddsRows(const WPart& w);
// An E, T, S or B file's part, whose pool its kind gives.
std::vector<OddsRow> OddsRows(oddsfile::Pool pool, const PoolPart& part);

// The same of a part of any kind, for a loop over the race's parts; an M
// file's part has none.
inline std::vector<OddsRow> OddsRows(oddsfile::FileKind, const ZPart& z) {
  return OddsRows(z);
}
inline std::vector<OddsRow> OddsRows(oddsfile::FileKind, const UPart& u) {
  return OddsRows(u);
}
inline std::vector<OddsRow> OddsRows(oddsfile::FileKind, const WPart& w) {
  return OddsRows(w);
}
inline std::vector<OddsRow> OddsRows(oddsfile::FileKind kind, const PoolPart& part) {
  return OddsRows(PoolOfPart(kind), part);
}
inline std::vector<OddsRow> OddsRows(oddsfile::FileKind, const MPart&) {
  return {};
}
