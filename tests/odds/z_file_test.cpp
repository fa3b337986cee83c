/*
 * Checks what ReadZFile stores from a Z file: the horses with their win and place odds, the
 * bracket pairs, both counts, the headline and the race name. The tests take sample bytes from the
 * odds maker, cut, extend or alter them, and read them through the fixture, after which
 * ExpectHorses and ExpectBrackets compare every slot with the sample's values. The two sections
 * end differently: the horse count decides how many horse records are read, even past the end of
 * the data, while bracket records stop at the first incomplete read.
 */
#include <gtest/gtest.h>

#include <string>

#include "odds/odds.h"
#include "tests/support/odds_fixtures.h"
#include "tests/support/temp_dir.h"
#include "tools/odds_maker.h"

namespace {

using namespace odds_fixtures;
using odds_maker::ToCp932;

// Reads these bytes as the Z file of a fresh cOdds.
class ZFileTest : public ::testing::Test {
 protected:
  std::int16_t Read(const std::string& bytes) {
    dir_.Write("ZO0511.QXT", bytes);
    return odds_.ReadZFile(dir_.str() + "\\ZO0511.QXT");
  }

  // The first `count` slots hold horses 1, 2, ...; the rest are empty,
  // though up to `ordered` of them have been read from no data.
  void ExpectHorses(int count, int ordered = 0) {
    for (int i = 0; i < kHorseSlots; ++i) {
      const cOddsType1& h = *odds_.horses[static_cast<std::size_t>(i)];
      if (i < count) {
        EXPECT_EQ(h.order, i + 1) << "slot " << i;
        EXPECT_EQ(h.number, i + 1) << "slot " << i;
        EXPECT_DOUBLE_EQ(h.win, WinOf(i + 1)) << "slot " << i;
        EXPECT_DOUBLE_EQ(h.placeMin, PlaceMinOf(i + 1)) << "slot " << i;
        EXPECT_DOUBLE_EQ(h.placeMax, PlaceMaxOf(i + 1)) << "slot " << i;
      } else {
        // A horse read from no data still gets its order, so a set order alone does not mean that
        // the slot holds a horse.
        EXPECT_EQ(h.order, i < ordered ? i + 1 : 0) << "slot " << i;
        EXPECT_EQ(h.number, 0) << "slot " << i;
        EXPECT_EQ(h.win, 0.0) << "slot " << i;
      }
    }
  }

  void ExpectBrackets(int count) {
    for (int i = 0; i < kBracketSlots; ++i) {
      const cOddsType2& b = *odds_.brackets[static_cast<std::size_t>(i)];
      if (i < count) {
        // Pairs of 8 brackets include a bracket with itself, which makes 8 * 9 / 2 = 36.
        const auto [first, second] = NthPair(i, 8, true);
        EXPECT_EQ(b.order, i + 1) << "slot " << i;
        EXPECT_EQ(b.first, first) << "slot " << i;
        EXPECT_EQ(b.second, second) << "slot " << i;
        EXPECT_DOUBLE_EQ(b.odds, PairOddsOf(i)) << "slot " << i;
      } else {
        EXPECT_EQ(b.order, 0) << "slot " << i;
        EXPECT_EQ(b.first, 0) << "slot " << i;
        EXPECT_EQ(b.odds, 0.0) << "slot " << i;
      }
      // Brackets share their record type with the quinellas, so they have a wide range too, which
      // a Z reading leaves at 0.0.
      EXPECT_EQ(b.wideMin, 0.0);
      EXPECT_EQ(b.wideMax, 0.0);
    }
  }

  TempDir dir_;
  cOdds odds_;
};

TEST_F(ZFileTest, SixteenHorses) {
  const std::string bytes = odds_maker::ZFileBytes(SampleZFile(16));
  // A 143-byte header, 18 horse slots of 18 bytes and 36 bracket records of 10 make 827 bytes. The
  // horse section has all 18 slots even for 16 horses, so the brackets always start at offset 467.
  ASSERT_EQ(bytes.size(), 143u + 18 * 18 + 36 * 10);
  EXPECT_EQ(Read(bytes), 1);
  EXPECT_EQ(odds_.horseCount, 16);
  EXPECT_EQ(odds_.bracketCount, 8);
  ExpectHorses(16);
  ExpectBrackets(36);
  EXPECT_EQ(odds_.zHeadline, ToCp932("2024年 5月26日 東京 2回 12日 11レース [15時20分現在]"));
  EXPECT_EQ(odds_.zRaceName.view().substr(0, 8), ToCp932("東京優駿"));
  EXPECT_EQ(odds_.zRaceName.size(), 70u);
  // The reader fills nothing else.
  EXPECT_TRUE(odds_.uHeadline.empty());
  EXPECT_EQ(odds_.quinellas[0]->first, 0);
  EXPECT_EQ(odds_.selected, 1);
  EXPECT_EQ(odds_.GetMode(), ModeQuinella);
}

// Below eight horses there are as many brackets as horses, and 5 brackets make 5 * 6 / 2 = 15
// pairs.
TEST_F(ZFileTest, FiveHorsesHaveFiveBrackets) {
  EXPECT_EQ(Read(odds_maker::ZFileBytes(SampleZFile(5, 15))), 1);
  EXPECT_EQ(odds_.horseCount, 5);
  EXPECT_EQ(odds_.bracketCount, 5);
  ExpectHorses(5);
  ExpectBrackets(15);
}

// A count of 0 gives eight brackets, not none, and the reader must pass over the whole horse
// section to reach them.
TEST_F(ZFileTest, NoHorsesStillReadsTheBrackets) {
  EXPECT_EQ(Read(odds_maker::ZFileBytes(SampleZFile(0))), 1);
  EXPECT_EQ(odds_.horseCount, 0);
  EXPECT_EQ(odds_.bracketCount, 8);
  ExpectHorses(0);
  ExpectBrackets(36);
}

// With 16 horses, two blank slots, 36 bytes, lie between the last horse and the brackets; with 18
// there are none to pass over.
TEST_F(ZFileTest, EighteenHorsesSkipNothing) {
  EXPECT_EQ(Read(odds_maker::ZFileBytes(SampleZFile(18))), 1);
  EXPECT_EQ(odds_.horseCount, 18);
  ExpectHorses(18);
  ExpectBrackets(36);
}

TEST_F(ZFileTest, BracketSectionCutAfterTwentyRecords) {
  EXPECT_EQ(Read(odds_maker::ZFileBytes(SampleZFile(16, 20))), 1);
  ExpectHorses(16);
  ExpectBrackets(20);
}

TEST_F(ZFileTest, BracketRecordsEndAtAnIncompleteFirstRead) {
  // Two bytes of a 21st record are fewer than the three its first read asks.
  const std::string bytes = odds_maker::ZFileBytes(SampleZFile(16, 20)) + " 4";
  EXPECT_EQ(Read(bytes), 1);
  ExpectBrackets(20);
}

TEST_F(ZFileTest, ThreeBytesStartARecordWhateverFollows) {
  // The three bytes complete the first read, which gives the order and the first bracket. The
  // reads for the second bracket and the odds then find no data and leave 0.
  const std::string bytes = odds_maker::ZFileBytes(SampleZFile(16, 2)) + " 3-";
  EXPECT_EQ(Read(bytes), 1);
  EXPECT_EQ(odds_.brackets[1]->order, 2);
  EXPECT_EQ(odds_.brackets[3]->order, 0);
  EXPECT_EQ(odds_.brackets[2]->order, 3);
  EXPECT_EQ(odds_.brackets[2]->first, 3);
  EXPECT_EQ(odds_.brackets[2]->second, 0);
  EXPECT_EQ(odds_.brackets[2]->odds, 0.0);
}

TEST_F(ZFileTest, TheFourthByteOfARecordIsTheSecondBracket) {
  // The ten bytes fall into reads of 3, 1 and 6: " 3-", "7" and "  12.5".
  const std::string bytes = odds_maker::ZFileBytes(SampleZFile(16, 0)) + " 3-7  12.5";
  EXPECT_EQ(Read(bytes), 1);
  EXPECT_EQ(odds_.brackets[0]->first, 3);
  EXPECT_EQ(odds_.brackets[0]->second, 7);
  EXPECT_DOUBLE_EQ(odds_.brackets[0]->odds, 12.5);
}

TEST_F(ZFileTest, AtMostThirtySixBracketRecords) {
  // The two records added are well formed, so only the limit of 36 keeps them out.
  const std::string bytes = odds_maker::ZFileBytes(SampleZFile(16)) + " 1-1  99.9 2-2  99.9";
  EXPECT_EQ(Read(bytes), 1);
  ExpectBrackets(36);
}

TEST_F(ZFileTest, CrLfLineEndsReadTheSame) {
  std::string bytes = odds_maker::WithCrLfLineEnds(odds_maker::ZFileBytes(SampleZFile(16)));
  // The header's line feed was its last byte, at offset 142. With a carriage return before it the
  // horse records start at 144, where horse 1 has its number in two bytes and its win odds in the
  // next six, up to offset 151.
  ASSERT_EQ(bytes[142], '\r');
  // A CR before the last byte of a field is taken with the byte after it.
  bytes = odds_maker::InsertBytes(bytes, 144 + 7, "\r");  // before the last win byte of horse 1
  EXPECT_EQ(Read(bytes), 1);
  ExpectHorses(16);
  ExpectBrackets(36);
  EXPECT_EQ(odds_.zHeadline, ToCp932("2024年 5月26日 東京 2回 12日 11レース [15時20分現在]"));
}

TEST_F(ZFileTest, CtrlZEndsTheData) {
  const std::string full = odds_maker::ZFileBytes(SampleZFile(16));
  // Seven bracket records of 10 bytes come before the mark, and the valid records after it must
  // not be read.
  EXPECT_EQ(Read(odds_maker::WithCtrlZAt(full, odds_maker::kZBodyOffset + 10 * 7)), 1);
  ExpectHorses(16);
  ExpectBrackets(7);
}

TEST_F(ZFileTest, CtrlZInTheHorseSectionLeavesTheRestEmpty) {
  const std::string full = odds_maker::ZFileBytes(SampleZFile(16));
  EXPECT_EQ(Read(odds_maker::WithCtrlZAt(full, 143 + 18 * 3)), 1);
  // Horses 4 to 16 were read from no data: their order is set, nothing else.
  ExpectHorses(3, 16);
  // The bracket section lies wholly after the mark, so its first read is incomplete and no order
  // is set, unlike in the horse slots.
  ExpectBrackets(0);
}

TEST_F(ZFileTest, ACountOutOfRangeIsLimited) {
  struct Case {
    int count;
    int horses;
    int brackets;
  };
  // The header gives the count two columns, so -9 and 99 are the extremes it can hold. A negative
  // count becomes 0 horses and, like 0 itself, still gives eight brackets.
  for (const Case c :
       {Case{25, 18, 8}, Case{99, 18, 8}, Case{19, 18, 8}, Case{-1, 0, 8}, Case{-9, 0, 8}}) {
    odds_maker::ZFile file = SampleZFile(18);
    file.header.horseCount = c.count;
    cOdds odds;
    dir_.Write("ZO1.QXT", odds_maker::ZFileBytes(file));
    EXPECT_EQ(odds.ReadZFile(dir_.str() + "\\ZO1.QXT"), 1);
    EXPECT_EQ(odds.horseCount, c.horses) << c.count;
    EXPECT_EQ(odds.bracketCount, c.brackets) << c.count;
    EXPECT_EQ(odds.horses[17]->number, c.horses == 18 ? 18 : 0) << c.count;
    EXPECT_EQ(odds.brackets[35]->order, 36) << c.count;  // the section is found where it is
  }
}

TEST_F(ZFileTest, AFileThatCannotBeOpenedChangesNothing) {
  odds_.horseCount = 7;
  odds_.zHeadline.Assign("kept");
  EXPECT_EQ(odds_.ReadZFile(dir_.str() + "\\ZO9.QXT"), 0);
  // Writing a file below it makes "sub" a directory, whose path must fail just as a missing file
  // does.
  dir_.Write("sub/x", "");
  EXPECT_EQ(odds_.ReadZFile(dir_.str() + "\\sub"), 0);
  EXPECT_EQ(odds_.horseCount, 7);
  EXPECT_EQ(odds_.bracketCount, 0);
  EXPECT_EQ(odds_.zHeadline, "kept");
  ExpectHorses(0);
}

}  // namespace
