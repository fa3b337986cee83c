#include <optional>

#include "catalog/odds_file_header.h"
#include "odds/odds.h"
#include "oddsfile/odds_file_parts.h"
#include "oddsfile/pool_table.h"

namespace {

std::optional<oddsfile::OddsFileParts> ReadParts(const DosPathIn& path, oddsfile::FileKind kind,
                                                 cOdds& race) {
  std::optional<oddsfile::OddsFileParts> parts = oddsfile::ReadOddsFileParts(path, kind);
  if (!parts) return std::nullopt;
  // A race of these files alone still needs its counts to select by.
  if (race.horseCount == 0) race.horseCount = oddsfile::LimitHorseCount(parts->header.horseCount);
  if (race.bracketCount == 0) race.bracketCount = BracketCountOf(race.horseCount);
  return parts;
}

// The exacta, trio, trifecta and bracket exacta files differ only in how
// many numbers a record names, which the layout's records already carry.
std::int16_t ReadPool(const DosPathIn& path, oddsfile::FileKind kind, cOdds& race,
                      cPoolOdds& pool) {
  const std::optional<oddsfile::OddsFileParts> parts = ReadParts(path, kind, race);
  if (!parts) return 0;

  pool.header = parts->header;
  FormatOddsFileHeadline(pool.header, pool.headline, pool.raceName);
  const auto records = parts->Records(oddsfile::kCombinationSection);
  pool.combos.clear();
  pool.combos.reserve(records.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    const oddsfile::OddsRecord& record = records[i];
    cComboOdds& combo = pool.combos.emplace_back();
    combo.order = static_cast<std::int16_t>(i + 1);
    for (std::size_t n = 0; n < combo.numbers.size(); ++n) {
      combo.numbers[n] = static_cast<std::int16_t>(record.numbers[n]);
    }
    combo.odds = record.values[0];
    combo.status = record.status;
  }
  pool.loaded = true;
  return 1;
}

}  // namespace

std::int16_t cOdds::ReadEFile(const DosPathIn& path) {
  return ReadPool(path, oddsfile::FileKind::E, *this, exacta);
}

std::int16_t cOdds::ReadTFile(const DosPathIn& path) {
  return ReadPool(path, oddsfile::FileKind::T, *this, trio);
}

std::int16_t cOdds::ReadSFile(const DosPathIn& path) {
  return ReadPool(path, oddsfile::FileKind::S, *this, trifecta);
}

std::int16_t cOdds::ReadBFile(const DosPathIn& path) {
  return ReadPool(path, oddsfile::FileKind::B, *this, bracketExacta);
}

std::int16_t cOdds::ReadMFile(const DosPathIn& path) {
  const std::optional<oddsfile::OddsFileParts> parts =
      ReadParts(path, oddsfile::FileKind::M, *this);
  if (!parts) return 0;
  totals = {};
  // A code no pool has is passed over; of a pool given twice the last stands.
  for (const oddsfile::OddsRecord& record : parts->Records(oddsfile::kTotalsSection)) {
    const std::optional<oddsfile::Pool> pool = oddsfile::PoolFromTotalsCode(record.numbers[0]);
    if (pool) totals[static_cast<std::size_t>(*pool)] = record.amount;
  }
  return 1;
}
