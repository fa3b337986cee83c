#include "race/race_reading.h"

#include <memory>
#include <string>

#include "catalog/odds_file_header.h"
#include "odds/odds.h"
#include "odds/odds_file_layout.h"
#include "odds/odds_file_limits.h"
#include "race/cp932_text.h"

namespace {

constexpr std::int16_t kOpened = 1;

std::string Text(std::string_view bytes, std::string_view field, ReplacedFields& replaced) {
  bool any = false;
  std::string text = DecodeCp932(bytes, any);
  if (any) replaced.push_back(field);
  return text;
}

RaceHeader HeaderOf(const OddsFileHeaderFields& fields, ReplacedFields& replaced) {
  RaceHeader header;
  header.year = fields.year;
  header.month = fields.month;
  header.day = fields.day;
  header.place = Text(fields.place.view(), "header.place", replaced);
  header.meeting = fields.meeting;
  header.dayOfMeeting = fields.meetingDay;
  header.raceNumber = fields.race;
  header.hour = fields.hour;
  header.minute = fields.minute;
  header.name[0] = Text(fields.namePart1.view(), "header.name[0]", replaced);
  header.name[1] = Text(fields.namePart2.view(), "header.name[1]", replaced);
  header.name[2] = Text(fields.nameRest.view(), "header.name[2]", replaced);
  header.horseCount = LimitHorseCount(fields.horseCount);
  return header;
}

}  // namespace

std::optional<ZPart> ReadZPart(const DosPathIn& dosPath, ReplacedFields& replaced) {
  const std::optional<std::string> bytes = ReadOddsFileBytes(dosPath, OddsLayout::Z);
  if (!bytes) return std::nullopt;
  // The tables of a race are large; they live on the heap.
  const auto odds = std::make_unique<cOdds>();
  if (odds->ReadZFile(dosPath) != kOpened) return std::nullopt;
  ZPart z;
  z.shape = ShapeOfOddsFile(OddsLayout::Z, *bytes);
  z.header = HeaderOf(odds->zHeader, replaced);
  for (int i = 0; i < z.header.horseCount; ++i) {
    const cOddsType1& h = *odds->horses[static_cast<std::size_t>(i)];
    if (h.number > 0) z.horses.push_back({h.number, h.win, h.placeMin, h.placeMax});
  }
  for (const auto& pair : odds->brackets) {
    if (pair->first > 0) z.bracketQuinella.push_back({pair->first, pair->second, pair->odds});
  }
  return z;
}

std::optional<UPart> ReadUPart(const DosPathIn& dosPath, ReplacedFields& replaced) {
  const std::optional<std::string> bytes = ReadOddsFileBytes(dosPath, OddsLayout::U);
  if (!bytes) return std::nullopt;
  const auto odds = std::make_unique<cOdds>();
  if (odds->ReadUFile(dosPath) != kOpened) return std::nullopt;
  UPart u;
  u.shape = ShapeOfOddsFile(OddsLayout::U, *bytes);
  u.header = HeaderOf(odds->uHeader, replaced);
  for (const auto& pair : odds->quinellas) {
    if (pair->first > 0) u.quinella.push_back({pair->first, pair->second, pair->odds});
  }
  return u;
}
