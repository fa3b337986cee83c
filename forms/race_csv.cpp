/*
 * Writes races as CSV rows and reads such rows back, in two layouts: 22 columns for the second
 * schema, 20 for the first, which has no third and no status. Both directions name a column by its
 * Column value and look up its position per schema. ReadCsvRaces takes the schema from the header
 * row, gathers neighbouring rows of one race name into a Building and has AddRow put each row in
 * its file's part. A faulty race goes to `refuse` and a whole one to `take`, while a bad header
 * row or malformed CSV throws. The line of every odds row is kept at the same index as its odds,
 * from which CsvPlaceOf finds the cell that a FieldRef means.
 */
#include "forms/race_csv.h"

#include <array>
#include <charconv>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <system_error>
#include <type_traits>
#include <utility>

#include "forms/csv_records.h"
#include "forms/diagnostics.h"
#include "forms/race_json.h"
#include "race/odds_rows.h"

namespace odds_io {

namespace {

// Its length is also what SchemaOfHeaderRow and LooksLikeCsv cut off the end of CsvHeaderRow, so
// all three must keep using this one constant.
constexpr std::string_view kRecordEnd = "\r\n";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Unscoped, since its values index the arrays below. The order is the second schema's column order
// as well, because ColumnsOf counts from 0 up to kColumnCount: moving a name here moves a column
// in the files.
enum Column : std::size_t {
  kRace,
  kFile,
  kYear,
  kMonth,
  kDay,
  kPlace,
  kMeeting,
  kDayOfMeeting,
  kRaceNumber,
  kHour,
  kMinute,
  kName1,
  kName2,
  kName3,
  kHorseCount,
  kBet,
  kFirst,
  kSecond,
  kThird,
  kOdds,
  kOddsMax,
  kStatus,
  kColumnCount
};

// Must follow the enum's order, name for name. A name left out would still compile, the array
// filling its end with empty names.
const std::array<std::string_view, kColumnCount> kColumnNames = {
    "race",    "file",           "year",        "month", "day",    "place",
    "meeting", "day_of_meeting", "race_number", "hour",  "minute", "name1",
    "name2",   "name3",          "horse_count", "bet",   "first",  "second",
    "third",   "odds",           "odds_max",    "status"};

// Each schema's columns in the order of its header row.
constexpr std::size_t kFirstSchemaColumnCount = kColumnCount - 2;
// The enum's columns without kThird and kStatus. The order is the file's, so kOdds, 19 in the
// enum, is at position 18 here. A list shorter than the count would compile and be filled up with
// kRace, whose value is 0.
const std::array<Column, kFirstSchemaColumnCount> kFirstSchemaColumns = {
    kRace,         kFile,       kYear,  kMonth,  kDay,   kPlace,  kMeeting,
    kDayOfMeeting, kRaceNumber, kHour,  kMinute, kName1, kName2,  kName3,
    kHorseCount,   kBet,        kFirst, kSecond, kOdds,  kOddsMax};

// Only the first schema has a list of its own; any other gets the whole enum in order.
std::vector<Column> ColumnsOf(OddsSchema schema) {
  if (schema == OddsSchema::kFirst) return {kFirstSchemaColumns.begin(), kFirstSchemaColumns.end()};
  std::vector<Column> columns;
  for (std::size_t c = 0; c < kColumnCount; ++c) columns.push_back(static_cast<Column>(c));
  return columns;
}

// Both lists are built once and live until the program ends, so callers may hold the reference.
const std::vector<Column>& SchemaColumns(OddsSchema schema) {
  static const std::vector<Column> kFirstColumns = ColumnsOf(OddsSchema::kFirst);
  static const std::vector<Column> kSecondColumns = ColumnsOf(OddsSchema::kSecond);
  return schema == OddsSchema::kFirst ? kFirstColumns : kSecondColumns;
}

// The status column names a status as JSON does, the odds as given having
// none; a horse scratched after the sale opened adds JSON's detail,
// "scratched after_sale", so that the files' two marks stay apart.
std::string StatusText(std::string_view status, std::string_view detail = {}) {
  return detail.empty() ? std::string(status) : std::string(status) + " " + std::string(detail);
}

// Read both ways, so the order matters: StatusCell writes the first name that fits a status,
// StatusField takes any of them. ScratchedBefore has two names, and the one without a detail must
// stay first to be the one written.
const std::array<std::pair<oddsfile::OddsStatus, std::string>, 5> kStatusNames = {{
    {oddsfile::OddsStatus::NoVotes, StatusText(kNoVotesStatus)},
    {oddsfile::OddsStatus::ScratchedBefore, StatusText(kScratchedStatus)},
    {oddsfile::OddsStatus::ScratchedBefore, StatusText(kScratchedStatus, kBeforeSale)},
    {oddsfile::OddsStatus::ScratchedAfter, StatusText(kScratchedStatus, kAfterSale)},
    {oddsfile::OddsStatus::AtLeast, StatusText(kAtLeastStatus)},
}};

// The view points into kStatusNames and stays valid. A status not in the table, as Given, comes
// out as an empty cell, which StatusField reads as Given again.
std::string_view StatusCell(oddsfile::OddsStatus status) {
  for (const auto& [each, name] : kStatusNames) {
    if (each == status) return name;
  }
  return {};
}

// Odds that are no finite number are written as an empty cell, as JSON
// writes them as null: one form in both.
std::string Number(double value) {
  if (!std::isfinite(value)) return {};
  // Without a precision, to_chars writes the shortest text that reads back as the same double: 2.4
  // as 2.4 and 10.0 as 10. The longest such text has 24 characters, so 32 are enough.
  std::array<char, 32> text{};
  const auto [end, error] = std::to_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc()) return {};
  return std::string(text.data(), end);
}

using Fields = std::array<std::string, kColumnCount>;

// Fields are held by Column, and the schema alone decides which are written and in what order.
// Under the first schema whatever is in kThird and kStatus is dropped without a word.
void AppendRow(std::string& out, const Fields& fields, OddsSchema schema) {
  bool first = true;
  for (const Column c : SchemaColumns(schema)) {
    if (!first) out += ',';
    first = false;
    out += CsvField(fields[c]);
  }
  out += kRecordEnd;
}

// A row's header columns, those of the file its value is in.
Fields HeaderFields(const std::string& race, std::string_view file, const RaceHeader& h) {
  // The columns of the bet start as empty strings and stay so here; a row written from these
  // fields alone is a row without a bet.
  Fields fields;
  fields[kRace] = RaceNameText(race);
  fields[kFile] = std::string(file);
  fields[kYear] = std::to_string(h.year);
  fields[kMonth] = std::to_string(h.month);
  fields[kDay] = std::to_string(h.day);
  fields[kPlace] = h.place;
  fields[kMeeting] = std::to_string(h.meeting);
  fields[kDayOfMeeting] = std::to_string(h.dayOfMeeting);
  fields[kRaceNumber] = std::to_string(h.raceNumber);
  fields[kHour] = std::to_string(h.hour);
  fields[kMinute] = std::to_string(h.minute);
  fields[kName1] = h.name[0];
  fields[kName2] = h.name[1];
  fields[kName3] = h.name[2];
  fields[kHorseCount] = std::to_string(h.horseCount);
  return fields;
}

// Takes the fields by value, as a template row: the header columns stay and every column of the
// bet is set anew for each row, so nothing is carried over from the row before.
void AppendRows(std::string& out, Fields fields, const std::vector<OddsRow>& rows,
                OddsSchema schema) {
  // A file without odds still gets one row, its bet empty. AddRow makes the part from such a row,
  // so the file and its header are not lost.
  if (rows.empty()) {
    AppendRow(out, fields, schema);
    return;
  }
  for (const OddsRow& row : rows) {
    fields[kBet] = std::string(oddsfile::NameOf(row.pool));
    fields[kFirst] = std::to_string(row.first);
    fields[kSecond] = row.second ? std::to_string(*row.second) : std::string();
    fields[kThird] = row.third ? std::to_string(*row.third) : std::string();
    fields[kOdds] = Number(row.odds);
    fields[kOddsMax] = row.oddsMax ? Number(*row.oddsMax) : std::string();
    fields[kStatus] = std::string(StatusCell(row.status));
    AppendRow(out, fields, schema);
  }
}

// Each pool's sales is a row of its own, the yen in the odds column.
void AppendTotals(std::string& out, Fields fields, const MPart& m) {
  // As in AppendRows, an M file without sales keeps its header in one row without a bet.
  if (m.totals.empty()) {
    AppendRow(out, fields, OddsSchema::kSecond);
    return;
  }
  for (const PoolTotal& total : m.totals) {
    // The prefix tells a sales row from an odds row of the same pool; AddRow looks for it before
    // it looks up the pool's name.
    fields[kBet] = std::string(kTotalBetPrefix) + std::string(oddsfile::NameOf(total.pool));
    fields[kOdds] = std::to_string(total.yen);
    AppendRow(out, fields, OddsSchema::kSecond);
  }
}

// Serves the parts that OddsRows can list. For an MPart the overload below fits equally well and
// wins, being no template, so that sales go to AppendTotals instead.
template <typename Part>
void AppendPart(std::string& out, const std::string& race, oddsfile::FileKind kind,
                const Part& part, OddsSchema schema) {
  AppendRows(out, HeaderFields(race, std::string(1, oddsfile::TypeLetter(kind)), part.header),
             OddsRows(kind, part), schema);
}
void AppendPart(std::string& out, const std::string& race, oddsfile::FileKind kind, const MPart& m,
                OddsSchema) {
  AppendTotals(out, HeaderFields(race, std::string(1, oddsfile::TypeLetter(kind)), m.header), m);
}

// --- Reading ---

std::string Place(int line, std::string_view column) {
  return "line " + std::to_string(line) + ", column " + std::string(column);
}

// Strips spaces only: a tab or any other blank stays and makes a number or a name fail to match.
// The result is a view into the caller's text.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// Where each column is among a record's fields, by its header row; a column
// its schema has not is nowhere, and reads as empty.
constexpr std::size_t kNowhere = kColumnCount;
using ColumnPlaces = std::array<std::size_t, kColumnCount>;

// The inverse of SchemaColumns: from a column to its position. In the first schema kOdds is at 18
// and kThird and kStatus are at kNowhere; in the second each column is at its own enum value.
ColumnPlaces PlacesOf(OddsSchema schema) {
  ColumnPlaces places;
  places.fill(kNowhere);
  const std::vector<Column>& columns = SchemaColumns(schema);
  for (std::size_t i = 0; i < columns.size(); ++i) places[columns[i]] = i;
  return places;
}

// One row with the layout to read it by. The places belong to ReadCsvRaces and must outlive the
// record.
struct Record {
  int line = 0;
  std::vector<std::string> fields;
  const ColumnPlaces* places = nullptr;

  // The position is not checked against the number of fields, so a row's length must be compared
  // with its header row's first, as ReadCsvRaces does. The view lasts as long as the record's
  // fields.
  std::string_view Field(std::size_t column) const {
    const std::size_t at = (*places)[column];
    return at == kNowhere ? std::string_view() : std::string_view(fields[at]);
  }
};

// The whole cell must be the number: from_chars stops at the point of "3.0", short of the end, and
// the cell is refused. So are an empty cell, a leading plus sign and a value too large for an int.
// A minus sign is accepted, ranges not being checked here.
int IntegerField(const Record& r, std::size_t column) {
  const std::string_view text = Trimmed(r.Field(column));
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
    throw LocatedError(Place(r.line, kColumnNames[column]),
                       "\"" + std::string(text) + "\" is not a whole number");
  }
  return value;
}

// As IntegerField, but for a double. from_chars takes a point for the decimals whatever the
// locale, so the same file reads alike everywhere; "2,4" is refused.
double RealField(const Record& r, std::size_t column) {
  const std::string_view text = Trimmed(r.Field(column));
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
    throw LocatedError(Place(r.line, kColumnNames[column]),
                       "\"" + std::string(text) + "\" is not a number");
  }
  return value;
}

// A pool's sales, a whole number of yen.
std::int64_t YenField(const Record& r, std::size_t column) {
  // Read as 64 bits, since a pool's sales can pass 2,147,483,647, the most that a 32-bit int
  // holds.
  const std::string_view text = Trimmed(r.Field(column));
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
    throw LocatedError(Place(r.line, kColumnNames[column]),
                       "\"" + std::string(text) + "\" is not a whole number of yen");
  }
  return value;
}

// In the first schema the column is nowhere and reads as empty, so each of its odds is Given.
// Other text must match a name in kStatusNames exactly, once its outer spaces are gone.
oddsfile::OddsStatus StatusField(const Record& r) {
  const std::string_view text = Trimmed(r.Field(kStatus));
  if (text.empty()) return oddsfile::OddsStatus::Given;
  for (const auto& [status, name] : kStatusNames) {
    if (name == text) return status;
  }
  throw LocatedError(
      Place(r.line, kColumnNames[kStatus]),
      "must be empty, no_votes, scratched, scratched after_sale or at_least, not \"" +
          std::string(text) + "\"");
}

// Only the spaces at the end go; those in front are kept as part of the text. Headers that differ
// in nothing but trailing spaces therefore compare equal in AddRow.
std::string TextField(const Record& r, std::size_t column) {
  std::string_view text = r.Field(column);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return std::string(text);
}

// Refuses a value that would otherwise be dropped unseen. Spaces alone count as empty, and a
// column the schema has not always passes, so callers need not ask which schema they read.
void MustBeEmpty(const Record& r, std::size_t column, std::string_view why) {
  if (!Trimmed(r.Field(column)).empty()) {
    throw LocatedError(Place(r.line, kColumnNames[column]), "must be empty " + std::string(why));
  }
}

// Columns are read from left to right, so the error names the leftmost number that is wrong.
RaceHeader HeaderOf(const Record& r) {
  RaceHeader h;
  h.year = IntegerField(r, kYear);
  h.month = IntegerField(r, kMonth);
  h.day = IntegerField(r, kDay);
  h.place = TextField(r, kPlace);
  h.meeting = IntegerField(r, kMeeting);
  h.dayOfMeeting = IntegerField(r, kDayOfMeeting);
  h.raceNumber = IntegerField(r, kRaceNumber);
  h.hour = IntegerField(r, kHour);
  h.minute = IntegerField(r, kMinute);
  h.name = {TextField(r, kName1), TextField(r, kName2), TextField(r, kName3)};
  h.horseCount = IntegerField(r, kHorseCount);
  return h;
}

// The horses of a race being read, by number, with the lines they came from.
struct Building {
  CsvRace race;
  std::map<int, std::size_t> horseAt;
  bool refused = false;               // its other rows are passed over
  OddsSchema schema = kNewestSchema;  // the header row's
};

// The first schema's CSV holds the Z and U files alone, as its JSON does.
const oddsfile::FileKindSet& FirstSchemaKinds() {
  static const oddsfile::FileKindSet kKinds{oddsfile::FileKind::Z, oddsfile::FileKind::U};
  return kKinds;
}

void AddZRow(Building& b, const Record& r, oddsfile::Pool pool) {
  // AddRow has made the Z part before any row gets here, so the optional is not tested.
  ZPart& z = *b.race.race.z;
  const std::string forPool = "for " + std::string(oddsfile::NameOf(pool));
  if (pool == oddsfile::Pool::BracketQuinella) {
    z.bracketQuinella.push_back(
        {IntegerField(r, kFirst), IntegerField(r, kSecond), RealField(r, kOdds)});
    // Checking after the push does no harm: a throw refuses the whole race, and a refused race is
    // never handed on.
    MustBeEmpty(r, kOddsMax, forPool);
    b.race.lines.bracket.push_back(r.line);
    return;
  }
  MustBeEmpty(r, kSecond, forPool);
  const int horse = IntegerField(r, kFirst);
  // The index offered is the one a new horse will get. If horse 5 comes first it gets 0; its other
  // row, however much later, finds 0 again and fills in the same entry.
  auto [at, added] = b.horseAt.try_emplace(horse, z.horses.size());
  if (added) {
    z.horses.push_back({horse, 0.0, 0.0, 0.0});
    // A line of 0 means that no such row has come yet. The check for repeats below and
    // CheckHorsesWhole both rest on it.
    b.race.lines.win.push_back(0);
    b.race.lines.place.push_back(0);
  }
  // These references are taken only after the pushes above, which may move the vectors' contents.
  HorseOdds& h = z.horses[at->second];
  int& line =
      pool == oddsfile::Pool::Win ? b.race.lines.win[at->second] : b.race.lines.place[at->second];
  if (line != 0) {
    throw LocatedError(Place(r.line, "first"), "the " + std::string(oddsfile::NameOf(pool)) +
                                                   " odds of horse " + std::to_string(horse) +
                                                   " are given twice (first on line " +
                                                   std::to_string(line) + ")");
  }
  // Set at once, so that a second row of this horse and pool is caught and can name this line.
  line = r.line;
  if (pool == oddsfile::Pool::Win) {
    h.win = RealField(r, kOdds);
    MustBeEmpty(r, kOddsMax, forPool);
  } else {
    h.placeMin = RealField(r, kOdds);
    h.placeMax = RealField(r, kOddsMax);
  }
}

// The rows of the pools whose files hold one pool each, and their sales.
void AddOddsRow(Building& b, const Record& r, oddsfile::Pool pool) {
  // The race's part for this pool must exist already; AddRow sees to it. Unlike a horse's win or
  // place odds, a combination given twice is not refused here but kept twice, each with its own
  // line.
  RaceRecord& race = b.race.race;
  const oddsfile::PoolInfo& info = oddsfile::InfoOf(pool);
  const std::string forPool = "for " + std::string(info.name);
  if (info.file == oddsfile::FileKind::Z) {
    MustBeEmpty(r, kThird, forPool);
    MustBeEmpty(r, kStatus, forPool);
    AddZRow(b, r, pool);
    return;
  }
  if (pool == oddsfile::Pool::Quinella) {
    race.u->quinella.push_back(
        {IntegerField(r, kFirst), IntegerField(r, kSecond), RealField(r, kOdds)});
    for (const std::size_t c : {kThird, kOddsMax, kStatus}) MustBeEmpty(r, c, forPool);
    b.race.lines.quinella.push_back(r.line);
    return;
  }
  // The lines are kept by pool, each list in step with the odds of its pool: CsvPlaceOf uses an
  // odds index directly as an index here.
  std::vector<int>& lines = b.race.lines.combinations[static_cast<std::size_t>(pool)];
  if (pool == oddsfile::Pool::Wide) {
    MustBeEmpty(r, kThird, forPool);
    // Wide has both ends of a range, so odds_max must hold a number here, where the pools below
    // must leave it empty.
    race.w->wide.push_back({IntegerField(r, kFirst), IntegerField(r, kSecond), RealField(r, kOdds),
                            RealField(r, kOddsMax), StatusField(r)});
    lines.push_back(r.line);
    return;
  }
  MustBeEmpty(r, kOddsMax, forPool);
  ComboOdds combination{IntegerField(r, kFirst), IntegerField(r, kSecond), 0, 0.0,
                        oddsfile::OddsStatus::Given};
  // A pool of two numbers leaves `third` at 0 and must have the cell empty, so that a stray third
  // number is refused instead of lost.
  if (info.numbers == 3) {
    combination.third = IntegerField(r, kThird);
  } else {
    MustBeEmpty(r, kThird, forPool);
  }
  combination.odds = RealField(r, kOdds);
  combination.status = StatusField(r);
  // The row's file, which AddRow has made, is the pool's.
  ForEachPartSlot(race, [&](oddsfile::FileKind kind, auto& part) {
    // The lambda is compiled for every type of part, and the branch keeps the push to PoolPart.
    // Several files share that type, so the kind still has to be compared.
    if constexpr (std::is_same_v<std::decay_t<decltype(part)>, std::optional<PoolPart>>) {
      if (kind == info.file && part) part->odds.push_back(combination);
    }
  });
  lines.push_back(r.line);
}

// Only called for a row of an M file, whose part AddRow has made. The yen stand in the odds
// column, and each other column of the bet must be empty.
void AddTotalRow(Building& b, const Record& r, oddsfile::Pool pool) {
  const std::string forTotals = "for a pool's sales";
  for (const std::size_t c : {kFirst, kSecond, kThird, kOddsMax, kStatus}) {
    MustBeEmpty(r, c, forTotals);
  }
  b.race.race.m->totals.push_back({pool, YenField(r, kOdds)});
  b.race.lines.totals.push_back(r.line);
}

// Checks go from the outside in: the file, the schema, the header, then the bet. Each relies on
// the ones before it, and a throw from any of them makes ReadCsvRaces refuse the race.
void AddRow(Building& b, const Record& r) {
  const std::string_view file = Trimmed(r.Field(kFile));
  std::optional<oddsfile::FileKind> kind;
  for (const oddsfile::FileKind each : oddsfile::kEveryFileKind) {
    // The letter must match in case too. Only kinds in PartKinds are accepted, the same set that
    // the error message lists.
    if (PartKinds().Has(each) && file == std::string(1, oddsfile::TypeLetter(each))) kind = each;
  }
  if (!kind) {
    throw LocatedError(Place(r.line, "file"),
                       "must be " + oddsfile::TypeLettersInWords(PartKinds()));
  }
  if (b.schema == OddsSchema::kFirst && !FirstSchemaKinds().Has(*kind)) {
    throw LocatedError(Place(r.line, "file"),
                       "must be " + oddsfile::TypeLettersInWords(FirstSchemaKinds()) +
                           " in CSV of " + std::string(kFirstSchemaFormat) +
                           ", whose header row has no third and no status column");
  }
  // Parsed on every row, not just the first, so that a row whose header disagrees is found instead
  // of being taken under another's header.
  const RaceHeader header = HeaderOf(r);
  RaceRecord& race = b.race.race;
  int& partLine = b.race.lines.parts[*kind];
  bool differs = false;
  ForEachPartSlot(race, [&](oddsfile::FileKind each, auto& part) {
    if (each != *kind) return;
    if (!part) {
      // The first row of a file makes its part, even if it has no bet; later rows only compare
      // with its header. `partLine` keeps that row's line for the message below.
      part.emplace();
      part->header = header;
      partLine = r.line;
    } else if (part->header != header) {
      differs = true;
    }
  });
  if (differs) {
    throw LocatedError(Place(r.line, "file"), "the header columns differ from line " +
                                                  std::to_string(partLine) +
                                                  " of the same race and file");
  }
  const std::string_view betName = Trimmed(r.Field(kBet));
  // Such a row stands for a file without odds or sales, and its part is made by now. Any value
  // beside the empty bet would have no pool to go to, so it is refused.
  if (betName.empty()) {
    for (const std::size_t c : {kFirst, kSecond, kThird, kOdds, kOddsMax, kStatus}) {
      MustBeEmpty(r, c, "in a row without a bet");
    }
    return;
  }
  const bool total = betName.starts_with(kTotalBetPrefix);
  const std::optional<oddsfile::Pool> pool =
      oddsfile::PoolFromName(total ? betName.substr(kTotalBetPrefix.size()) : betName);
  if (!pool) {
    throw LocatedError(Place(r.line, "bet"), "must be " + oddsfile::PoolNamesInWords() + ", or " +
                                                 std::string(kTotalBetPrefix) +
                                                 " and a pool's name for its sales, not \"" +
                                                 std::string(betName) + "\"");
  }
  if (total) {
    if (*kind != oddsfile::FileKind::M) {
      throw LocatedError(Place(r.line, "bet"), std::string(betName) + " belongs in an " +
                                                   oddsfile::TypeLetter(oddsfile::FileKind::M) +
                                                   " file");
    }
    AddTotalRow(b, r, *pool);
    return;
  }
  const oddsfile::FileKind poolFile = oddsfile::InfoOf(*pool).file;
  // Besides catching a misplaced row, this lets AddOddsRow use the pool's part untested: the
  // pool's file is now known to be this row's file, made above.
  if (poolFile != *kind) {
    throw LocatedError(Place(r.line, "bet"), std::string(betName) + " odds belong in a " +
                                                 oddsfile::TypeLetter(poolFile) + " file");
  }
  AddOddsRow(b, r, *pool);
}

// A horse is its win row and its place row, as in JSON it is all four
// members: a value nobody gave is never made up.
void CheckHorsesWhole(const CsvRace& race) {
  if (!race.race.z) return;
  const std::vector<HorseOdds>& horses = race.race.z->horses;
  for (std::size_t i = 0; i < horses.size(); ++i) {
    const int win = race.lines.win[i];
    const int place = race.lines.place[i];
    if (win != 0 && place != 0) continue;
    const std::string horse = "horse " + std::to_string(horses[i].horse);
    // A horse is entered by one of its two rows, so at least one line is not 0 and the message
    // points to the row that is there.
    throw LocatedError(Place(win != 0 ? win : place, "bet"),
                       win != 0 ? horse + " has a win row and no place row; a horse needs both"
                                : horse + " has a place row and no win row; a horse needs both");
  }
}

// The header row names the columns of one schema, exactly.
bool NamesColumnsOf(const Record& r, OddsSchema schema) {
  // Compared as they stand, without trimming: a space beside a name, or another case, makes it a
  // different header.
  const std::vector<Column>& columns = SchemaColumns(schema);
  if (r.fields.size() != columns.size()) return false;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (r.fields[i] != kColumnNames[columns[i]]) return false;
  }
  return true;
}

OddsSchema SchemaOfHeaderRow(const Record& r) {
  for (const OddsSchema schema : {OddsSchema::kFirst, OddsSchema::kSecond}) {
    if (NamesColumnsOf(r, schema)) return schema;
  }
  const std::vector<Column>& columns = SchemaColumns(kNewestSchema);
  // A row of neither 22 nor 20 fields fits no schema closely enough to name one wrong column, so
  // the message gives the whole header row.
  if (r.fields.size() != columns.size() && r.fields.size() != kFirstSchemaColumnCount) {
    const std::string header = CsvHeaderRow(kNewestSchema);
    throw LocatedError("line 1", "the header row must name the columns " +
                                     header.substr(0, header.size() - kRecordEnd.size()));
  }
  // Named against the schema of its length, at the first column that differs.
  const std::vector<Column>& held =
      SchemaColumns(r.fields.size() == columns.size() ? kNewestSchema : OddsSchema::kFirst);
  // Needs no bound: the row is as long as `held` and NamesColumnsOf has refused it, so some column
  // differs. With 22 fields and only the last name wrong, c stops at 21 and the message says
  // column 22.
  std::size_t c = 0;
  while (r.fields[c] == kColumnNames[held[c]]) ++c;
  throw LocatedError(
      Place(1, std::to_string(c + 1)),
      "the header row must have \"" + std::string(kColumnNames[held[c]]) + "\" here");
}

// Turns an index into a line, or gives `otherwise` for an index outside the list and for a line of
// 0. Calls can be nested to try one list after another.
int LineAt(const std::vector<int>& lines, int index, int otherwise) {
  if (index < 0 || static_cast<std::size_t>(index) >= lines.size()) return otherwise;
  const int line = lines[static_cast<std::size_t>(index)];
  return line != 0 ? line : otherwise;
}

}  // namespace

const std::vector<std::string_view>& CsvColumns(OddsSchema schema) {
  auto namesOf = [](OddsSchema each) {
    std::vector<std::string_view> names;
    for (const Column c : SchemaColumns(each)) names.push_back(kColumnNames[c]);
    return names;
  };
  // Built once per schema; the views point to string literals, so both the list and its names stay
  // valid.
  static const std::vector<std::string_view> kFirstNames = namesOf(OddsSchema::kFirst);
  static const std::vector<std::string_view> kSecondNames = namesOf(OddsSchema::kSecond);
  return schema == OddsSchema::kFirst ? kFirstNames : kSecondNames;
}

std::string CsvField(std::string_view text) {
  // Text without a comma, quote or line break is written bare. Otherwise it is put in quotes and
  // each quote inside is doubled: a"b becomes "a""b".
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

std::string CsvHeaderRow(OddsSchema schema) {
  std::string row;
  for (const std::string_view name : CsvColumns(schema)) {
    if (!row.empty()) row += ',';
    row += name;
  }
  row += kRecordEnd;
  return row;
}

// Gives the rows alone, without a header row, so that the rows of many races can follow one
// CsvHeaderRow of the same schema.
std::string RaceCsvRows(const RaceRecord& race, OddsSchema schema) {
  std::string out;
  ForEachPart(race, [&](oddsfile::FileKind kind, const auto& part) {
    AppendPart(out, race.race, kind, part, schema);
  });
  return out;
}

bool LooksLikeCsv(std::string_view text) {
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  // Without a line end the whole text is the first line. The match is exact, so a piece cut off
  // inside the header row gives false.
  std::string_view first = text.substr(0, text.find('\n'));
  if (first.ends_with('\r')) first.remove_suffix(1);
  for (const OddsSchema schema : {OddsSchema::kFirst, OddsSchema::kSecond}) {
    const std::string header = CsvHeaderRow(schema);
    if (first == std::string_view(header).substr(0, header.size() - kRecordEnd.size())) {
      return true;
    }
  }
  return false;
}

void ReadCsvRaces(const std::function<std::string_view()>& nextPiece,
                  const std::function<bool(CsvRace&&)>& take,
                  const std::function<void(const std::string&, const LocatedError&)>& refuse) {
  const auto parser = std::make_unique<CsvRecordParser>();
  bool headerSeen = false;
  OddsSchema schema = kNewestSchema;
  ColumnPlaces places = PlacesOf(schema);
  std::size_t columnCount = kColumnCount;
  std::optional<Building> current;

  // The race being read is whole once a row of another race comes, or the
  // end; false when `take` wants no more.
  auto finish = [&]() {
    // True with nothing to finish: before the first race, or when the input has no rows after its
    // header.
    if (!current) return true;
    // Moved out and cleared before any callback, so the same race cannot be handed on twice.
    Building done = std::move(*current);
    current.reset();
    // It went to `refuse` at the row that failed; reporting it again here would count it twice.
    if (done.refused) return true;
    try {
      CheckHorsesWhole(done.race);
    } catch (const LocatedError& error) {
      refuse(done.race.race.race, error);
      return true;
    }
    return take(std::move(done.race));
  };
  auto takeRecords = [&]() {
    for (CsvRecord& read : parser->records()) {
      const Record r{read.line, std::move(read.fields), &places};
      if (!headerSeen) {
        schema = SchemaOfHeaderRow(r);
        // Each record points to `places`, so filling it here is enough for all the later rows to
        // be read by the right layout.
        places = PlacesOf(schema);
        columnCount = SchemaColumns(schema).size();
        headerSeen = true;
        continue;
      }
      // Taken by index, before the field count is checked: the race is the first column in both
      // schemas, so even a row of the wrong length can be put down to its race.
      const std::string name = r.fields.empty() ? std::string() : r.fields[kRace];
      // A race is a run of neighbouring rows. With rows of A, B and then A again, the second A
      // starts a new race and is not joined to the first.
      if (!current || current->race.race.race != name) {
        if (!finish()) return false;
        current.emplace();
        current->schema = schema;
        current->race.race.race = name;
        current->race.lines.first = r.line;
      }
      // One fault refuses the race once; its remaining rows are skipped until another name comes.
      if (current->refused) continue;
      try {
        // Must come before AddRow, as Record::Field would otherwise reach past the end of a short
        // row.
        if (r.fields.size() != columnCount) {
          throw LocatedError("line " + std::to_string(r.line),
                             std::to_string(r.fields.size()) +
                                 " fields, where the header row has " +
                                 std::to_string(columnCount));
        }
        AddRow(*current, r);
      } catch (const LocatedError& error) {
        current->refused = true;
        refuse(name, error);
      }
    }
    // The fields have been moved out, and records left here would be taken again with the next
    // piece.
    parser->records().clear();
    return true;
  };

  // At a fault, the race being read is whole when the broken record has
  // begun with another race's name; otherwise the fault may be in its rows.
  auto finishBeforeFault = [&]() {
    const std::vector<std::string>& broken = parser->open().fields;
    return broken.empty() || !current || broken.front() == current->race.race.race || finish();
  };

  // Fed up to each line end, so each record knows the line it began on.
  std::size_t lineFed = 0;  // bytes of the current line before this piece
  for (std::string_view piece = nextPiece(); !piece.empty(); piece = nextPiece()) {
    // Read before feeding, so that the number belongs to the line this piece is part of.
    const int line = parser->line();
    const std::size_t done = parser->Feed(piece);
    // The whole records ahead of a fault are taken before the fault is thrown, so the races they
    // complete still reach the caller.
    if (!takeRecords()) return;
    if (done != piece.size()) {
      if (!finishBeforeFault()) return;
      // The column counts bytes from 1. If a first piece of 100 bytes had no line end and 7 bytes
      // of the next were accepted, it is 100 + 7 + 1 = 108.
      throw LocatedError(
          "line " + std::to_string(line) + ", column " + std::to_string(lineFed + done + 1),
          std::string("malformed CSV: ") + parser->Error());
    }
    lineFed = piece.back() == '\n' ? 0 : lineFed + piece.size();
  }
  // Records are taken once more after this, for a last row that no line end has closed.
  const bool closed = parser->Finish();
  if (!takeRecords()) return;
  if (!closed) {
    if (!finishBeforeFault()) return;
    // The open quote is in the record after the last whole one.
    throw LocatedError("line " + std::to_string(parser->lastRecordEnd() + 1),
                       "malformed CSV: a quoted field is not closed");
  }
  // The last race has no following row to end it. What `take` answers no longer matters, as
  // nothing is left to read.
  finish();
}

std::string CsvPlaceOf(const CsvLines& lines, const FieldRef& ref) {
  int partLine = lines.first;
  for (const oddsfile::FileKind kind : oddsfile::kEveryFileKind) {
    if (ref.part == PartName(kind)) partLine = lines.parts[kind];
  }
  const int line = partLine != 0 ? partLine : lines.first;
  if (ref.list == "header") {
    // The three name parts are the columns name1 to name3.
    constexpr std::array<std::pair<std::string_view, std::string_view>, kNameParts> kNameColumns = {
        {{"name[0]", "name1"}, {"name[1]", "name2"}, {"name[2]", "name3"}}};
    std::string_view column = ref.field;
    for (const auto& [field, name] : kNameColumns) {
      if (field == column) column = name;
    }
    return Place(line, column);
  }
  if (ref.list == "horses") {
    const bool place = ref.field == "place_min" || ref.field == "place_max";
    // Tries the row that holds the field, then the horse's other row, then the file's first. For
    // place_max at index 2 that is `lines.place[2]`, then `lines.win[2]`, then `line`.
    const int at = LineAt(place ? lines.place : lines.win, ref.index,
                          LineAt(place ? lines.win : lines.place, ref.index, line));
    const std::string column = ref.field == "place_max" ? "odds_max"
                               : ref.field == "horse"   ? "first"
                                                        : "odds";
    return Place(at, column);
  }
  if (ref.list == "bracket_quinella" || ref.list == "quinella") {
    const auto& rows = ref.list == "quinella" ? lines.quinella : lines.bracket;
    return Place(LineAt(rows, ref.index, line), ref.field.empty() ? "bet" : ref.field);
  }
  // A wide range's low end is in the odds column, as place's; a pool's
  // sales are in the odds column of its row, its code the bet.
  constexpr std::array<std::pair<std::string_view, std::string_view>, 3> kColumnOfField = {
      {{"odds_min", "odds"}, {"yen", "odds"}, {"pool_code", "bet"}}};
  // A reference without a field means the whole row and is placed at its bet. Fields not in the
  // table above, such as odds_max, keep their own name as the column.
  std::string_view column = ref.field.empty() ? std::string_view("bet") : ref.field;
  for (const auto& [field, name] : kColumnOfField) {
    if (field == column) column = name;
  }
  if (ref.list == "totals") return Place(LineAt(lines.totals, ref.index, line), column);
  // The remaining lists are known by their pool's name, which gives the index of the pool's lines.
  if (const std::optional<oddsfile::Pool> pool = oddsfile::PoolFromName(ref.list)) {
    return Place(LineAt(lines.combinations[static_cast<std::size_t>(*pool)], ref.index, line),
                 column);
  }
  // A list that is none of these, or none at all, is a matter of the race as a whole.
  return Place(lines.first, "race");
}

}  // namespace odds_io
