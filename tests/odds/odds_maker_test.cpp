/*
 * Checks the maker of odds files from two sides: the library calls, which turn structs into bytes,
 * and the text descriptions, which are parsed into the same structs' files. The layout tests
 * compare bytes with strings written out by hand. The description tests then use those library
 * functions as their measure, so a layout fault shows in the former and a parsing fault in the
 * latter. The last test closes the circle by writing a file to disk and loading it with cOdds.
 * Values that do not fit must end in a MakerError rather than in shifted columns.
 */
#include "tools/odds_maker.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "odds/odds.h"
#include "tests/support/odds_fixtures.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace odds_maker;

// The first line tells code page 932 from other Shift_JIS tables: here 81 60 belongs to the
// fullwidth tilde, where those pair it with the wave dash. ASCII stays one byte a character, the
// Japanese characters here take two, and text that cannot be stored throws instead of being
// replaced by a question mark.
TEST(OddsMaker, StoresJapaneseAsCodePage932) {
  EXPECT_EQ(ToCp932("～"), "\x81\x60");
  EXPECT_EQ(ToCp932("Ｒ"), "\x82\x71");
  EXPECT_EQ(ToCp932("　"), "\x81\x40");
  EXPECT_EQ(ToCp932("東京"), "\x93\x8C\x8B\x9E");
  EXPECT_EQ(ToCp932("ab1"), "ab1");
  EXPECT_THROW(ToCp932("\xF0\x9F\x90\x8E"), MakerError);  // a horse emoji has no code
  EXPECT_THROW(ToCp932("\xFF"), MakerError);              // not UTF-8
}

TEST(OddsMaker, LaysOutRecordsAtTheirWidths) {
  ZFile z;
  z.horses = {{5, 3.4, 1.2, 1.5}, {12, 1234.5, 99.9, 100.0}};
  z.brackets = {{1, 8, 12.3}, {8, 8, 9999.9}};
  const std::string bytes = ZFileBytes(z);
  // 143 header bytes, a horse table of 18 slots of 18 bytes (324), and two bracket records of 10.
  // The table keeps its full size however few horses run, so the brackets start at the same
  // offset.
  ASSERT_EQ(bytes.size(), 143u + 324 + 20);
  // The count is the number of horses listed, two, not the highest number, 12. The U file below
  // does it the other way, having only pairs to go by.
  EXPECT_EQ(bytes.substr(140, 3), " 2\n");
  EXPECT_EQ(bytes.substr(143, 18), " 5   3.4  1.2  1.5");
  // Horse 12 stands in the second slot: slots fill in list order, not by horse number. Its widths
  // are 2, 6, 5 and 5, and a value that fills its field touches its neighbour, as 12 and 1234.5
  // do.
  EXPECT_EQ(bytes.substr(161, 18), "121234.5 99.9100.0");
  // The 16 slots without a horse are blanks, not zeros.
  EXPECT_EQ(bytes.substr(179, 18 * 16), std::string(18 * 16, ' '));
  // A bracket record has two columns for the first bracket but one for the second, then six for
  // the odds, so 8-8 at 9999.9 leaves no blank between them.
  EXPECT_EQ(bytes.substr(kZBodyOffset), " 1-8  12.3 8-89999.9");

  UFile u;
  u.quinellas = {{3, 7, 12.5}, {10, 18, 12345.6}};
  const std::string ubytes = UFileBytes(u);
  ASSERT_EQ(ubytes.size(), 143u + 24);
  EXPECT_EQ(ubytes.substr(140, 3), "18\n");  // the highest horse number
  EXPECT_EQ(ubytes.substr(143), " 3- 7   12.510-1812345.6");
}

TEST(OddsMaker, RefusesValuesThatDoNotFit) {
  ZFile z;
  // 10000.0 takes seven characters and the win field has six.
  z.horses = {{5, 10000.0, 1.0, 1.0}};
  EXPECT_THROW(ZFileBytes(z), MakerError);
  z.horses = {{100, 1.0, 1.0, 1.0}};
  EXPECT_THROW(ZFileBytes(z), MakerError);
  // One horse more than the table's 18 slots; the horses themselves are valid, so only their
  // number can be refused.
  z.horses.assign(19, Horse{1, 1.0, 1.0, 1.0});
  EXPECT_THROW(ZFileBytes(z), MakerError);
  // An empty list is accepted, so the throw below comes from the bracket: 10 needs two columns
  // where the second bracket has one.
  z.horses.clear();
  z.brackets = {{1, 10, 1.0}};
  EXPECT_THROW(ZFileBytes(z), MakerError);
  Header h;
  // Four kanji make eight bytes in code page 932, so text has to be measured after conversion, not
  // in characters.
  h.place = "東京競馬";
  EXPECT_THROW(HeaderBytes(h, 1), MakerError);
  h = Header{};
  h.name1 = std::string(29, 'x');
  EXPECT_THROW(HeaderBytes(h, 1), MakerError);
  h = Header{};
  EXPECT_THROW(HeaderBytes(h, 100), MakerError);
  // The count field is two characters wide and holds a sign as well as digits: -9 fits, 100 does
  // not.
  EXPECT_NO_THROW(HeaderBytes(h, -9));
}

// Each pool's record, whole, after a header of the count given.
struct RecordCase {
  oddsfile::Pool pool;
  Combination record;
  const char* bytes;
};

TEST(OddsMaker, LaysOutEveryCombinationRecordByteForByte) {
  using enum oddsfile::Pool;
  using enum Status;
  // The last character is the status: blank for Given, + for AtLeast, 0 for NoVotes, - for
  // ScratchedBefore and * for ScratchedAfter. A row ending in 0.00 is therefore odds of 0.0
  // followed by the status 0, not odds with two decimals.
  const RecordCase cases[] = {
      // wide: first 0:2, '-', second 3:2, low 5:7, high 12:7, status 19
      {Wide, {1, 2, 0, 3.4, 5.6, Given}, " 1- 2    3.4    5.6 "},
      {Wide, {17, 18, 0, 9999.9, 9999.9, AtLeast}, "17-18 9999.9 9999.9+"},
      {Wide, {3, 9, 0, 120.5, 9999.9, AtLeast}, " 3- 9  120.5 9999.9+"},
      {Wide, {1, 18, 0, 0.0, 0.0, NoVotes}, " 1-18    0.0    0.00"},
      {Wide, {5, 6, 0, 0.0, 0.0, ScratchedBefore}, " 5- 6    0.0    0.0-"},
      {Wide, {5, 7, 0, 0.0, 0.0, ScratchedAfter}, " 5- 7    0.0    0.0*"},
      // exacta: first, '-', second, odds 5:8, status 13
      {Exacta, {2, 1, 0, 12.3, 0, Given}, " 2- 1    12.3 "},
      {Exacta, {18, 17, 0, 99999.9, 0, AtLeast}, "18-17 99999.9+"},
      {Exacta, {1, 2, 0, 1.0, 0, Given}, " 1- 2     1.0 "},
      {Exacta, {1, 3, 0, 0.0, 0, ScratchedAfter}, " 1- 3     0.0*"},
      // trio: three numbers, odds 8:8, status 16
      {Trio, {1, 2, 3, 45.6, 0, Given}, " 1- 2- 3    45.6 "},
      {Trio, {16, 17, 18, 99999.9, 0, AtLeast}, "16-17-18 99999.9+"},
      {Trio, {1, 2, 18, 0.0, 0, NoVotes}, " 1- 2-18     0.00"},
      // trifecta: three numbers, odds 8:9, status 17
      {Trifecta, {3, 1, 2, 456.7, 0, Given}, " 3- 1- 2    456.7 "},
      {Trifecta, {18, 17, 16, 999999.9, 0, AtLeast}, "18-17-16 999999.9+"},
      {Trifecta, {4, 5, 6, 0.0, 0, ScratchedBefore}, " 4- 5- 6      0.0-"},
      // bracket exacta: brackets, odds 5:7, status 12
      {BracketExacta, {8, 8, 0, 12.3, 0, Given}, " 8- 8   12.3 "},
      {BracketExacta, {1, 8, 0, 9999.9, 0, AtLeast}, " 1- 8 9999.9+"},
      {BracketExacta, {2, 1, 0, 0.0, 0, NoVotes}, " 2- 1    0.00"},
  };
  for (const RecordCase& c : cases) {
    CombinationFile file{c.pool, {}, {c.record, c.record}};
    // Set for all pools because the bracket exacta rows would otherwise be refused for want of a
    // count.
    file.header.horseCount = 18;
    const std::string bytes = CombinationFileBytes(file);
    const CombinationLayout& layout = LayoutOf(c.pool);
    SCOPED_TRACE(c.bytes);
    // Checks the row's own literal first, so that a mistyped row is not taken for a wrong layout.
    ASSERT_EQ(std::string(c.bytes).size(), layout.recordSize);
    ASSERT_EQ(bytes.size(), kHeaderSize + 2 * layout.recordSize);
    EXPECT_EQ(bytes.substr(kHeaderSize - 3, 3), "18\n");
    // Back to back, with no line end between them.
    EXPECT_EQ(bytes.substr(kHeaderSize), std::string(c.bytes) + c.bytes);
  }
}

TEST(OddsMaker, CombinationFilesTakeTheirCountFromTheHorses) {
  // A horse pool's count is its highest horse number unless given; a
  // bracket exacta file's cannot be worked out from its brackets.
  CombinationFile trio{oddsfile::Pool::Trio, {}, {{1, 2, 14, 45.6}, {1, 3, 4, 12.0}}};
  // 14 is the third number of the first record, so the search for the highest covers the third
  // place and all records, not just the last.
  EXPECT_EQ(CombinationFileBytes(trio).substr(140, 3), "14\n");
  trio.header.horseCount = 16;
  EXPECT_EQ(CombinationFileBytes(trio).substr(140, 3), "16\n");
  CombinationFile brackets{oddsfile::Pool::BracketExacta, {}, {{1, 2, 0, 4.5}}};
  EXPECT_THROW(CombinationFileBytes(brackets), MakerError);
  // With neither records nor a count, a horse pool's file is still made, as a bare header.
  EXPECT_EQ(CombinationFileBytes(CombinationFile{oddsfile::Pool::Exacta, {}, {}}).size(),
            kHeaderSize);
}

TEST(OddsMaker, LaysOutTheTotalsInYen) {
  TotalsFile file;
  file.header.horseCount = 18;
  // A record is a two-digit code, padded with a zero unlike the horse numbers, and a yen amount
  // right-aligned in 15 columns. The second amount fills them exactly. Code 12 and a negative
  // amount show that the maker checks the width, not whether the values make sense.
  file.totals = {{1, 1234567800}, {8, 999999999999999}, {9, 0}, {12, -500}};
  const std::string bytes = TotalsFileBytes(file);
  ASSERT_EQ(bytes.size(), kHeaderSize + 4 * kTotalRecordSize);
  EXPECT_EQ(bytes.substr(kHeaderSize),
            "01     1234567800"
            "08999999999999999"
            "09              0"
            "12           -500");
  file.totals = {{100, 1}};
  EXPECT_THROW(TotalsFileBytes(file), MakerError);
  // Ten to the fifteenth has 16 digits, one more than the field.
  file.totals = {{1, 1000000000000000}};
  EXPECT_THROW(TotalsFileBytes(file), MakerError);
  // -1 would fit two columns, yet a negative code is refused while a negative amount is not.
  file.totals = {{-1, 1}};
  EXPECT_THROW(TotalsFileBytes(file), MakerError);
  file.totals = {};
  // With the list empty, the missing count is the only thing left to refuse.
  file.header.horseCount.reset();
  EXPECT_THROW(TotalsFileBytes(file), MakerError);
}

TEST(OddsMaker, RefusesCombinationValuesTheFieldsDoNotHold) {
  using enum oddsfile::Pool;
  struct Case {
    oddsfile::Pool pool;
    Combination record;
  };
  // Each row breaks one limit. The second has valid low odds, so the high end must be checked by
  // itself, and after rounding to a tenth. NaN compares false with any limit, so a plain "greater
  // than the largest" test would let it through.
  const Case cases[] = {
      {Wide, {1, 2, 0, 10000.0, 10000.0}},  // the field has the room, not the feed
      {Wide, {1, 2, 0, 1.0, 9999.95}},      // rounds to above the largest
      {Wide, {1, 2, 0, -1.0, 1.0}},
      {Exacta, {1, 2, 0, 100000.0}},
      {Trio, {1, 2, 3, 100000.0}},
      {Trifecta, {1, 2, 3, 1000000.0}},
      {Trifecta, {1, 2, 3, std::numeric_limits<double>::quiet_NaN()}},
      {BracketExacta, {1, 2, 0, 10000.0}},
      {Exacta, {100, 1, 0, 1.0}},
      {Trifecta, {1, 2, 100, 1.0}},
  };
  for (const Case& c : cases) {
    CombinationFile file{c.pool, {}, {c.record}};
    // Without a count the bracket exacta row would throw for that reason and prove nothing about
    // its odds.
    file.header.horseCount = 18;
    EXPECT_THROW(CombinationFileBytes(file), MakerError)
        << LayoutOf(c.pool).name << " " << c.record.odds;
  }
  // Beside them the largest values go in (the first table shows their bytes).
  for (const CombinationLayout& layout : CombinationLayouts()) {
    // One record serves all pools: a third number or high odds that a pool has no column for do
    // not make it refuse the record.
    CombinationFile file{layout.pool, {}, {{1, 2, 3, layout.largest, layout.largest}}};
    file.header.horseCount = 18;
    EXPECT_NO_THROW(CombinationFileBytes(file)) << layout.name;
  }
}

TEST(OddsMaker, EditsForAwkwardFiles) {
  EXPECT_EQ(WithCrLfLineEnds("a\nb\n"), "a\r\nb\r\n");
  EXPECT_EQ(InsertBytes("abc", 1, "\r"), "a\rbc");
  // An offset equal to the length is valid and appends; one further throws, as the last lines
  // show.
  EXPECT_EQ(InsertBytes("abc", 3, "!"), "abc!");
  // Put overwrites and keeps the length, so it must end within the text: two bytes at offset 2 of
  // three would run over.
  EXPECT_EQ(PutBytes("abc", 1, "XY"), "aXY");
  // The Ctrl-Z is inserted and c moves along. The literal is split because \x1A followed by c
  // would be read as one longer hex escape.
  EXPECT_EQ(WithCtrlZAt("abc", 2),
            "ab\x1A"
            "c");
  EXPECT_EQ(CutAt("abc", 0), "");
  EXPECT_EQ(CutAt("abc", 3), "abc");
  EXPECT_THROW(CutAt("abc", 4), MakerError);
  EXPECT_THROW(InsertBytes("abc", 4, "x"), MakerError);
  EXPECT_THROW(PutBytes("abc", 2, "xy"), MakerError);
}

TEST(OddsMaker, DescriptionGivesTheSameBytesAsTheLibrary) {
  // The text also tries the parser's tolerance: a comment, a blank line, an indented line, a
  // lower-case file name, a name2 with no value and a line ending in CR LF.
  const std::string description =
      "# a race of two horses\n"
      "file ZO0511.QXT\n"
      "date 2023 12 3\n"
      "place 中山\n"
      "meeting 5 2\n"
      "race 9\n"
      "time 14 5\n"
      "name 　ステイヤーズＳ\n"
      "name2 \n"
      "rest 晴\r\n"
      "horse 1 3.4 1.2 1.5\n"
      "horse 2 2.1 1.1 1.3\n"
      "\n"
      "bracket 1 2 5.5\n"
      "file uo0511.qxt\n"
      "  count 2\n"
      "quinella 1 2 6.6\n";
  const std::vector<MadeFile> files = MakeFromDescription(description);
  ASSERT_EQ(files.size(), 2u);

  ZFile z;
  // The name keeps its leading ideographic space, which a trim of all white space would lose, and
  // the rest loses its carriage return. The closing empty braces leave the count unset, to be
  // taken from the two horses.
  z.header = {2023, 12, 3, "中山", 5, 2, 9, 14, 5, "　ステイヤーズＳ", "", "晴", {}};
  z.horses = {{1, 3.4, 1.2, 1.5}, {2, 2.1, 1.1, 1.3}};
  z.brackets = {{1, 2, 5.5}};
  EXPECT_EQ(files[0].name, "ZO0511.QXT");
  EXPECT_EQ(files[0].bytes, ZFileBytes(z));

  UFile u;
  // The other header fields stay at their defaults: the date, place and race given for the first
  // file do not carry over to the next.
  u.header.horseCount = 2;
  u.quinellas = {{1, 2, 6.6}};
  EXPECT_EQ(files[1].name, "uo0511.qxt");
  EXPECT_EQ(files[1].bytes, UFileBytes(u));
}

TEST(OddsMaker, DescriptionOfEveryPoolGivesTheLibrarysBytes) {
  const std::vector<MadeFile> files = MakeFromDescription(
      "file WO0511.QXT\n"
      "count 18\n"
      "wide 1 2 3.4 5.6\n"
      "wide 1 3 0 0 scratched\n"
      "file eo0511.qxt\n"
      "exacta 2 1 12.3 scratched_late\n"
      "file TO0511.QXT\n"
      "trio 1 2 3 45.6 no_votes\n"
      "file SO0511.QXT\n"
      "trifecta 1 2 3 999999.9 at_least\n"
      "file BO0511.QXT\n"
      "count 12\n"
      "bracket_exacta 8 8 12.3\n"
      "file MO0511.QXT\n"
      "count 18\n"
      "total win 123456700\n"
      "total bracket_exacta 100\n"
      "total 10 5\n");
  ASSERT_EQ(files.size(), 6u);
  using enum oddsfile::Pool;
  using enum Status;
  // Builds the expected file through the library. An empty count stands for a description without
  // a count line, where the highest horse number is used: 2 for the exacta, 3 for the trio and the
  // trifecta.
  auto combinations = [](oddsfile::Pool pool, std::optional<int> count,
                         std::vector<Combination> records) {
    CombinationFile file{pool, {}, std::move(records)};
    file.header.horseCount = count;
    return CombinationFileBytes(file);
  };
  EXPECT_EQ(files[0].bytes,
            combinations(Wide, 18, {{1, 2, 0, 3.4, 5.6}, {1, 3, 0, 0, 0, ScratchedBefore}}));
  EXPECT_EQ(files[1].name, "eo0511.qxt");
  EXPECT_EQ(files[1].bytes, combinations(Exacta, {}, {{2, 1, 0, 12.3, 0, ScratchedAfter}}));
  EXPECT_EQ(files[2].bytes, combinations(Trio, {}, {{1, 2, 3, 45.6, 0, NoVotes}}));
  EXPECT_EQ(files[3].bytes, combinations(Trifecta, {}, {{1, 2, 3, 999999.9, 0, AtLeast}}));
  EXPECT_EQ(files[4].bytes, combinations(BracketExacta, 12, {{8, 8, 0, 12.3}}));
  TotalsFile totals;
  totals.header.horseCount = 18;
  // The pool names win and bracket_exacta become codes 1 and 9; a bare number, here 10, is taken
  // as the code itself.
  totals.totals = {{1, 123456700}, {9, 100}, {10, 5}};
  EXPECT_EQ(files[5].bytes, TotalsFileBytes(totals));
}

TEST(OddsMaker, DescriptionEditsApplyInOrder) {
  const auto files = MakeFromDescription(
      "file UO1.QXT\n"
      "quinella 1 2 6.6\n"
      "crlf\n"
      "insert 0 0d\n"
      "put 1 41\n"
      "ctrl-z 3\n"
      "cut 5\n");
  ASSERT_EQ(files.size(), 1u);
  // Step by step: the insert puts a carriage return in front, the put turns the header's first
  // byte, now at offset 1, into A, the Ctrl-Z goes in after the header's second byte, 0, and the
  // cut keeps five bytes, the last being the header's third, 2. Another order would give other
  // bytes. The literal is split so that the 2 is not read as part of the hex escape.
  EXPECT_EQ(files[0].bytes,
            "\rA0\x1A"
            "2");
}

TEST(OddsMaker, DescriptionErrorsNameTheLine) {
  struct Case {
    const char* description;
    const char* message;
  };
  // Faults found while reading a line give its number, with blank lines counted, as the third row
  // shows. Faults found when the file's bytes are made or edited, such as a value too wide or a
  // cut past the end, give the file name instead. The 467 bytes are a Z file without brackets: 143
  // of header and 324 of horse table.
  const Case cases[] = {
      {"date 2024 1 1\n", "line 1: a \"file\" line comes first"},
      {"file XO1.QXT\n", "line 1: a file name begins with Z, U, W, E, T, S, B or M"},
      {"file ZO1.QXT\n\nfrobnicate\n", "line 3: unknown statement \"frobnicate\""},
      {"file ZO1.QXT\ndate 2024 1\n", "line 2: \"date\" takes 3 values"},
      {"file ZO1.QXT\nrace x\n", "line 2: \"x\" is not a whole number"},
      {"file ZO1.QXT\nhorse 1 a 1 1\n", "line 2: \"a\" is not a number"},
      {"file UO1.QXT\nhorse 1 1 1 1\n", "line 2: horses belong in a Z file"},
      {"file ZO1.QXT\nquinella 1 2 1\n", "line 2: quinellas belong in a U file"},
      {"file ZO1.QXT\ninsert 3 0\n", "line 2: \"0\" is not hex bytes"},
      {"file ZO1.QXT\ncut -1\n", "line 2: an offset cannot be negative"},
      {"file ZO1.QXT\nhorse 1 10000 1 1\n", "ZO1.QXT: win odds does not fit its 6 columns"},
      {"file ZO1.QXT\ncut 9999\n", "ZO1.QXT: offset 9999 is past the end of the file (467 bytes)"},
      {"file ZO1.QXT\nwide 1 2 3 4\n", "line 2: wide records belong in a W file"},
      {"file WO1.QXT\nexacta 1 2 3\n", "line 2: exacta records belong in an E file"},
      {"file SO1.QXT\ntotal win 5\n", "line 2: totals belong in an M file"},
      {"file WO1.QXT\nwide 1 2 3\n", "line 2: \"wide\" takes 4 values and a status"},
      {"file TO1.QXT\ntrio 1 2 3 4 5 6\n", "line 2: \"trio\" takes 4 values and a status"},
      {"file EO1.QXT\nexacta 1 2 3 won\n", "line 2: \"won\" is not a status"},
      {"file MO1.QXT\ntotal show 5\n", "line 2: \"show\" is not a pool"},
      {"file MO1.QXT\ntotal win 5.5\n", "line 2: \"5.5\" is not a whole number"},
      {"file MO1.QXT\ntotal win 5\n", "MO1.QXT: a totals file needs its horse count"},
      {"file SO1.QXT\ntrifecta 1 2 3 1000000\n",
       "SO1.QXT: trifecta odds 1000000.0 is above the field's largest, 999999.9"},
      {"file WO1.QXT\nwide 1 2 -1 3\n", "WO1.QXT: wide odds (low) must be a number from 0.0 up"},
  };
  for (const Case& c : cases) {
    try {
      MakeFromDescription(c.description);
      ADD_FAILURE() << "no error for " << c.description;
    } catch (const MakerError& error) {
      // Looks for the message anywhere in the error's text, so wording around it does not fail the
      // test.
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos)
          << error.what() << " for " << c.description;
    }
  }
}

TEST(OddsMaker, WritesTheFilesThatTheReadersRead) {
  TempDir dir;
  WriteFiles(dir.str() + "/out", MakeFromDescription("file ZO1.QXT\n"
                                                     "horse 1 3.4 1.2 1.5\n"
                                                     "crlf\n"));
  cOdds odds;
  // The reader is given backslashes for a file written under a forward-slash path and must find it
  // all the same; the CR LF line ends must not shift the odds it reads.
  EXPECT_EQ(odds.ReadZFile(dir.str() + "\\out\\ZO1.QXT"), 1);
  EXPECT_EQ(odds.horseCount, 1);
  EXPECT_DOUBLE_EQ(odds.horses[0]->win, 3.4);
  EXPECT_DOUBLE_EQ(odds.horses[0]->placeMax, 1.5);
  // The target is now an ordinary file, so it cannot serve as the directory to write into.
  EXPECT_THROW(WriteFiles(dir.str() + "/out/ZO1.QXT", {{"x", "y"}}), MakerError);

  // A file written again is a new one renamed over the old, so that a
  // reader holding the old one never sees it half rewritten; nothing is
  // left beside it.
  const std::filesystem::path written = dir.path() / "out" / "ZO1.QXT";
  struct stat before {};
  ASSERT_EQ(stat(written.c_str(), &before), 0);
  WriteFiles(dir.str() + "/out", {{"ZO1.QXT", "new"}});
  struct stat after {};
  ASSERT_EQ(stat(written.c_str(), &after), 0);
  // Rewriting in place would keep the inode. The old file still exists while its replacement is
  // made, so the new one cannot have been given the same number.
  EXPECT_NE(after.st_ino, before.st_ino);
  EXPECT_EQ(dir.Read("out/ZO1.QXT"), "new");
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path() / "out")) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"ZO1.QXT"});
}

}  // namespace
