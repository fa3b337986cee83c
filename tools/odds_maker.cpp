/*
 * Turns the structs of odds files into bytes and applies edits to finished bytes. Each function
 * for a kind of file settles the horse count, has HeaderBytes write the header and appends its
 * records. Numbers and texts pass through Fixed, TextField or OddsField, which throw MakerError
 * instead of letting a field grow and shift what follows it. The combination pools share one
 * function, driven by a table of layouts that is built on first use from the pool table and the
 * odds widths given here. The edits keep no state: each takes bytes and returns a changed copy.
 */
#include "tools/odds_maker.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>

#include "oddsfile/file_kind.h"
#include "text/iconv_converter.h"

namespace odds_maker {

namespace {

// A printf-style field that must come out exactly `width` bytes wide.
template <typename... Args>
std::string Fixed(std::size_t width, const char* what, const char* format, Args... args) {
  char text[64];
  // The width in a printf format is only a minimum, so the length must be checked: year 12345
  // under "%4d" returns 5 and is refused. Just the width counts, not the sense: a month of -5
  // fills its two columns and passes.
  const int n = std::snprintf(text, sizeof text, format, args...);
  if (n < 0 || static_cast<std::size_t>(n) != width) {
    throw MakerError(std::string(what) + " does not fit its " + std::to_string(width) + " columns");
  }
  return std::string(text, static_cast<std::size_t>(n));
}

// A text field in code page 932, padded with blanks.
std::string TextField(std::size_t width, const char* what, std::string_view utf8) {
  // The width counts converted bytes, so the text is measured after conversion: "東京" is 6 bytes in
  // UTF-8 but 4 here, and fits the place field. A longer text is refused, as cutting it could
  // split a two-byte character.
  std::string bytes = ToCp932(utf8);
  if (bytes.size() > width) {
    throw MakerError(std::string(what) + " is " + std::to_string(bytes.size()) +
                     " bytes in Shift-JIS, more than its " + std::to_string(width));
  }
  bytes.resize(width, ' ');
  return bytes;
}

constexpr double kTenthsPerUnit = 10.0;

// Odds in tenths, rounded, right-aligned in `width`; an error below zero or
// above the field's largest value (the field has room for one more digit,
// kept blank).
std::string OddsField(std::size_t width, const std::string& what, double odds, double largest) {
  // NaN is not below zero in a comparison, so it needs isfinite to be caught before the rounding.
  if (!std::isfinite(odds) || odds < 0.0) {
    throw MakerError(what + " must be a number from 0.0 up");
  }
  // The limit and the digits both come from this one rounded number. For a largest of 9999.9, odds
  // of 9999.96 become 100000 tenths, above 99999, and are refused rather than printed one digit
  // wider.
  const long long tenths = std::llround(odds * kTenthsPerUnit);
  if (tenths > std::llround(largest * kTenthsPerUnit)) {
    char text[64];
    std::snprintf(text, sizeof text, " %.1f is above the field's largest, %.1f", odds, largest);
    throw MakerError(what + text);
  }
  // With width 7 the units get 5 columns: 12.3 is 123 tenths and comes out as "   12.3".
  const int units = static_cast<int>(width) - 2;  // the point and the tenth
  return Fixed(width, what.c_str(), "%*lld.%lld", units, tenths / 10, tenths % 10);
}

void CheckOffset(std::string_view bytes, std::size_t offset) {
  // An offset equal to the size is allowed: it inserts at the very end, or cuts nothing.
  if (offset > bytes.size()) {
    throw MakerError("offset " + std::to_string(offset) + " is past the end of the file (" +
                     std::to_string(bytes.size()) + " bytes)");
  }
}

}  // namespace

std::string ToCp932(std::string_view utf8) {
  const text::IconvConverter toCp932("CP932", "UTF-8");
  if (!toCp932.IsOpen()) throw MakerError("iconv has no CP932");
  std::optional<std::string> bytes = toCp932.Convert(utf8);
  if (!bytes) throw MakerError("\"" + std::string(utf8) + "\" cannot be written in code page 932");
  return *bytes;
}

// The count comes from the caller and h.horseCount is not read here, since the default depends on
// the body. The widths below must go on adding up to kHeaderSize, because every later offset rests
// on it.
std::string HeaderBytes(const Header& h, int horseCount) {
  std::string bytes;
  bytes += Fixed(4, "the year", "%4d", h.year);
  bytes += Fixed(2, "the month", "%2d", h.month);
  bytes += Fixed(2, "the day", "%2d", h.day);
  bytes += std::string(20, ' ');
  bytes += TextField(4, "the place name", h.place);
  bytes += std::string(4, ' ');
  bytes += Fixed(2, "the meeting number", "%2d", h.meeting);
  bytes += Fixed(2, "the day of the meeting", "%2d", h.meetingDay);
  bytes += Fixed(2, "the race number", "%2d", h.race);
  bytes += std::string(2, ' ');
  bytes += Fixed(2, "the hour", "%2d", h.hour);
  bytes += Fixed(2, "the minute", "%2d", h.minute);
  bytes += TextField(28, "the first name part", h.name1);
  bytes += TextField(28, "the second name part", h.name2);
  bytes += TextField(36, "the rest of the name area", h.rest);
  bytes += Fixed(2, "the horse count", "%2d", horseCount);
  bytes += '\n';
  return bytes;
}

std::string ZFileBytes(const ZFile& file) {
  // Must come before the padding below, whose subtraction is unsigned and would wrap round with a
  // 19th horse.
  if (file.horses.size() > kHorseSlots) throw MakerError("a Z file holds at most 18 horses");
  const int count = file.header.horseCount.value_or(static_cast<int>(file.horses.size()));
  std::string bytes = HeaderBytes(file.header, count);
  for (const Horse& horse : file.horses) {
    bytes += Fixed(2, "a horse number", "%2d", horse.number);
    bytes += Fixed(6, "win odds", "%6.1f", horse.win);
    bytes += Fixed(5, "place odds", "%5.1f", horse.placeMin);
    bytes += Fixed(5, "place odds", "%5.1f", horse.placeMax);
  }
  // Fills the unused slots so that the brackets start at kZBodyOffset however many horses run: 16
  // horses leave 2 slots, 36 blanks, and the brackets begin at 143 + 324 = 467.
  bytes.append((kHorseSlots - file.horses.size()) * kHorseSlotSize, ' ');
  for (const Pair& pair : file.brackets) {
    bytes += Fixed(2, "a bracket number", "%2d", pair.first);
    bytes += '-';
    // One column is enough for brackets, which go up to 8; a 10 is refused.
    bytes += Fixed(1, "a second bracket number", "%1d", pair.second);
    bytes += Fixed(6, "bracket quinella odds", "%6.1f", pair.odds);
  }
  return bytes;
}

std::string UFileBytes(const UFile& file) {
  // Both numbers of a pair count, so 1-2 and 3-18 give 18. Without records and without a given
  // count the header says 0.
  int highest = 0;
  for (const Pair& pair : file.quinellas) highest = std::max({highest, pair.first, pair.second});
  std::string bytes = HeaderBytes(file.header, file.header.horseCount.value_or(highest));
  for (const Pair& pair : file.quinellas) {
    bytes += Fixed(2, "a horse number", "%2d", pair.first);
    bytes += '-';
    bytes += Fixed(2, "a horse number", "%2d", pair.second);
    bytes += Fixed(7, "quinella odds", "%7.1f", pair.odds);
  }
  return bytes;
}

namespace {

// The width of each pool's odds field, which its record and its largest
// value follow from: numbers of two columns joined by "-", the odds (twice
// for a range), a status byte.
struct RecordFormat {
  oddsfile::Pool pool;
  std::size_t oddsWidth;
};

// CombinationLayouts keeps this order. A pool has a layout only if it has a row here; its letter,
// name and numbers are looked up by the pool.
constexpr RecordFormat kRecordFormats[] = {
    {oddsfile::Pool::Wide, 7},     {oddsfile::Pool::Exacta, 8},        {oddsfile::Pool::Trio, 8},
    {oddsfile::Pool::Trifecta, 9}, {oddsfile::Pool::BracketExacta, 7},
};

constexpr std::size_t kNumberWidth = 2;
constexpr std::size_t kStatusWidth = 1;

// The widest number of tenths the field holds with one leading blank.
double LargestOdds(std::size_t oddsWidth) {
  // Two columns go to the point and the leading blank, the others to digits: width 7 leaves 5, so
  // tenths reaches 100000 and the result is 99999 tenths, 9999.9.
  constexpr long long kBase = 10;
  long long tenths = 1;
  for (std::size_t digit = 0; digit + 2 < oddsWidth; ++digit) tenths *= kBase;
  return static_cast<double>(tenths - 1) / kTenthsPerUnit;
}

}  // namespace

std::span<const CombinationLayout> CombinationLayouts() {
  // Built once, at the first call, and not changed after that, so the spans, references and
  // pointers handed out stay valid.
  static const std::vector<CombinationLayout> layouts = [] {
    std::vector<CombinationLayout> all;
    for (const RecordFormat& format : kRecordFormats) {
      const oddsfile::PoolInfo& info = oddsfile::InfoOf(format.pool);
      const auto numbers = static_cast<std::size_t>(info.numbers);
      // Numbers, the "-" between them, odds and status: wide is 4 + 1 + 14 + 1 = 20, trio 6 + 2 +
      // 8 + 1 = 17.
      const std::size_t recordSize = numbers * kNumberWidth + (numbers - 1) +
                                     format.oddsWidth * (info.range ? 2 : 1) + kStatusWidth;
      const auto most = static_cast<std::size_t>(
          oddsfile::CombinationCount(format.pool, static_cast<int>(kHorseSlots)));
      all.push_back({format.pool, oddsfile::TypeLetter(info.file), info.name, info.numbers,
                     format.oddsWidth, info.range, LargestOdds(format.oddsWidth), recordSize,
                     most});
    }
    return all;
  }();
  return layouts;
}

const CombinationLayout& LayoutOf(oddsfile::Pool pool) {
  for (const CombinationLayout& layout : CombinationLayouts()) {
    if (layout.pool == pool) return layout;
  }
  throw MakerError("no such pool");
}

std::string CombinationFileBytes(const CombinationFile& file) {
  const CombinationLayout& layout = LayoutOf(file.pool);
  const bool brackets = oddsfile::InfoOf(file.pool).brackets;
  int highest = 0;
  for (const Combination& c : file.records) {
    // The third number counts only where it is written, so a value left in it for a two-number
    // pool does not raise the horse count.
    highest = std::max({highest, c.first, c.second, layout.numbers == 3 ? c.third : 0});
  }
  // The highest bracket says nothing of the number of horses, as 18 horses share 8 brackets, so
  // there is no default to work out.
  if (brackets && !file.header.horseCount) {
    throw MakerError("a bracket exacta file needs its horse count");
  }
  std::string bytes = HeaderBytes(file.header, file.header.horseCount.value_or(highest));
  const char* number = brackets ? "a bracket number" : "a horse number";
  const std::string odds = std::string(layout.name) + " odds";
  for (const Combination& c : file.records) {
    bytes += Fixed(2, number, "%2d", c.first);
    bytes += '-';
    bytes += Fixed(2, number, "%2d", c.second);
    if (layout.numbers == 3) {
      bytes += '-';
      bytes += Fixed(2, number, "%2d", c.third);
    }
    if (layout.range) {
      bytes += OddsField(layout.oddsWidth, odds + " (low)", c.odds, layout.largest);
      bytes += OddsField(layout.oddsWidth, odds + " (high)", c.high, layout.largest);
    } else {
      bytes += OddsField(layout.oddsWidth, odds, c.odds, layout.largest);
    }
    // The enumerator's value is the byte itself. It is not compared with the odds, so NoVotes
    // beside odds of 5.0 is written as given.
    bytes += static_cast<char>(c.status);
  }
  return bytes;
}

std::string TotalsFileBytes(const TotalsFile& file) {
  if (!file.header.horseCount) throw MakerError("a totals file needs its horse count");
  std::string bytes = HeaderBytes(file.header, *file.header.horseCount);
  for (const Total& total : file.totals) {
    // Fixed would let -1 through, since "%02d" makes it "-1", exactly two columns.
    if (total.poolCode < 0) throw MakerError("a pool code cannot be negative");
    bytes += Fixed(2, "a pool code", "%02d", total.poolCode);
    bytes += Fixed(kTotalRecordSize - 2, "a pool's total", "%15lld", total.yen);
  }
  return bytes;
}

// A newly laid-out file has its LF at byte 142, so all from there on moves up by one for later
// edits. Run twice it gives CR CR LF, as a CR already there is not looked for.
std::string WithCrLfLineEnds(std::string_view bytes) {
  std::string out;
  for (const char c : bytes) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

std::string InsertBytes(std::string_view bytes, std::size_t offset, std::string_view inserted) {
  CheckOffset(bytes, offset);
  std::string out(bytes);
  out.insert(offset, inserted);
  return out;
}

std::string PutBytes(std::string_view bytes, std::size_t offset, std::string_view replacement) {
  CheckOffset(bytes, offset);
  // CheckOffset has made sure that the subtraction cannot wrap. The replacement must lie wholly
  // inside, so the file keeps its length.
  if (replacement.size() > bytes.size() - offset) {
    throw MakerError("bytes put at " + std::to_string(offset) + " run past the end of the file");
  }
  std::string out(bytes);
  out.replace(offset, replacement.size(), replacement);
  return out;
}

std::string WithCtrlZAt(std::string_view bytes, std::size_t offset) {
  // Inserted, not put over a byte, so the file grows by one and what followed is still there
  // behind it.
  return InsertBytes(bytes, offset, "\x1A");
}

std::string CutAt(std::string_view bytes, std::size_t length) {
  // substr would take a length past the end and quietly return everything; the check turns that
  // into an error.
  CheckOffset(bytes, length);
  return std::string(bytes.substr(0, length));
}

}  // namespace odds_maker
