#include "oddsfile/odds_file_writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <compare>
#include <cstdint>
#include <utility>
#include <vector>

#include "host/dos_dir.h"
#include "oddsfile/odds_file_reader.h"
#include "text/cp932_text.h"

namespace oddsfile {

namespace {

// A type letter and the base name must stay within the catalogue's names.
constexpr std::size_t kLongestRaceName = kLongestDosFileName - 1;

constexpr unsigned kFirstPrintable = 0x20;
constexpr unsigned kDelete = 0x7F;
constexpr char kLowerCaseOffset = 'a' - 'A';

// A value too wide for its columns is shown in a message up to this many
// bytes.
constexpr std::size_t kLongestShownValue = 31;

// Room for any int and for any finite double in fixed notation.
using NumberBuffer = std::array<char, 512>;

std::string_view Formatted(NumberBuffer& buffer, std::int64_t value) {
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  return {buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data())};
}

std::string_view Formatted(NumberBuffer& buffer, double value, int decimals) {
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                    std::chars_format::fixed, decimals);
  return {buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data())};
}

// Where a value sits, made into a FieldRef only for a refusal: a record's
// fields are laid out by the thousand and refused almost never.
struct FieldAt {
  const FieldRef* record;
  std::string_view field;

  operator FieldRef() const {  // NOLINT: converts where a refusal is thrown
    FieldRef ref = *record;
    if (!field.empty()) ref.field = std::string(field);
    return ref;
  }
};

void AppendRightAligned(std::string& bytes, std::size_t width, std::string_view text,
                        char pad = ' ') {
  if (text.size() < width) bytes.append(width - text.size(), pad);
  bytes += text;
}

// An integer right-aligned in exactly `width` columns, padded with `pad`
// (with zeros only where the number was checked to be positive).
void AppendInteger(std::string& bytes, const FieldAt& ref, std::size_t width, std::int64_t value,
                   char pad = ' ') {
  NumberBuffer buffer;
  const std::string_view text = Formatted(buffer, value);
  if (text.size() > width) {
    throw Refusal(
        ref, std::to_string(value) + " does not fit its " + std::to_string(width) + " columns");
  }
  AppendRightAligned(bytes, width, text, pad);
}

// The widest number of one decimal: width - 2 nines, the point, a nine.
std::string Limit(std::size_t width) {
  return std::string(width - 2, '9') + ".9";
}

// Odds of exactly one decimal, within the field, written without the
// general formatting and its reading back: the tenths' digits are the text
// fixed notation gives, and that text reads back as the value. False, and
// nothing written, for any other value.
constexpr double kLargestTenthsOdds = 1e15;
constexpr std::int64_t kTenthsPerUnit = 10;
bool AppendTenths(std::string& bytes, const FieldLayout& field, double value) {
  if (field.decimals != 1 || !(value < kLargestTenthsOdds)) return false;
  if (field.largest > 0 && value > field.largest) return false;
  const std::int64_t tenths = std::llround(value * kTenthsPerUnit);
  if (static_cast<double>(tenths) / kTenthsPerUnit != value) return false;
  std::array<char, 24> text{};
  char* end =
      std::to_chars(text.data(), text.data() + text.size() - 2, tenths / kTenthsPerUnit).ptr;
  *end++ = '.';
  *end++ = static_cast<char>('0' + tenths % kTenthsPerUnit);
  const auto size = static_cast<std::size_t>(end - text.data());
  if (size > field.width) return false;
  AppendRightAligned(bytes, field.width, {text.data(), size});
  return true;
}

// Odds right-aligned in `width` columns, refused unless the reader gives
// back exactly `value`.
void AppendOdds(std::string& bytes, const FieldAt& ref, const FieldLayout& field, double value) {
  if (!std::isfinite(value)) throw Refusal(ref, "odds must be a finite number");
  if (value < 0) throw Refusal(ref, "odds must not be negative (0 means no odds)");
  if (value == 0) value = 0;  // never "-0.0"
  if (AppendTenths(bytes, field, value)) return;
  NumberBuffer buffer;
  const std::string_view text = Formatted(buffer, value, field.decimals);
  if (field.largest > 0 && value > field.largest) {
    NumberBuffer largest;
    throw Refusal(ref, std::string(text.substr(0, kLongestShownValue)) + " is above " +
                           std::string(Formatted(largest, field.largest, field.decimals)) +
                           ", the field's largest: odds at or above it are written as it, with "
                           "status +");
  }
  if (text.size() > field.width) {
    throw Refusal(ref, std::string(text.substr(0, kLongestShownValue)) + " is above " +
                           Limit(field.width) + ", the most its " + std::to_string(field.width) +
                           " columns hold");
  }
  if (ConvertOddsReal(text) != value) {
    throw Refusal(ref,
                  "odds have one decimal in the file: the viewer would read " + std::string(text));
  }
  AppendRightAligned(bytes, field.width, text);
}

void AppendText(std::string& bytes, const FieldRef& ref, std::size_t width, std::string_view utf8) {
  std::string encoded;
  std::string problem;
  if (!text::EncodeCp932(utf8, encoded, problem)) {
    throw Refusal(ref, "holds " + problem + ", which code page 932 does not have");
  }
  if (encoded.size() > width) {
    throw Refusal(ref, "is " + std::to_string(encoded.size()) +
                           " bytes in code page 932, more than its " + std::to_string(width));
  }
  bytes += encoded;
  bytes.append(width - encoded.size(), ' ');
}

void CheckRange(const FieldRef& ref, int value, int least, int most, std::string_view what) {
  if (value < least || value > most) {
    throw Refusal(ref, std::string(what) + " " + std::to_string(value) + " is outside " +
                           std::to_string(least) + " to " + std::to_string(most));
  }
}

void AppendHeader(std::string& bytes, const std::string& part, const HeaderValues& header) {
  auto ref = [&part](std::string_view field) {
    return FieldRef{part, "header", -1, std::string(field)};
  };
  const auto horseCount = static_cast<std::size_t>(HeaderField::HorseCount);
  CheckRange(ref(HeaderFieldLayout(HeaderField::HorseCount).name), header.numbers[horseCount], 0,
             kMostHorses, "a horse count of");
  const std::span<const FieldLayout> fields = HeaderFields();
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const FieldLayout& field = fields[i];
    switch (field.role) {
      case FieldRole::Number: {
        const FieldRef at = ref(field.name);
        AppendInteger(bytes, FieldAt{&at, {}}, field.width, header.numbers[i]);
        break;
      }
      case FieldRole::Text:
        AppendText(bytes, ref(field.name), field.width, header.texts[i]);
        break;
      case FieldRole::Separator:
        bytes.append(field.width, field.fill);
        break;
      case FieldRole::Odds:
      case FieldRole::Unused:
      case FieldRole::Status:
      case FieldRole::Amount:
        bytes.append(field.width, ' ');
        break;
    }
  }
}

const FieldLayout* NumberField(const SectionLayout& section, int slot) {
  for (const FieldLayout& field : section.fields) {
    if (field.role == FieldRole::Number && field.slot == slot) return &field;
  }
  return nullptr;
}

const FieldLayout* ValueField(const SectionLayout& section, int slot) {
  for (const FieldLayout& field : section.fields) {
    if (field.role == FieldRole::Odds && field.slot == slot) return &field;
  }
  return nullptr;
}

const FieldLayout* StatusField(const SectionLayout& section) {
  for (const FieldLayout& field : section.fields) {
    if (field.role == FieldRole::Status) return &field;
  }
  return nullptr;
}

using Numbers = std::array<int, kMostRecordNumbers>;

// The numbers a record names, for the message of a refusal: "1-2-3".
std::string CombinationText(const Numbers& numbers, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) text += '-';
    text += std::to_string(numbers[i]);
  }
  return text;
}

// The combinations of one section given so far, one bit each: the numbers,
// each checked to be in range, taken as the digits of one index.
class SeenCombinations {
 public:
  // Numbers run to the section's highest, or to the horse count where the
  // section counts by it (at most two columns' worth).
  SeenCombinations(const SectionLayout& section, int horseCount)
      : base_(static_cast<std::size_t>(std::max(section.highestNumber, horseCount)) + 1),
        numbers_(NumbersPerRecord(section)) {
    std::size_t size = 1;
    for (std::size_t i = 0; i < numbers_; ++i) size *= base_;
    seen_.resize(size);
  }
  // False when the record's numbers were given before.
  bool Insert(const OddsRecord& record) {
    std::size_t index = 0;
    for (std::size_t i = 0; i < numbers_; ++i) {
      index = index * base_ + static_cast<std::size_t>(record.numbers[i]);
    }
    if (seen_[index]) return false;
    seen_[index] = true;
    return true;
  }

 private:
  std::size_t base_;
  std::size_t numbers_;
  std::vector<bool> seen_;
};

// The record's numbers checked: each in range and the combination given
// once (in their order, where the section keeps one); the numbers of an
// unordered combination rising, those of an ordered one all different
// unless the section lets a number repeat. `previous` is the record before,
// if any.
void CheckNumbers(const FieldRef& at, const SectionLayout& section, const OddsRecord& record,
                  const OddsRecord* previous, int horseCount, SeenCombinations& seen) {
  std::array<const FieldLayout*, kMostRecordNumbers> fields{};
  std::size_t count = 0;
  for (; count < fields.size(); ++count) {
    fields[count] = NumberField(section, static_cast<int>(count));
    if (fields[count] == nullptr) break;
  }
  const int highest = section.withinHorseCount ? horseCount : section.highestNumber;
  const std::string_view within = section.withinHorseCount ? ", the horse count" : "";
  FieldAt ref{&at, {}};
  auto checkRange = [&](std::size_t i, std::string_view noun) {
    ref.field = fields[i]->name;
    const int value = record.numbers[i];
    if (value < 1 || value > highest) {
      throw Refusal(ref, std::string(noun) + " " + std::to_string(value) + " is outside 1 to " +
                             std::to_string(highest) + std::string(within));
    }
  };
  // A record in its order comes after the one before it, so it is never
  // one given before.
  auto checkOnce = [&](const auto& what) {
    if (!section.inOrder) {
      if (!seen.Insert(record)) throw Refusal(ref, what() + " is given twice");
      return;
    }
    if (previous == nullptr) return;
    const auto used = static_cast<std::ptrdiff_t>(count);
    const auto order = std::lexicographical_compare_three_way(
        record.numbers.begin(), record.numbers.begin() + used, previous->numbers.begin(),
        previous->numbers.begin() + used);
    if (order == 0) throw Refusal(ref, what() + " is given twice");
    if (order < 0) {
      throw Refusal(ref, what() + " is given after " + CombinationText(previous->numbers, count) +
                             ": the records go in the order of their numbers");
    }
  };
  if (count == 1) {
    checkRange(0, section.numberNoun);
    checkOnce(
        [&] { return std::string(section.itemNoun) + " " + std::to_string(record.numbers[0]); });
    return;
  }
  for (std::size_t i = 0; i < count; ++i) checkRange(i, section.numberNoun);
  // Refusals of a combination name its last number.
  // Made only for a refusal: most records are refused nothing.
  const auto what = [&] {
    return (count == 2 ? "the pair " : "the combination ") + CombinationText(record.numbers, count);
  };
  const bool mayRepeat = section.numbersMayRepeat;
  for (std::size_t i = 0; i + 1 < count; ++i) {
    const int a = record.numbers[i];
    const int b = record.numbers[i + 1];
    if (!section.ordered && (mayRepeat ? a > b : a >= b)) {
      if (mayRepeat) throw Refusal(ref, what() + " has its first number above its second");
      throw Refusal(ref, what() + (count == 2 ? " must have its first number below its second"
                                              : " must have each number below the next"));
    }
  }
  if (section.ordered && !mayRepeat) {
    for (std::size_t i = 0; i < count; ++i) {
      for (std::size_t j = i + 1; j < count; ++j) {
        if (record.numbers[i] == record.numbers[j]) {
          throw Refusal(ref, what() + " names " + std::to_string(record.numbers[i]) + " twice");
        }
      }
    }
  }
  checkOnce(what);
}

// What a status says, in the words of a message.
std::string StatusWords(OddsStatus status) {
  switch (status) {
    case OddsStatus::Given:
      return "blank (the odds as they stand)";
    case OddsStatus::NoVotes:
      return "0 (no money yet)";
    case OddsStatus::ScratchedBefore:
      return "- (scratched before the sale opened)";
    case OddsStatus::ScratchedAfter:
      return "* (scratched after the sale opened)";
    case OddsStatus::AtLeast:
      return "+ (at or above the field's largest)";
  }
  return "";
}

std::string OddsText(double value) {
  NumberBuffer buffer;
  return std::string(Formatted(buffer, value, 1).substr(0, kLongestShownValue));
}

// The status checked against the odds: at or above the largest value only
// with the largest value (a range's high end), no odds only with 0.0; and
// none at all in a kind whose records have no status byte.
void CheckStatus(const FieldRef& at, const SectionLayout& section, const OddsRecord& record) {
  const FieldAt ref{&at, "status"};
  const FieldLayout* statusField = StatusField(section);
  if (statusField == nullptr) {
    if (record.status == OddsStatus::Given) return;
    throw Refusal(ref,
                  "a status is given, but " + std::string(section.name) + " records hold none");
  }
  const auto& statuses = kEveryOddsStatus;
  if (std::find(statuses.begin(), statuses.end(), record.status) == statuses.end()) {
    throw Refusal(ref, "the status is none of blank, 0, -, * and +");
  }
  if (record.status == OddsStatus::Given) return;
  if (record.status == OddsStatus::AtLeast) {
    const int top = section.rangeLow >= 0 ? section.rangeLow + 1 : 0;
    const FieldLayout* field = ValueField(section, top);
    const double largest = LargestValue(*field);
    const double value = record.values[static_cast<std::size_t>(top)];
    if (value != largest) {
      throw Refusal(ref, "status " + StatusWords(record.status) + " needs " +
                             std::string(field->name) + " of " + OddsText(largest) + ", not " +
                             OddsText(value));
    }
    return;
  }
  for (int slot = 0; const FieldLayout* field = ValueField(section, slot); ++slot) {
    const double value = record.values[static_cast<std::size_t>(slot)];
    if (value != 0) {
      throw Refusal(ref, "status " + StatusWords(record.status) + " needs " +
                             std::string(field->name) + " of 0.0, not " + OddsText(value));
    }
  }
}

// A pool's sales: none below zero.
void AppendAmount(std::string& bytes, const FieldAt& ref, const FieldLayout& field,
                  std::int64_t yen) {
  if (yen < 0) throw Refusal(ref, "sales of " + std::to_string(yen) + " yen are below 0");
  AppendInteger(bytes, ref, field.width, yen, field.fill);
}

// How many records the section may be given, refused where more are.
void CheckRecordCount(const std::string& part, const SectionLayout& section, std::size_t given,
                      int horseCount) {
  const FieldRef ref{part, std::string(section.name), -1, ""};
  const std::string noun(section.recordNoun);
  switch (section.count) {
    case RecordCount::HorseSlots:
      if (given > static_cast<std::size_t>(horseCount)) {
        throw Refusal(ref, std::to_string(given) + " " + noun +
                               " are more than the horse count of " + std::to_string(horseCount));
      }
      break;
    case RecordCount::UntilFull:
      if (given > section.capacity) {
        throw Refusal(ref, "more than " + std::to_string(section.capacity) + " " + noun);
      }
      break;
    case RecordCount::PairsAndSelves: {
      const std::size_t most = std::min(section.capacity, RecordsRead(section, horseCount));
      if (given > most) {
        throw Refusal(ref, std::to_string(given) + " " + noun + " are more than the " +
                               std::to_string(most) + " the viewer reads for a horse count of " +
                               std::to_string(horseCount));
      }
      break;
    }
    case RecordCount::Combinations: {
      const std::size_t most = MostRecords(section, horseCount);
      if (given > most) {
        throw Refusal(ref, std::to_string(given) + " " + noun + " are more than the " +
                               std::to_string(most) + " combinations of a horse count of " +
                               std::to_string(horseCount));
      }
      break;
    }
  }
}

void AppendSection(std::string& bytes, const std::string& part, const SectionLayout& section,
                   const std::vector<OddsRecord>& records, int horseCount) {
  CheckRecordCount(part, section, records.size(), horseCount);
  SeenCombinations seen(section, horseCount);
  FieldRef ref{part, std::string(section.name), -1, ""};
  for (std::size_t i = 0; i < records.size(); ++i) {
    const OddsRecord& record = records[i];
    ref.index = static_cast<int>(i);
    CheckNumbers(ref, section, record, i > 0 ? &records[i - 1] : nullptr, horseCount, seen);
    for (const FieldLayout& field : section.fields) {
      const FieldAt at{&ref, field.name};
      const auto slot = static_cast<std::size_t>(field.slot);
      switch (field.role) {
        case FieldRole::Number:
          AppendInteger(bytes, at, field.width, record.numbers[slot], field.fill);
          break;
        case FieldRole::Status:
          bytes += StatusByte(record.status);
          break;
        case FieldRole::Amount:
          AppendAmount(bytes, at, field, record.amount);
          break;
        case FieldRole::Odds:
          AppendOdds(bytes, at, field, record.values[slot]);
          break;
        case FieldRole::Separator:
          bytes.append(field.width, field.fill);
          break;
        case FieldRole::Text:
        case FieldRole::Unused:
          bytes.append(field.width, ' ');
          break;
      }
    }
    if (section.rangeLow >= 0) {
      const auto low = static_cast<std::size_t>(section.rangeLow);
      if (record.values[low] > record.values[low + 1]) {
        const FieldLayout* lowField = ValueField(section, section.rangeLow);
        const FieldLayout* highField = ValueField(section, section.rangeLow + 1);
        ref.field = lowField->name;
        throw Refusal(ref,
                      std::string(lowField->name) + " is above " + std::string(highField->name));
      }
    }
    CheckStatus(ref, section, record);
  }
  // Slots of horses the race has not are blank.
  if (section.count == RecordCount::HorseSlots) {
    bytes.append((section.capacity - records.size()) * section.recordWidth, ' ');
  }
}

std::string PartName(FileKind kind) {
  return std::string(1, static_cast<char>(TypeLetter(kind) + kLowerCaseOffset));
}

}  // namespace

std::string FieldPath(const FieldRef& ref) {
  std::string path = ref.part;
  auto add = [&path](std::string_view piece) {
    if (piece.empty()) return;
    if (!path.empty()) path += '.';
    path += piece;
  };
  add(ref.list);
  if (ref.index >= 0) {
    path += '[';
    path += std::to_string(ref.index);
    path += ']';
  }
  add(ref.field);
  return path;
}

void CheckRaceName(std::string_view race) {
  const FieldRef ref{"", "", -1, "race"};
  if (race.empty()) throw Refusal(ref, "the race's name is empty");
  if (race.size() > kLongestRaceName) {
    throw Refusal(ref,
                  "the race's name is longer than " + std::to_string(kLongestRaceName) + " bytes");
  }
  for (const char c : race) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || byte < kFirstPrintable || byte == kDelete) {
      throw Refusal(ref, "the race's name holds a slash, a backslash or a control byte");
    }
  }
}

std::string OddsFileBytes(FileKind kind, const HeaderValues& header,
                          std::span<const std::vector<OddsRecord>> sections) {
  const std::string part = PartName(kind);
  const FileLayout& layout = LayoutOf(kind);
  std::string bytes;
  bytes.reserve(MostOddsFileBytes(kind));
  AppendHeader(bytes, part, header);
  const int horseCount = header.numbers[static_cast<std::size_t>(HeaderField::HorseCount)];
  static const std::vector<OddsRecord> kNone;
  for (std::size_t s = 0; s < layout.sections.size(); ++s) {
    AppendSection(bytes, part, layout.sections[s], s < sections.size() ? sections[s] : kNone,
                  horseCount);
  }
  return bytes;
}

}  // namespace oddsfile
