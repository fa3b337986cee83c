#include "oddsfile/odds_file_writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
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

std::string_view Formatted(NumberBuffer& buffer, int value) {
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  return {buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data())};
}

std::string_view Formatted(NumberBuffer& buffer, double value, int decimals) {
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                    std::chars_format::fixed, decimals);
  return {buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data())};
}

void AppendRightAligned(std::string& bytes, std::size_t width, std::string_view text) {
  if (text.size() < width) bytes.append(width - text.size(), ' ');
  bytes += text;
}

// An integer right-aligned in exactly `width` columns.
void AppendInteger(std::string& bytes, const FieldRef& ref, std::size_t width, int value) {
  NumberBuffer buffer;
  const std::string_view text = Formatted(buffer, value);
  if (text.size() > width) {
    throw Refusal(
        ref, std::to_string(value) + " does not fit its " + std::to_string(width) + " columns");
  }
  AppendRightAligned(bytes, width, text);
}

// The widest number of one decimal: width - 2 nines, the point, a nine.
std::string Limit(std::size_t width) {
  return std::string(width - 2, '9') + ".9";
}

// Odds of one decimal, as nearly all are, laid out from their tenths: where
// the tenths over ten are `value` itself, the reader gives `value` back and
// the text is what fixed notation writes, as a double below
// kLargestTenthsOdds is far nearer its tenth than half a tenth. False, with
// nothing appended, for any other value, or one too wide: the general way
// then lays it out or refuses it.
constexpr double kLargestTenthsOdds = 1e12;
constexpr double kTenthsPerUnit = 10.0;
bool AppendTenths(std::string& bytes, const FieldLayout& field, double value) {
  if (field.decimals != 1 || !(value < kLargestTenthsOdds)) return false;
  const auto tenths = static_cast<std::int64_t>(std::llround(value * kTenthsPerUnit));
  if (static_cast<double>(tenths) / kTenthsPerUnit != value) return false;
  constexpr std::int64_t kTenths = 10;
  std::array<char, 24> text{};
  char* end = std::to_chars(text.data(), text.data() + text.size() - 2, tenths / kTenths).ptr;
  *end++ = '.';
  *end++ = static_cast<char>('0' + tenths % kTenths);
  const auto size = static_cast<std::size_t>(end - text.data());
  if (size > field.width) return false;
  AppendRightAligned(bytes, field.width, {text.data(), size});
  return true;
}

// Odds right-aligned in `width` columns, refused unless the reader gives
// back exactly `value`.
void AppendOdds(std::string& bytes, const FieldRef& ref, const FieldLayout& field, double value) {
  if (!std::isfinite(value)) throw Refusal(ref, "odds must be a finite number");
  if (value < 0) throw Refusal(ref, "odds must not be negative (0 means no odds)");
  if (value == 0) value = 0;  // never "-0.0"
  if (AppendTenths(bytes, field, value)) return;
  NumberBuffer buffer;
  const std::string_view text = Formatted(buffer, value, field.decimals);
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
  if (!EncodeCp932(utf8, encoded, problem)) {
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
      case FieldRole::Number:
        AppendInteger(bytes, ref(field.name), field.width, header.numbers[i]);
        break;
      case FieldRole::Text:
        AppendText(bytes, ref(field.name), field.width, header.texts[i]);
        break;
      case FieldRole::Separator:
        bytes.append(field.width, field.fill);
        break;
      case FieldRole::Odds:
      case FieldRole::Unused:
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

// The combinations of a section's records seen so far, one bit each: a
// section holds hundreds of records, so a set of them would cost more than
// the laying out.
class SeenCombinations {
 public:
  SeenCombinations(const SectionLayout& section, std::size_t numbers)
      : base_(static_cast<std::size_t>(section.highestNumber) + 1), numbers_(numbers) {
    std::size_t size = 1;
    for (std::size_t i = 0; i < numbers; ++i) size *= base_;
    seen_.resize(size);
  }
  // False when the record's numbers, each checked to be in range, were seen.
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

// The fields of a section's record numbers, by slot, looked up once.
struct NumberFields {
  explicit NumberFields(const SectionLayout& section) {
    while (count < fields.size() &&
           (fields[count] = NumberField(section, static_cast<int>(count)))) {
      ++count;
    }
  }
  std::array<const FieldLayout*, kMostRecordNumbers> fields{};
  std::size_t count = 0;
};

// The record's numbers checked: each in range and the combination given
// once; a pair's numbers in order. `ref` names the record, and the field
// at fault when it throws.
void CheckNumbers(FieldRef& ref, const SectionLayout& section, const NumberFields& fields,
                  const OddsRecord& record, SeenCombinations& seen) {
  const std::size_t count = fields.count;
  // The field is named only for a refusal: this runs for every record.
  const auto inRange = [&](std::size_t i, std::string_view what) {
    const int number = record.numbers[i];
    if (number >= 1 && number <= section.highestNumber) return;
    ref.field = fields.fields[i]->name;
    CheckRange(ref, number, 1, section.highestNumber, what);
  };
  if (count == 1) {
    inRange(0, "horse number");
    if (!seen.Insert(record)) {
      ref.field = fields.fields[0]->name;
      throw Refusal(ref, "horse " + std::to_string(record.numbers[0]) + " is given twice");
    }
    return;
  }
  for (std::size_t i = 0; i < count; ++i) inRange(i, "a number");
  // Refusals of a combination name its last number.
  const auto refuse = [&](std::string_view why) {
    std::string combination;
    for (std::size_t i = 0; i < count; ++i) {
      if (i > 0) combination += '-';
      combination += std::to_string(record.numbers[i]);
    }
    if (count > 0) ref.field = fields.fields[count - 1]->name;
    throw Refusal(ref,
                  (count == 2 ? "the pair " : "the combination ") + combination + std::string(why));
  };
  const bool mayRepeat = section.numbersMayRepeat;
  for (std::size_t i = 0; i + 1 < count; ++i) {
    const int a = record.numbers[i];
    const int b = record.numbers[i + 1];
    if (mayRepeat ? a > b : a >= b) {
      refuse(mayRepeat ? " has its first number above its second"
                       : " must have its first number below its second");
    }
  }
  if (!seen.Insert(record)) refuse(" is given twice");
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
  }
}

void AppendSection(std::string& bytes, const std::string& part, const SectionLayout& section,
                   const std::vector<OddsRecord>& records, int horseCount) {
  CheckRecordCount(part, section, records.size(), horseCount);
  const NumberFields numberFields(section);
  SeenCombinations seen(section, numberFields.count);
  FieldRef ref{part, std::string(section.name), -1, ""};
  // Each field's reference made once: naming fields record by record would
  // cost more than laying them out.
  std::vector<FieldRef> fieldRefs;
  fieldRefs.reserve(section.fields.size());
  for (const FieldLayout& field : section.fields) {
    fieldRefs.push_back({part, std::string(section.name), -1, std::string(field.name)});
  }
  for (std::size_t i = 0; i < records.size(); ++i) {
    const OddsRecord& record = records[i];
    ref.index = static_cast<int>(i);
    CheckNumbers(ref, section, numberFields, record, seen);
    for (std::size_t f = 0; f < section.fields.size(); ++f) {
      const FieldLayout& field = section.fields[f];
      FieldRef& fieldRef = fieldRefs[f];
      fieldRef.index = ref.index;
      const auto slot = static_cast<std::size_t>(field.slot);
      switch (field.role) {
        case FieldRole::Number:
          AppendInteger(bytes, fieldRef, field.width, record.numbers[slot]);
          break;
        case FieldRole::Odds:
          AppendOdds(bytes, fieldRef, field, record.values[slot]);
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
