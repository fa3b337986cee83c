// The files of the pools beyond win, place and the quinellas, against the
// odds maker, an independent writer of the format: every layout both ways,
// each status, the largest values, the reading rules on awkward files, and
// what the writer refuses.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "oddsfile/odds_file_layout.h"
#include "oddsfile/odds_file_parts.h"
#include "oddsfile/odds_file_reader.h"
#include "oddsfile/odds_file_writer.h"
#include "tests/oddsfile/pool_files.h"
#include "tools/odds_maker.h"

namespace oddsfile {
namespace {

using oddsfile::Pool;
using pool_files::FullFile;
using pool_files::FullTotals;
using pool_files::KindOf;
using pool_files::kPoolKinds;
using pool_files::SectionsOf;
using pool_files::ValuesOf;

constexpr std::size_t kHeaderBytes = 143;

const FieldLayout* FieldNamed(const SectionLayout& section, std::string_view name) {
  for (const FieldLayout& field : section.fields) {
    if (field.name == name) return &field;
  }
  return nullptr;
}

// The layouts as the maker lays them out: letter, record width, most
// records, largest odds, and the names JSON gives the pool and its fields.
TEST(PoolFileLayout, EachKindIsLaidOutAsTheMakerLaysItOut) {
  for (const odds_maker::CombinationLayout& made : odds_maker::CombinationLayouts()) {
    const FileKind kind = KindOf(made.pool);
    SCOPED_TRACE(made.name);
    EXPECT_EQ(TypeLetter(kind), made.letter);
    EXPECT_EQ(FileKindOfLetter(made.letter), kind);
    EXPECT_EQ(FileKindOfLetter(static_cast<char>(made.letter - 'A' + 'a')), kind);
    EXPECT_EQ(FileKindOfName(std::string(1, made.letter) + "O0511.QXT"), kind);
    ASSERT_EQ(LayoutOf(kind).kind, kind);
    ASSERT_EQ(LayoutOf(kind).sections.size(), 1u);
    const SectionLayout& section = LayoutOf(kind).sections[kCombinationSection];
    EXPECT_EQ(section.name, made.name);
    EXPECT_EQ(section.recordWidth, made.recordSize);
    EXPECT_EQ(section.capacity, made.most);
    EXPECT_EQ(NumbersPerRecord(section), static_cast<std::size_t>(made.numbers));
    const std::vector<std::string_view> odds =
        made.range ? std::vector<std::string_view>{"odds_min", "odds_max"}
                   : std::vector<std::string_view>{"odds"};
    for (const std::string_view name : odds) {
      const FieldLayout* field = FieldNamed(section, name);
      ASSERT_NE(field, nullptr) << name;
      EXPECT_EQ(field->width, made.oddsWidth) << name;
      EXPECT_EQ(LargestValue(*field), made.largest) << name;
    }
    for (const std::string_view name : {"first", "second", "status"}) {
      EXPECT_NE(FieldNamed(section, name), nullptr) << name;
    }
    EXPECT_EQ(FieldNamed(section, "third") != nullptr, made.numbers == 3);
  }
  EXPECT_EQ(TypeLetter(FileKind::M), 'M');
  const SectionLayout& totals = LayoutOf(FileKind::M).sections[kTotalsSection];
  EXPECT_EQ(totals.name, "totals");
  EXPECT_EQ(totals.recordWidth, odds_maker::kTotalRecordSize);
  EXPECT_EQ(totals.capacity, oddsfile::EveryPool().size());
  // The fields no new pool changed keep their largest values.
  const SectionLayout& horses = LayoutOf(FileKind::Z).sections[kHorseSection];
  EXPECT_EQ(LargestValue(*FieldNamed(horses, "win")), 9999.9);
  EXPECT_EQ(LargestValue(*FieldNamed(horses, "place_max")), 999.9);
}

// What the viewer and the tools read today stays the Z and U files.
TEST(PoolFileLayout, TheViewerReadsTheKindsItReadBefore) {
  EXPECT_EQ(std::vector<FileKind>(kViewerFileKinds.begin(), kViewerFileKinds.end()),
            (std::vector<FileKind>{FileKind::Z, FileKind::U}));
  std::string letters;
  for (const FileKind kind : kEveryFileKind) letters += TypeLetter(kind);
  EXPECT_EQ(letters, "ZUWETSBM");
}

struct MadeFile {
  std::string name;
  FileKind kind;
  odds_maker::Header header;
  std::string bytes;
  std::vector<std::vector<OddsRecord>> sections;
};

// Every pool of 18 horses and of 5, and the sales.
std::vector<MadeFile> MadeFiles() {
  std::vector<MadeFile> files;
  for (const auto& [pool, kind] : kPoolKinds) {
    for (const int horses : {18, 5}) {
      const odds_maker::CombinationFile file = FullFile(pool, horses);
      files.push_back({std::string(NameOf(pool)) + " of " + std::to_string(horses), kind,
                       file.header, odds_maker::CombinationFileBytes(file), SectionsOf(file)});
    }
  }
  const odds_maker::TotalsFile totals = FullTotals();
  files.push_back({"totals", FileKind::M, totals.header, odds_maker::TotalsFileBytes(totals),
                   SectionsOf(totals)});
  return files;
}

TEST(PoolFileLayout, EveryRecordIsReadWhereTheMakerWritesIt) {
  for (const MadeFile& made : MadeFiles()) {
    SCOPED_TRACE(made.name);
    const OddsFileParts parts = OddsFilePartsOf(made.bytes, made.kind);
    EXPECT_EQ(parts.kind, made.kind);
    EXPECT_EQ(parts.header.horseCount, made.header.horseCount);
    // The common header, as a Z file's.
    const OddsFileHeaderFields z =
        OddsFilePartsOf(odds_maker::ZFileBytes({made.header, {}, {}}), FileKind::Z).header;
    EXPECT_EQ(parts.header.nameArea.view(), z.nameArea.view());
    EXPECT_EQ(parts.header.place.view(), z.place.view());
    EXPECT_EQ(parts.header.race, made.header.race);
    EXPECT_EQ(parts.header.minute, made.header.minute);
    EXPECT_EQ(parts.sections, made.sections);
    EXPECT_EQ(parts.shape, OddsFileShape::Whole);
  }
}

TEST(PoolFileLayout, TheWriterWritesEveryRecordAsTheMakerDoes) {
  for (const MadeFile& made : MadeFiles()) {
    SCOPED_TRACE(made.name);
    EXPECT_EQ(OddsFileBytes(made.kind, ValuesOf(made.header), made.sections), made.bytes);
  }
  // No records at all: the header alone.
  const odds_maker::CombinationFile none{oddsfile::Pool::Trifecta, pool_files::FullHeader(18), {}};
  EXPECT_EQ(OddsFileBytes(FileKind::S, ValuesOf(none.header), SectionsOf(none)),
            odds_maker::CombinationFileBytes(none));
}

// One record of 18 horses after the header, its bytes as the maker writes
// them, read back.
OddsRecord ReadOne(oddsfile::Pool pool, const odds_maker::Combination& c) {
  odds_maker::CombinationFile file{pool, pool_files::FullHeader(18), {c}};
  const OddsFileParts parts = OddsFilePartsOf(odds_maker::CombinationFileBytes(file), KindOf(pool));
  EXPECT_EQ(parts.Records(kCombinationSection).size(), 1u);
  return parts.Records(kCombinationSection).empty() ? OddsRecord{}
                                                    : parts.Records(kCombinationSection)[0];
}

TEST(PoolFileLayout, EachStatusIsReadAsItsByteSays) {
  using odds_maker::Status;
  struct Case {
    Status made;
    OddsStatus read;
    double odds;
    double high;
  } cases[] = {
      {Status::Given, OddsStatus::Given, 12.3, 45.6},
      {Status::NoVotes, OddsStatus::NoVotes, 0.0, 0.0},
      {Status::ScratchedBefore, OddsStatus::ScratchedBefore, 0.0, 0.0},
      {Status::ScratchedAfter, OddsStatus::ScratchedAfter, 0.0, 0.0},
      {Status::AtLeast, OddsStatus::AtLeast, 2345.6, 9999.9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<char>(c.made));
    const OddsRecord wide = ReadOne(oddsfile::Pool::Wide, {17, 18, 0, c.odds, c.high, c.made});
    EXPECT_EQ(wide.status, c.read);
    EXPECT_EQ(wide.values[0], c.odds);
    EXPECT_EQ(wide.values[1], c.high);
    const OddsRecord trio = ReadOne(oddsfile::Pool::Trio, {16, 17, 18, c.odds, 0.0, c.made});
    EXPECT_EQ(trio.status, c.read);
    EXPECT_EQ(trio.numbers, (std::array<int, 3>{16, 17, 18}));
  }
  // A byte that is no status reads as a blank.
  for (const char byte : {'x', '\n', '1'}) {
    EXPECT_EQ(OddsStatusOfByte(byte), OddsStatus::Given) << int{byte};
  }
}

std::string Replaced(std::string bytes, std::size_t offset, std::string_view put) {
  return odds_maker::PutBytes(bytes, offset, put);
}

// The reading rules never refuse: values beyond the largest, a short field,
// the end of the data inside a record.
TEST(PoolFileLayout, AwkwardFilesReadByTheReadingRules) {
  const odds_maker::CombinationFile wideFile = FullFile(oddsfile::Pool::Wide, 18);
  const std::string wide = odds_maker::CombinationFileBytes(wideFile);
  const std::vector<OddsRecord> wideRecords = SectionsOf(wideFile)[0];
  const odds_maker::CombinationFile trifectaFile = FullFile(oddsfile::Pool::Trifecta, 18);
  const std::string trifecta = odds_maker::CombinationFileBytes(trifectaFile);
  const std::vector<OddsRecord> trifectaRecords = SectionsOf(trifectaFile)[0];
  const odds_maker::CombinationFile bracketFile = FullFile(oddsfile::Pool::BracketExacta, 18);
  const std::string bracket = odds_maker::CombinationFileBytes(bracketFile);
  const std::vector<OddsRecord> bracketRecords = SectionsOf(bracketFile)[0];
  auto first = [](std::vector<OddsRecord> records, std::size_t n) {
    records.resize(n);
    return records;
  };
  auto with = [](std::vector<OddsRecord> records, std::size_t i, std::size_t slot, double value) {
    records[i].values[slot] = value;
    return records;
  };
  constexpr std::size_t kWide = 20;
  constexpr std::size_t kTrifecta = 18;
  constexpr std::size_t kBracket = 13;
  struct Case {
    const char* name;
    FileKind kind;
    std::string bytes;
    std::vector<OddsRecord> records;
    OddsFileShape shape;
  } cases[] = {
      {"a wide high end of 10000.0, in the field's spare column", FileKind::W,
       Replaced(wide, kHeaderBytes + 12, "10000.0"), with(wideRecords, 0, 1, 10000.0),
       OddsFileShape::Whole},
      {"a trifecta of 1234567.8, its field full", FileKind::S,
       Replaced(trifecta, kHeaderBytes + kTrifecta + 8, "1234567.8"),
       with(trifectaRecords, 1, 0, 1234567.8), OddsFileShape::Whole},
      {"CR LF line ends", FileKind::S, odds_maker::WithCrLfLineEnds(trifecta) + "\r\n",
       trifectaRecords, OddsFileShape::Whole},
      {"a Ctrl-Z end mark", FileKind::W, wide + std::string(128, '\x1a'), wideRecords,
       OddsFileShape::Whole},
      {"a Ctrl-Z after the third record: the data end there", FileKind::W,
       odds_maker::WithCtrlZAt(wide, kHeaderBytes + 3 * kWide), first(wideRecords, 3),
       OddsFileShape::CutShort},
      {"a Ctrl-Z inside the third record, which is not read", FileKind::W,
       odds_maker::WithCtrlZAt(wide, kHeaderBytes + 2 * kWide + 7), first(wideRecords, 2),
       OddsFileShape::CutShort},
      {"cut inside its last record", FileKind::S, trifecta.substr(0, trifecta.size() - 1),
       first(trifectaRecords, trifectaRecords.size() - 1), OddsFileShape::CutShort},
      {"cut in its header",
       FileKind::S,
       trifecta.substr(0, kHeaderBytes - 1),
       {},
       OddsFileShape::CutShort},
      {"a CR inside a record, which ends the records there", FileKind::W,
       odds_maker::InsertBytes(wide, kHeaderBytes + kWide + 4, "\r"), first(wideRecords, 1),
       OddsFileShape::CutShort},
      {"a bracket exacta of 20 records and a line end", FileKind::B,
       bracket.substr(0, kHeaderBytes + 20 * kBracket) + "\r\n", first(bracketRecords, 20),
       OddsFileShape::Whole},
      {"a record past the most: not read", FileKind::W, wide + wide.substr(kHeaderBytes, kWide),
       wideRecords, OddsFileShape::TooLarge},
      {"a bracket exacta record past the 64th", FileKind::B,
       bracket + bracket.substr(kHeaderBytes, kBracket), bracketRecords, OddsFileShape::TooLarge},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const OddsFileParts parts = OddsFilePartsOf(c.bytes, c.kind);
    EXPECT_EQ(parts.Records(0).size(), c.records.size());
    EXPECT_TRUE(std::equal(c.records.begin(), c.records.end(), parts.Records(0).begin(),
                           parts.Records(0).end()));
    EXPECT_EQ(parts.shape, c.shape);
  }
}

// A file is read a record at a time, most of them straight from their
// bytes: a zero byte or a Ctrl-Z anywhere (in the first bytes read, far
// into the file, in its last record) changes that record alone, or ends the
// records there, and every other record reads as in the whole file.
TEST(PoolFileLayout, ABreakInTheReadingRulesChangesItsOwnRecordAlone) {
  for (const pool_files::PoolKind& pool : kPoolKinds) {
    const odds_maker::CombinationFile file = FullFile(pool.pool, 18);
    const std::string bytes = odds_maker::CombinationFileBytes(file);
    const std::vector<OddsRecord> whole = SectionsOf(file)[0];
    const SectionLayout& section = LayoutOf(pool.kind).sections[kCombinationSection];
    const FieldLayout& odds = section.fields[section.fields.size() - 2];
    ASSERT_EQ(odds.role, FieldRole::Odds);
    const std::size_t width = section.recordWidth;
    // The first records, then records across the file, then the last.
    std::vector<std::size_t> broken;
    for (std::size_t k = 0; k < whole.size(); k += k < 40 ? 1 : 97) broken.push_back(k);
    broken.push_back(whole.size() - 1);
    for (const std::size_t k : broken) {
      SCOPED_TRACE(testing::Message() << section.name << ", record " << k);
      const std::size_t at = kHeaderBytes + k * width;
      // A zero byte two columns before the end of the record's last odds:
      // its text ends there.
      std::string zeroed = bytes;
      const std::size_t zero = at + odds.offset + odds.width - 2;
      zeroed[zero] = '\0';
      std::vector<OddsRecord> expected = whole;
      expected[k].values[static_cast<std::size_t>(odds.slot)] =
          ConvertOddsReal(std::string_view(bytes).substr(at + odds.offset, odds.width - 2));
      const OddsFileParts parts = OddsFilePartsOf(zeroed, pool.kind);
      ASSERT_EQ(parts.Records(0).size(), expected.size());
      EXPECT_TRUE(std::equal(expected.begin(), expected.end(), parts.Records(0).begin()));
      // A Ctrl-Z at the record's start: the records before it alone.
      const OddsFileParts ended = OddsFilePartsOf(odds_maker::WithCtrlZAt(bytes, at), pool.kind);
      ASSERT_EQ(ended.Records(0).size(), k);
      EXPECT_TRUE(std::equal(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(k),
                             ended.Records(0).begin()));
    }
  }
}

TEST(PoolFileLayout, RecordsAreReadAsTheHeadersHorseCountHasThem) {
  // A header of 5 horses over the records of 18: the 60 trifectas of 5 are
  // read, and the rest make it no file of 5 horses.
  odds_maker::CombinationFile file = FullFile(oddsfile::Pool::Trifecta, 18);
  file.header.horseCount = 5;
  const OddsFileParts parts = OddsFilePartsOf(odds_maker::CombinationFileBytes(file), FileKind::S);
  EXPECT_EQ(parts.Records(kCombinationSection).size(), 60u);
  EXPECT_EQ(parts.shape, OddsFileShape::TooLarge);
  // A count above 18 is taken as 18.
  file.header.horseCount = 25;
  EXPECT_EQ(OddsFilePartsOf(odds_maker::CombinationFileBytes(file), FileKind::S).shape,
            OddsFileShape::Whole);
}

// The writer's refusals: each names the field at fault and says why.
struct Refused {
  const char* name;
  FileKind kind;
  int horses;
  std::vector<OddsRecord> records;
  const char* path;
  const char* message;
};

OddsRecord Pair(int a, int b, double odds, OddsStatus status = OddsStatus::Given) {
  OddsRecord r;
  r.numbers = {a, b, 0};
  r.values = {odds, 0.0, 0.0};
  r.status = status;
  return r;
}

OddsRecord Range(int a, int b, double low, double high, OddsStatus status = OddsStatus::Given) {
  OddsRecord r = Pair(a, b, low, status);
  r.values[1] = high;
  return r;
}

OddsRecord Triple(int a, int b, int c, double odds, OddsStatus status = OddsStatus::Given) {
  OddsRecord r = Pair(a, b, odds, status);
  r.numbers[2] = c;
  return r;
}

OddsRecord Total(int code, std::int64_t yen) {
  OddsRecord r;
  r.numbers = {code, 0, 0};
  r.amount = yen;
  return r;
}

TEST(PoolFileWriter, RefusesWhatTheFileCannotHoldOrTheRulesForbid) {
  using enum FileKind;
  constexpr auto Plus = OddsStatus::AtLeast;
  constexpr auto NoVotes = OddsStatus::NoVotes;
  const Refused cases[] = {
      // Numbers within the race and the pool's rules.
      {"a horse beyond the horse count",
       W,
       16,
       {Range(1, 17, 2.0, 3.0)},
       "w.wide[0].second",
       "a number 17 is outside 1 to 16, the horse count"},
      {"a horse 0",
       E,
       18,
       {Pair(0, 1, 2.0)},
       "e.exacta[0].first",
       "a number 0 is outside 1 to 18, the horse count"},
      {"a wide pair falling",
       W,
       18,
       {Range(2, 1, 2.0, 3.0)},
       "w.wide[0].second",
       "the pair 2-1 must have its first number below its second"},
      {"a wide pair of one horse",
       W,
       18,
       {Range(3, 3, 2.0, 3.0)},
       "w.wide[0].second",
       "the pair 3-3 must have its first number below"},
      {"a trio not rising",
       T,
       18,
       {Triple(1, 3, 2, 20.0)},
       "t.trio[0].third",
       "the combination 1-3-2 must have each number below the next"},
      {"an exacta of one horse twice",
       E,
       18,
       {Pair(4, 4, 20.0)},
       "e.exacta[0].second",
       "the pair 4-4 names 4 twice"},
      {"a trifecta of one horse twice",
       S,
       18,
       {Triple(2, 1, 2, 20.0)},
       "s.trifecta[0].third",
       "the combination 2-1-2 names 2 twice"},
      {"a bracket beyond 8",
       B,
       18,
       {Pair(9, 1, 20.0)},
       "b.bracket_exacta[0].first",
       "a number 9 is outside 1 to 8"},
      {"a combination given twice",
       S,
       18,
       {Triple(1, 2, 3, 20.0), Triple(1, 2, 3, 21.0)},
       "s.trifecta[1].third",
       "the combination 1-2-3 is given twice"},
      {"records out of their order",
       E,
       18,
       {Pair(2, 1, 20.0), Pair(1, 2, 21.0)},
       "e.exacta[1].second",
       "the pair 1-2 is given after 2-1"},
      {"more records than the horse count has combinations",
       E,
       2,
       {Pair(1, 2, 2.0), Pair(2, 1, 3.0), Pair(2, 1, 4.0)},
       "e.exacta",
       "3 exacta records are more than the 2 combinations of a horse count of 2"},
      {"more bracket exactas than 64", B, 18, std::vector<OddsRecord>(65, Pair(1, 1, 2.0)),
       "b.bracket_exacta", "more than 64 bracket exacta records"},
      // Odds within the field, of one decimal, as the status says.
      {"a wide beyond its largest",
       W,
       18,
       {Range(1, 2, 2.0, 10000.0)},
       "w.wide[0].odds_max",
       "10000.0 is above 9999.9, the field's largest"},
      {"a trifecta beyond its largest",
       S,
       18,
       {Triple(1, 2, 3, 1000000.0)},
       "s.trifecta[0].odds",
       "1000000.0 is above 999999.9, the field's largest"},
      {"an exacta of two decimals",
       E,
       18,
       {Pair(1, 2, 12.34)},
       "e.exacta[0].odds",
       "odds have one decimal in the file"},
      {"negative odds",
       T,
       18,
       {Triple(1, 2, 3, -1.0)},
       "t.trio[0].odds",
       "odds must not be negative"},
      {"a wide low end above its high end",
       W,
       18,
       {Range(1, 2, 5.0, 4.0)},
       "w.wide[0].odds_min",
       "odds_min is above odds_max"},
      {"at least, below the largest",
       E,
       18,
       {Pair(1, 2, 99999.8, Plus)},
       "e.exacta[0].status",
       "status + (at or above the field's largest) needs odds of 99999.9, not 99999.8"},
      {"at least, a wide's low end at the largest only",
       W,
       18,
       {Range(1, 2, 9999.9, 9999.9), Range(1, 3, 9999.9, 9999.9, Plus),
        Range(1, 4, 12.0, 9999.8, Plus)},
       "w.wide[2].status",
       "needs odds_max of 9999.9, not 9999.8"},
      {"no money, with odds",
       T,
       18,
       {Triple(1, 2, 3, 12.3, NoVotes)},
       "t.trio[0].status",
       "status 0 (no money yet) needs odds of 0.0, not 12.3"},
      {"scratched before the sale, a wide's low end given",
       W,
       18,
       {Range(1, 2, 1.5, 1.5, OddsStatus::ScratchedBefore)},
       "w.wide[0].status",
       "status - (scratched before the sale opened) needs odds_min of 0.0, not 1.5"},
      {"scratched after the sale, a wide's high end given",
       W,
       18,
       {Range(1, 2, 0.0, 2.5, OddsStatus::ScratchedAfter)},
       "w.wide[0].status",
       "status * (scratched after the sale opened) needs odds_max of 0.0, not 2.5"},
      {"a status byte of none of them",
       B,
       18,
       {Pair(1, 1, 2.0, static_cast<OddsStatus>('x'))},
       "b.bracket_exacta[0].status",
       "the status is none of blank, 0, -, * and +"},
      {"a status in a quinella record",
       U,
       18,
       {Pair(1, 2, 2.0, NoVotes)},
       "u.quinella[0].status",
       "a status is given, but quinella records hold none"},
      // Sales: a pool's code once each, in order, and yen from 0 that fit.
      {"a pool code 0",
       M,
       18,
       {Total(0, 100)},
       "m.totals[0].pool_code",
       "pool code 0 is outside 1 to 9"},
      {"a pool code 10",
       M,
       18,
       {Total(10, 100)},
       "m.totals[0].pool_code",
       "pool code 10 is outside 1 to 9"},
      {"a pool given twice",
       M,
       18,
       {Total(1, 100), Total(1, 200)},
       "m.totals[1].pool_code",
       "pool code 1 is given twice"},
      {"pools out of their order",
       M,
       18,
       {Total(8, 100), Total(1, 200)},
       "m.totals[1].pool_code",
       "pool code 1 is given after 8"},
      {"sales below zero",
       M,
       18,
       {Total(1, -100)},
       "m.totals[0].yen",
       "sales of -100 yen are below 0"},
      {"sales of 16 digits",
       M,
       18,
       {Total(1, 1000000000000000)},
       "m.totals[0].yen",
       "1000000000000000 does not fit its 15 columns"},
  };
  for (const Refused& c : cases) {
    SCOPED_TRACE(c.name);
    const odds_maker::Header made = pool_files::FullHeader(c.horses);
    const HeaderValues header = ValuesOf(made);
    const std::vector<std::vector<OddsRecord>> sections = {c.records};
    try {
      OddsFileBytes(c.kind, header, sections);
      ADD_FAILURE() << "written";
    } catch (const Refusal& refusal) {
      EXPECT_EQ(FieldPath(refusal.ref()), c.path);
      EXPECT_NE(std::string(refusal.what()).find(c.message), std::string::npos) << refusal.what();
    }
  }
}

TEST(PoolFileWriter, TakesTheEdgesOfTheRules) {
  const std::vector<std::vector<OddsRecord>> accepted[] = {
      // A bracket with itself, and either order.
      {{Pair(1, 1, 2.0), Pair(1, 2, 3.0), Pair(2, 1, 4.0), Pair(8, 8, 9999.9)}},
      // Odds at the largest, with or without the mark.
      {{Pair(1, 1, 9999.9), Pair(8, 8, 9999.9, OddsStatus::AtLeast)}},
  };
  const odds_maker::Header made = pool_files::FullHeader(3);
  const HeaderValues header = ValuesOf(made);
  for (const auto& sections : accepted)
    EXPECT_NO_THROW(OddsFileBytes(FileKind::B, header, sections));
  // Wide: a range of one value, and the largest at both ends with the mark.
  EXPECT_NO_THROW(OddsFileBytes(
      FileKind::W, header,
      std::vector<std::vector<OddsRecord>>{
          {Range(1, 2, 3.0, 3.0), Range(1, 3, 9999.9, 9999.9, OddsStatus::AtLeast)}}));
  // Sales of 0 and of 15 digits, pools left out.
  EXPECT_NO_THROW(OddsFileBytes(
      FileKind::M, header,
      std::vector<std::vector<OddsRecord>>{{Total(2, 0), Total(9, 999999999999999)}}));
}

TEST(ConvertOddsAmount, AsTheDecimalConversionGivesIt) {
  constexpr std::int64_t kMost = INT64_MAX;
  constexpr std::int64_t kLeast = INT64_MIN;
  const struct {
    std::string text;
    std::int64_t expected;
  } cases[] = {
      {"     1234567800", 1234567800},
      {"999999999999999", 999999999999999},
      {"  -5", -5},
      {"+7x", 7},
      {"", 0},
      {"   ", 0},
      {"1.5", 1},
      {"9223372036854775807", kMost},
      {"9223372036854775808", kMost},
      {"-9223372036854775808", kLeast},
      {"-9223372036854775809", kLeast},
      {std::string(400, '9'), kMost},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ConvertOddsAmount(c.text), c.expected) << '"' << c.text << '"';
  }
}

}  // namespace
}  // namespace oddsfile
