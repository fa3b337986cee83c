#pragma once

// The layout of the odds files as data: the header every kind begins with and
// each kind's record sections, field by field. The readers, the whole-file
// rule and the writer all walk these tables, so that a width, an offset or a
// count is written here and nowhere else.
//
// The reading rules (odds_file_reader.h) hold per read: a carriage return is
// dropped inside a read, and a read whose last byte is one takes the byte
// after it. So where each read begins is part of the layout: a field that
// begins a read reads from its offset up to the next field that begins one.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "oddsfile/file_kind.h"

namespace oddsfile {

// What a field holds.
enum class FieldRole {
  // An integer: in a header a number of the race, in a record one of the
  // numbers its combination names (a horse or a bracket).
  Number,
  // An odds value.
  Odds,
  // Shift-JIS text, padded with blanks.
  Text,
  // A fixed byte between two fields (`fill`), read as nothing.
  Separator,
  // Bytes no reader looks at, written blank.
  Unused,
};

struct FieldLayout {
  // Its name in JSON ("win", "place_min", "name[1]").
  std::string_view name;
  FieldRole role = FieldRole::Unused;
  // From the start of the header or of the record.
  std::size_t offset = 0;
  std::size_t width = 0;
  // Whether the reader begins a read here.
  bool beginsRead = true;
  // Which of the record's numbers or odds values it is.
  int slot = 0;
  // Decimals of an odds value.
  int decimals = 0;
  // A separator's byte.
  char fill = ' ';
  // The bytes the conversion looks at from its offset, when more than its
  // width: it stops at the first byte no number has, such as a separator.
  std::size_t scanned = 0;

  std::size_t ScannedWidth() const { return scanned > width ? scanned : width; }
};

// One read of a header or a record: its span and the fields in it.
struct ReadSpan {
  std::size_t offset = 0;
  std::size_t width = 0;
  std::span<const FieldLayout> fields;
};

// The most numbers and odds values one record holds.
inline constexpr std::size_t kMostRecordNumbers = 3;
inline constexpr std::size_t kMostRecordValues = 3;

// The most horses a race has: a header's horse count is limited to it before
// anything uses it.
inline constexpr int kMostHorses = 18;
// The most brackets a race has.
inline constexpr int kMostBrackets = 8;

// The records each section holds at most.
inline constexpr std::size_t kHorseSlots = kMostHorses;
inline constexpr std::size_t kBracketRecords = 36;
inline constexpr std::size_t kQuinellaRecords = 153;

// A header's horse count limited to the format, so that no table is read
// past its slots and no view draws more rows than there are horses.
std::int16_t LimitHorseCount(std::int16_t count);

// How many records of a section the reader reads.
enum class RecordCount {
  // One slot per horse of the header's count, field by field; the slots
  // after them are read whole and passed over.
  HorseSlots,
  // Until the section is full or a record ends it.
  UntilFull,
  // n (n + 1) / 2 records for n horses, modulo 256; 0 or more than the
  // section holds gives a full section. This is n more than the pairs of n
  // horses: the end of the data stops the reader where the file holds fewer.
  PairsAndSelves,
};

// What ends a section before its count, judged at the record's first read.
enum class SectionEnd {
  Never,
  // A first read that delivers fewer than its bytes, as one holding a
  // carriage return does.
  ShortFirstRead,
  // A first read that delivers nothing.
  EmptyRead,
};

// How many records a whole file holds in a section.
enum class Promise {
  // Every slot, each whole.
  EverySlot,
  // None: a race may sell none of the pool, or not every combination.
  Nothing,
  // One per pair of the header's horses.
  PairsOfHorses,
};

struct SectionLayout {
  // Its list's name in JSON ("horses", "quinella"), and what the writer's
  // messages call its records.
  std::string_view name;
  std::string_view recordNoun;
  std::size_t recordWidth = 0;
  std::span<const FieldLayout> fields;
  std::size_t capacity = 0;
  RecordCount count = RecordCount::UntilFull;
  SectionEnd end = SectionEnd::Never;
  Promise promise = Promise::Nothing;
  // The writer's rules of the combinations: the highest number, whether a
  // pair may name one number twice (a bracket's own pair), whether the
  // numbers are given in rising order.
  int highestNumber = kMostHorses;
  bool numbersMayRepeat = false;
  // The value slot of a range's low end, whose high end is the next slot;
  // -1 for none.
  int rangeLow = -1;
};

struct FileLayout {
  FileKind kind = FileKind::Z;
  std::span<const SectionLayout> sections;
};

// The fields of the header, in file order.
enum class HeaderField {
  Year,
  Month,
  Day,
  FirstUnused,
  Place,
  SecondUnused,
  Meeting,
  MeetingDay,
  Race,
  ThirdUnused,
  Hour,
  Minute,
  NamePart1,
  NamePart2,
  NameRest,
  HorseCount,
  LineEnd,
};
inline constexpr std::size_t kHeaderFieldCount = static_cast<std::size_t>(HeaderField::LineEnd) + 1;

// Every field of the header, in the order of HeaderField.
std::span<const FieldLayout> HeaderFields();
const FieldLayout& HeaderFieldLayout(HeaderField field);
// The header's size in bytes.
std::size_t HeaderWidth();

const FileLayout& LayoutOf(FileKind kind);

// The sections of each kind, in file order.
inline constexpr std::size_t kHorseSection = 0;            // of a Z file
inline constexpr std::size_t kBracketQuinellaSection = 1;  // of a Z file
inline constexpr std::size_t kQuinellaSection = 0;         // of a U file

// The reads of a header or record, in order.
std::size_t ReadCount(std::span<const FieldLayout> fields);
ReadSpan ReadAt(std::span<const FieldLayout> fields, std::size_t recordWidth, std::size_t read);
// Every read of a section's record, in order: found once for all its records.
std::vector<ReadSpan> ReadsOf(const SectionLayout& section);
// Every read of the header, in order, found once.
std::span<const ReadSpan> HeaderReads();

// How many records of a section the reader reads for a (limited) horse
// count.
std::size_t RecordsRead(const SectionLayout& section, int horseCount);
// How many a whole file holds.
std::size_t RecordsPromised(const SectionLayout& section, int horseCount);

}  // namespace oddsfile
