#include "catalog/odds_file_header.h"
#include "odds/odds.h"
#include "oddsfile/odds_file_parts.h"

std::int16_t cOdds::ReadWFile(const DosPathIn& path) {
  const std::optional<oddsfile::OddsFileParts> parts =
      oddsfile::ReadOddsFileParts(path, oddsfile::FileKind::W);
  if (!parts) return 0;

  wHeader = parts->header;
  FormatOddsFileHeadline(wHeader, wHeadline, wRaceName);
  // A race without a U file still needs its horse count to select by.
  if (horseCount == 0) horseCount = oddsfile::LimitHorseCount(wHeader.horseCount);

  const auto records = parts->Records(oddsfile::kCombinationSection);
  wides.clear();
  wides.reserve(records.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    const oddsfile::OddsRecord& record = records[i];
    cWideOdds& wide = wides.emplace_back();
    wide.order = static_cast<std::int16_t>(i + 1);
    wide.first = static_cast<std::int16_t>(record.numbers[0]);
    wide.second = static_cast<std::int16_t>(record.numbers[1]);
    wide.low = record.values[0];
    wide.high = record.values[1];
    wide.status = record.status;
    if (wide.first <= 0) continue;
    // The pair's quinella slot, by its numbers: the two files need not list
    // the same pairs, and a pair the U file lacks is only in the wide list.
    for (const auto& slot : quinellas) {
      if (slot->first == wide.first && slot->second == wide.second) {
        slot->wideMin = wide.low;
        slot->wideMax = wide.high;
        break;
      }
    }
  }
  return 1;
}

int cOdds::WidePopularity(const cWideOdds& wide) const {
  if (!HasWideOdds(wide)) return 0;
  int rank = 1;
  for (const cWideOdds& other : wides) {
    if (HasWideOdds(other) && other.low < wide.low) ++rank;
  }
  return rank;
}
