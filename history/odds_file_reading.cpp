#include "history/odds_file_reading.h"

#include <algorithm>
#include <cstdint>

#include "catalog/odds_file_header.h"
#include "history/cp932_utf8.h"
#include "odds/odds.h"

namespace {

constexpr std::size_t kHeaderSize = 143;
constexpr std::size_t kHorseSlotSize = 18;
constexpr std::size_t kBracketRecordSize = 10;
constexpr std::size_t kQuinellaRecordSize = 12;
constexpr int kBrackets = 8;
constexpr char kCtrlZ = '\x1a';

std::size_t PairsOf(int n) {
  return n < 2 ? 0 : static_cast<std::size_t>(n * (n - 1) / 2);
}

void AddHorses(const cOdds& race, std::vector<OddsRow>& rows) {
  for (int i = 0; i < race.horseCount; ++i) {
    const cOddsType1& horse = *race.horses[static_cast<std::size_t>(i)];
    if (horse.number <= 0) continue;
    rows.push_back({Bet::Win, horse.number, std::nullopt, horse.win, std::nullopt});
    rows.push_back({Bet::Place, horse.number, std::nullopt, horse.placeMin, horse.placeMax});
  }
}

template <std::size_t N>
void AddPairs(const std::array<std::unique_ptr<cOddsType2>, N>& pairs, Bet bet,
              std::vector<OddsRow>& rows) {
  for (const auto& pair : pairs) {
    if (pair->first <= 0) continue;
    rows.push_back({bet, pair->first, static_cast<int>(pair->second), pair->odds, std::nullopt});
  }
}

}  // namespace

namespace {

RaceHeader HeaderOf(const OddsFileHeaderFields& fields, int horseCount) {
  RaceHeader header;
  header.year = fields.year;
  header.month = fields.month;
  header.day = fields.day;
  header.place = Cp932ToUtf8(fields.place.view());
  header.meeting = fields.meeting;
  header.dayOfMeeting = fields.meetingDay;
  header.raceNumber = fields.race;
  header.hour = fields.hour;
  header.minute = fields.minute;
  header.name = {Cp932ToUtf8(fields.namePart1.view()), Cp932ToUtf8(fields.namePart2.view()),
                 Cp932ToUtf8(fields.nameRest.view())};
  header.horseCount = horseCount;
  return header;
}

}  // namespace

std::optional<FileReading> ReadOddsFileRows(std::string_view dosPath, OddsFileKind kind) {
  cOdds race;
  const std::int16_t opened =
      kind == OddsFileKind::Z ? race.ReadZFile(dosPath) : race.ReadUFile(dosPath);
  if (opened == 0) return std::nullopt;
  FileReading reading;
  reading.kind = kind;
  reading.header = HeaderOf(kind == OddsFileKind::Z ? race.zHeader : race.uHeader, race.horseCount);
  if (kind == OddsFileKind::Z) {
    AddHorses(race, reading.rows);
    AddPairs(race.brackets, Bet::BracketQuinella, reading.rows);
  } else {
    AddPairs(race.quinellas, Bet::Quinella, reading.rows);
  }
  return reading;
}

bool HoldsWholeLayout(std::string_view fileBytes, OddsFileKind kind, int horseCount) {
  std::size_t length = 0;
  for (const char byte : fileBytes) {
    if (byte == kCtrlZ) break;
    if (byte != '\r') ++length;
  }
  // A line end after the last record is no part of a record.
  if (length > kHeaderSize && fileBytes.find(kCtrlZ) == std::string_view::npos &&
      fileBytes.back() == '\n') {
    --length;
  }
  if (kind == OddsFileKind::Z) {
    const std::size_t body = kHeaderSize + static_cast<std::size_t>(kHorseSlots) * kHorseSlotSize;
    const int brackets = std::min(horseCount, kBrackets);
    return length >= body + PairsOf(brackets) * kBracketRecordSize &&
           (length - body) % kBracketRecordSize == 0;
  }
  return length >= kHeaderSize + PairsOf(horseCount) * kQuinellaRecordSize &&
         (length - kHeaderSize) % kQuinellaRecordSize == 0;
}
