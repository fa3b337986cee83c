#pragma once

// The CSV form of races: the same data in long form, one row per odds value
// (OddsRows), with the file's header fields repeated on every row. RFC 4180
// quoting, CR LF record ends, a header row, UTF-8. A file with no odds at
// all is one row whose bet and odds columns are empty.

#include <string>
#include <string_view>
#include <vector>

#include "cli/odds_file_writer.h"
#include "race/race_record.h"

namespace odds_io {

// The header row's names, in the order written.
const std::vector<std::string_view>& CsvColumns();

std::string CsvHeaderRow();
std::string RaceCsvRows(const RaceRecord& race);

// One field, quoted when it must be.
std::string CsvField(std::string_view text);

// A race read from CSV, with the line each part of it came from.
struct CsvRace {
  RaceRecord race;
  int firstLine = 0;
  int zLine = 0;
  int uLine = 0;
  std::vector<int> winLines;
  std::vector<int> placeLines;
  std::vector<int> bracketLines;
  std::vector<int> quinellaLines;
};

// True when the text's first line is the header row.
bool LooksLikeCsv(std::string_view text);

// The races of a CSV text, in the order they first appear; LocatedError
// ("line 4, column 12", "line 6, column odds") for CSV that is malformed or
// does not follow the form.
std::vector<CsvRace> ReadCsvRaces(std::string_view text);

// The place in the CSV text of a value the writer refused.
std::string CsvPlaceOf(const CsvRace& race, const FieldRef& ref);

}  // namespace odds_io
