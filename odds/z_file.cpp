/*
 * Fills a race's horse and bracket quinella tables from one parsed Z file, after setting the
 * headline and the counts from its header.
 */
#include "catalog/odds_file_header.h"
#include "odds/odds.h"
#include "oddsfile/odds_file_parts.h"

std::int16_t cOdds::ReadZFile(const DosPathIn& path) {
  const std::optional<oddsfile::OddsFileParts> parts =
      oddsfile::ReadOddsFileParts(path, oddsfile::FileKind::Z);
  // Nothing has been assigned yet, so a failed read leaves the race's earlier values standing.
  if (!parts) return 0;

  zHeader = parts->header;
  FormatOddsFileHeadline(zHeader, zHeadline, zRaceName);
  horseCount = oddsfile::LimitHorseCount(zHeader.horseCount);
  // Needs the limited horse count, so it has to follow the line above.
  bracketCount = BracketCountOf(horseCount);

  // The horse slots in file order; a file cut inside them leaves its fields
  // empty.
  const auto horseRecords = parts->Records(oddsfile::kHorseSection);
  for (std::size_t i = 0; i < horseRecords.size(); ++i) {
    const oddsfile::OddsRecord& record = horseRecords[i];
    // The slot is the record's place in the file, not the horse's number: CompareReadings matches
    // slot by slot, while SetOddsMoves searches by number.
    cOddsType1& horse = *horses[i];
    horse.number = static_cast<std::int16_t>(record.numbers[0]);
    horse.win = record.values[0];
    horse.placeMin = record.values[1];
    horse.placeMax = record.values[2];
    horse.order = static_cast<std::int16_t>(i + 1);
  }

  // The bracket records until the data end or the table is full.
  const auto bracketRecords = parts->Records(oddsfile::kBracketQuinellaSection);
  for (std::size_t i = 0; i < bracketRecords.size(); ++i) {
    const oddsfile::OddsRecord& record = bracketRecords[i];
    cOddsType2& pair = *brackets[i];
    pair.first = static_cast<std::int16_t>(record.numbers[0]);
    pair.second = static_cast<std::int16_t>(record.numbers[1]);
    pair.odds = record.values[0];
    pair.order = static_cast<std::int16_t>(i + 1);
  }
  return 1;
}
