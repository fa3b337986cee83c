/*
 * Holds the byte layout of the odds files as constant tables and answers questions about them.
 * Compile-time checks prove that the fields of each table leave no gap or overlap. ReadAt groups
 * fields into reads by their beginsRead marks, and the lists of reads for the header and for a
 * section are built from it. Record counts come in two forms, what a reader tries to read and what
 * a whole file holds, and the two may differ for the same horse count.
 */
#include "oddsfile/odds_file_layout.h"

#include <algorithm>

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
  // The values follow the member order of FieldLayout; the last 0 is `scanned`, which makes
  // ScannedWidth() fall back to the width.
  return {name, Role::Number, offset, width, beginsRead, slot, 0, ' ', 0};
}

constexpr FieldLayout Odds(std::string_view name, std::size_t offset, std::size_t width, int slot,
                           bool beginsRead = true) {
  return {name, Role::Odds, offset, width, beginsRead, slot, kOneDecimal, ' ', 0};
}

constexpr FieldLayout Text(std::string_view name, std::size_t offset, std::size_t width,
                           bool beginsRead = true) {
  return {name, Role::Text, offset, width, beginsRead, 0, 0, ' ', 0};
}

constexpr FieldLayout Unused(std::size_t offset, std::size_t width) {
  return {"", Role::Unused, offset, width, true, 0, 0, ' ', 0};
}

constexpr FieldLayout Separator(std::size_t offset, char fill, bool beginsRead) {
  return {"", Role::Separator, offset, 1, beginsRead, 0, 0, fill, 0};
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
// The line end at 142 is the last byte, so the header is one byte longer than that offset.
constexpr std::size_t kHeaderWidth = 143;

// A horse's win odds and its place range, each field a read of its own.
constexpr std::array<FieldLayout, 4> kHorse = {
    Number("horse", 0, 2),
    Odds("win", 2, 6, 0),
    Odds("place_min", 8, 5, 1),
    Odds("place_max", 13, 5, 2),
};
constexpr std::size_t kHorseSlotWidth = 18;
// The value slot of place_min; place_max must stay in the slot right after it.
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
// Only the first field begins a read, so all 12 bytes arrive together. The first number is scanned
// over bytes 0 to 4: in "03-11" its conversion stops at the separator and gives 3.
constexpr std::array<FieldLayout, 4> kHorsePair = {
    FieldLayout{"first", Role::Number, 0, 2, true, 0, 0, ' ', kQuinellaFirstScanned},
    Separator(2, kPairSeparator, false),
    Number("second", 3, 2, 1, false),
    Odds("odds", 5, 7, 0, false),
};
constexpr std::size_t kQuinellaRecordWidth = 12;

// The order is the file order and must match kHorseSection and kBracketQuinellaSection. The
// bracket capacity of 36 is the 28 pairs of 8 different brackets and the 8 pairs of a bracket with
// itself.
constexpr std::array<SectionLayout, 2> kZSections = {
    SectionLayout{"horses", "horses", kHorseSlotWidth, kHorse, kHorseSlots, RecordCount::HorseSlots,
                  SectionEnd::Never, Promise::EverySlot, kMostHorses, false, kPlaceRangeLow},
    SectionLayout{"bracket_quinella", "bracket records", kBracketRecordWidth, kBracketPair,
                  kBracketRecords, RecordCount::UntilFull, SectionEnd::ShortFirstRead,
                  Promise::Nothing, kMostBrackets, true, -1},
};

// 153 is 18 * 17 / 2, the pairs of 18 horses, as a horse is never paired with itself.
constexpr std::array<SectionLayout, 1> kUSections = {
    SectionLayout{"quinella", "quinella records", kQuinellaRecordWidth, kHorsePair,
                  kQuinellaRecords, RecordCount::PairsAndSelves, SectionEnd::EmptyRead,
                  Promise::PairsOfHorses, kMostHorses, false, -1},
};

// LayoutOf indexes this by a kind's value, so each row must stand at the value of its kind.
constexpr std::array<FileLayout, kEveryFileKind.size()> kLayouts = {
    FileLayout{FileKind::Z, kZSections},
    FileLayout{FileKind::U, kUSections},
};

// The fields lie in order, end to end, each read beginning at a field.
constexpr bool Tiles(std::span<const FieldLayout> fields, std::size_t width) {
  std::size_t at = 0;
  for (const FieldLayout& field : fields) {
    if (field.offset != at || field.width == 0) return false;
    at += field.width;
  }
  // The first field must begin a read, as ReadAt would otherwise skip it. The bracket pair passes
  // with 2 + 1 + 1 + 6 = 10.
  return at == width && !fields.empty() && fields.front().beginsRead;
}

static_assert(Tiles(kHeader, kHeaderWidth));
static_assert(Tiles(kHorse, kHorseSlotWidth));
static_assert(Tiles(kBracketPair, kBracketRecordWidth));
static_assert(Tiles(kHorsePair, kQuinellaRecordWidth));
// These tie the section indexes to the tables, so that reordering the sections stops the build.
static_assert(kZSections[kHorseSection].name == "horses");
static_assert(kZSections[kBracketQuinellaSection].name == "bracket_quinella");
static_assert(kUSections[kQuinellaSection].name == "quinella");

std::size_t PairsOf(int horses) {
  // Below 2 there is no pair; the formula alone would give 1 for -1.
  return horses < 2 ? 0 : static_cast<std::size_t>(horses * (horses - 1) / 2);
}

}  // namespace

// A count of 20 becomes 18 and a negative one 0.
std::int16_t LimitHorseCount(std::int16_t count) {
  return std::clamp<std::int16_t>(count, 0, kMostHorses);
}

std::span<const FieldLayout> HeaderFields() {
  return kHeader;
}

const FieldLayout& HeaderFieldLayout(HeaderField field) {
  // The enumerator is the index, so kHeader and HeaderField must change together.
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

// Finds the field that begins the wanted read, then takes the fields after it up to the next one
// that begins a read. For a bracket pair, read 0 takes two fields and ends at offset 3, and read 2
// begins at 4 and ends at the record width, 10.
ReadSpan ReadAt(std::span<const FieldLayout> fields, std::size_t recordWidth, std::size_t read) {
  std::size_t first = 0;
  for (std::size_t seen = 0; first < fields.size(); ++first) {
    // `seen` counts only the fields that begin a read, since the && skips the increment for the
    // others.
    if (fields[first].beginsRead && seen++ == read) break;
  }
  // Past the last read the result is an empty span of width 0.
  if (first >= fields.size()) return {};
  std::size_t last = first + 1;
  while (last < fields.size() && !fields[last].beginsRead) ++last;
  const std::size_t end = last < fields.size() ? fields[last].offset : recordWidth;
  // The subspan points into the caller's table and copies nothing, so that table must outlive the
  // result.
  return {fields[first].offset, end - fields[first].offset, fields.subspan(first, last - first)};
}

std::span<const ReadSpan> HeaderReads() {
  // Built on the first call and never changed afterwards, so the returned span stays valid for
  // later callers.
  static const std::vector<ReadSpan> reads = [] {
    std::vector<ReadSpan> found(ReadCount(kHeader));
    for (std::size_t r = 0; r < found.size(); ++r) found[r] = ReadAt(kHeader, kHeaderWidth, r);
    return found;
  }();
  return reads;
}

std::vector<ReadSpan> ReadsOf(const SectionLayout& section) {
  std::vector<ReadSpan> reads(ReadCount(section.fields));
  for (std::size_t r = 0; r < reads.size(); ++r) {
    reads[r] = ReadAt(section.fields, section.recordWidth, r);
  }
  return reads;
}

std::size_t RecordsRead(const SectionLayout& section, int horseCount) {
  switch (section.count) {
    case RecordCount::HorseSlots:
      return static_cast<std::size_t>(
          std::clamp(horseCount, 0, static_cast<int>(section.capacity)));
    case RecordCount::UntilFull:
      return section.capacity;
    case RecordCount::PairsAndSelves: {
      // 12 horses give 78. 18 give 171, which is over the 153 the section holds, and 0 give 0, so
      // both read a full section. The modulus changes nothing up to 18 horses; 23 would give 276
      // and wrap to 20.
      const auto count =
          static_cast<std::size_t>((horseCount * (horseCount + 1) / 2) % kRecordCountModulus);
      return count == 0 || count > section.capacity ? section.capacity : count;
    }
  }
  return 0;
}

// For 12 horses the quinella section promises 66 records, while RecordsRead asks for 78. The horse
// slots are promised in full whatever the count, because the slots of absent horses take up space
// in the file too.
std::size_t RecordsPromised(const SectionLayout& section, int horseCount) {
  switch (section.promise) {
    case Promise::EverySlot:
      return section.capacity;
    case Promise::Nothing:
      return 0;
    case Promise::PairsOfHorses:
      return PairsOf(std::clamp(horseCount, 0, kMostHorses));
  }
  return 0;
}

}  // namespace oddsfile
