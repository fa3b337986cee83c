/*
 * Builds the bytes of a race's Z and U files in memory and throws a Refusal at the first value
 * that does not fit. ZFileBytes and UFileBytes both start from HeaderBytes, which also bounds the
 * horse count that their later size checks rest on. Numbers and texts then pass through
 * IntegerText, OddsText and TextBytes, which return exactly the asked width, so every field lands
 * at its fixed offset. Pair lists of both files share AppendPairRecords, steered by a
 * PairRecordLayout. CheckRaceName stands apart: the builders do not call it, so a caller has to
 * run it on the name itself.
 */
#include "cli/odds_file_writer.h"

#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "catalog/odds_file_reader.h"
#include "host/dos_dir.h"
#include "race/cp932_text.h"
#include "text/fixed_text.h"

namespace odds_io {

namespace {

// Header layout: widths of the fields in file order.
constexpr std::size_t kYearWidth = 4;
constexpr std::size_t kTwoDigitWidth = 2;
constexpr std::size_t kFirstUnusedWidth = 20;
constexpr std::size_t kPlaceWidth = 4;
constexpr std::size_t kSecondUnusedWidth = 4;
constexpr std::size_t kThirdUnusedWidth = 2;
constexpr std::size_t kNamePartWidth = 28;
constexpr std::size_t kNameRestWidth = 36;
// The sum of the widths above as HeaderBytes lays them out, with two digits for the horse count
// and one byte for the line end. It only sizes a reserve, so a changed width has to be carried
// over here by hand.
constexpr std::size_t kHeaderSize = 143;

// Body layout.
constexpr std::size_t kHorseSlotSize = 18;
// A slot is 2 + 6 + 5 + 5 = 18 bytes: number, win odds and the two place odds. That the slot size
// and the number of slots are both 18 is a coincidence.
constexpr std::size_t kHorseSlots = 18;
constexpr std::size_t kHorseNumberWidth = 2;
constexpr std::size_t kWinWidth = 6;
constexpr std::size_t kPlaceOddsWidth = 5;
constexpr std::size_t kBracketFirstWidth = 2;
constexpr std::size_t kBracketSecondWidth = 1;
constexpr std::size_t kBracketOddsWidth = 6;
constexpr std::size_t kQuinellaNumberWidth = 2;
constexpr std::size_t kQuinellaOddsWidth = 7;
constexpr char kPairSeparator = '-';
constexpr char kHeaderEnd = '\n';

// A Z or U letter and the base name must stay within the catalogue's names.
constexpr std::size_t kLongestRaceName = kLongestDosFileName - 1;

constexpr unsigned kFirstPrintable = 0x20;
constexpr unsigned kDelete = 0x7F;

constexpr std::array<std::size_t, kNameParts> kNameWidths = {kNamePartWidth, kNamePartWidth,
                                                             kNameRestWidth};

using Field = FixedText<32>;

// An integer right-aligned in exactly `width` columns.
std::string IntegerText(const FieldRef& ref, std::size_t width, int value) {
  Field text;
  text.Format("%*d", static_cast<int>(width), value);
  if (text.size() != width) {
    throw Refusal(
        ref, std::to_string(value) + " does not fit its " + std::to_string(width) + " columns");
  }
  return std::string(text.view());
}

// Used only in the refusal's wording. Six columns give 9999.9, five give 999.9.
std::string Limit(std::size_t width) {
  // The widest number of one decimal: width - 2 nines, the point, a nine.
  return std::string(width - 2, '9') + ".9";
}

// Odds of one decimal right-aligned in `width` columns, refused unless the
// reader gives back exactly `value`.
std::string OddsText(const FieldRef& ref, std::size_t width, double value) {
  // This has to come first, since a NaN would pass the sign test below. Negative zero passes that
  // test too, and would be written with its sign if it were not replaced.
  if (!std::isfinite(value)) throw Refusal(ref, "odds must be a finite number");
  if (value < 0) throw Refusal(ref, "odds must not be negative (0 means no odds)");
  if (value == 0) value = 0;  // never "-0.0"
  Field text;
  text.Format("%*.1f", static_cast<int>(width), value);
  // Judged after rounding to one decimal: in six columns 9999.96 becomes 10000.0, seven
  // characters, and is refused although the value itself is below 10000.
  if (text.size() != width) {
    Field shown;
    shown.Format("%.1f", value);
    throw Refusal(ref, std::string(shown.view()) + " is above " + Limit(width) + ", the most its " +
                           std::to_string(width) + " columns hold");
  }
  // Exact comparison is meant: the text is read back with the reader's own conversion, so 2.45,
  // which can only be written with one decimal, is refused instead of being silently rounded.
  if (ConvertOddsReal(text.view()) != value) {
    const std::string_view written = text.view().substr(text.view().find_first_not_of(' '));
    throw Refusal(
        ref, "odds have one decimal in the file: the viewer would read " + std::string(written));
  }
  return std::string(text.view());
}

// The width counts encoded bytes, not characters: four bytes hold two double-byte characters.
// Padding therefore comes after encoding, and a text too long is refused, as cutting it could
// split a character.
std::string TextBytes(const FieldRef& ref, std::size_t width, std::string_view utf8) {
  std::string bytes;
  std::string problem;
  if (!EncodeCp932(utf8, bytes, problem)) {
    throw Refusal(ref, "holds " + problem + ", which code page 932 does not have");
  }
  if (bytes.size() > width) {
    throw Refusal(ref, "is " + std::to_string(bytes.size()) +
                           " bytes in code page 932, more than its " + std::to_string(width));
  }
  bytes.resize(width, ' ');
  return bytes;
}

void CheckRange(const FieldRef& ref, int value, int least, int most, std::string_view what) {
  if (value < least || value > most) {
    throw Refusal(ref, std::string(what) + " " + std::to_string(value) + " is outside " +
                           std::to_string(least) + " to " + std::to_string(most));
  }
}

std::string HeaderBytes(const std::string& part, const RaceHeader& h) {
  auto ref = [&part](std::string field) { return FieldRef{part, "header", -1, std::move(field)}; };
  // Checked for its range and not just its width, because two columns would take 99, and the slot
  // padding in ZFileBytes relies on at most 18.
  CheckRange(ref("horse_count"), h.horseCount, 0, kMostHorses, "a horse count of");
  std::string bytes;
  bytes.reserve(kHeaderSize);
  bytes += IntegerText(ref("year"), kYearWidth, h.year);
  bytes += IntegerText(ref("month"), kTwoDigitWidth, h.month);
  bytes += IntegerText(ref("day"), kTwoDigitWidth, h.day);
  bytes.append(kFirstUnusedWidth, ' ');
  bytes += TextBytes(ref("place"), kPlaceWidth, h.place);
  bytes.append(kSecondUnusedWidth, ' ');
  bytes += IntegerText(ref("meeting"), kTwoDigitWidth, h.meeting);
  bytes += IntegerText(ref("day_of_meeting"), kTwoDigitWidth, h.dayOfMeeting);
  bytes += IntegerText(ref("race_number"), kTwoDigitWidth, h.raceNumber);
  bytes.append(kThirdUnusedWidth, ' ');
  bytes += IntegerText(ref("hour"), kTwoDigitWidth, h.hour);
  bytes += IntegerText(ref("minute"), kTwoDigitWidth, h.minute);
  for (int i = 0; i < kNameParts; ++i) {
    // This index hides the parameter of the same name; the lambda above still refers to the
    // parameter, so refusals keep naming the right file.
    const auto part = static_cast<std::size_t>(i);
    bytes += TextBytes(ref("name[" + std::to_string(i) + "]"), kNameWidths[part], h.name[part]);
  }
  bytes += IntegerText(ref("horse_count"), kTwoDigitWidth, h.horseCount);
  bytes += kHeaderEnd;
  return bytes;
}

// Pairs of one list: each once, numbers in range, first and second in order.
void CheckPair(const FieldRef& at, const PairOdds& pair, int most, bool firstMayEqualSecond,
               std::set<std::pair<int, int>>& seen) {
  FieldRef ref = at;
  ref.field = "first";
  CheckRange(ref, pair.first, 1, most, "a number");
  ref.field = "second";
  CheckRange(ref, pair.second, 1, most, "a number");
  // Brackets may pair with themselves, so 3-3 passes there and 4-3 does not; for quinella both are
  // refused. With the order fixed, one combination has one spelling, and the set below can find
  // duplicates by plain equality.
  if (firstMayEqualSecond ? pair.first > pair.second : pair.first >= pair.second) {
    throw Refusal(ref, "the pair " + std::to_string(pair.first) + "-" +
                           std::to_string(pair.second) +
                           (firstMayEqualSecond ? " has its first number above its second"
                                                : " must have its first number below its second"));
  }
  if (!seen.insert({pair.first, pair.second}).second) {
    throw Refusal(ref, "the pair " + std::to_string(pair.first) + "-" +
                           std::to_string(pair.second) + " is given twice");
  }
}

// How one list of pair records is laid out and checked.
struct PairRecordLayout {
  const char* part;
  const char* list;
  int firstWidth;
  int secondWidth;
  int oddsWidth;
  int highestNumber;
  bool firstMayEqualSecond;
};

// Each record checked, then laid out as first, separator, second, odds.
void AppendPairRecords(std::string& bytes, const std::vector<PairOdds>& pairs,
                       const PairRecordLayout& layout) {
  // One set for each call, so duplicates are looked for within a single list. A refusal midway
  // leaves earlier records in the caller's string, which both builders drop as a local.
  std::set<std::pair<int, int>> seen;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    const PairOdds& pair = pairs[i];
    const FieldRef at{layout.part, layout.list, static_cast<int>(i), ""};
    CheckPair(at, pair, layout.highestNumber, layout.firstMayEqualSecond, seen);
    FieldRef ref = at;
    ref.field = "first";
    bytes += IntegerText(ref, layout.firstWidth, pair.first);
    bytes += kPairSeparator;
    ref.field = "second";
    bytes += IntegerText(ref, layout.secondWidth, pair.second);
    ref.field = "odds";
    bytes += OddsText(ref, layout.oddsWidth, pair.odds);
  }
}

}  // namespace

// Empty pieces add neither text nor dot, so a ref with only a field gives that field alone, and a
// negative index gives no brackets.
std::string FieldPath(const FieldRef& ref) {
  std::string path = ref.part;
  auto add = [&path](std::string_view piece) {
    if (piece.empty()) return;
    if (!path.empty()) path += '.';
    path += piece;
  };
  add(ref.list);
  if (ref.index >= 0) path += "[" + std::to_string(ref.index) + "]";
  add(ref.field);
  return path;
}

int QuinellaRecordsRead(int horseCount) {
  // 10 horses give 55 and 17 give 153; 18 would give 171 and falls back to 153, as does a count of
  // 0.
  const int count = horseCount * (horseCount + 1) / 2;
  return count == 0 || count > kMostQuinellaRecords ? kMostQuinellaRecords : count;
}

void CheckRaceName(std::string_view race) {
  const FieldRef ref{"", "", -1, "race"};
  if (race.empty()) throw Refusal(ref, "the race's name is empty");
  if (race.size() > kLongestRaceName) {
    throw Refusal(ref,
                  "the race's name is longer than " + std::to_string(kLongestRaceName) + " bytes");
  }
  // Bytes of 0x80 and above pass, so names need not be ASCII.
  for (const char c : race) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || byte < kFirstPrintable || byte == kDelete) {
      throw Refusal(ref, "the race's name holds a slash, a backslash or a control byte");
    }
  }
}

std::string ZFileBytes(const ZPart& z) {
  std::string bytes = HeaderBytes("z", z.header);
  // Together with the header's range check this keeps the list within the 18 slots; otherwise the
  // unsigned subtraction that pads the empty slots would wrap around.
  if (static_cast<int>(z.horses.size()) > z.header.horseCount) {
    throw Refusal({"z", "horses", -1, ""}, std::to_string(z.horses.size()) +
                                               " horses are more than the horse count of " +
                                               std::to_string(z.header.horseCount));
  }
  std::set<int> numbers;
  for (std::size_t i = 0; i < z.horses.size(); ++i) {
    const HorseOdds& h = z.horses[i];
    auto ref = [i](std::string field) {
      return FieldRef{"z", "horses", static_cast<int>(i), std::move(field)};
    };
    // Bounded by the highest number, not by the header's count: a race of three horses may hold 1,
    // 5 and 18.
    CheckRange(ref("horse"), h.horse, 1, kMostHorses, "horse number");
    if (!numbers.insert(h.horse).second) {
      throw Refusal(ref("horse"), "horse " + std::to_string(h.horse) + " is given twice");
    }
    bytes += IntegerText(ref("horse"), kHorseNumberWidth, h.horse);
    bytes += OddsText(ref("win"), kWinWidth, h.win);
    bytes += OddsText(ref("place_min"), kPlaceOddsWidth, h.placeMin);
    bytes += OddsText(ref("place_max"), kPlaceOddsWidth, h.placeMax);
    // Both values have passed OddsText by now, so neither is NaN, which would make this comparison
    // false and slip through.
    if (h.placeMin > h.placeMax) {
      throw Refusal(ref("place_min"), "place_min is above place_max");
    }
  }
  // Unused slots are filled with blanks so that the bracket records start at the same offset, 143
  // + 18 * 18 = 467, however many horses are given.
  bytes.append((kHorseSlots - z.horses.size()) * kHorseSlotSize, ' ');
  if (static_cast<int>(z.bracketQuinella.size()) > kMostBracketRecords) {
    throw Refusal({"z", "bracket_quinella", -1, ""},
                  "more than " + std::to_string(kMostBracketRecords) + " bracket records");
  }
  AppendPairRecords(bytes, z.bracketQuinella,
                    {"z", "bracket_quinella", kBracketFirstWidth, kBracketSecondWidth,
                     kBracketOddsWidth, kMostBrackets, true});
  return bytes;
}

std::string UFileBytes(const UPart& u) {
  std::string bytes = HeaderBytes("u", u.header);
  // The header has already been laid out, so the count is known to lie within 0 to 18 here.
  // Records past this limit would not be read, hence a refusal instead of a longer file.
  const int most = std::min(kMostQuinellaRecords, QuinellaRecordsRead(u.header.horseCount));
  if (static_cast<int>(u.quinella.size()) > most) {
    throw Refusal({"u", "quinella", -1, ""},
                  std::to_string(u.quinella.size()) + " quinella records are more than the " +
                      std::to_string(most) + " the viewer reads for a horse count of " +
                      std::to_string(u.header.horseCount));
  }
  // Unlike the Z file's horses, quinella records get no padding: the file ends after the last one,
  // at 143 bytes plus 12 for each record.
  AppendPairRecords(bytes, u.quinella,
                    {"u", "quinella", kQuinellaNumberWidth, kQuinellaNumberWidth,
                     kQuinellaOddsWidth, kMostHorses, false});
  return bytes;
}

}  // namespace odds_io
