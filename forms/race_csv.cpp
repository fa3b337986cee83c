#include "forms/race_csv.h"

#include <csv.h>

#include <array>
#include <charconv>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <system_error>

#include "forms/diagnostics.h"
#include "forms/race_json.h"
#include "race/odds_rows.h"

namespace odds_io {

namespace {

constexpr std::string_view kRecordEnd = "\r\n";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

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
  if (rows.empty()) {
    AppendRow(out, fields);
    return;
  }
  for (const OddsRow& row : rows) {
    fields[kBet] = std::string(oddsfile::NameOf(row.pool));
    fields[kFirst] = std::to_string(row.first);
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

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

struct Record {
  int line = 0;
  std::vector<std::string> fields;
};

// libcsv's callbacks gather the records with the line each began on; they
// are taken up after each piece of text, outside libcsv.
struct Collector {
  std::vector<Record> records;
  Record current;
  int line = 1;
  int lastRecordEnd = 0;  // the line the last whole record ended on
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
  c.records.push_back(std::move(c.current));
  c.current = Record{};
  c.inRecord = false;
  c.lastRecordEnd = c.line;
}

// A libcsv parser and its buffers: csv_free releases the buffers, the
// parser itself is ours.
class Parser {
 public:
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

std::string TextField(const Record& r, std::size_t column) {
  std::string_view text = r.fields[column];
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return std::string(text);
}

void MustBeEmpty(const Record& r, std::size_t column, std::string_view why) {
  if (!Trimmed(r.fields[column]).empty()) {
    throw LocatedError(Place(r.line, kColumnNames[column]), "must be empty " + std::string(why));
  }
}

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
  bool refused = false;  // its other rows are passed over
};

void AddZRow(Building& b, const Record& r, oddsfile::Pool pool) {
  ZPart& z = *b.race.race.z;
  const std::string forPool = "for " + std::string(oddsfile::NameOf(pool));
  if (pool == oddsfile::Pool::BracketQuinella) {
    z.bracketQuinella.push_back(
        {IntegerField(r, kFirst), IntegerField(r, kSecond), RealField(r, kOdds)});
    MustBeEmpty(r, kOddsMax, forPool);
    b.race.lines.bracket.push_back(r.line);
    return;
  }
  MustBeEmpty(r, kSecond, forPool);
  const int horse = IntegerField(r, kFirst);
  auto [at, added] = b.horseAt.try_emplace(horse, z.horses.size());
  if (added) {
    z.horses.push_back({horse, 0.0, 0.0, 0.0});
    b.race.lines.win.push_back(0);
    b.race.lines.place.push_back(0);
  }
  HorseOdds& h = z.horses[at->second];
  int& line =
      pool == oddsfile::Pool::Win ? b.race.lines.win[at->second] : b.race.lines.place[at->second];
  if (line != 0) {
    throw LocatedError(Place(r.line, "first"), "the " + std::string(oddsfile::NameOf(pool)) +
                                                   " odds of horse " + std::to_string(horse) +
                                                   " are given twice (first on line " +
                                                   std::to_string(line) + ")");
  }
  line = r.line;
  if (pool == oddsfile::Pool::Win) {
    h.win = RealField(r, kOdds);
    MustBeEmpty(r, kOddsMax, forPool);
  } else {
    h.placeMin = RealField(r, kOdds);
    h.placeMax = RealField(r, kOddsMax);
  }
}

void AddRow(Building& b, const Record& r) {
  const std::string_view file = Trimmed(r.fields[kFile]);
  // The kinds whose rows these columns hold; the other pools wait for the
  // CSV that has a third number and a status.
  const oddsfile::FileKindSet csvKinds({oddsfile::FileKind::Z, oddsfile::FileKind::U});
  std::optional<oddsfile::FileKind> kind;
  for (const oddsfile::FileKind each : oddsfile::kEveryFileKind) {
    if (csvKinds.Has(each) && file == std::string(1, oddsfile::TypeLetter(each))) kind = each;
  }
  if (!kind) {
    throw LocatedError(Place(r.line, "file"), "must be " + oddsfile::TypeLettersInWords(csvKinds));
  }
  const RaceHeader header = HeaderOf(r);
  RaceRecord& race = b.race.race;
  int& partLine = b.race.lines.parts[*kind];
  bool differs = false;
  ForEachPartSlot(race, [&](oddsfile::FileKind each, auto& part) {
    if (each != *kind) return;
    if (!part) {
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
  const std::string_view betName = Trimmed(r.fields[kBet]);
  if (betName.empty()) {
    for (const std::size_t c : {kFirst, kSecond, kOdds, kOddsMax}) {
      MustBeEmpty(r, c, "in a row without a bet");
    }
    return;
  }
  const std::optional<oddsfile::Pool> pool = oddsfile::PoolFromName(betName);
  if (!pool) {
    throw LocatedError(Place(r.line, "bet"), "must be " + oddsfile::PoolNamesInWords() +
                                                 ", not \"" + std::string(betName) + "\"");
  }
  const oddsfile::FileKind poolFile = oddsfile::InfoOf(*pool).file;
  if (poolFile != *kind) {
    throw LocatedError(Place(r.line, "bet"), std::string(betName) + " odds belong in a " +
                                                 oddsfile::TypeLetter(poolFile) + " file");
  }
  if (*pool == oddsfile::Pool::Quinella) {
    race.u->quinella.push_back(
        {IntegerField(r, kFirst), IntegerField(r, kSecond), RealField(r, kOdds)});
    MustBeEmpty(r, kOddsMax, "for " + std::string(oddsfile::NameOf(*pool)));
    b.race.lines.quinella.push_back(r.line);
    return;
  }
  AddZRow(b, r, *pool);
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
    throw LocatedError(Place(win != 0 ? win : place, "bet"),
                       win != 0 ? horse + " has a win row and no place row; a horse needs both"
                                : horse + " has a place row and no win row; a horse needs both");
  }
}

void CheckHeaderRow(const Record& r) {
  if (r.fields.size() != kColumnCount) {
    const std::string header = CsvHeaderRow();
    throw LocatedError("line 1", "the header row must name the columns " +
                                     header.substr(0, header.size() - kRecordEnd.size()));
  }
  for (std::size_t c = 0; c < kColumnCount; ++c) {
    if (r.fields[c] != kColumnNames[c]) {
      throw LocatedError(Place(1, std::to_string(c + 1)),
                         "the header row must have \"" + std::string(kColumnNames[c]) + "\" here");
    }
  }
}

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
  ForEachPart(race, [&](oddsfile::FileKind kind, const auto& part) {
    // These columns hold no third number and no status: the other pools
    // wait for the CSV that has them.
    if (kind != oddsfile::FileKind::Z && kind != oddsfile::FileKind::U) return;
    AppendPart(out, race.race, std::string(1, oddsfile::TypeLetter(kind)), part.header,
               OddsRows(kind, part));
  });
  return out;
}

bool LooksLikeCsv(std::string_view text) {
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  std::string_view first = text.substr(0, text.find('\n'));
  if (first.ends_with('\r')) first.remove_suffix(1);
  const std::string header = CsvHeaderRow();
  return first == std::string_view(header).substr(0, header.size() - kRecordEnd.size());
}

void ReadCsvRaces(const std::function<std::string_view()>& nextPiece,
                  const std::function<bool(CsvRace&&)>& take,
                  const std::function<void(const std::string&, const LocatedError&)>& refuse) {
  const auto owner = std::make_unique<Parser>();
  if (!owner->started()) throw LocatedError("line 1", "the CSV parser could not start");
  // Blanks are data: the texts' leading blanks must survive.
  csv_set_space_func(owner->get(), [](unsigned char) { return 0; });
  Collector collector;
  bool headerSeen = false;
  std::optional<Building> current;

  // The race being read is whole once a row of another race comes, or the
  // end; false when `take` wants no more.
  auto finish = [&]() {
    if (!current) return true;
    Building done = std::move(*current);
    current.reset();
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
    for (const Record& r : collector.records) {
      if (!headerSeen) {
        CheckHeaderRow(r);
        headerSeen = true;
        continue;
      }
      const std::string name = r.fields.empty() ? std::string() : r.fields[kRace];
      if (!current || current->race.race.race != name) {
        if (!finish()) return false;
        current.emplace();
        current->race.race.race = name;
        current->race.lines.first = r.line;
      }
      if (current->refused) continue;
      try {
        if (r.fields.size() != kColumnCount) {
          throw LocatedError("line " + std::to_string(r.line),
                             std::to_string(r.fields.size()) +
                                 " fields, where the header row has " +
                                 std::to_string(kColumnCount));
        }
        AddRow(*current, r);
      } catch (const LocatedError& error) {
        current->refused = true;
        refuse(name, error);
      }
    }
    collector.records.clear();
    return true;
  };

  // At a fault, the race being read is whole when the broken record has
  // begun with another race's name; otherwise the fault may be in its rows.
  auto finishBeforeFault = [&]() {
    const std::vector<std::string>& broken = collector.current.fields;
    return broken.empty() || !current || broken.front() == current->race.race.race || finish();
  };

  // Fed up to each line end, so each record knows the line it began on.
  std::size_t lineFed = 0;  // bytes of the current line before this piece
  for (std::string_view piece = nextPiece(); !piece.empty(); piece = nextPiece()) {
    const std::size_t done =
        csv_parse(owner->get(), piece.data(), piece.size(), OnField, OnRecordEnd, &collector);
    if (!takeRecords()) return;
    if (done != piece.size()) {
      if (!finishBeforeFault()) return;
      throw LocatedError("line " + std::to_string(collector.line) + ", column " +
                             std::to_string(lineFed + done + 1),
                         std::string("malformed CSV: ") + csv_strerror(csv_error(owner->get())));
    }
    if (piece.back() == '\n') {
      ++collector.line;
      lineFed = 0;
    } else {
      lineFed += piece.size();
    }
  }
  const bool closed = csv_fini(owner->get(), OnField, OnRecordEnd, &collector) == 0;
  if (!takeRecords()) return;
  if (!closed) {
    if (!finishBeforeFault()) return;
    // The open quote is in the record after the last whole one.
    throw LocatedError("line " + std::to_string(collector.lastRecordEnd + 1),
                       "malformed CSV: a quoted field is not closed");
  }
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
  return Place(lines.first, "race");
}

}  // namespace odds_io
