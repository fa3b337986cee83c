/*
 * Loads a race's quinella pairs from its U file, taking the headline and horse count from the
 * header and filling the slots in record order.
 */
#include "catalog/odds_file_header.h"
#include "odds/odds.h"
#include "oddsfile/odds_file_parts.h"

std::int16_t cOdds::ReadUFile(const DosPathIn& path) {
  const std::optional<oddsfile::OddsFileParts> parts =
      oddsfile::ReadOddsFileParts(path, oddsfile::FileKind::U);
  if (!parts) return 0;

  uHeader = parts->header;
  FormatOddsFileHeadline(uHeader, uHeadline, uRaceName);
  horseCount = oddsfile::LimitHorseCount(uHeader.horseCount);

  // The quinella records as many as the header's count reads, or fewer
  // where the data end.
  const auto records = parts->Records(oddsfile::kQuinellaSection);
  for (std::size_t i = 0; i < records.size(); ++i) {
    const oddsfile::OddsRecord& record = records[i];
    cOddsType2& pair = *quinellas[i];
    // ReadWFile looks slots up by these two numbers, so a pair gets its wide range only if this
    // has run first.
    pair.first = static_cast<std::int16_t>(record.numbers[0]);
    pair.second = static_cast<std::int16_t>(record.numbers[1]);
    pair.odds = record.values[0];
    pair.order = static_cast<std::int16_t>(i + 1);
  }
  return 1;
}
