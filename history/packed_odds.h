#pragma once

// A reading of a pool of many combinations (wide, exacta, trio, trifecta,
// bracket exacta) packed into one blob: every combination the pool sells for
// the race's horse count has its place in the files' canonical order, so
// that the blob names no numbers. Each value is foretold from the values
// before it (and the race's previous reading of the pool), as a market's
// odds move together, and only the miss is stored, in a few bits.
// docs/history-schema.md gives the bytes.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "oddsfile/odds_file_layout.h"
#include "oddsfile/pool_table.h"
#include "race/odds_rows.h"

namespace history {

// Units of a pool's values per odds: ten for fields of one decimal.
double UnitsPerOdds(oddsfile::Pool pool);

// The units of an odds value at `scale` units per odds (UnitsPerOdds), when
// it has no more decimals than its field.
std::optional<std::int64_t> UnitsOf(double odds, double scale);

// Whether the history packs a pool's readings: the pools of the files of
// combinations, whose readings hold thousands of values.
bool IsPackedPool(oddsfile::Pool pool);

// The combinations a pool sells for a horse count (brackets: every one of
// eight), in the order of its files: by the first number, then the second,
// then the third.
class CombinationOrder {
 public:
  using Numbers = std::array<int, oddsfile::kMostRecordNumbers>;

  CombinationOrder(oddsfile::Pool pool, int horseCount);
  // The same, made once for every packed pool and horse count (limited to
  // the format's) and shared.
  static const CombinationOrder& Of(oddsfile::Pool pool, int horseCount);

  oddsfile::Pool pool() const { return pool_; }
  std::size_t size() const { return combinations_.size(); }
  // Two for a pool of ranges (low and high), else one.
  std::size_t valuesPer() const { return valuesPer_; }
  const Numbers& At(std::size_t index) const { return combinations_[index]; }
  // None for numbers the pool does not sell for this horse count.
  std::optional<std::size_t> IndexOf(const Numbers& numbers) const;

 private:
  oddsfile::Pool pool_;
  std::size_t valuesPer_ = 1;
  std::vector<Numbers> combinations_;
  // By the numbers in base kNumberBase: the index plus one, 0 for none.
  std::vector<std::uint16_t> indexOf_;
};

// One reading in the order's terms: each value in units of its field's last
// decimal, and each combination's status; a combination the file did not
// give is absent.
struct PackedReading {
  std::vector<std::int64_t> units;
  std::vector<oddsfile::OddsStatus> status;
  std::vector<std::uint8_t> present;

  bool operator==(const PackedReading&) const = default;
};

// The reading of these rows, or none where they do not fit the order
// exactly (a combination the pool does not sell, one given twice, a value
// with more decimals than its field): those are kept as rows instead, so
// that nothing read is changed.
std::optional<PackedReading> PackRows(const CombinationOrder& order,
                                      const std::vector<OddsRow>& rows);

// The rows of a reading, in the order's order; absent combinations give none.
std::vector<OddsRow> UnpackRows(const CombinationOrder& order, const PackedReading& reading);

// The blob of a reading in `order`, on `base` (the race's previous reading of
// the pool, of the same order) where one is given. HistoryError for a
// reading of another order.
std::string EncodeReading(const CombinationOrder& order, const PackedReading& reading,
                          const PackedReading* base);

// Whether a blob holds its change from the previous reading.
bool IsChangeBlob(std::string_view blob);

// The reading of a blob; `base` is the previous reading, which a blob of a
// change needs. HistoryError for a blob that is damaged or does not fit.
PackedReading DecodeReading(const CombinationOrder& order, std::string_view blob,
                            const PackedReading* base);

}  // namespace history

namespace history {

// Decodes a race's readings of one pool one after another, in the order
// stored, each blob's change on the reading before it.
class ReadingChain {
 public:
  explicit ReadingChain(oddsfile::Pool pool) : pool_(pool) {}

  // The next reading: a blob, or none for a reading kept as rows (after
  // which no change is stored on it). The order and reading stay valid until
  // the next call.
  const PackedReading* Next(int horseCount, const std::optional<std::string_view>& blob);
  const CombinationOrder& order() const { return *order_; }

 private:
  oddsfile::Pool pool_;
  const CombinationOrder* order_ = nullptr;
  std::optional<PackedReading> last_;
};

}  // namespace history
