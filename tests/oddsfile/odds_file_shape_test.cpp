/*
 * Builds odds files in memory, spoils them in known ways, and checks how the shape rule sorts each
 * one: Whole, CutShort or TooLarge. The small helpers make Z and U files whose header count and
 * record count are set apart from each other, and the tables of cases cut, lengthen or patch those
 * bytes. A shared loop then compares the computed shape with the expected one. Two further tests
 * check the numbers behind the rule: how many records a horse count promises, and how many bytes
 * are read from disk before a file counts as too large.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <span>
#include <string>

#include "oddsfile/odds_file_shape.h"
#include "tests/oddsfile/pool_files.h"
#include "tests/support/odds_fixtures.h"
#include "tests/support/temp_dir.h"
#include "tools/odds_maker.h"

namespace oddsfile {
namespace {

using odds_fixtures::SampleUFile;
using odds_fixtures::SampleZFile;
using odds_maker::WithCrLfLineEnds;
using odds_maker::WithCtrlZAt;

// The two counts are independent: the header carries `horses`, while `bracketRecords` decides how
// many 10-byte records follow the horse slots. Z(0, 36) is therefore a file of no horses that
// still holds 36 pairs.
std::string Z(int horses, int bracketRecords) {
  return odds_maker::ZFileBytes(SampleZFile(horses, bracketRecords));
}
// As with Z, the records need not match the header's count: U(8, 36) has 36 records under a header
// of 8 horses, which make only 28 pairs.
std::string U(int horses, int records) {
  return odds_maker::UFileBytes(SampleUFile(horses, records));
}

std::string ZWithHeaderCount(int count, int bracketRecords) {
  // The file is made for 8 horses first and only the header's count is overwritten afterwards, so
  // the slots and records stay well formed and the count alone is out of range.
  odds_maker::ZFile file = SampleZFile(8, bracketRecords);
  file.header.horseCount = count;
  return odds_maker::ZFileBytes(file);
}

// Takes the bytes by value, so the caller's file stays intact for the next case. The length does
// not change, and at() throws if the offset is past the end instead of writing outside the string.
std::string ReplacedAt(std::string bytes, std::size_t offset, char byte) {
  bytes.at(offset) = byte;
  return bytes;
}

// One row of a table: the bytes to judge and the shape they must get. `name` is printed when the
// row fails, so it says what was done to the file.
struct ShapeCase {
  const char* name;
  FileKind kind;
  std::string bytes;
  OddsFileShape shape;
};

// EXPECT_EQ does not stop the loop, so one run reports each row that fails.
void ExpectShapes(std::span<const ShapeCase> cases) {
  for (const ShapeCase& c : cases) EXPECT_EQ(ShapeOfOddsFile(c.kind, c.bytes), c.shape) << c.name;
}

// Every reader that must not take half a file goes by this one rule: the
// header and every record it promises, each whole, counted as the readers
// count bytes, and no more than the layout holds.
TEST(OddsFileLayout, OneShapeForEveryFile) {
  using enum OddsFileShape;
  const std::string z = Z(8, 28);  // 8 horses: the 28 pairs of 8 brackets
  // A 143-byte header, 18 horse slots of 18 bytes whatever the horse count, and 28 bracket records
  // of 10 bytes: 143 + 324 + 280 = 747. The cuts below are offsets from this sum, so the ASSERT
  // that follows must hold before they mean anything.
  const std::size_t zWhole = 143 + 18 * 18 + 28 * 10;
  ASSERT_EQ(z.size(), zWhole);
  // 16 horses fill all 8 brackets with two each, so a bracket can also pair with itself: 28 + 8 =
  // 36 pairs, the most a Z file holds.
  const std::string z16 = Z(16, 36);
  const std::string u = U(8, 28);
  const std::string u18 = U(18, 153);
  // For a Z file only the slots are required, so a missing whole record is still Whole, but a part
  // of one is CutShort: z16 cut to 500 bytes has 33 bytes after the slots, 3 records and 3 bytes
  // over. A U file must hold its promised pairs, yet may run past them up to 153. Line ends and a
  // short run of Ctrl-Z after the records do no harm, but 2000 bytes of padding are TooLarge even
  // though they follow the data.
  const ShapeCase cases[] = {
      {"Z as written", FileKind::Z, z, Whole},
      {"Z with CR LF line ends", FileKind::Z, WithCrLfLineEnds(z), Whole},
      {"Z with a line end after the last record", FileKind::Z, z + "\r\n", Whole},
      {"Z with a Ctrl-Z after it", FileKind::Z, z + "\x1a", Whole},
      {"Z with a Ctrl-Z end mark padded to 128 bytes", FileKind::Z,
       WithCrLfLineEnds(z + "\n") + std::string(128, '\x1a'), Whole},
      {"Z with a CR for a byte of its header: the reads stay in place", FileKind::Z,
       ReplacedAt(z, 10, '\r'), Whole},
      {"Z with a CR added to its header: every later read a byte early", FileKind::Z,
       odds_maker::InsertBytes(z, 10, "\r"), CutShort},
      {"Z with a CR in the first bytes of a bracket record, which end its section", FileKind::Z,
       ReplacedAt(z, zWhole - 9, '\r'), CutShort},
      {"Z of 16 horses and all 36 pairs", FileKind::Z, z16, Whole},
      {"Z of 16 horses cut to 500 bytes: 3 of its pairs", FileKind::Z, z16.substr(0, 500),
       CutShort},
      {"Z of 16 horses cut inside its 30th pair", FileKind::Z,
       z16.substr(0, 143 + 18 * 18 + 30 * 10 - 1), CutShort},
      // A race may sell no bracket quinella, or not every pair: the header
      // promises no bracket record.
      {"Z without its bracket records", FileKind::Z, z.substr(0, 143 + 18 * 18), Whole},
      {"Z without its last bracket record", FileKind::Z, z.substr(0, zWhole - 10), Whole},
      {"Z cut inside a record", FileKind::Z, z.substr(0, zWhole - 4), CutShort},
      {"Z cut in its last horse slot", FileKind::Z, z.substr(0, 143 + 18 * 18 - 1), CutShort},
      {"Z cut in the horse slots", FileKind::Z, z.substr(0, 300), CutShort},
      {"Z cut in its header", FileKind::Z, z.substr(0, 142), CutShort},
      {"Z ended by a Ctrl-Z in a record", FileKind::Z, WithCtrlZAt(z, zWhole - 3), CutShort},
      {"empty", FileKind::Z, "", CutShort},
      {"Z of no horses: slots only", FileKind::Z, Z(0, 0), Whole},
      {"Z of no horses with all 36 pairs", FileKind::Z, Z(0, 36), Whole},
      {"Z of a count above 18, taken as 18", FileKind::Z, ZWithHeaderCount(25, 28), Whole},
      {"Z of a count above 18, one pair short", FileKind::Z, ZWithHeaderCount(25, 27), Whole},
      {"Z of a record past the 36th", FileKind::Z, z16 + " 8-8  10.0", TooLarge},
      {"Z of a part record past the 36th", FileKind::Z, z16 + " 8", TooLarge},
      {"Z of more bytes than the layout holds", FileKind::Z, z + std::string(2000, '\x1a'),
       TooLarge},
      {"U as written", FileKind::U, u, Whole},
      {"U with CR LF line ends", FileKind::U, WithCrLfLineEnds(u) + "\r\n", Whole},
      {"U with the records its reader reads past the pairs", FileKind::U, U(8, 36), Whole},
      {"U short of its last pair", FileKind::U, u.substr(0, u.size() - 1), CutShort},
      {"U one record short", FileKind::U, u.substr(0, u.size() - 12), CutShort},
      {"U cut to its header", FileKind::U, u.substr(0, 143), CutShort},
      {"U of no horses", FileKind::U, odds_maker::HeaderBytes(odds_maker::Header{}, 0), Whole},
      {"U of 18 horses", FileKind::U, u18, Whole},
      {"U of a record past the 153rd", FileKind::U, u18 + " 1- 2   10.0", TooLarge},
  };
  ExpectShapes(cases);
}

// The other pools' files by the same rule: every combination their horse
// count has (a bracket exacta and a sales file promise none), no more, each
// record whole.
TEST(OddsFileLayout, OneShapeForThePoolFiles) {
  using enum OddsFileShape;
  using oddsfile::Pool;
  // Makes a full file of the pool for the horse count, so each case below starts from a file that
  // is Whole and differs from it by one change.
  auto bytes = [](oddsfile::Pool pool, int horses) {
    return odds_maker::CombinationFileBytes(pool_files::FullFile(pool, horses));
  };
  const std::string wide = bytes(oddsfile::Pool::Wide, 18);
  const std::string exacta = bytes(oddsfile::Pool::Exacta, 18);
  const std::string trio = bytes(oddsfile::Pool::Trio, 5);
  const std::string trifecta = bytes(oddsfile::Pool::Trifecta, 18);
  const std::string bracket = bytes(oddsfile::Pool::BracketExacta, 18);
  const std::string totals = odds_maker::TotalsFileBytes(pool_files::FullTotals());
  // These sizes pin the record widths that the cuts below rely on: 5 horses make 10 triples of 17
  // bytes, 313 bytes with the header, and 18 horses make 18 * 17 * 16 = 4896 ordered triples of 18
  // bytes.
  ASSERT_EQ(trio.size(), 143u + 10 * 17);
  ASSERT_EQ(trifecta.size(), 143u + 4896 * 18);
  // Unlike a U file, these combination files may not run past their promise, so one wide pair more
  // is TooLarge. The horse count sits in bytes 140 and 141: writing '6' at 141 turns 5 horses into
  // 6, which promises 20 triples where 10 are present, so the file is CutShort. With the count set
  // to 0 the same kind of file has too many records. Bracket exacta and totals files promise
  // nothing and are bounded only by 64 and 9 records.
  const ShapeCase cases[] = {
      {"wide as written", FileKind::W, wide, Whole},
      {"wide with CR LF line ends and a line end after it", FileKind::W,
       WithCrLfLineEnds(wide) + "\r\n", Whole},
      {"wide with a Ctrl-Z end mark", FileKind::W, wide + std::string(128, '\x1a'), Whole},
      {"wide one pair short", FileKind::W, wide.substr(0, wide.size() - 20), CutShort},
      {"wide one pair more", FileKind::W, wide + wide.substr(143, 20), TooLarge},
      {"wide ended by a Ctrl-Z before its last pair", FileKind::W,
       WithCtrlZAt(wide, wide.size() - 20), CutShort},
      {"exacta as written", FileKind::E, exacta, Whole},
      {"exacta cut inside its last record", FileKind::E, exacta.substr(0, exacta.size() - 3),
       CutShort},
      {"exacta of a byte more", FileKind::E, exacta + " ", TooLarge},
      {"trio of 5 horses", FileKind::T, trio, Whole},
      {"trio of 5 horses and a triple more", FileKind::T, trio + trio.substr(143, 17), TooLarge},
      {"trio of 5 horses read as of 6", FileKind::T, ReplacedAt(trio, 141, '6'), CutShort},
      {"trio cut to its header", FileKind::T, trio.substr(0, 143), CutShort},
      {"trifecta as written", FileKind::S, trifecta, Whole},
      {"trifecta with a CR added to a record", FileKind::S,
       odds_maker::InsertBytes(trifecta, 143 + 100 * 18 + 4, "\r"), CutShort},
      {"trifecta of no horses", FileKind::S,
       trifecta.substr(0, 140) + " 0\n" + trifecta.substr(143), TooLarge},
      {"trifecta header of no horses alone", FileKind::S, trifecta.substr(0, 140) + " 0\n", Whole},
      {"bracket exacta as written", FileKind::B, bracket, Whole},
      {"bracket exacta of no records", FileKind::B, bracket.substr(0, 143), Whole},
      {"bracket exacta of half its records", FileKind::B, bracket.substr(0, 143 + 32 * 13), Whole},
      {"bracket exacta cut inside a record", FileKind::B, bracket.substr(0, 143 + 32 * 13 + 5),
       CutShort},
      {"bracket exacta of a 65th record", FileKind::B, bracket + bracket.substr(143, 13), TooLarge},
      {"totals as written", FileKind::M, totals, Whole},
      {"totals with CR LF line ends", FileKind::M, WithCrLfLineEnds(totals) + "\r\n", Whole},
      {"totals of no pool", FileKind::M, totals.substr(0, 143), Whole},
      {"totals cut inside a record", FileKind::M, totals.substr(0, totals.size() - 1), CutShort},
      {"totals of a 10th record", FileKind::M, totals + totals.substr(143, 17), TooLarge},
  };
  ExpectShapes(cases);
}

// What a header's horse count promises, kind by kind: every pair, ordered
// pair or triple of its horses.
TEST(OddsFileLayout, EachPoolPromisesEveryCombinationOfItsHorses) {
  // Each `promised` list below runs parallel to these counts, so a count added here needs a value
  // in every row. -1 checks that a negative count promises nothing, and 25 that a count above 18
  // is taken as 18.
  const int counts[] = {-1, 0, 1, 2, 3, 5, 8, 18, 25};
  // For 5 horses: 5 * 4 / 2 = 10 pairs, 5 * 4 = 20 ordered pairs, 10 triples and 5 * 4 * 3 = 60
  // ordered triples. Kinds B, M and Z promise 0 whatever the count, which is why their files may
  // lack records and still be Whole.
  const struct {
    FileKind kind;
    std::vector<std::size_t> promised;
  } cases[] = {
      {FileKind::U, {0, 0, 0, 1, 3, 10, 28, 153, 153}},
      {FileKind::W, {0, 0, 0, 1, 3, 10, 28, 153, 153}},
      {FileKind::E, {0, 0, 0, 2, 6, 20, 56, 306, 306}},
      {FileKind::T, {0, 0, 0, 0, 1, 10, 56, 816, 816}},
      {FileKind::S, {0, 0, 0, 0, 6, 60, 336, 4896, 4896}},
      {FileKind::B, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {FileKind::M, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {FileKind::Z, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    // Collecting the results first lets a failure print the whole row for one file kind, not a
    // single number.
    std::vector<std::size_t> promised;
    for (const int n : counts) promised.push_back(PromisedOddsRecords(c.kind, n));
    EXPECT_EQ(promised, c.promised) << TypeLetter(c.kind);
  }
}

// However large a file is, no more of it is read than tells its shape.
TEST(OddsFileLayout, ReadsNoMoreThanTheLayoutHolds) {
  TempDir dir;
  const std::string whole = U(18, 153);
  dir.Write("UO1.QXT", whole);
  dir.Write("UO2.QXT", whole);
  // Grows a valid file to 64 MiB without writing that much data. Its start is the same as UO1.QXT,
  // so only the length can make it TooLarge.
  std::filesystem::resize_file(dir.path() / "UO2.QXT", std::uintmax_t{64} << 20);

  const std::optional<std::string> read = ReadOddsFileBytes(dir.str() + "\\UO1.QXT", FileKind::U);
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, whole);

  const std::optional<std::string> large = ReadOddsFileBytes(dir.str() + "\\UO2.QXT", FileKind::U);
  ASSERT_TRUE(large);
  // One byte past the limit is read on purpose: it is enough to prove the file too large. Stopping
  // at the limit itself would make an overlong file look like one that just fits.
  EXPECT_EQ(large->size(), MostOddsFileBytes(FileKind::U) + 1);
  EXPECT_EQ(ShapeOfOddsFile(FileKind::U, *large), OddsFileShape::TooLarge);

  // UO3.QXT was not written, and a file that cannot be found gives no value, which differs from an
  // empty string.
  EXPECT_FALSE(ReadOddsFileBytes(dir.str() + "\\UO3.QXT", FileKind::U));
}

}  // namespace
}  // namespace oddsfile
