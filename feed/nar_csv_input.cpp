/*
 * Turns a local-racing odds table in CSV into race records, each with the table lines its odds
 * came from. The text is brought to UTF-8, split into records and its header row matched to the
 * known columns; a fault in these steps throws and ends the reading. Each later row is filed under
 * the race its course and number name, and a fault there is reported and refuses that race alone.
 * Races are assembled and handed to the taker only after the last row, since a race's rows may lie
 * anywhere and a late one can still refuse it.
 */
#include "feed/nar_csv_input.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <tuple>
#include <utility>
#include <vector>

#include "feed/courses.h"
#include "feed/nar_csv_table.h"
#include "forms/csv_records.h"
#include "forms/race_csv.h"
#include "oddsfile/odds_file_layout.h"
#include "oddsfile/pool_table.h"
#include "text/cp932_text.h"
#include "text/fixed_text.h"
#include "text/utf8.h"

namespace feed {

namespace {

using odds_io::LocatedError;
using oddsfile::OddsStatus;
using oddsfile::Pool;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// A day's table of every pool is a few megabytes; more is no such table,
// and is refused before it is held.
constexpr std::size_t kMostTableBytes = 64U * 1024U * 1024U;
// Two digits at most, as BaseName gives the race number two places in the name.
constexpr int kMostRaceNumber = 99;
constexpr int kMonths = 12;
constexpr int kMostDays = 31;
constexpr int kYearDigits = 4;
constexpr int kMonthDayDigits = 2;
constexpr std::size_t kRequiredColumns = 6;
// A table lacking one of these is refused at its header. The second and third numbers and the high
// end may be missing as columns: their cells then read as empty, and only a row whose pool needs
// them is refused.
constexpr std::array<NarColumn, kRequiredColumns> kRequired = {NarColumn::Course, NarColumn::Date,
                                                               NarColumn::Race,   NarColumn::Pool,
                                                               NarColumn::First,  NarColumn::Odds};

// --- The text: UTF-8 or Shift-JIS, by its bytes ---

constexpr unsigned char kFirstNonAscii = 0x80;

// Steps through the text by shortening the view, ASCII bytes directly and longer sequences through
// the decoder, and stops at the first bad sequence. Empty and pure ASCII texts count as UTF-8.
bool IsUtf8(std::string_view text) {
  while (!text.empty()) {
    if (static_cast<unsigned char>(text.front()) < kFirstNonAscii) {
      text.remove_prefix(1);
      continue;
    }
    if (!text::TakeUtf8CodePoint(text)) return false;
  }
  return true;
}

constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kDelete = 0x7F;

// The cast matters where char is signed: a Shift-JIS lead byte such as 0x93 would be negative
// there, pass for a control and split its character in two.
bool IsControl(char byte) {
  const auto b = static_cast<unsigned char>(byte);
  return b < kFirstPrintable || b == kDelete;
}

// The whole input as UTF-8: a byte order mark or bytes that are all UTF-8
// say UTF-8; anything else is read as Shift-JIS (code page 932).
std::string TableText(std::istream& in) {
  std::string bytes;
  constexpr std::size_t kBlockBytes = 64U * 1024U;
  std::array<char, kBlockBytes> block{};
  // The last, partly filled block makes read() fail yet still has a gcount above zero, so both are
  // tested; without the second test the table's end would be lost.
  while (in.read(block.data(), block.size()) || in.gcount() > 0) {
    bytes.append(block.data(), static_cast<std::size_t>(in.gcount()));
    // Tested after each block, so an endless input is given up at most one block past the limit.
    if (bytes.size() > kMostTableBytes) {
      throw LocatedError("", "is larger than " + std::to_string(kMostTableBytes / 1024 / 1024) +
                                 " MiB, far more than a day's odds table");
    }
  }
  if (std::string_view(bytes).starts_with(kByteOrderMark)) {
    return bytes.substr(kByteOrderMark.size());
  }
  // Tried before Shift-JIS, so a UTF-8 table without the mark is kept byte for byte.
  if (IsUtf8(bytes)) return bytes;
  // The decoder gives no controls, so line ends are kept apart from it; no
  // byte of a double-byte character is one.
  std::string text;
  // A two-byte Shift-JIS character mostly becomes three bytes of UTF-8, hence half as much again;
  // this is a first guess at the size, and the string still grows if needed.
  text.reserve(bytes.size() * 3 / 2);
  const std::string_view all = bytes;
  std::size_t from = 0;
  // Each pass takes a run free of controls, which may be empty, and then the controls after it. As
  // one of the two has at least one byte, the loop moves on every time.
  while (from < all.size()) {
    std::size_t to = from;
    while (to < all.size() && !IsControl(all[to])) ++to;
    bool replaced = false;
    const std::string_view run = all.substr(from, to - from);
    text += text::DecodeCp932(run, replaced);
    // The decoder drops a run's trailing blanks; they are the cell's.
    const std::size_t last = run.find_last_not_of(' ');
    // Puts back as many blanks as the run ended with: for "ab  " the last other character is at 1,
    // so 4 - 1 - 1 = 2 blanks. A run of blanks alone gets its whole length back.
    text.append(last == std::string_view::npos ? run.size() : run.size() - last - 1, ' ');
    while (to < all.size() && IsControl(all[to])) text += all[to++];
    from = to;
  }
  return text;
}

// --- CSV records with the line each began on ---

using Row = odds_io::CsvRecord;

// Every record of the text; LocatedError at malformed CSV.
std::vector<Row> RowsOf(std::string_view text) {
  // One parser takes the text line by line and keeps its state between lines, so a quoted field
  // may run over several of them, while an error's column still counts from the start of its own
  // line.
  odds_io::CsvRecordParser parser;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    // The line keeps its line feed, which the parser needs to see; a last line without one is
    // taken to the end of the text.
    const std::string_view line = text.substr(0, end == std::string_view::npos ? end : end + 1);
    text.remove_prefix(line.size());
    // Read before Feed, which may move the parser on to the next line, so that the message names
    // the line being fed.
    const int lineNumber = parser.line();
    const std::size_t done = parser.Feed(line);
    // Feed returns how many bytes it took; stopping short marks the malformed byte, counted from 0
    // and so shown plus one.
    if (done != line.size()) {
      throw LocatedError(
          "line " + std::to_string(lineNumber) + ", column " + std::to_string(done + 1),
          std::string("malformed CSV: ") + parser.Error());
    }
  }
  // Input that ends inside quotes is reported at the line where the open record began, as the end
  // of the text would say nothing of where the quote was opened.
  if (!parser.Finish()) {
    throw LocatedError("line " + std::to_string(parser.open().line),
                       "malformed CSV: a quoted field is not closed");
  }
  return std::move(parser.records());
}

// A cell's text as a message quotes it: control characters (C0, DEL and
// C1) escaped, so that none reaches the terminal, and a long one cut.
std::string Shown(std::string_view cell) {
  constexpr std::size_t kMostShownBytes = 40;
  constexpr char32_t kFirstC1 = 0x80;
  constexpr char32_t kLastC1 = 0x9F;
  std::string shown;
  std::string_view rest = cell;
  // The length is tested before a character is added and never within one, so no character or
  // escape is cut in half; the result may therefore pass the limit by one character's text.
  while (!rest.empty() && shown.size() < kMostShownBytes) {
    const std::string_view before = rest;
    const std::optional<char32_t> code = text::TakeUtf8CodePoint(rest);
    // A byte that starts no valid sequence is shown by itself and the reading goes on at the next
    // byte. The view is set again from the saved copy, whatever the failed call did to it.
    if (!code) {
      rest = before.substr(1);
      shown += odds_io::ShownName(before.substr(0, 1));
      continue;
    }
    const std::string_view bytes = before.substr(0, before.size() - rest.size());
    if (*code >= kFirstC1 && *code <= kLastC1) {
      text::FixedText<8> escaped;
      escaped.Format("\\u%04X", static_cast<unsigned>(*code));
      shown.append(escaped.view());
    } else {
      shown += odds_io::ShownName(bytes);
    }
  }
  // Anything left in the view means the cell was cut, which the ellipsis tells the reader.
  return "\"" + shown + (rest.empty() ? "\"" : "…\"");
}

// --- The header row ---

using ColumnPlaces = std::array<std::optional<std::size_t>, kNarColumnCount>;

// Maps each known column to its index in the header row, so the columns may stand in any order. An
// unknown name is only warned of, but a repeated one throws, since it would be unclear which of
// the two cells counts.
ColumnPlaces PlacesOf(const Row& header, odds_io::Diagnostics& diagnostics,
                      std::string_view source) {
  ColumnPlaces places;
  for (std::size_t i = 0; i < header.fields.size(); ++i) {
    const std::optional<NarColumn> column = NarColumnNamed(header.fields[i]);
    const std::string where =
        "line " + std::to_string(header.line) + ", column " + std::to_string(i + 1);
    if (!column) {
      diagnostics.Report(odds_io::Problem::kWarning, std::string(source), where,
                         Shown(header.fields[i]) + " is no column of the odds table; passed over");
      continue;
    }
    auto& place = places[static_cast<std::size_t>(*column)];
    if (place) {
      throw LocatedError(where,
                         "the header row names " + std::string(NarColumnName(*column)) + " twice");
    }
    place = i;
  }
  for (const NarColumn column : kRequired) {
    if (places[static_cast<std::size_t>(column)]) continue;
    // The sample header row ends in a line end, which is taken off before it goes into a one-line
    // message.
    std::string names = NarCsvHeaderRow();
    while (!names.empty() && IsControl(names.back())) names.pop_back();
    throw LocatedError("line " + std::to_string(header.line),
                       "the header row has no " + std::string(NarColumnName(column)) +
                           " column; local racing's odds table begins " + names);
  }
  return places;
}

// --- A row's cells ---

class RowCells {
 public:
  RowCells(const Row& row, const ColumnPlaces& places, const Row& header)
      : row_(row), places_(places), header_(header) {}

  int line() const { return row_.line; }

  // The cell narrowed; empty for a column the table has not.
  std::string Cell(NarColumn column) const {
    // The row's own length is tested too, because the course and race number are read before the
    // row's field count is compared with the header's.
    const auto& at = places_[static_cast<std::size_t>(column)];
    return at && *at < row_.fields.size() ? NarrowedCell(row_.fields[*at]) : std::string();
  }

  // "line 7, column オッズ": the column as the header row names it.
  std::string Place(NarColumn column) const {
    const auto& at = places_[static_cast<std::size_t>(column)];
    const std::string name = at ? header_.fields[*at] : std::string(NarColumnName(column));
    return "line " + std::to_string(row_.line) + ", column " + name;
  }

  // Throws to the row loop of ReadNarCsvRaces, which reports the message and refuses the race. As
  // it never returns, callers may use an optional straight after the check that led here.
  [[noreturn]] void Refuse(NarColumn column, const std::string& what) const {
    throw LocatedError(Place(column), what);
  }

 private:
  // References only: the row, the column places and the header must outlive this object, as they
  // do in the row loop.
  const Row& row_;
  const ColumnPlaces& places_;
  const Row& header_;
};

// A whole number without a sign, or none. All of the text must be digits, so "12a" and an empty
// cell give none, as does a number too large for int. Zero passes; callers test the range
// themselves.
std::optional<int> Digits(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
      text.front() == '-' || text.front() == '+') {
    return std::nullopt;
  }
  return value;
}

// Compared as a whole to find rows that put one race on two days.
struct RaceDate {
  int year = 0;
  int month = 0;
  int day = 0;
  bool operator==(const RaceDate&) const = default;
};

std::string DateText(const RaceDate& date) {
  return std::to_string(date.year) + "/" + std::to_string(date.month) + "/" +
         std::to_string(date.day);
}

// 2026/12/20, 2026-12-20, 2026.12.20, 20261220 or 2026年12月20日.
RaceDate DateOf(const RowCells& cells) {
  std::string text = cells.Cell(NarColumn::Date);
  const std::string said = text;
  // Brings every written form to one with slashes: 2026年12月20日 becomes 2026/12/20日 here, and the
  // day mark is cut off below.
  for (const std::string_view mark : {"年", "月"}) {
    for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark)) {
      text.replace(at, mark.size(), "/");
    }
  }
  if (text.ends_with("日")) text.resize(text.size() - std::string_view("日").size());
  std::replace(text.begin(), text.end(), '-', '/');
  std::replace(text.begin(), text.end(), '.', '/');
  std::vector<std::string> parts;
  // Eight characters without a slash are split by position, 20261220 into 2026, 12 and 20. Any
  // other text is split at its slashes, where month and day may have one digit.
  if (text.find('/') == std::string::npos && text.size() == kYearDigits + 2 * kMonthDayDigits) {
    parts = {text.substr(0, kYearDigits), text.substr(kYearDigits, kMonthDayDigits),
             text.substr(kYearDigits + kMonthDayDigits)};
  } else {
    std::size_t from = 0;
    for (std::size_t at = text.find('/'); at != std::string::npos; at = text.find('/', from)) {
      parts.push_back(text.substr(from, at - from));
      from = at + 1;
    }
    parts.push_back(text.substr(from));
  }
  RaceDate date;
  // A two-digit year is refused rather than given a century. A slash too many makes a fourth,
  // perhaps empty, part and so fails as well.
  bool good = parts.size() == 3 && parts[0].size() == kYearDigits;
  if (good) {
    const std::optional<int> year = Digits(parts[0]);
    const std::optional<int> month = Digits(parts[1]);
    const std::optional<int> day = Digits(parts[2]);
    good =
        year && month && day && *month >= 1 && *month <= kMonths && *day >= 1 && *day <= kMostDays;
    if (good) date = {*year, *month, *day};
  }
  if (!good) {
    cells.Refuse(NarColumn::Date, Shown(said) + " is no date (such as 2026/12/20)");
  }
  return date;
}

// 11, 11R or １１Ｒ.
int RaceNumberOf(const RowCells& cells) {
  std::string text = cells.Cell(NarColumn::Race);
  const std::string said = text;
  // At most one R is taken off, so "11RR" fails as a number.
  if (text.ends_with('R') || text.ends_with('r')) text.pop_back();
  const std::optional<int> number = Digits(text);
  if (!number || *number < 1 || *number > kMostRaceNumber) {
    cells.Refuse(NarColumn::Race,
                 Shown(said) + " is no race number (1 to " + std::to_string(kMostRaceNumber) + ")");
  }
  return *number;
}

// A value of the odds column, or of the range's two columns.
struct Value {
  // Both ends are the same for a pool whose odds are no range, and both are 0.0 when the status is
  // a mark or no votes.
  double low = 0.0;
  double high = 0.0;
  OddsStatus status = OddsStatus::Given;
};

// Like Digits, it must use up the whole text and takes no sign. Zero is let through for OddsCell
// to read as no votes.
std::optional<double> OddsNumber(std::string_view text) {
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 0.0 ||
      text.front() == '-' || text.front() == '+') {
    return std::nullopt;
  }
  return value;
}

// A marker that stands for a status in place of a value; none for a value.
std::optional<OddsStatus> MarkerOf(std::string_view text) {
  // Must come first: an empty text also has no character other than '-', so the next test would
  // take it for a scratched horse.
  if (text.empty()) return OddsStatus::NoVotes;
  if (text == kScratchedWord || text.find_first_not_of('-') == std::string_view::npos) {
    return OddsStatus::ScratchedBefore;
  }
  if (text == kExcludedWord || text.find_first_not_of('*') == std::string_view::npos) {
    return OddsStatus::ScratchedAfter;
  }
  return std::nullopt;
}

// One odds cell: a marker, or a number with 以上 or + after it when it is
// at or above what the field holds; no votes for a zero.
Value OddsCell(const RowCells& cells, NarColumn column, std::string text) {
  // Markers are tried before numbers, so dashes and asterisks never reach the number parser.
  if (const std::optional<OddsStatus> marker = MarkerOf(text)) return {0.0, 0.0, *marker};
  const std::string said = text;
  bool atLeast = false;
  if (text.ends_with(kAtLeastWord)) {
    text.resize(text.size() - kAtLeastWord.size());
    atLeast = true;
  } else if (text.ends_with('+')) {
    text.pop_back();
    atLeast = true;
  }
  const std::optional<double> odds = OddsNumber(text);
  if (!odds) {
    cells.Refuse(column, Shown(said) + " is no odds value (such as 12.3, 999.9以上, " +
                             std::string(kScratchedWord) + " or " + std::string(kExcludedWord) +
                             ")");
  }
  // A zero counts as no votes even with 以上 after it, so a Given or AtLeast value is always above
  // zero.
  if (*odds == 0.0) return {0.0, 0.0, OddsStatus::NoVotes};
  return {*odds, *odds, atLeast ? OddsStatus::AtLeast : OddsStatus::Given};
}

// The row's value: for a pool of ranges the odds column is the low end and
// オッズ（最大） the high (or the odds column holds both, 1.2-1.5).
Value ValueOf(const RowCells& cells, const oddsfile::PoolInfo& pool) {
  std::string odds = cells.Cell(NarColumn::Odds);
  std::string high = cells.Cell(NarColumn::OddsMax);
  // A high end beside a single-valued pool is refused and not ignored, since it suggests the row
  // names the wrong pool or has its cells shifted.
  if (!pool.range) {
    if (!high.empty()) {
      cells.Refuse(NarColumn::OddsMax,
                   "must be empty for " + std::string(pool.label) + ", whose odds are no range");
    }
    return OddsCell(cells, NarColumn::Odds, odds);
  }
  if (high.empty()) {
    // Splits a range written in one cell: "1.2-1.5" has its dash at 3, giving 1.2 as the low end
    // and 1.5 as the high. With a filled high column the odds cell is not split.
    for (const std::string_view between : {"~", "～", "-"}) {
      // The search begins at the second byte, so that a low end is left in front of the separator.
      const std::size_t at = odds.find(between, 1);
      // A cell of dashes such as "---" is a mark, not a range, and must stay whole.
      if (at == std::string::npos || MarkerOf(odds)) continue;
      high = odds.substr(at + between.size());
      odds.resize(at);
      break;
    }
  }
  Value low = OddsCell(cells, NarColumn::Odds, odds);
  if (low.status != OddsStatus::Given && low.status != OddsStatus::AtLeast) {
    // A mark stands for the whole range; the high end may repeat it.
    if (!high.empty() && OddsCell(cells, NarColumn::OddsMax, high).status != low.status) {
      cells.Refuse(NarColumn::OddsMax, Shown(high) + " does not match the odds column's mark");
    }
    return low;
  }
  if (high.empty()) {
    cells.Refuse(NarColumn::OddsMax,
                 "is empty; " + std::string(pool.label) + " gives a range, its high end here");
  }
  const Value top = OddsCell(cells, NarColumn::OddsMax, high);
  if (top.status != OddsStatus::Given && top.status != OddsStatus::AtLeast) {
    cells.Refuse(NarColumn::OddsMax, Shown(high) + " is a mark where the low end is a value");
  }
  // Equal ends are accepted; only a high end under the low one is refused.
  if (top.low < low.low) {
    cells.Refuse(NarColumn::OddsMax, Shown(high) + " is below the range's low end");
  }
  // 以上 on either end says the range reaches the field's largest value.
  const bool atLeast = low.status == OddsStatus::AtLeast || top.status == OddsStatus::AtLeast;
  return {low.low, top.low, atLeast ? OddsStatus::AtLeast : OddsStatus::Given};
}

// Rounds to one decimal, 12 as "12.0" and 12.34 as "12.3". A number too long for the buffer gives
// an empty text.
std::string Tenths(double odds) {
  std::array<char, 32> text{};
  const auto [end, error] =
      std::to_chars(text.data(), text.data() + text.size(), odds, std::chars_format::fixed, 1);
  return error == std::errc() ? std::string(text.data(), end) : std::string();
}

// The largest value a pool's file holds in the field of a value (the high
// end of a range); none for a file that gives no status.
std::optional<double> LargestOf(const oddsfile::PoolInfo& pool) {
  const oddsfile::SectionLayout& section =
      oddsfile::LayoutOf(pool.file).sections[oddsfile::kCombinationSection];
  bool status = false;
  std::optional<double> largest;
  for (const oddsfile::FieldLayout& field : section.fields) {
    if (field.role == oddsfile::FieldRole::Status) status = true;
    // A later odds field replaces an earlier one, which leaves the high end for a file that holds
    // ranges.
    if (field.role == oddsfile::FieldRole::Odds) largest = oddsfile::LargestValue(field);
  }
  return status ? largest : std::nullopt;
}

// 以上 says what a file's status says only of its field's largest value; a
// file without statuses holds the value alone.
void CheckAtLeast(const RowCells& cells, const oddsfile::PoolInfo& pool, Value& value) {
  if (value.status != OddsStatus::AtLeast) return;
  // Without a status field the mark cannot be written, so it is dropped and the number kept as an
  // ordinary value.
  const std::optional<double> largest = LargestOf(pool);
  if (!largest) {
    value.status = OddsStatus::Given;
    return;
  }
  if (value.high == *largest) return;
  cells.Refuse(pool.range ? NarColumn::OddsMax : NarColumn::Odds,
               std::string(kAtLeastWord) + " can be said only of " + std::string(pool.label) +
                   " odds of " + Tenths(*largest) + ", the most its file holds, not of " +
                   Tenths(value.high));
}

// The odds fields a pool's value goes into, its low end (or only value)
// and its high end, as its file lays them out.
std::pair<const oddsfile::FieldLayout*, const oddsfile::FieldLayout*> OddsFieldsOf(Pool pool) {
  const oddsfile::PoolInfo& info = oddsfile::InfoOf(pool);
  // Bracket quinella odds have a section of their own in the file, apart from the horses' slots.
  const std::size_t section = pool == Pool::BracketQuinella ? oddsfile::kBracketQuinellaSection
                                                            : oddsfile::kCombinationSection;
  std::vector<const oddsfile::FieldLayout*> odds;
  for (const oddsfile::FieldLayout& field :
       oddsfile::LayoutOf(info.file).sections[section].fields) {
    if (field.role == oddsfile::FieldRole::Odds) odds.push_back(&field);
  }
  // A Z file's horse slot holds win, then place's two ends.
  if (pool == Pool::Win) return {odds.front(), odds.front()};
  if (pool == Pool::Place) return {odds[1], odds.back()};
  // With one odds field front and back are the same field; with two they are the low and the high
  // end.
  return {odds.front(), odds.back()};
}

// Compares the value with its one-decimal text read back. 12.3 returns as the same double, while
// 12.34 returns as 12.3 and fails. Comparing through text avoids the rounding error of multiplying
// by ten.
bool InTenths(double odds) {
  const std::string text = Tenths(odds);
  double back = 0.0;
  std::from_chars(text.data(), text.data() + text.size(), back);
  return back == odds;
}

// A value the pool's file cannot hold is refused here, naming the table's
// own column: more than its field holds, or finer than tenths.
void CheckFits(const RowCells& cells, const oddsfile::PoolInfo& pool, const Value& value) {
  const auto [lowField, highField] = OddsFieldsOf(pool.pool);
  // Each end is paired with the column it came from, so the message points at the right cell.
  // Without a range both ends are the odds column's value; marks carry 0.0.
  const std::array<std::tuple<double, const oddsfile::FieldLayout*, NarColumn>, 2> kEnds = {{
      {value.low, lowField, NarColumn::Odds},
      {value.high, highField, pool.range ? NarColumn::OddsMax : NarColumn::Odds},
  }};
  for (const auto& [odds, field, column] : kEnds) {
    const double largest = oddsfile::LargestValue(*field);
    if (odds > largest) {
      cells.Refuse(column, Tenths(odds) + " is above " + Tenths(largest) + ", the most the " +
                               oddsfile::TypeLetter(pool.file) + " file holds for " +
                               std::string(pool.label));
    }
    // Refused rather than rounded, so that the file never holds odds other than the table's. The
    // message gives the value in its shortest exact form, as Tenths would hide the very digits at
    // fault.
    if (!InTenths(odds)) {
      std::array<char, 32> text{};
      const auto end = std::to_chars(text.data(), text.data() + text.size(), odds).ptr;
      cells.Refuse(column, std::string(text.data(), end) + " is finer than the tenths the " +
                               oddsfile::TypeLetter(pool.file) + " file holds");
    }
  }
}

// --- A race being gathered ---

struct Entry {
  // Places past the pool's count of numbers stay 0, so whole arrays can be compared and used as
  // keys.
  std::array<int, oddsfile::kMostRecordNumbers> numbers{};
  Value value;
  int line = 0;
};

// Everything gathered for one course and race number while the rows are read. The entries are in
// row order until Assemble sorts them.
struct RaceRows {
  std::string name;
  Course course;
  // Its date, from the first row that gives one.
  std::optional<RaceDate> date;
  // Kept for the message when a later row gives another date.
  int dateLine = 0;
  int raceNumber = 0;
  int firstLine = 0;
  // Once set it stays set: later rows of the race are skipped and it is never assembled.
  bool refused = false;
  std::array<std::vector<Entry>, oddsfile::kPoolCount> pools;
  // For each pool, the line that first gave a combination, so that a repeat can name it.
  std::array<std::map<std::array<int, oddsfile::kMostRecordNumbers>, int>, oddsfile::kPoolCount>
      seen;
};

constexpr std::array<NarColumn, oddsfile::kMostRecordNumbers> kNumberColumns = {
    NarColumn::First, NarColumn::Second, NarColumn::Third};

// Checks one row's combination and value and files them under the pool. Every failed check throws,
// and the entry is stored only when all have passed.
void AddEntry(RaceRows& race, const RowCells& cells, Pool pool) {
  const oddsfile::PoolInfo& info = oddsfile::InfoOf(pool);
  const int highest = info.brackets ? oddsfile::kMostBrackets : oddsfile::kMostHorses;
  const std::string noun = info.brackets ? "bracket" : "horse";
  Entry entry;
  entry.line = cells.line();
  for (std::size_t n = 0; n < kNumberColumns.size(); ++n) {
    const std::string text = cells.Cell(kNumberColumns[n]);
    // A number beyond what the pool names is refused, not ignored: a third horse in a quinella row
    // means the pool or the numbers are wrong.
    if (static_cast<int>(n) >= info.numbers) {
      if (!text.empty()) {
        cells.Refuse(kNumberColumns[n], "must be empty for " + std::string(info.label) +
                                            ", which names " +
                                            odds_io::Counted(info.numbers, "number", "numbers"));
      }
      continue;
    }
    const std::optional<int> number = Digits(text);
    if (!number || *number < 1 || *number > highest) {
      cells.Refuse(kNumberColumns[n], Shown(text) + " is no " + noun + " number (1 to " +
                                          std::to_string(highest) + ")");
    }
    entry.numbers[n] = *number;
  }
  const auto begin = entry.numbers.begin();
  const auto end = begin + info.numbers;
  // In a pool where order does not count, 5-3 becomes 3-5, so both spellings meet as one
  // combination in the repeat check and are stored alike.
  if (!info.ordered) std::sort(begin, end);
  // Horses are all different; a bracket pair may name one bracket twice.
  for (auto at = begin; at != end && !info.brackets; ++at) {
    // Looks for an equal number among those before this one; finding none, std::find returns its
    // end, which is the position itself.
    if (std::find(begin, at, *at) != at) {
      cells.Refuse(NarColumn::First, "names " + noun + " " + std::to_string(*at) + " twice");
    }
  }
  entry.value = ValueOf(cells, info);
  // Runs before CheckAtLeast, so a number above the field's largest is refused as too big, with or
  // without 以上; CheckAtLeast then has to deal only with values that fit.
  CheckFits(cells, info, entry.value);
  CheckAtLeast(cells, info, entry.value);
  auto [at, added] =
      race.seen[static_cast<std::size_t>(pool)].try_emplace(entry.numbers, entry.line);
  if (!added) {
    cells.Refuse(NarColumn::First, "gives the " + std::string(info.label) +
                                       " odds of this combination again (first on line " +
                                       std::to_string(at->second) + ")");
  }
  race.pools[static_cast<std::size_t>(pool)].push_back(entry);
}

// The base name of the demo's rule: O, the course, the race number, .QXT.
std::string BaseName(int course, int race) {
  // Course 5, race 11 gives O0511.QXT. The name also serves as the race's key in ReadNarCsvRaces,
  // so it must differ for each pair of course and race number.
  constexpr int kTwoDigits = 10;
  auto two = [](int n) { return (n < kTwoDigits ? "0" : "") + std::to_string(n); };
  return "O" + two(course) + two(race) + ".QXT";
}

// --- The race as the odds files hold it ---

// Horses entered: the highest horse number of any row. A scratched horse
// keeps its rows (marked 取消 or 除外), so a table gives its number too.
int HorseCountOf(const RaceRows& race) {
  int most = 0;
  for (const oddsfile::PoolInfo& info : oddsfile::EveryPool()) {
    // Bracket numbers are not horse numbers and must not count. A race with bracket pools alone
    // therefore has 0 horses.
    if (info.brackets) continue;
    for (const Entry& entry : race.pools[static_cast<std::size_t>(info.pool)]) {
      // Only the pool's own numbers are looked at; the places after them are unused.
      most = std::max(
          most, *std::max_element(entry.numbers.begin(), entry.numbers.begin() + info.numbers));
    }
  }
  return most;
}

// The value where the file has no status: what the status leaves of it.
double PlainOdds(const Value& value, bool high) {
  // For fields that hold a number alone: scratched and no votes both become 0.0, and 以上 leaves its
  // value.
  if (value.status != OddsStatus::Given && value.status != OddsStatus::AtLeast) return 0.0;
  return high ? value.high : value.low;
}

const std::vector<Entry>& EntriesOf(const RaceRows& race, Pool pool) {
  return race.pools[static_cast<std::size_t>(pool)];
}

bool Has(const RaceRows& race, Pool pool) {
  return !EntriesOf(race, pool).empty();
}

// The race's parts, and the lines their records came from for messages on
// what the files cannot hold.
odds_io::InputRace Assemble(RaceRows& race) {
  // Builds the record part by part, and beside it the table line of each value in lists that run
  // in the same order. Whatever is added to or sorted in a part must be done to its lines too, or
  // messages will name wrong rows.
  const int horses = HorseCountOf(race);
  // Rows may come in any order; the parts get their combinations in ascending order of the first
  // number, then the second, then the third.
  for (auto& entries : race.pools) {
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.numbers < b.numbers; });
  }
  RaceHeader header;
  // A race that was not refused has had a row whose date was read, so the fallback of zeros is
  // only a guard.
  const RaceDate date = race.date.value_or(RaceDate{});
  header.year = date.year;
  header.month = date.month;
  header.day = date.day;
  header.place = std::string(PlaceNameOf(race.course));
  header.raceNumber = race.raceNumber;
  header.horseCount = horses;

  odds_io::InputRace input;
  input.where = "line " + std::to_string(race.firstLine);
  RaceRecord& record = input.race;
  record.race = race.name;
  odds_io::CsvLines lines;
  lines.first = race.firstLine;
  // The smallest line of a pool's entries. They are sorted by combination by now, so the first
  // entry need not have the earliest line; 0 stands for none found yet.
  auto firstLine = [](const std::vector<Entry>& entries) {
    int line = 0;
    for (const Entry& entry : entries) line = line == 0 ? entry.line : std::min(line, entry.line);
    return line;
  };

  // Win, place and bracket quinella share the Z part, so any one of them is enough to make it.
  if (Has(race, Pool::Win) || Has(race, Pool::Place) || Has(race, Pool::BracketQuinella)) {
    ZPart& z = record.z.emplace();
    z.header = header;
    // One line for each horse, at its number minus one; 0 stays for a horse without a row in that
    // pool.
    lines.win.assign(static_cast<std::size_t>(horses), 0);
    lines.place.assign(static_cast<std::size_t>(horses), 0);
    // Every horse entered has its slot; one the table gives nothing of has
    // 0.0, as a horse scratched or not sold.
    for (int horse = 1; horse <= horses; ++horse) z.horses.push_back({horse, 0.0, 0.0, 0.0});
    for (const Entry& entry : EntriesOf(race, Pool::Win)) {
      // Within bounds, because the horse count is the highest number in any horse pool, this one
      // included.
      const auto at = static_cast<std::size_t>(entry.numbers[0] - 1);
      z.horses[at].win = PlainOdds(entry.value, false);
      lines.win[at] = entry.line;
    }
    for (const Entry& entry : EntriesOf(race, Pool::Place)) {
      const auto at = static_cast<std::size_t>(entry.numbers[0] - 1);
      z.horses[at].placeMin = PlainOdds(entry.value, false);
      z.horses[at].placeMax = PlainOdds(entry.value, true);
      lines.place[at] = entry.line;
    }
    for (const Entry& entry : EntriesOf(race, Pool::BracketQuinella)) {
      z.bracketQuinella.push_back(
          {entry.numbers[0], entry.numbers[1], PlainOdds(entry.value, false)});
      lines.bracket.push_back(entry.line);
    }
    // The Z part joins three pools and is placed at the race's first row, whichever pool that row
    // is of.
    lines.parts[oddsfile::FileKind::Z] = race.firstLine;
  }
  if (Has(race, Pool::Quinella)) {
    UPart& u = record.u.emplace();
    u.header = header;
    for (const Entry& entry : EntriesOf(race, Pool::Quinella)) {
      u.quinella.push_back({entry.numbers[0], entry.numbers[1], PlainOdds(entry.value, false)});
      lines.quinella.push_back(entry.line);
    }
    lines.parts[oddsfile::FileKind::U] = firstLine(EntriesOf(race, Pool::Quinella));
  }
  if (Has(race, Pool::Wide)) {
    WPart& w = record.w.emplace();
    w.header = header;
    for (const Entry& entry : EntriesOf(race, Pool::Wide)) {
      // Unlike the Z and U parts, this one takes the status along, so a 0.0 here still tells a
      // scratched horse from one without votes.
      w.wide.push_back({entry.numbers[0], entry.numbers[1], PlainOdds(entry.value, false),
                        PlainOdds(entry.value, true), entry.value.status});
      lines.combinations[static_cast<std::size_t>(Pool::Wide)].push_back(entry.line);
    }
    lines.parts[oddsfile::FileKind::W] = firstLine(EntriesOf(race, Pool::Wide));
  }
  // These four pools have parts of one shape, so a single loop fills them through pointers to the
  // record's members.
  const std::array<std::pair<Pool, std::optional<PoolPart> RaceRecord::*>, 4> kPoolParts = {{
      {Pool::Exacta, &RaceRecord::exacta},
      {Pool::Trio, &RaceRecord::trio},
      {Pool::Trifecta, &RaceRecord::trifecta},
      {Pool::BracketExacta, &RaceRecord::bracketExacta},
  }};
  for (const auto& [pool, member] : kPoolParts) {
    if (!Has(race, pool)) continue;
    PoolPart& part = (record.*member).emplace();
    part.header = header;
    for (const Entry& entry : EntriesOf(race, pool)) {
      // The third number is 0 for a pool that names two.
      part.odds.push_back({entry.numbers[0], entry.numbers[1], entry.numbers[2],
                           PlainOdds(entry.value, false), entry.value.status});
      lines.combinations[static_cast<std::size_t>(pool)].push_back(entry.line);
    }
    lines.parts[oddsfile::InfoOf(pool).file] = firstLine(EntriesOf(race, pool));
  }
  input.csv = std::move(lines);
  return input;
}

}  // namespace

// Throws LocatedError when the table as a whole cannot be read: too large, malformed CSV, no rows
// or a bad header. Faults in single rows go to the diagnostics, and the other races are still
// delivered. All of the input is held in memory before the first race is handed over.
void ReadNarCsvRaces(std::istream& in, std::string_view source, odds_io::Diagnostics& diagnostics,
                     const odds_io::RaceTaker& take) {
  const std::string text = TableText(in);
  const std::vector<Row> rows = RowsOf(text);
  if (rows.empty()) throw LocatedError("line 1", "no header row: the table is empty");
  const Row& header = rows.front();
  const ColumnPlaces places = PlacesOf(header, diagnostics, source);

  // A row whose course or race number cannot be read belongs to no known race, so the message then
  // leaves out the race and the note that nothing is written for it.
  auto refuse = [&](const std::string& where, const std::string& race, const std::string& what) {
    diagnostics.Report(odds_io::Problem::kBadInput, std::string(source),
                       race.empty() ? where : where + " (race " + race + ")",
                       what + (race.empty() ? "" : "; nothing written for this race"));
  };

  // Races in the order their first rows come; a race's rows may be anywhere.
  std::vector<RaceRows> races;
  // Holds indexes, not pointers, because the vector moves its races as it grows; the pointer in
  // the loop is taken afresh for every row.
  std::map<std::string, std::size_t> raceAt;
  for (auto row = rows.begin() + 1; row != rows.end(); ++row) {
    const RowCells cells(*row, places, header);
    RaceRows* race = nullptr;
    try {
      // Course and race number are read first, even from a row of the wrong length, so that any
      // later fault can be charged to its race.
      const std::string courseName = cells.Cell(NarColumn::Course);
      const std::optional<Course> course = NarTableCourseNamed(courseName);
      if (!course) {
        cells.Refuse(NarColumn::Course, Shown(courseName) +
                                            " is no racecourse Tarvex knows (docs/nar-csv.md "
                                            "lists them)");
      }
      const int raceNumber = RaceNumberOf(cells);
      const std::string name = BaseName(course->code, raceNumber);
      // The size before the insertion is the index the new race will get. The date is not part of
      // the key, so one table cannot hold the same course and number on two days.
      auto [at, added] = raceAt.try_emplace(name, races.size());
      if (added) {
        RaceRows& fresh = races.emplace_back();
        fresh.name = name;
        fresh.course = *course;
        fresh.raceNumber = raceNumber;
        fresh.firstLine = row->line;
      }
      race = &races[at->second];
      // After its first fault a race gives no further messages, so one mistake does not flood the
      // report.
      if (race->refused) continue;
      // A missing or extra comma shifts the cells after it, so a row of another length is refused
      // before its date, pool and odds are read.
      if (row->fields.size() != header.fields.size()) {
        throw LocatedError("line " + std::to_string(row->line),
                           odds_io::Counted(row->fields.size(), "field", "fields") +
                               ", where the header row has " +
                               std::to_string(header.fields.size()));
      }
      const RaceDate date = DateOf(cells);
      if (!race->date) {
        race->date = date;
        race->dateLine = row->line;
      } else if (*race->date != date) {
        cells.Refuse(NarColumn::Date, "the race is on " + DateText(*race->date) + " on line " +
                                          std::to_string(race->dateLine) + ", and on " +
                                          DateText(date) +
                                          " here: two races of one course and number");
      }
      const std::string poolName = cells.Cell(NarColumn::Pool);
      const std::optional<Pool> pool = NarPoolNamed(poolName);
      if (!pool) {
        std::string names;
        for (const oddsfile::PoolInfo& info : oddsfile::EveryPool()) {
          names += (names.empty() ? "" : ", ") + std::string(info.label);
        }
        cells.Refuse(NarColumn::Pool, Shown(poolName) + " is no pool (" + names + ")");
      }
      AddEntry(*race, cells, *pool);
    } catch (const LocatedError& error) {
      // The whole race is given up, not just the row, so a race is never delivered with some of
      // its odds missing because of a bad row.
      if (race) race->refused = true;
      refuse(error.where(), race ? race->name : std::string(), error.what());
    }
  }
  for (RaceRows& race : races) {
    if (race.refused) continue;
    const odds_io::InputRace input = Assemble(race);
    // The taker returns false to stop; the races after this one are then not assembled.
    if (!take(input)) return;
  }
}

}  // namespace feed
