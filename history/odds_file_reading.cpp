#include "history/odds_file_reading.h"

#include <utility>

#include "race/race_reading.h"

namespace history {

namespace {

using oddsfile::FileKind;
using oddsfile::Pool;

// The history keeps each horse's win and place side by side, in the order
// its stored rows have always had.
std::vector<OddsRow> StoredRows(const ZPart& z) {
  std::vector<OddsRow> rows;
  rows.reserve(2 * z.horses.size() + z.bracketQuinella.size());
  for (const HorseOdds& h : z.horses) {
    rows.push_back({Pool::Win, h.horse, std::nullopt, h.win, std::nullopt, std::nullopt, {}});
    rows.push_back({Pool::Place, h.horse, std::nullopt, h.placeMin, h.placeMax, {}, {}});
  }
  for (const PairOdds& p : z.bracketQuinella) {
    rows.push_back(
        {Pool::BracketQuinella, p.first, p.second, p.odds, std::nullopt, std::nullopt, {}});
  }
  return rows;
}

std::vector<OddsRow> CombinationRows(Pool pool, std::span<const oddsfile::OddsRecord> records) {
  const oddsfile::PoolInfo& info = oddsfile::InfoOf(pool);
  std::vector<OddsRow> rows;
  rows.reserve(records.size());
  for (const oddsfile::OddsRecord& r : records) {
    if (r.numbers[0] <= 0) continue;
    OddsRow row;
    row.pool = pool;
    row.first = r.numbers[0];
    row.second = r.numbers[1];
    if (info.numbers == 3) row.third = r.numbers[2];
    row.odds = r.values[0];
    if (info.range) row.oddsMax = r.values[1];
    row.status = r.status;
    rows.push_back(row);
  }
  return rows;
}

// The records of a file of one pool in the order's terms, as PackRows
// packs the rows CombinationRows makes of them; none where they do not fit.
std::optional<PackedReading> PackRecords(const CombinationOrder& order,
                                         std::span<const oddsfile::OddsRecord> records) {
  const oddsfile::PoolInfo& info = oddsfile::InfoOf(order.pool());
  const bool range = order.valuesPer() == 2;
  if (info.range != range) return std::nullopt;
  const bool triple = info.numbers == 3;
  const double scale = UnitsPerOdds(order.pool());
  PackedReading reading;
  reading.units.assign(order.size() * order.valuesPer(), 0);
  reading.status.assign(order.size(), oddsfile::OddsStatus::Given);
  reading.present.assign(order.size(), 0);
  for (const oddsfile::OddsRecord& r : records) {
    if (r.numbers[0] <= 0) continue;
    const std::optional<std::size_t> index =
        order.IndexOf({r.numbers[0], r.numbers[1], triple ? r.numbers[2] : 0});
    if (!index || reading.present[*index] != 0) return std::nullopt;
    const std::size_t at = *index * order.valuesPer();
    const std::optional<std::int64_t> low = UnitsOf(r.values[0], scale);
    if (!low) return std::nullopt;
    reading.units[at] = *low;
    if (range) {
      const std::optional<std::int64_t> high = UnitsOf(r.values[1], scale);
      if (!high) return std::nullopt;
      reading.units[at + 1] = *high;
    }
    reading.status[*index] = r.status;
    reading.present[*index] = 1;
  }
  return reading;
}

// Every kind's header reads alike: a part of the header alone gives it.
RaceHeader HeaderOf(const oddsfile::OddsFileParts& parts, ReplacedFields& replaced) {
  oddsfile::OddsFileParts header;
  header.header = parts.header;
  return ZPartOf(header, replaced).header;
}

std::vector<SalesTotal> SalesOf(std::span<const oddsfile::OddsRecord> records) {
  std::vector<SalesTotal> sales;
  for (const oddsfile::OddsRecord& r : records) {
    if (r.numbers[0] <= 0) continue;
    sales.push_back({r.numbers[0], oddsfile::PoolFromTotalsCode(r.numbers[0]), r.amount});
  }
  return sales;
}

constexpr std::pair<oddsfile::OddsStatus, std::string_view> kStatusNames[] = {
    {oddsfile::OddsStatus::NoVotes, "no_votes"},
    {oddsfile::OddsStatus::ScratchedBefore, "scratched"},
    {oddsfile::OddsStatus::ScratchedAfter, "scratched_late"},
    {oddsfile::OddsStatus::AtLeast, "at_least"},
};

}  // namespace

std::optional<std::string_view> StatusName(oddsfile::OddsStatus status) {
  for (const auto& [named, name] : kStatusNames) {
    if (named == status) return name;
  }
  return std::nullopt;
}

oddsfile::OddsStatus StatusOfName(std::string_view name) {
  for (const auto& [status, named] : kStatusNames) {
    if (named == name) return status;
  }
  return oddsfile::OddsStatus::Given;
}

FileReading ReadingOf(const oddsfile::OddsFileParts& parts) {
  // The history keeps the texts as they read, U+FFFD and all.
  ReplacedFields replaced;
  FileReading reading;
  reading.kind = parts.kind;
  if (parts.kind == FileKind::Z) {
    const ZPart z = ZPartOf(parts, replaced);
    reading.header = z.header;
    reading.rows = StoredRows(z);
    return reading;
  }
  if (parts.kind == FileKind::U) {
    const UPart u = UPartOf(parts, replaced);
    reading.header = u.header;
    reading.rows = OddsRows(u);
    return reading;
  }
  reading.header = HeaderOf(parts, replaced);
  if (parts.kind == FileKind::M) {
    reading.sales = SalesOf(parts.Records(oddsfile::kTotalsSection));
  } else if (const std::optional<Pool> pool = OnlyPoolOf(parts.kind)) {
    reading.rows = CombinationRows(*pool, parts.Records(oddsfile::kCombinationSection));
  }
  return reading;
}

FileReading StoredReadingOf(const oddsfile::OddsFileParts& parts) {
  const std::optional<Pool> pool = OnlyPoolOf(parts.kind);
  if (pool && IsPackedPool(*pool)) {
    ReplacedFields replaced;
    FileReading reading;
    reading.kind = parts.kind;
    reading.header = HeaderOf(parts, replaced);
    reading.packed = PackRecords(CombinationOrder::Of(*pool, reading.header.horseCount),
                                 parts.Records(oddsfile::kCombinationSection));
    if (reading.packed) return reading;
  }
  return ReadingOf(parts);
}

}  // namespace history
