/*
 * Reads fixed-width odds records line by line, gathers them by race and hands on the newest
 * reading of each race. ReadJvDataRaces splits the stream for Reader::Line, which checks a record
 * and gives it to Take; Finish then turns the gathered records into races through Build and Fill.
 * The field readers throw Fault at the first field they cannot take, and Line catches it, so one
 * such record does not end the read. Finish has to come after the last line, because any later
 * record can still replace, cancel or refuse a race.
 */
#include "feed/jv_data_input.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "feed/courses.h"
#include "feed/jv_data_layout.h"

namespace feed {

namespace {

using odds_io::Diagnostics;
using odds_io::Problem;
using oddsfile::OddsStatus;
using oddsfile::Pool;

// Sizes the record slots of a race, which are indexed by a layout's place in JvRecordLayouts();
// that table must not hold more layouts than this.
constexpr std::size_t kRecordKinds = 6;
constexpr int kMostNumbers = 3;
constexpr double kTenthsInOne = 10.0;

// A field's bytes as a message shows them: printable ASCII as it is, any
// other byte (a Shift-JIS character where digits belong) as \xNN.
std::string Shown(std::string_view bytes) {
  constexpr char kHex[] = "0123456789abcdef";
  constexpr unsigned char kFirstPrintable = 0x20;
  constexpr unsigned char kLastPrintable = 0x7e;
  constexpr unsigned kNibble = 4;
  constexpr unsigned kLowNibble = 0xf;
  std::string shown = "\"";
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= kFirstPrintable && byte <= kLastPrintable && c != '\\' && c != '"') {
      shown += c;
    } else {
      shown += "\\x";
      shown += kHex[byte >> kNibble];
      shown += kHex[byte & kLowNibble];
    }
  }
  return shown + "\"";
}

// Offsets count from 0 but messages count from 1, both ends included: a field at 11 of width 4
// reads "bytes 12 to 15".
std::string Bytes(const JvField& field) {
  return "bytes " + std::to_string(field.at + 1) + " to " + std::to_string(field.at + field.width);
}

// A record that cannot be taken: which field and why.
struct Fault {
  // The first part of the message; Line adds whether the race is refused or the record only passed
  // over.
  std::string what;
};

// Empty input gives false, which the search alone would not: it finds no other character in an
// empty field either.
bool AllOf(std::string_view bytes, char c) {
  return !bytes.empty() && bytes.find_first_not_of(c) == std::string_view::npos;
}

bool AllDigits(std::string_view bytes) {
  return !bytes.empty() &&
         std::all_of(bytes.begin(), bytes.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Callers check AllDigits first. Leading zeros are dropped, and value stays 0 if the number does
// not fit a long long.
long long DigitsValue(std::string_view bytes) {
  long long value = 0;
  std::from_chars(bytes.data(), bytes.data() + bytes.size(), value);
  return value;
}

// What an odds or popularity field holds.
struct JvValue {
  // Only Value and Nines come with a number; the other marks leave tenths at 0.
  enum class Mark { Value, Nines, Zeros, ScratchedBefore, ScratchedAfter, Blank };
  Mark mark = Mark::Blank;
  long long tenths = 0;
};

// Sorts a field by its bytes, and gives none for a mixture such as "00-1". The fields of one
// repeated blank, hyphen or asterisk are tested before AllDigits, which would refuse them; nines
// and zeros are tested before the plain value, which would swallow them. So "0035" is the value
// 35, meaning 3.5, and "9999" is Nines.
std::optional<JvValue> ValueOf(std::string_view bytes) {
  using Mark = JvValue::Mark;
  if (AllOf(bytes, ' ')) return JvValue{Mark::Blank, 0};
  if (AllOf(bytes, '-')) return JvValue{Mark::ScratchedBefore, 0};
  if (AllOf(bytes, '*')) return JvValue{Mark::ScratchedAfter, 0};
  if (!AllDigits(bytes)) return std::nullopt;
  if (AllOf(bytes, '9')) return JvValue{Mark::Nines, DigitsValue(bytes)};
  if (AllOf(bytes, '0')) return JvValue{Mark::Zeros, 0};
  return JvValue{Mark::Value, DigitsValue(bytes)};
}

struct JvEntry {
  // Slots beyond the pool's count of numbers stay 0.
  std::array<int, kMostNumbers> numbers{};
  JvValue low;
  JvValue high;  // a range's
};

struct JvPoolReading {
  JvSale sale = JvSale::NotSold;
  std::vector<JvEntry> entries;
  long long total = 0;  // in its units
};

// One record as read: the part every record begins with, then its pools.
struct JvRecord {
  std::size_t kind = 0;  // 0 for O1
  char dataKind = kJvDataKindFirstReading;
  int year = 0;
  int month = 0;
  int day = 0;
  int course = 0;
  int meeting = 0;
  int dayOfMeeting = 0;
  int raceNumber = 0;
  long long announced = 0;  // MMDDhhmm
  int entered = 0;
  int starters = 0;
  std::vector<JvPoolReading> pools;
};

// The race a record is of: year, month-day, course and race number.
using RaceKey = std::tuple<int, int, int, int, int>;

// Tuples compare from left to right, so the map of races runs by date, then course, then race
// number.
RaceKey KeyOf(const JvRecord& record) {
  return {record.year, record.month, record.day, record.course, record.raceNumber};
}

// Reads the digits of a header field, or says why not.
long long Number(std::string_view line, const JvField& field, std::string_view name) {
  const std::string_view bytes = line.substr(field.at, field.width);
  if (!AllDigits(bytes)) {
    throw Fault{std::string(name) + " (" + Bytes(field) + ") is " + Shown(bytes) + ", not digits"};
  }
  return DigitsValue(bytes);
}

// The same of a field of a few digits.
int HeaderNumber(std::string_view line, const JvField& field, std::string_view name) {
  return static_cast<int>(Number(line, field, name));
}

// The part every record begins with, from a line long enough to hold it.
void ReadKey(std::string_view line, JvRecord& record) {
  constexpr int kMonthDay = 100;
  constexpr int kLastMonth = 12;
  constexpr int kLastDay = 31;
  constexpr int kMostRaces = 12;
  record.year = HeaderNumber(line, kJvYear, "the race's year");
  const int monthDay = HeaderNumber(line, kJvMonthDay, "the race's month and day");
  // 1228 splits into month 12 and day 28.
  record.month = monthDay / kMonthDay;
  record.day = monthDay % kMonthDay;
  if (record.month < 1 || record.month > kLastMonth || record.day < 1 || record.day > kLastDay) {
    throw Fault{"the race's month and day (" + Bytes(kJvMonthDay) + ") " +
                Shown(line.substr(kJvMonthDay.at, kJvMonthDay.width)) + " is no date"};
  }
  record.course = HeaderNumber(line, kJvCourse, "the course code");
  if (!JraCourseOf(record.course)) {
    throw Fault{"the course code (" + Bytes(kJvCourse) + ") " +
                Shown(line.substr(kJvCourse.at, kJvCourse.width)) + " is no JRA course"};
  }
  record.raceNumber = HeaderNumber(line, kJvRaceNumber, "the race number");
  if (record.raceNumber < 1 || record.raceNumber > kMostRaces) {
    throw Fault{"the race number (" + Bytes(kJvRaceNumber) + ") " +
                Shown(line.substr(kJvRaceNumber.at, kJvRaceNumber.width)) + " is not 01 to 12"};
  }
}

void ReadRestOfHeader(std::string_view line, JvRecord& record) {
  constexpr long long kHourMinute = 10000;
  constexpr int kMinutesInHour = 100;
  constexpr int kLastHour = 23;
  constexpr int kLastMinute = 59;
  constexpr int kMostHorses = 18;
  // The value is not kept; the call is made for its check that the field holds digits.
  HeaderNumber(line, kJvMadeDate, "the date the record was made");
  record.meeting = HeaderNumber(line, kJvMeeting, "the meeting");
  record.dayOfMeeting = HeaderNumber(line, kJvDayOfMeeting, "the day of the meeting");
  record.announced = Number(line, kJvAnnounced, "the time the odds were announced");
  // An announcement of 12281540 leaves 1540, which is hour 15 and minute 40.
  const long long hourMinute = record.announced % kHourMinute;
  if (hourMinute / kMinutesInHour > kLastHour || hourMinute % kMinutesInHour > kLastMinute) {
    throw Fault{"the time the odds were announced (" + Bytes(kJvAnnounced) + ") " +
                Shown(line.substr(kJvAnnounced.at, kJvAnnounced.width)) + " is no time"};
  }
  record.entered = HeaderNumber(line, kJvEntered, "the horses entered");
  record.starters = HeaderNumber(line, kJvStarters, "the starters");
  // The message shows both counts as one piece of the line, which relies on the starters field
  // following directly after the horses entered.
  if (record.entered > kMostHorses || record.starters > record.entered) {
    throw Fault{"the horses entered and starters (" + Bytes(kJvEntered) + ", " +
                Bytes(kJvStarters) + ") " +
                Shown(line.substr(kJvEntered.at, kJvEntered.width + kJvStarters.width)) +
                " are not at most 18 and the starters no more than the horses"};
  }
}

std::string EntryName(const JvPoolLayout& pool, std::size_t index, std::string_view field) {
  return std::string(oddsfile::NameOf(pool.pool)) + " entry " + std::to_string(index + 1) + "'s " +
         std::string(field);
}

// Reads by fixed offsets without checking the line's end, so the caller must have compared the
// line's length with the layout first. Fills a fresh reading, in the order the entries stand in
// the record.
void ReadPool(std::string_view line, const JvPoolLayout& layout, JvPoolReading& pool) {
  const JvField flag{layout.saleFlagAt, 1};
  const char sale = line[flag.at];
  // Tested before the cast, so that a JvSale read from a record holds one of its four named
  // values.
  if (sale != static_cast<char>(JvSale::NotSold) &&
      sale != static_cast<char>(JvSale::CancelledBefore) &&
      sale != static_cast<char>(JvSale::CancelledAfter) &&
      sale != static_cast<char>(JvSale::OnSale)) {
    throw Fault{std::string(oddsfile::NameOf(layout.pool)) + "'s sale flag (" + Bytes(flag) +
                ") is " + Shown(line.substr(flag.at, 1)) + ", not 0, 1, 3 or 7"};
  }
  pool.sale = static_cast<JvSale>(sale);
  const JvField total{layout.totalAt, kJvTotalWidth};
  // A blank total is taken as 0 rather than as a fault.
  pool.total =
      AllOf(line.substr(total.at, total.width), ' ')
          ? 0
          : Number(line, total, std::string(oddsfile::NameOf(layout.pool)) + "'s pool total");
  for (std::size_t i = 0; i < layout.entries; ++i) {
    // Moves forward through the entry as its fields are read. If entries began at offset 40 and
    // were 13 wide, the third would start at 40 + 2 * 13 = 66.
    std::size_t at = layout.firstEntryAt + i * layout.EntryWidth();
    const JvField whole{at, layout.EntryWidth()};
    // A blank entry is left out, so an entry's place in the vector need not match its place in the
    // record; its numbers tell which combination it is.
    if (AllOf(line.substr(whole.at, whole.width), ' ')) continue;
    JvEntry entry;
    for (int n = 0; n < layout.numbers; ++n) {
      const JvField number{at, layout.numberWidth};
      entry.numbers[static_cast<std::size_t>(n)] =
          HeaderNumber(line, number, EntryName(layout, i, "number " + std::to_string(n + 1)));
      at += layout.numberWidth;
    }
    // Reads the odds field at the current offset and then steps past it, so the calls have to
    // follow the order of the fields: low, then high, then popularity.
    const auto value = [&](std::string_view name) {
      const JvField field{at, layout.oddsWidth};
      const std::optional<JvValue> read = ValueOf(line.substr(field.at, field.width));
      // Blank odds are a fault here because an entirely blank entry was skipped above; this one
      // has numbers but no odds.
      if (!read || read->mark == JvValue::Mark::Blank) {
        throw Fault{EntryName(layout, i, name) + " (" + Bytes(field) + ") is " +
                    Shown(line.substr(field.at, field.width)) +
                    ", neither digits nor a field of - or *"};
      }
      at += layout.oddsWidth;
      return *read;
    };
    entry.low = value(layout.range ? "low odds" : "odds");
    if (layout.range) entry.high = value("high odds");
    const JvField popularity{at, layout.popularityWidth};
    // Popularity is checked but not kept. Unlike the odds, it may be blank.
    if (!ValueOf(line.substr(popularity.at, popularity.width))) {
      throw Fault{EntryName(layout, i, "popularity") + " (" + Bytes(popularity) + ") is " +
                  Shown(line.substr(popularity.at, popularity.width)) +
                  ", neither digits, blanks nor a field of - or *"};
    }
    pool.entries.push_back(entry);
  }
}

// Gives 3.5 for a value of 35 tenths. A field of nines gives the largest odds for its width, and
// every other mark gives 0.0, so StatusOf is needed to tell those apart.
double OddsOf(const JvValue& value, std::size_t width) {
  switch (value.mark) {
    case JvValue::Mark::Value:
      return static_cast<double>(value.tenths) / kTenthsInOne;
    case JvValue::Mark::Nines:
      return JvLargestOdds(width);
    default:
      return 0.0;
  }
}

// The default covers plain values and blanks, such as the high end of an entry without a range.
OddsStatus StatusOf(const JvValue& value) {
  switch (value.mark) {
    case JvValue::Mark::Nines:
      return OddsStatus::AtLeast;
    case JvValue::Mark::Zeros:
      return OddsStatus::NoVotes;
    case JvValue::Mark::ScratchedBefore:
      return OddsStatus::ScratchedBefore;
    case JvValue::Mark::ScratchedAfter:
      return OddsStatus::ScratchedAfter;
    default:
      return OddsStatus::Given;
  }
}

// One race's latest reading so far, and whether any record of it was refused.
struct RaceState {
  // Lower than any time read from a record, so a race's first record counts as newer. It stays -1
  // for a race known only from a refused record.
  long long announced = -1;
  // The line that began the reading now held; messages about the race point to it.
  std::size_t firstLine = 0;
  JvRecord key;  // the first record's part every record begins with
  bool cancelled = false;
  // One slot for each record kind. A later record of the same kind and time replaces the earlier
  // one.
  std::array<std::optional<JvRecord>, kRecordKinds> records;
  // Stays set once set, even when a newer reading arrives: one refused record keeps the race out
  // for the whole input.
  bool refused = false;
};

std::string RaceNameOf(const RaceKey& key) {
  return JvBaseName(std::get<3>(key), std::get<4>(key));
}

std::string RaceWords(const RaceKey& key) {
  return "race " + RaceNameOf(key) + " of " +
         JvDateText(std::get<0>(key), std::get<1>(key), std::get<2>(key));
}

class Reader {
 public:
  Reader(std::string_view source, Diagnostics& diagnostics)
      : source_(source), diagnostics_(diagnostics) {}

  // Takes one line without its newline, counted from 1. Any fault is reported here, and only a
  // record that was read to its end reaches Take.
  void Line(std::string_view line, std::size_t number) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) return;
    const std::string where = "line " + std::to_string(number);
    JvRecord record;
    // Stays empty until the race is known, which decides in the handler whether a fault refuses a
    // race.
    std::optional<RaceKey> key;
    try {
      if (line.size() < kJvRecordKind.width) throw Fault{"a record too short to name its kind"};
      // The race first, so that any fault of the record refuses its race.
      if (line.size() > kJvStarters.at + kJvStarters.width) {
        ReadKey(line, record);
        key = KeyOf(record);
      }
      const std::string_view kind = line.substr(kJvRecordKind.at, kJvRecordKind.width);
      const JvRecordLayout* layout = JvLayoutOf(kind);
      if (!layout) {
        throw Fault{"the record kind (" + Bytes(kJvRecordKind) + ") is " + Shown(kind) +
                    ", not O1 to O6"};
      }
      // The distance from the table's start is the kind's index, so JvLayoutOf has to return a
      // pointer into that same table. O3 gives 2 when the table runs from O1 to O6.
      record.kind = static_cast<std::size_t>(layout - JvRecordLayouts().data());
      // The layout's length counts the line end, which has already been taken off the line.
      const std::size_t length = layout->length - kJvLineEndWidth;
      // An exact match is what allows the reads below to use the layout's offsets without further
      // checks.
      if (line.size() != length) {
        throw Fault{"an " + std::string(kind) + " record is " + std::to_string(length) +
                    " bytes before its line end; this one is " + std::to_string(line.size())};
      }
      record.dataKind = line[kJvDataKind.at];
      if (record.dataKind == kJvDataKindDeleted) {
        // A deleted record leaves its race as it was, and the rest of its fields are not checked.
        // Using key here relies on every layout being longer than the header, so that the race was
        // read above.
        diagnostics_.Report(Problem::kWarning, source_, where,
                            std::string(kind) + " record of " + RaceWords(*key) +
                                " has data kind 0 (deleted); passed over");
        return;
      }
      const bool reading =
          record.dataKind >= kJvDataKindFirstReading && record.dataKind <= kJvDataKindLastReading;
      if (!reading && record.dataKind != kJvDataKindCancelled) {
        throw Fault{"the data kind (" + Bytes(kJvDataKind) + ") is " +
                    Shown(line.substr(kJvDataKind.at, 1)) + ", not 1 to 5, 9 or 0"};
      }
      ReadRestOfHeader(line, record);
      if (record.kind == 0) HeaderNumber(line, kJvPlacesPaid, "how many places place pays");
      // Runs parallel to the layout's pools; Build and Fill use one index for both.
      record.pools.resize(layout->pools.size());
      for (std::size_t i = 0; i < layout->pools.size(); ++i) {
        ReadPool(line, layout->pools[i], record.pools[i]);
      }
    } catch (const Fault& fault) {
      std::string what = fault.what;
      if (key) {
        // Creates the race's state if this is its first record, so that good records that follow
        // do not bring the race back.
        races_[*key].refused = true;
        what += "; " + RaceWords(*key) + " is not written";
      } else {
        what += "; passed over";
      }
      diagnostics_.Report(Problem::kBadInput, source_, where, what);
      return;
    }
    Take(std::move(record), number, where);
  }

  // Hands on every race's latest reading, in course and race order.
  void Finish(const odds_io::RaceTaker& take) {
    for (auto& [key, state] : races_) {
      // Refused races were reported when the fault was found, so they are passed over here without
      // another message.
      if (state.refused || state.announced < 0) continue;
      const std::string where = "line " + std::to_string(state.firstLine);
      if (state.cancelled) {
        diagnostics_.Report(Problem::kWarning, source_, where,
                            RaceWords(key) + " is cancelled (data kind 9); nothing written");
        continue;
      }
      odds_io::InputRace input;
      input.where = where;
      if (!Build(key, state, input.race, where)) continue;
      // A taker that returns false ends the whole run, not just this race.
      if (!take(input)) return;
    }
  }

 private:
  // Keeps only the newest reading of a race. After a record announced at 12281540, one of 12281530
  // is dropped wherever it stands in the input, while one of 12281550 starts the race afresh.
  // Records of an equal time are parts of one reading and are gathered together.
  void Take(JvRecord&& record, std::size_t number, const std::string& where) {
    RaceState& state = races_[KeyOf(record)];
    if (record.announced < state.announced) return;
    if (record.announced > state.announced) {
      state.announced = record.announced;
      state.firstLine = number;
      state.cancelled = false;
      // Drops every kind of the older reading, even those the new one may not bring, so a race
      // never mixes odds of different times.
      state.records = {};
      // Copied while the record is still whole; it is moved from at the end. The pools are then
      // cleared because only the header fields are compared and written.
      state.key = record;
      state.key.pools.clear();
    } else if (record.meeting != state.key.meeting ||
               record.dayOfMeeting != state.key.dayOfMeeting ||
               record.entered != state.key.entered || record.starters != state.key.starters) {
      // One header serves all the parts of a race, so records of the same reading that disagree on
      // it leave no way to choose.
      diagnostics_.Report(
          Problem::kBadInput, source_, where,
          "the meeting, day of the meeting, horses entered or starters (bytes 22 to 25, 36 to 39) "
          "disagree with line " +
              std::to_string(state.firstLine) + "'s of the same reading; " +
              RaceWords(KeyOf(record)) + " is not written");
      state.refused = true;
      return;
    }
    // One cancelling record cancels the whole reading, whatever its kind; only a newer reading
    // clears this.
    if (record.dataKind == kJvDataKindCancelled) state.cancelled = true;
    const std::size_t kind = record.kind;
    state.records[kind] = std::move(record);
  }

  // Fills the race from the pools on sale and gives false, after a warning, when there are none.
  // The header comes from the reading's first record and is copied into every part.
  bool Build(const RaceKey& key, const RaceState& state, RaceRecord& race,
             const std::string& where) {
    constexpr long long kHourMinute = 10000;
    constexpr int kMinutesInHour = 100;
    RaceHeader header;
    header.year = std::get<0>(key);
    header.month = std::get<1>(key);
    header.day = std::get<2>(key);
    // ReadKey has already refused codes that no course has, so this lookup finds one.
    header.place = std::string(JraCourseOf(std::get<3>(key))->name);
    header.meeting = state.key.meeting;
    header.dayOfMeeting = state.key.dayOfMeeting;
    header.raceNumber = std::get<4>(key);
    const long long hourMinute = state.announced % kHourMinute;
    header.hour = static_cast<int>(hourMinute / kMinutesInHour);
    header.minute = static_cast<int>(hourMinute % kMinutesInHour);
    header.horseCount = state.key.entered;
    race.race = RaceNameOf(key);
    // Collects the totals of all the record kinds, so it is stored only after the loop.
    MPart totals;
    totals.header = header;
    for (std::size_t kind = 0; kind < kRecordKinds; ++kind) {
      if (!state.records[kind]) continue;
      const JvRecord& record = *state.records[kind];
      const JvRecordLayout& layout = JvRecordLayouts()[kind];
      std::vector<const JvPoolLayout*> sold;
      for (std::size_t i = 0; i < layout.pools.size(); ++i) {
        const JvPoolLayout& pool = layout.pools[i];
        const JvPoolReading& reading = record.pools[i];
        const std::string name(oddsfile::NameOf(pool.pool));
        if (reading.sale == JvSale::CancelledBefore || reading.sale == JvSale::CancelledAfter) {
          diagnostics_.Report(
              Problem::kWarning, source_, where,
              "the sale of " + name + " in " + RaceWords(key) +
                  (reading.sale == JvSale::CancelledBefore ? " was cancelled before it opened"
                                                           : " was cancelled after it opened") +
                  "; its odds are not written");
        }
        // Pools not on sale give neither odds nor a total. Cancelled ones were warned about above;
        // those never sold are passed over in silence.
        if (reading.sale != JvSale::OnSale) continue;
        sold.push_back(&pool);
        totals.totals.push_back({pool.pool, reading.total * kJvYenPerTotalUnit});
      }
      // A record with no pool on sale leaves its part of the race unset instead of storing an
      // empty one.
      if (sold.empty()) continue;
      Fill(race, header, layout, record);
    }
    if (!totals.totals.empty()) race.m = std::move(totals);
    if (KindsOf(race).Size() == 0) {
      diagnostics_.Report(Problem::kWarning, source_, where,
                          RaceWords(key) + " has no pool on sale; nothing written");
      return false;
    }
    return true;
  }

  // The record's first pool decides which part of the race is filled. Only the win record is read
  // beyond its first pool, so its three pools are each checked for being on sale here; for the
  // others, Build's own check is enough.
  static void Fill(RaceRecord& race, const RaceHeader& header, const JvRecordLayout& layout,
                   const JvRecord& record) {
    const auto onSale = [&](std::size_t i) { return record.pools[i].sale == JvSale::OnSale; };
    const auto& first = layout.pools[0];
    const std::vector<JvEntry>& entries = record.pools[0].entries;
    switch (first.pool) {
      case Pool::Win: {
        ZPart z;
        z.header = header;
        // Joins a horse's win and place odds, which come from separate pools, under its number,
        // and hands the horses on in number order. A horse found in only one pool keeps the
        // defaults for the other.
        std::map<int, HorseOdds> horses;
        for (std::size_t i = 0; i < 2; ++i) {
          if (!onSale(i)) continue;
          const JvPoolLayout& pool = layout.pools[i];
          for (const JvEntry& entry : record.pools[i].entries) {
            HorseOdds& horse = horses[entry.numbers[0]];
            horse.horse = entry.numbers[0];
            if (pool.pool == Pool::Win) {
              horse.win = OddsOf(entry.low, pool.oddsWidth);
            } else {
              horse.placeMin = OddsOf(entry.low, pool.oddsWidth);
              horse.placeMax = OddsOf(entry.high, pool.oddsWidth);
            }
          }
        }
        for (const auto& [number, horse] : horses) z.horses.push_back(horse);
        constexpr std::size_t kBracket = 2;
        // The bracket pool is the third of this record and may be on sale when win or place is
        // not.
        if (onSale(kBracket)) {
          const JvPoolLayout& pool = layout.pools[kBracket];
          for (const JvEntry& entry : record.pools[kBracket].entries) {
            z.bracketQuinella.push_back(
                {entry.numbers[0], entry.numbers[1], OddsOf(entry.low, pool.oddsWidth)});
          }
        }
        race.z = std::move(z);
        return;
      }
      case Pool::Quinella: {
        UPart u;
        u.header = header;
        for (const JvEntry& entry : entries) {
          u.quinella.push_back(
              {entry.numbers[0], entry.numbers[1], OddsOf(entry.low, first.oddsWidth)});
        }
        race.u = std::move(u);
        return;
      }
      case Pool::Wide: {
        WPart w;
        w.header = header;
        for (const JvEntry& entry : entries) {
          WideOdds odds{entry.numbers[0], entry.numbers[1], OddsOf(entry.low, first.oddsWidth),
                        OddsOf(entry.high, first.oddsWidth), StatusOf(entry.low)};
          // A marker of either end is the pair's; a range open above says
          // so by its high end alone.
          if (odds.status == OddsStatus::Given || odds.status == OddsStatus::AtLeast) {
            // The high end decides unless the low end is already a marker. Low odds given with a
            // high end of nines become AtLeast; low odds of nines with a plain high end become
            // Given; low odds given with a high end of hyphens become ScratchedBefore.
            const OddsStatus high = StatusOf(entry.high);
            odds.status = high == OddsStatus::Given ? OddsStatus::Given : high;
          }
          if (odds.status != OddsStatus::Given && odds.status != OddsStatus::AtLeast) {
            // Clears both ends, since the other one may have held a number that means nothing for
            // such a pair.
            odds.low = 0.0;
            odds.high = 0.0;
          }
          w.wide.push_back(odds);
        }
        race.w = std::move(w);
        return;
      }
      default: {
        PoolPart part;
        part.header = header;
        for (const JvEntry& entry : entries) {
          // Pools of two numbers put 0 in the third place.
          part.odds.push_back({entry.numbers[0], entry.numbers[1],
                               first.numbers == kMostNumbers ? entry.numbers[2] : 0,
                               OddsOf(entry.low, first.oddsWidth), StatusOf(entry.low)});
        }
        // At most one of these tests holds, so the part is moved from only once.
        if (first.pool == Pool::Exacta) race.exacta = std::move(part);
        if (first.pool == Pool::Trio) race.trio = std::move(part);
        if (first.pool == Pool::Trifecta) race.trifecta = std::move(part);
        return;
      }
    }
  }

  std::string source_;
  Diagnostics& diagnostics_;
  std::map<RaceKey, RaceState> races_;
};

}  // namespace

void ReadJvDataRaces(std::istream& in, std::string_view source, odds_io::Diagnostics& diagnostics,
                     const odds_io::RaceTaker& take) {
  Reader reader(source, diagnostics);
  // A line is kept up to one byte beyond the longest record and its CR LF,
  // which is enough to call it too long: a hostile line of any length costs
  // no more memory than that.
  std::size_t longest = 0;
  for (const JvRecordLayout& layout : JvRecordLayouts()) longest = std::max(longest, layout.length);
  std::string line;
  std::size_t number = 0;
  // Reads straight from the buffer, one byte at a time, so the length of a line can be limited
  // while it is being read.
  std::streambuf* bytes = in.rdbuf();
  // True while bytes have come since the last newline, so a last line without one is still read
  // and an input that ends in a newline gives no extra line.
  bool any = false;
  for (int c = bytes->sbumpc(); c != std::char_traits<char>::eof(); c = bytes->sbumpc()) {
    any = true;
    if (c == '\n') {
      reader.Line(line, ++number);
      line.clear();
      // The bytes after this newline, if there are any, belong to a new line.
      any = false;
    } else if (line.size() <= longest) {
      // With a longest layout of 100 bytes, 101 are kept and the rest are dropped; the newline is
      // still seen, so the line count stays right.
      line += static_cast<char>(c);
    }
  }
  if (any) reader.Line(line, ++number);
  reader.Finish(take);
}

}  // namespace feed
