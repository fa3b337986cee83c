#include "catalog/odds_file_header.h"
#include "catalog/odds_file_reader.h"
#include "odds/odds.h"
#include "odds/odds_file_limits.h"

namespace {

std::int16_t IntegerField(OddsFileReader& file, std::size_t width) {
  file.Read(width);
  return ConvertOddsInteger(file.Field(width));
}

double RealField(OddsFileReader& file, std::size_t width) {
  file.Read(width);
  return ConvertOddsReal(file.Field(width));
}

}  // namespace

std::int16_t cOdds::ReadZFile(const DosPathIn& path) {
  OddsFileReader file(path);
  if (!file.IsOpen()) return 0;

  horseCount = LimitHorseCount(ReadOddsFileHeader(file, zHeadline, zRaceName, &zHeader));
  bracketCount = horseCount >= 1 && horseCount <= 8 ? horseCount : 8;

  // The horse slots in file order; the reads are not checked, as a file cut
  // inside them leaves its fields empty.
  for (std::int16_t i = 0; i < horseCount; ++i) {
    cOddsType1& horse = *horses[static_cast<std::size_t>(i)];
    horse.number = IntegerField(file, 2);
    horse.win = RealField(file, 6);
    horse.placeMin = RealField(file, 5);
    horse.placeMax = RealField(file, 5);
    horse.order = static_cast<std::int16_t>(i + 1);
  }
  for (int i = 0; i < kHorseSlots - horseCount; ++i) file.Read(18);

  // Bracket records until the data end or the table is full; the third byte
  // of the first read is the unused separator.
  for (std::size_t i = 0; i < kBracketSlots; ++i) {
    if (file.Read(3) < 3) break;
    cOddsType2& pair = *brackets[i];
    pair.first = ConvertOddsInteger(file.Field(2));
    pair.second = IntegerField(file, 1);
    pair.odds = RealField(file, 6);
    pair.order = static_cast<std::int16_t>(i + 1);
  }
  file.Close();
  return 1;
}
