#include "race/race_writing.h"

#include <vector>

namespace odds_io {

namespace {

using oddsfile::HeaderField;
using oddsfile::OddsRecord;

oddsfile::HeaderValues ValuesOf(const RaceHeader& h) {
  oddsfile::HeaderValues values;
  values.Number(HeaderField::Year) = h.year;
  values.Number(HeaderField::Month) = h.month;
  values.Number(HeaderField::Day) = h.day;
  values.Text(HeaderField::Place) = h.place;
  values.Number(HeaderField::Meeting) = h.meeting;
  values.Number(HeaderField::MeetingDay) = h.dayOfMeeting;
  values.Number(HeaderField::Race) = h.raceNumber;
  values.Number(HeaderField::Hour) = h.hour;
  values.Number(HeaderField::Minute) = h.minute;
  values.Text(HeaderField::NamePart1) = h.name[0];
  values.Text(HeaderField::NamePart2) = h.name[1];
  values.Text(HeaderField::NameRest) = h.name[2];
  values.Number(HeaderField::HorseCount) = h.horseCount;
  return values;
}

std::vector<OddsRecord> RecordsOf(const std::vector<PairOdds>& pairs) {
  std::vector<OddsRecord> records;
  records.reserve(pairs.size());
  for (const PairOdds& p : pairs) records.push_back({{p.first, p.second, 0}, {p.odds, 0.0, 0.0}});
  return records;
}

}  // namespace

std::string ZFileBytes(const ZPart& z) {
  std::vector<std::vector<OddsRecord>> sections(
      oddsfile::LayoutOf(oddsfile::FileKind::Z).sections.size());
  auto& horses = sections[oddsfile::kHorseSection];
  horses.reserve(z.horses.size());
  for (const HorseOdds& h : z.horses) {
    horses.push_back({{h.horse, 0, 0}, {h.win, h.placeMin, h.placeMax}});
  }
  sections[oddsfile::kBracketQuinellaSection] = RecordsOf(z.bracketQuinella);
  return oddsfile::OddsFileBytes(oddsfile::FileKind::Z, ValuesOf(z.header), sections);
}

std::string UFileBytes(const UPart& u) {
  std::vector<std::vector<OddsRecord>> sections(
      oddsfile::LayoutOf(oddsfile::FileKind::U).sections.size());
  sections[oddsfile::kQuinellaSection] = RecordsOf(u.quinella);
  return oddsfile::OddsFileBytes(oddsfile::FileKind::U, ValuesOf(u.header), sections);
}

}  // namespace odds_io
