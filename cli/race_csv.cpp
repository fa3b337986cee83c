/*
 * Writes race records as CSV rows and reads such rows back, keeping the lines the values came
 * from. Writing goes through AppendPart, which gives one row per odds value. Reading has two
 * stages: ParseRecords cuts the whole text into records with libcsv, then ReadCsvRaces groups them
 * by race name and AddRow puts each into its race. Rows of one race need not stand together. The
 * line numbers gathered on the way let CsvPlaceOf turn a reference to a value back into a line and
 * column.
 */
#include "cli/race_csv.h"

#include <csv.h>

#include <array>
#include <charconv>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <system_error>

#include "cli/diagnostics.h"
#include "cli/race_json.h"
#include "race/odds_rows.h"

namespace odds_io {

namespace {

constexpr std::string_view kRecordEnd = "\r\n";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kZFile = "Z";
constexpr std::string_view kUFile = "U";

// The order is that of the cells in a row and must match kColumnNames. kColumnCount stays last, so
// that it equals the number of columns, 20.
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
  kOdds,
  kOddsMax,
  kColumnCount
};

const std::array<std::string_view, kColumnCount> kColumnNames = {
    "race",           "file",        "year",  "month",  "day",   "place",   "meeting",
    "day_of_meeting", "race_number", "hour",  "minute", "name1", "name2",   "name3",
    "horse_count",    "bet",         "first", "second", "odds",  "odds_max"};

// Odds that are no finite number are written as an empty cell, as JSON
// writes them as null: one form in both.
std::string Number(double value) {
  if (!std::isfinite(value)) return {};
  // to_chars without a precision gives the shortest text that reads back as the same double: 1.10
  // becomes "1.1" and 3.0 becomes "3". The longest such text has 24 characters, so 32 are enough.
  std::array<char, 32> text{};
  const auto [end, error] = std::to_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc()) return {};
  return std::string(text.data(), end);
}

void AppendRow(std::string& out, const std::array<std::string, kColumnCount>& fields) {
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out += ',';
    out += CsvField(fields[i]);
  }
  out += kRecordEnd;
}

void AppendPart(std::string& out, const std::string& race, std::string_view file,
                const RaceHeader& h, const std::vector<OddsRow>& rows) {
  // One array serves all rows: the header cells are filled once, and the loop below overwrites
  // just the bet and odds cells.
  std::array<std::string, kColumnCount> fields;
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
  // The bet and odds cells are still empty here. AddRow reads such a row as a part without odds,
  // so the header survives the round trip.
  if (rows.empty()) {
    AppendRow(out, fields);
    return;
  }
  for (const OddsRow& row : rows) {
    fields[kBet] = std::string(BetName(row.bet));
    fields[kFirst] = std::to_string(row.first);
    // The cell must be cleared when there is no second number, as it may still hold that of the
    // row before.
    fields[kSecond] = row.second ? std::to_string(*row.second) : std::string();
    fields[kOdds] = Number(row.odds);
    fields[kOddsMax] = row.oddsMax ? Number(*row.oddsMax) : std::string();
    AppendRow(out, fields);
  }
}

// --- Reading ---

std::string Place(int line, std::string_view column) {
  return "line " + std::to_string(line) + ", column " + std::string(column);
}

// Strips spaces only. A tab stays and makes a number field fail.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

struct Record {
  int line = 0;
  std::vector<std::string> fields;
};

// libcsv's callbacks gather the records with the line each began on.
struct Collector {
  std::vector<Record> records;
  Record current;
  // The line being fed to libcsv, counted from 1 and moved on by ParseRecords.
  int line = 1;
  int lastRecordEnd = 0;  // the line the last whole record ended on
  // Set from a record's first field to its end, which may be several lines later when a quoted
  // field holds line breaks.
  bool inRecord = false;
};

void OnField(void* bytes, std::size_t length, void* data) {
  auto& c = *static_cast<Collector*>(data);
  if (!c.inRecord) {
    c.current.line = c.line;
    c.inRecord = true;
  }
  c.current.fields.emplace_back(static_cast<const char*>(bytes), length);
}

void OnRecordEnd(int, void* data) {
  auto& c = *static_cast<Collector*>(data);
  if (!c.inRecord) c.current.line = c.line;
  // The moved-from record is replaced by a fresh one next, so the following record starts without
  // fields.
  c.records.push_back(std::move(c.current));
  c.current = Record{};
  c.inRecord = false;
  c.lastRecordEnd = c.line;
}

// A libcsv parser and its buffers: csv_free releases the buffers, the
// parser itself is ours.
class Parser {
 public:
  // CSV_STRICT refuses misplaced quotes instead of guessing at them. CSV_STRICT_FINI makes
  // csv_fini fail on a quote still open at the end of the text.
  Parser() { started_ = csv_init(&parser_, CSV_STRICT | CSV_STRICT_FINI) == 0; }
  ~Parser() {
    if (started_) csv_free(&parser_);
  }
  Parser(const Parser&) = delete;
  Parser& operator=(const Parser&) = delete;

  bool started() const { return started_; }
  csv_parser* get() { return &parser_; }

 private:
  csv_parser parser_{};
  bool started_ = false;
};

std::vector<Record> ParseRecords(std::string_view text) {
  const auto owner = std::make_unique<Parser>();
  if (!owner->started()) throw LocatedError("line 1", "the CSV parser could not start");
  // Blanks are data: the texts' leading blanks must survive.
  csv_set_space_func(owner->get(), [](unsigned char) { return 0; });
  Collector collector;
  // Fed a line at a time, so each record knows the line it began on.
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    // The piece includes its line feed; a last line without one runs to the end of the text.
    end = end == std::string_view::npos ? text.size() : end + 1;
    const std::size_t done =
        csv_parse(owner->get(), text.data() + start, end - start, OnField, OnRecordEnd, &collector);
    // csv_parse returns how many bytes it took. Fewer than given means an error, and start + done
    // is where it stopped.
    if (done != end - start) {
      throw LocatedError(TextPlace(text, start + done),
                         std::string("malformed CSV: ") + csv_strerror(csv_error(owner->get())));
    }
    // Counts lines of text, not records, so line breaks inside quoted fields do not shift the
    // numbers of later records.
    ++collector.line;
    start = end;
  }
  if (csv_fini(owner->get(), OnField, OnRecordEnd, &collector) != 0) {
    // The open quote is in the record after the last whole one.
    throw LocatedError("line " + std::to_string(collector.lastRecordEnd + 1),
                       "malformed CSV: a quoted field is not closed");
  }
  return collector.records;
}

// The whole trimmed cell must be used up by the number: " 12 " gives 12, while "12a", "5.0", "+5",
// an empty cell and a value too large for int are refused. Whether the value makes sense, as for a
// month of 13, is not tested here.
int IntegerField(const Record& r, std::size_t column) {
  const std::string_view text = Trimmed(r.fields[column]);
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
    throw LocatedError(Place(r.line, kColumnNames[column]),
                       "\"" + std::string(text) + "\" is not a whole number");
  }
  return value;
}

// Works as IntegerField does, for a double: "2.50" and "1e3" are taken, an empty cell is refused.
double RealField(const Record& r, std::size_t column) {
  const std::string_view text = Trimmed(r.fields[column]);
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
    throw LocatedError(Place(r.line, kColumnNames[column]),
                       "\"" + std::string(text) + "\" is not a number");
  }
  return value;
}

// Unlike Trimmed, keeps leading spaces, which belong to the text.
std::string TextField(const Record& r, std::size_t column) {
  std::string_view text = r.fields[column];
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return std::string(text);
}

// A value in a cell that has no meaning for the row is refused rather than silently dropped.
void MustBeEmpty(const Record& r, std::size_t column, std::string_view why) {
  if (!Trimmed(r.fields[column]).empty()) {
    throw LocatedError(Place(r.line, kColumnNames[column]), "must be empty " + std::string(why));
  }
}

RaceHeader HeaderOf(const Record& r) {
  RaceHeader h;
  // The number cells are read in column order, so of several bad ones the leftmost is reported.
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
  // Maps a horse's number to its index in z.horses, which is also its index in winLines and
  // placeLines.
  std::map<int, std::size_t> horseAt;
};

void AddZRow(Building& b, const Record& r, Bet bet) {
  ZPart& z = *b.race.race.z;
  if (bet == Bet::BracketQuinella) {
    // Values in braces are evaluated from left to right, so faults are reported in column order.
    z.bracketQuinella.push_back(
        {IntegerField(r, kFirst), IntegerField(r, kSecond), RealField(r, kOdds)});
    MustBeEmpty(r, kOddsMax, "for bracket_quinella");
    b.race.bracketLines.push_back(r.line);
    return;
  }
  MustBeEmpty(r, kSecond, std::string("for ") + std::string(BetName(bet)));
  const int horse = IntegerField(r, kFirst);
  // The current size is the index the horse gets when it is pushed just below. For a known horse,
  // try_emplace leaves the old index as it is.
  auto [at, added] = b.horseAt.try_emplace(horse, z.horses.size());
  if (added) {
    // The three lists must grow together to keep one index valid for all. A horse that gets only
    // one kind of row keeps 0.0 for the other odds.
    z.horses.push_back({horse, 0.0, 0.0, 0.0});
    b.race.winLines.push_back(0);
    b.race.placeLines.push_back(0);
  }
  HorseOdds& h = z.horses[at->second];
  int& line = bet == Bet::Win ? b.race.winLines[at->second] : b.race.placeLines[at->second];
  // Lines count from 1, so 0 means that these odds have not been given yet.
  if (line != 0) {
    throw LocatedError(Place(r.line, "first"), "the " + std::string(BetName(bet)) +
                                                   " odds of horse " + std::to_string(horse) +
                                                   " are given twice (first on line " +
                                                   std::to_string(line) + ")");
  }
  line = r.line;
  if (bet == Bet::Win) {
    h.win = RealField(r, kOdds);
    MustBeEmpty(r, kOddsMax, "for win");
  } else {
    h.placeMin = RealField(r, kOdds);
    h.placeMax = RealField(r, kOddsMax);
  }
}

// Adds one row to its race. The first row for Z or U creates that part from its header cells;
// later rows of the same part must repeat the header exactly. The part therefore exists before any
// odds are stored in it.
void AddRow(Building& b, const Record& r) {
  const std::string file(Trimmed(r.fields[kFile]));
  if (file != kZFile && file != kUFile) {
    throw LocatedError(Place(r.line, "file"), "must be Z or U");
  }
  const bool isZ = file == kZFile;
  const RaceHeader header = HeaderOf(r);
  RaceRecord& race = b.race.race;
  if (isZ && !race.z) {
    race.z = ZPart{header, {}, {}};
    b.race.zLine = r.line;
  } else if (!isZ && !race.u) {
    race.u = UPart{header, {}};
    b.race.uLine = r.line;
  } else if ((isZ ? race.z->header : race.u->header) != header) {
    throw LocatedError(Place(r.line, "file"),
                       "the header columns differ from line " +
                           std::to_string(isZ ? b.race.zLine : b.race.uLine) +
                           " of the same race and file");
  }
  const std::string_view betName = Trimmed(r.fields[kBet]);
  // A row without a bet has done its work by creating the part or confirming its header.
  if (betName.empty()) {
    for (const std::size_t c : {kFirst, kSecond, kOdds, kOddsMax}) {
      MustBeEmpty(r, c, "in a row without a bet");
    }
    return;
  }
  const std::optional<Bet> bet = BetFromName(betName);
  if (!bet) {
    throw LocatedError(
        Place(r.line, "bet"),
        "must be win, place, bracket_quinella or quinella, not \"" + std::string(betName) + "\"");
  }
  // Quinella odds belong in U and the other bets in Z. The two sides are equal just in the wrong
  // pairings: quinella in Z gives true and true, win in U gives false and false.
  if ((*bet == Bet::Quinella) == isZ) {
    throw LocatedError(Place(r.line, "bet"),
                       std::string(betName) + " odds belong in a " + (isZ ? "U" : "Z") + " file");
  }
  if (*bet == Bet::Quinella) {
    race.u->quinella.push_back(
        {IntegerField(r, kFirst), IntegerField(r, kSecond), RealField(r, kOdds)});
    MustBeEmpty(r, kOddsMax, "for quinella");
    b.race.quinellaLines.push_back(r.line);
    return;
  }
  AddZRow(b, r, *bet);
}

// Gives the fallback for an index outside the list, including a negative one, and for an entry of
// 0, which marks odds that were never given.
int LineAt(const std::vector<int>& lines, int index, int otherwise) {
  if (index < 0 || static_cast<std::size_t>(index) >= lines.size()) return otherwise;
  const int line = lines[static_cast<std::size_t>(index)];
  return line != 0 ? line : otherwise;
}

}  // namespace

const std::vector<std::string_view>& CsvColumns() {
  static const std::vector<std::string_view> columns(kColumnNames.begin(), kColumnNames.end());
  return columns;
}

std::string CsvField(std::string_view text) {
  // Only a comma, a quote or a line break calls for quoting. Inside quotes each quote is doubled,
  // so 5" x becomes "5"" x".
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

std::string CsvHeaderRow() {
  std::string row;
  for (std::size_t i = 0; i < kColumnNames.size(); ++i) {
    if (i > 0) row += ',';
    row += kColumnNames[i];
  }
  row += kRecordEnd;
  return row;
}

std::string RaceCsvRows(const RaceRecord& race) {
  std::string out;
  // The Z rows come before the U rows; a race with neither part gives an empty text.
  if (race.z) AppendPart(out, race.race, kZFile, race.z->header, OddsRows(*race.z));
  if (race.u) AppendPart(out, race.race, kUFile, race.u->header, OddsRows(*race.u));
  return out;
}

// Compares the first line byte for byte with the header row. The carriage return is optional, so a
// text with bare line feeds is recognised too, but one with quoted or reordered names is not.
bool LooksLikeCsv(std::string_view text) {
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  std::string_view first = text.substr(0, text.find('\n'));
  if (first.ends_with('\r')) first.remove_suffix(1);
  const std::string header = CsvHeaderRow();
  return first == std::string_view(header).substr(0, header.size() - kRecordEnd.size());
}

std::vector<CsvRace> ReadCsvRaces(std::string_view text) {
  // A spreadsheet may put a byte order mark before UTF-8.
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  const std::vector<Record> records = ParseRecords(text);
  // The number of cells is tested first, since the loop below indexes all the columns of the
  // header row.
  if (records.empty() || records.front().fields.size() != kColumnCount) {
    const std::string header = CsvHeaderRow();
    throw LocatedError("line 1", "the header row must name the columns " +
                                     header.substr(0, header.size() - kRecordEnd.size()));
  }
  for (std::size_t c = 0; c < kColumnCount; ++c) {
    if (records.front().fields[c] != kColumnNames[c]) {
      throw LocatedError(Place(1, std::to_string(c + 1)),
                         "the header row must have \"" + std::string(kColumnNames[c]) + "\" here");
    }
  }
  std::vector<Building> races;
  // Holds indexes, not pointers, because the vector of races moves its elements as it grows. New
  // races go at the end, which keeps the order of first appearance.
  std::map<std::string, std::size_t> raceAt;
  for (std::size_t i = 1; i < records.size(); ++i) {
    const Record& r = records[i];
    // Must come before any cell is read: the field functions index the columns without checking.
    if (r.fields.size() != kColumnCount) {
      throw LocatedError("line " + std::to_string(r.line),
                         std::to_string(r.fields.size()) + " fields, where the header row has " +
                             std::to_string(kColumnCount));
    }
    // The name is compared as it stands, so two names that differ only in spaces are two races.
    const std::string name = r.fields[kRace];
    auto [at, added] = raceAt.try_emplace(name, races.size());
    if (added) {
      races.emplace_back();
      races.back().race.race.race = name;
      races.back().race.firstLine = r.line;
    }
    AddRow(races[at->second], r);
  }
  std::vector<CsvRace> out;
  out.reserve(races.size());
  for (Building& b : races) out.push_back(std::move(b.race));
  return out;
}

// Finds the line first, then the column. The line falls back step by step, from the value's own
// row to the first row of its part and then to the first row of the race.
std::string CsvPlaceOf(const CsvRace& race, const FieldRef& ref) {
  const int partLine = ref.part == "z" ? race.zLine : ref.part == "u" ? race.uLine : race.firstLine;
  const int line = partLine != 0 ? partLine : race.firstLine;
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
    // For place_max of the horse at index 1 this takes placeLines[1]; if that is 0, winLines[1];
    // and if that is 0 too, the first line of the part.
    const int at = LineAt(place ? race.placeLines : race.winLines, ref.index,
                          LineAt(place ? race.winLines : race.placeLines, ref.index, line));
    // The column odds holds both win and place_min, and the horse's number stands in first.
    const std::string column = ref.field == "place_max" ? "odds_max"
                               : ref.field == "horse"   ? "first"
                                                        : "odds";
    return Place(at, column);
  }
  if (ref.list == "bracket_quinella" || ref.list == "quinella") {
    const auto& lines = ref.list == "quinella" ? race.quinellaLines : race.bracketLines;
    // A reference to a whole pair, without a field, points at the bet cell.
    return Place(LineAt(lines, ref.index, line), ref.field.empty() ? "bet" : ref.field);
  }
  return Place(race.firstLine, "race");
}

}  // namespace odds_io
