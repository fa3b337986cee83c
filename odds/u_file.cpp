#include "catalog/odds_file_header.h"
#include "catalog/odds_file_reader.h"
#include "odds/odds.h"
#include "odds/odds_file_limits.h"

namespace {

// n (n + 1) / 2 records for n horses, modulo 256; 0 or more than the table
// holds gives a full table. This is n more than the pairs of n horses: the
// end of the data stops the reader where the file holds fewer.
int QuinellaRecordCount(std::int16_t horses) {
  const int count = (horses * (horses + 1) / 2) % 256;
  return count == 0 || count > kQuinellaSlots ? kQuinellaSlots : count;
}

}  // namespace

std::int16_t cOdds::ReadUFile(const DosPathIn& path) {
  OddsFileReader file(path);
  if (!file.IsOpen()) return 0;

  horseCount = LimitHorseCount(ReadOddsFileHeader(file, uHeadline, uRaceName, &uHeader));
  const int records = QuinellaRecordCount(horseCount);

  for (int i = 0; i < records; ++i) {
    if (file.Read(12) == 0) break;
    file.Field(12);
    cOddsType2& pair = *quinellas[static_cast<std::size_t>(i)];
    // The first number's text runs over the separator; the conversion stops
    // there.
    pair.first = ConvertOddsInteger(file.Text(0, 5));
    pair.second = ConvertOddsInteger(file.Text(3, 2));
    pair.odds = ConvertOddsReal(file.Text(5, 7));
    pair.order = static_cast<std::int16_t>(i + 1);
  }
  file.Close();
  return 1;
}
