#include "oddsfile/odds_file_layout.h"

#include <algorithm>
#include <cmath>

namespace oddsfile {

namespace {

constexpr int kOneDecimal = 1;
constexpr char kPairSeparator = '-';
constexpr char kHeaderEnd = '\n';
// The records of n horses with n (n + 1) / 2 are counted in one byte.
constexpr int kRecordCountModulus = 256;

using Role = FieldRole;

constexpr FieldLayout Number(std::string_view name, std::size_t offset, std::size_t width,
                             int slot = 0, bool beginsRead = true) {
  return {name, Role::Number, offset, width, beginsRead, slot, 0, ' ', 0, 0.0};
}

constexpr FieldLayout Odds(std::string_view name, std::size_t offset, std::size_t width, int slot,
                           bool beginsRead = true, double largest = 0.0) {
  return {name, Role::Odds, offset, width, beginsRead, slot, kOneDecimal, ' ', 0, largest};
}

constexpr FieldLayout Text(std::string_view name, std::size_t offset, std::size_t width,
                           bool beginsRead = true) {
  return {name, Role::Text, offset, width, beginsRead, 0, 0, ' ', 0, 0.0};
}

constexpr FieldLayout Unused(std::size_t offset, std::size_t width) {
  return {"", Role::Unused, offset, width, true, 0, 0, ' ', 0, 0.0};
}

constexpr FieldLayout Separator(std::size_t offset, char fill, bool beginsRead) {
  return {"", Role::Separator, offset, 1, beginsRead, 0, 0, fill, 0, 0.0};
}

// The record's last byte, in the read of the rest of it.
constexpr FieldLayout Status(std::size_t offset) {
  return {"status", Role::Status, offset, 1, false, 0, 0, ' ', 0, 0.0};
}

// The header: a LF after it and nowhere else; the race-name area's three
// parts are one read.
constexpr std::array<FieldLayout, kHeaderFieldCount> kHeader = {
    Number("year", 0, 4),
    Number("month", 4, 2),
    Number("day", 6, 2),
    Unused(8, 20),
    Text("place", 28, 4),
    Unused(32, 4),
    Number("meeting", 36, 2),
    Number("day_of_meeting", 38, 2),
    Number("race_number", 40, 2),
    Unused(42, 2),
    Number("hour", 44, 2),
    Number("minute", 46, 2),
    Text("name[0]", 48, 28),
    Text("name[1]", 76, 28, false),
    Text("name[2]", 104, 36, false),
    Number("horse_count", 140, 2),
    Separator(142, kHeaderEnd, true),
};
constexpr std::size_t kHeaderWidth = 143;

// A horse's win odds and its place range, each field a read of its own.
constexpr std::array<FieldLayout, 4> kHorse = {
    Number("horse", 0, 2),
    Odds("win", 2, 6, 0),
    Odds("place_min", 8, 5, 1),
    Odds("place_max", 13, 5, 2),
};
constexpr std::size_t kHorseSlotWidth = 18;
constexpr int kPlaceRangeLow = 1;

// A bracket pair: the separator is the last byte of the first read.
constexpr std::array<FieldLayout, 4> kBracketPair = {
    Number("first", 0, 2, 0),
    Separator(2, kPairSeparator, false),
    Number("second", 3, 1, 1),
    Odds("odds", 4, 6, 0),
};
constexpr std::size_t kBracketRecordWidth = 10;

// A pair of horses, one read; the first number's conversion runs over the
// separator and stops there.
constexpr std::size_t kQuinellaFirstScanned = 5;
constexpr std::array<FieldLayout, 4> kHorsePair = {
    FieldLayout{"first", Role::Number, 0, 2, true, 0, 0, ' ', kQuinellaFirstScanned},
    Separator(2, kPairSeparator, false),
    Number("second", 3, 2, 1, false),
    Odds("odds", 5, 7, 0, false),
};
constexpr std::size_t kQuinellaRecordWidth = 12;

// The records of the other pools: numbers joined by separators, odds, and
// the status as the last byte; each record one read. The largest values are
// the feed's, a column short of what the fields hold.
constexpr double kWideLargest = 9999.9;
constexpr double kExactaLargest = 99999.9;
constexpr double kTrioLargest = 99999.9;
constexpr double kTrifectaLargest = 999999.9;
constexpr double kBracketExactaLargest = 9999.9;

constexpr std::array<FieldLayout, 6> kWidePair = {
    Number("first", 0, 2, 0),
    Separator(2, kPairSeparator, false),
    Number("second", 3, 2, 1, false),
    Odds("odds_min", 5, 7, 0, false, kWideLargest),
    Odds("odds_max", 12, 7, 1, false, kWideLargest),
    Status(19),
};
constexpr std::size_t kWideRecordWidth = 20;
constexpr int kWideRangeLow = 0;

constexpr std::array<FieldLayout, 5> kExactaPair = {
    Number("first", 0, 2, 0),
    Separator(2, kPairSeparator, false),
    Number("second", 3, 2, 1, false),
    Odds("odds", 5, 8, 0, false, kExactaLargest),
    Status(13),
};
constexpr std::size_t kExactaRecordWidth = 14;

constexpr std::array<FieldLayout, 7> kTrioTriple = {
    Number("first", 0, 2, 0),
    Separator(2, kPairSeparator, false),
    Number("second", 3, 2, 1, false),
    Separator(5, kPairSeparator, false),
    Number("third", 6, 2, 2, false),
    Odds("odds", 8, 8, 0, false, kTrioLargest),
    Status(16),
};
constexpr std::size_t kTrioRecordWidth = 17;

constexpr std::array<FieldLayout, 7> kTrifectaTriple = {
    Number("first", 0, 2, 0),
    Separator(2, kPairSeparator, false),
    Number("second", 3, 2, 1, false),
    Separator(5, kPairSeparator, false),
    Number("third", 6, 2, 2, false),
    Odds("odds", 8, 9, 0, false, kTrifectaLargest),
    Status(17),
};
constexpr std::size_t kTrifectaRecordWidth = 18;

constexpr std::array<FieldLayout, 5> kBracketExactaPair = {
    Number("first", 0, 2, 0),
    Separator(2, kPairSeparator, false),
    Number("second", 3, 2, 1, false),
    Odds("odds", 5, 7, 0, false, kBracketExactaLargest),
    Status(12),
};
constexpr std::size_t kBracketExactaRecordWidth = 13;

// A pool's code, written with leading zeros, and its sales in yen.
constexpr char kCodePadding = '0';
constexpr std::array<FieldLayout, 2> kTotal = {
    FieldLayout{"pool_code", Role::Number, 0, 2, true, 0, 0, kCodePadding, 0, 0.0},
    FieldLayout{"yen", Role::Amount, 2, 15, false, 0, 0, ' ', 0, 0.0},
};
constexpr std::size_t kTotalRecordWidth = 17;

constexpr std::array<SectionLayout, 2> kZSections = {
    SectionLayout{.name = "horses",
                  .recordNoun = "horses",
                  .recordWidth = kHorseSlotWidth,
                  .fields = kHorse,
                  .capacity = kHorseSlots,
                  .count = RecordCount::HorseSlots,
                  .end = SectionEnd::Never,
                  .promise = Promise::EverySlot,
                  .highestNumber = kMostHorses,
                  .rangeLow = kPlaceRangeLow,
                  .numberNoun = "horse number"},
    SectionLayout{.name = "bracket_quinella",
                  .recordNoun = "bracket records",
                  .recordWidth = kBracketRecordWidth,
                  .fields = kBracketPair,
                  .capacity = kBracketRecords,
                  .count = RecordCount::UntilFull,
                  .end = SectionEnd::ShortFirstRead,
                  .promise = Promise::Nothing,
                  .highestNumber = kMostBrackets,
                  .numbersMayRepeat = true},
};

constexpr std::array<SectionLayout, 1> kUSections = {
    SectionLayout{.name = "quinella",
                  .recordNoun = "quinella records",
                  .recordWidth = kQuinellaRecordWidth,
                  .fields = kHorsePair,
                  .capacity = kQuinellaRecords,
                  .count = RecordCount::PairsAndSelves,
                  .end = SectionEnd::EmptyRead,
                  .promise = Promise::EveryCombination,
                  .highestNumber = kMostHorses},
};

// The combinations of a pool of horses: one per combination of the race's
// horses, each whole, in their order.
constexpr SectionLayout HorsePool(std::string_view name, std::string_view noun, std::size_t width,
                                  std::span<const FieldLayout> fields, std::size_t capacity,
                                  bool ordered, int rangeLow = -1) {
  return {.name = name,
          .recordNoun = noun,
          .recordWidth = width,
          .fields = fields,
          .capacity = capacity,
          .count = RecordCount::Combinations,
          .end = SectionEnd::ShortFirstRead,
          .promise = Promise::EveryCombination,
          .highestNumber = kMostHorses,
          .ordered = ordered,
          .withinHorseCount = true,
          .inOrder = true,
          .rangeLow = rangeLow};
}

constexpr bool kOrdered = true;

constexpr std::array<SectionLayout, 1> kWSections = {
    HorsePool("wide", "wide records", kWideRecordWidth, kWidePair, kWideRecords, !kOrdered,
              kWideRangeLow),
};
constexpr std::array<SectionLayout, 1> kESections = {
    HorsePool("exacta", "exacta records", kExactaRecordWidth, kExactaPair, kExactaRecords,
              kOrdered),
};
constexpr std::array<SectionLayout, 1> kTSections = {
    HorsePool("trio", "trio records", kTrioRecordWidth, kTrioTriple, kTrioRecords, !kOrdered),
};
constexpr std::array<SectionLayout, 1> kSSections = {
    HorsePool("trifecta", "trifecta records", kTrifectaRecordWidth, kTrifectaTriple,
              kTrifectaRecords, kOrdered),
};

// Any two brackets in either order, one twice included; a race may sell
// fewer (a bracket of one horse has no pair of itself), so none is promised.
constexpr std::array<SectionLayout, 1> kBSections = {
    SectionLayout{.name = "bracket_exacta",
                  .recordNoun = "bracket exacta records",
                  .recordWidth = kBracketExactaRecordWidth,
                  .fields = kBracketExactaPair,
                  .capacity = kBracketExactaRecords,
                  .count = RecordCount::UntilFull,
                  .end = SectionEnd::ShortFirstRead,
                  .promise = Promise::Nothing,
                  .highestNumber = kMostBrackets,
                  .numbersMayRepeat = true,
                  .ordered = true,
                  .inOrder = true},
};

// The sales of the pools whose sales are known, each once, by code.
constexpr std::array<SectionLayout, 1> kMSections = {
    SectionLayout{.name = "totals",
                  .recordNoun = "sales records",
                  .recordWidth = kTotalRecordWidth,
                  .fields = kTotal,
                  .capacity = kTotalsRecords,
                  .count = RecordCount::UntilFull,
                  .end = SectionEnd::ShortFirstRead,
                  .promise = Promise::Nothing,
                  .highestNumber = kPoolCodes,
                  .inOrder = true,
                  .numberNoun = "pool code",
                  .itemNoun = "pool code"},
};

constexpr std::array<FileLayout, kEveryFileKind.size()> kLayouts = {
    FileLayout{FileKind::Z, kZSections}, FileLayout{FileKind::U, kUSections},
    FileLayout{FileKind::W, kWSections}, FileLayout{FileKind::E, kESections},
    FileLayout{FileKind::T, kTSections}, FileLayout{FileKind::S, kSSections},
    FileLayout{FileKind::B, kBSections}, FileLayout{FileKind::M, kMSections},
};

// The fields lie in order, end to end, each read beginning at a field.
constexpr bool Tiles(std::span<const FieldLayout> fields, std::size_t width) {
  std::size_t at = 0;
  for (const FieldLayout& field : fields) {
    if (field.offset != at || field.width == 0) return false;
    at += field.width;
  }
  return at == width && !fields.empty() && fields.front().beginsRead;
}

static_assert(Tiles(kHeader, kHeaderWidth));
static_assert(Tiles(kHorse, kHorseSlotWidth));
static_assert(Tiles(kBracketPair, kBracketRecordWidth));
static_assert(Tiles(kHorsePair, kQuinellaRecordWidth));
static_assert(Tiles(kWidePair, kWideRecordWidth));
static_assert(Tiles(kExactaPair, kExactaRecordWidth));
static_assert(Tiles(kTrioTriple, kTrioRecordWidth));
static_assert(Tiles(kTrifectaTriple, kTrifectaRecordWidth));
static_assert(Tiles(kBracketExactaPair, kBracketExactaRecordWidth));
static_assert(Tiles(kTotal, kTotalRecordWidth));
static_assert(kZSections[kHorseSection].name == "horses");
static_assert(kZSections[kBracketQuinellaSection].name == "bracket_quinella");
static_assert(kUSections[kQuinellaSection].name == "quinella");

// LayoutOf finds a kind's layout by its place.
constexpr bool EachAtItsOwnPlace() {
  for (std::size_t i = 0; i < kLayouts.size(); ++i) {
    if (static_cast<std::size_t>(kLayouts[i].kind) != i) return false;
  }
  return true;
}
static_assert(EachAtItsOwnPlace());

// n (n - 1) ... (n - k + 1), or n^k where a number may come again.
std::size_t Falling(int n, std::size_t k, bool repeat) {
  std::size_t product = 1;
  for (std::size_t i = 0; i < k; ++i) {
    const int factor = repeat ? n : n - static_cast<int>(i);
    if (factor <= 0) return 0;
    product *= static_cast<std::size_t>(factor);
  }
  return product;
}

std::size_t Factorial(std::size_t k) {
  return k <= 1 ? 1 : k * Factorial(k - 1);
}

}  // namespace

OddsStatus OddsStatusOfByte(char byte) {
  switch (static_cast<OddsStatus>(byte)) {
    case OddsStatus::Given:
    case OddsStatus::NoVotes:
    case OddsStatus::ScratchedBefore:
    case OddsStatus::ScratchedAfter:
    case OddsStatus::AtLeast:
      return static_cast<OddsStatus>(byte);
  }
  return OddsStatus::Given;
}

double LargestValue(const FieldLayout& field) {
  if (field.largest > 0) return field.largest;
  // The columns full of nines, with the point and the decimals.
  const std::size_t decimals = static_cast<std::size_t>(std::max(field.decimals, 0));
  const std::size_t digits = field.width > decimals + 1 ? field.width - decimals - 1 : field.width;
  double largest = std::pow(10.0, static_cast<double>(digits));
  if (decimals > 0) largest -= std::pow(10.0, -static_cast<double>(decimals));
  return largest;
}

std::int16_t LimitHorseCount(std::int16_t count) {
  return std::clamp<std::int16_t>(count, 0, kMostHorses);
}

std::span<const FieldLayout> HeaderFields() {
  return kHeader;
}

const FieldLayout& HeaderFieldLayout(HeaderField field) {
  return kHeader[static_cast<std::size_t>(field)];
}

std::size_t HeaderWidth() {
  return kHeaderWidth;
}

const FileLayout& LayoutOf(FileKind kind) {
  return kLayouts[static_cast<std::size_t>(kind)];
}

std::size_t ReadCount(std::span<const FieldLayout> fields) {
  return static_cast<std::size_t>(std::count_if(fields.begin(), fields.end(),
                                                [](const FieldLayout& f) { return f.beginsRead; }));
}

ReadSpan ReadAt(std::span<const FieldLayout> fields, std::size_t recordWidth, std::size_t read) {
  std::size_t first = 0;
  for (std::size_t seen = 0; first < fields.size(); ++first) {
    if (fields[first].beginsRead && seen++ == read) break;
  }
  if (first >= fields.size()) return {};
  std::size_t last = first + 1;
  while (last < fields.size() && !fields[last].beginsRead) ++last;
  const std::size_t end = last < fields.size() ? fields[last].offset : recordWidth;
  return {fields[first].offset, end - fields[first].offset, fields.subspan(first, last - first)};
}

std::size_t NumbersPerRecord(const SectionLayout& section) {
  return static_cast<std::size_t>(
      std::count_if(section.fields.begin(), section.fields.end(),
                    [](const FieldLayout& f) { return f.role == FieldRole::Number; }));
}

std::size_t CombinationsOf(const SectionLayout& section, int numbers) {
  const std::size_t k = NumbersPerRecord(section);
  if (section.ordered) return Falling(numbers, k, section.numbersMayRepeat);
  // Unordered: each set once, of different numbers or (with repeats) any.
  const int n = section.numbersMayRepeat ? numbers + static_cast<int>(k) - 1 : numbers;
  return Falling(n, k, false) / Factorial(k);
}

std::size_t RecordsRead(const SectionLayout& section, int horseCount) {
  switch (section.count) {
    case RecordCount::HorseSlots:
      return static_cast<std::size_t>(
          std::clamp(horseCount, 0, static_cast<int>(section.capacity)));
    case RecordCount::UntilFull:
      return section.capacity;
    case RecordCount::PairsAndSelves: {
      const auto count =
          static_cast<std::size_t>((horseCount * (horseCount + 1) / 2) % kRecordCountModulus);
      return count == 0 || count > section.capacity ? section.capacity : count;
    }
    case RecordCount::Combinations:
      return std::min(section.capacity,
                      CombinationsOf(section, std::clamp(horseCount, 0, kMostHorses)));
  }
  return 0;
}

std::size_t RecordsPromised(const SectionLayout& section, int horseCount) {
  switch (section.promise) {
    case Promise::EverySlot:
      return section.capacity;
    case Promise::Nothing:
      return 0;
    case Promise::EveryCombination:
      return std::min(section.capacity,
                      CombinationsOf(section, std::clamp(horseCount, 0, kMostHorses)));
  }
  return 0;
}

std::size_t MostRecords(const SectionLayout& section, int horseCount) {
  return section.count == RecordCount::Combinations ? RecordsRead(section, horseCount)
                                                    : section.capacity;
}

}  // namespace oddsfile
