#pragma once

// The CSV form of races: the same data in long form, one row per odds value
// (OddsRows) and one per pool's sales, with the file's header fields
// repeated on every row. RFC 4180 quoting, CR LF record ends, a header row,
// UTF-8. A file with no odds at all is one row whose bet and odds columns
// are empty. The header row tells the schema: the second adds the third and
// status columns, the first is still read.

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "forms/diagnostics.h"
#include "forms/race_json.h"
#include "race/race_record.h"
#include "race/race_writing.h"

namespace odds_io {

// The bet of a row giving a pool's sales: this, then the pool's name.
inline constexpr std::string_view kTotalBetPrefix = "total_";

// The header row's names, in the order written. Without a schema named,
// these give the first, the form they always gave; export names the one it
// writes.
const std::vector<std::string_view>& CsvColumns(OddsSchema schema = OddsSchema::kFirst);

std::string CsvHeaderRow(OddsSchema schema = OddsSchema::kFirst);
// The race's rows. The first schema holds only the Z and U files' odds: a
// race with any other part is the caller's to refuse first.
std::string RaceCsvRows(const RaceRecord& race, OddsSchema schema = OddsSchema::kFirst);

// One field, quoted when it must be.
std::string CsvField(std::string_view text);

// The lines a CSV race's parts and rows came from, for messages.
struct CsvLines {
  int first = 0;
  oddsfile::PerFileKind<int> parts;  // each part's first line
  std::vector<int> win;
  std::vector<int> place;
  std::vector<int> bracket;
  std::vector<int> quinella;
  // The records of the pools of one file each, by pool (their canonical
  // order), and the sales rows, by pool code.
  std::array<std::vector<int>, oddsfile::kPoolCount> combinations;
  std::vector<int> totals;
};

struct CsvRace {
  RaceRecord race;
  CsvLines lines;
};

// True when the text's first line is the header row.
bool LooksLikeCsv(std::string_view text);

// Reads CSV races a race at a time: `nextPiece` gives the text on, a piece
// at a time (each up to a line end or wherever the text is cut; empty at the
// end). A race's rows are consecutive, as export writes them. `take` gets
// each race once its last row is read (false: read no more); `refuse` gets
// the name of a race with a row that does not follow the form, or a horse
// without both its rows, and the place ("line 6, column odds"), and the rest
// of its rows are passed over. LocatedError for a header row that is not
// ours or CSV that is malformed: nothing after that place is read.
void ReadCsvRaces(const std::function<std::string_view()>& nextPiece,
                  const std::function<bool(CsvRace&&)>& take,
                  const std::function<void(const std::string&, const LocatedError&)>& refuse);

// The place in the CSV text of a value the writer refused.
std::string CsvPlaceOf(const CsvLines& lines, const FieldRef& ref);

}  // namespace odds_io
