/*
 * Checks what ReadUFile stores from a quinella file: the quinella slots, the horse count, and the
 * U headline and race name. The tests build bytes with the odds maker, sometimes damage or extend
 * them, and pass them through the fixture's Read, which writes them to a temporary directory and
 * reads them into one cOdds. ExpectQuinellas then compares every slot, filled or empty, with the
 * sample's values. That cOdds keeps its contents between reads, so a test that reads several files
 * assigns a fresh one before each.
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

class UFileTest : public ::testing::Test {
 protected:
  // Gives back the reader's own result: 1 after a reading, 0 when the file cannot be opened.
  std::int16_t Read(const std::string& bytes) {
    dir_.Write("UO0511.QXT", bytes);
    return odds_.ReadUFile(dir_.str() + "\\UO0511.QXT");
  }

  // Slots 0 to count - 1 hold the records of SampleUFile in order.
  void ExpectQuinellas(int count) {
    for (int i = 0; i < kQuinellaSlots; ++i) {
      const cOddsType2& q = *odds_.quinellas[static_cast<std::size_t>(i)];
      if (i < count) {
        // The pairs are numbered as for 18 horses whatever the header says, so slot i expects the
        // same pair in every test.
        const auto [first, second] = NthPair(i, 18, false);
        EXPECT_EQ(q.order, i + 1) << "slot " << i;
        EXPECT_EQ(q.first, first) << "slot " << i;
        EXPECT_EQ(q.second, second) << "slot " << i;
        EXPECT_DOUBLE_EQ(q.odds, PairOddsOf(i)) << "slot " << i;
      } else {
        EXPECT_EQ(q.order, 0) << "slot " << i;
        EXPECT_EQ(q.first, 0) << "slot " << i;
      }
      // The wide range is the W file's to fill, so a U reading leaves it at 0.0 even in filled
      // slots.
      EXPECT_EQ(q.wideMin, 0.0) << "slot " << i;
      EXPECT_EQ(q.wideMax, 0.0) << "slot " << i;
    }
  }

  TempDir dir_;
  cOdds odds_;
};

TEST_F(UFileTest, RecordCountFollowsTheHorseCount) {
  struct Case {
    int horses;      // in the header
    int inFile;      // records the file holds
    int read;        // records the reader takes
    int horseCount;  // as stored
  };
  // A count n of 1 to 17 lets n * (n + 1) / 2 records be read: 10 gives 55 and 16 gives 136. For
  // 18 that would be 171, so the 153 slots are the limit. A count of 0 or less is stored as 0 and
  // limits nothing, one above 18 is stored as 18, and a shorter file ends the reading early, as
  // 120 records do for 16 horses.
  const Case cases[] = {
      {0, 153, 153, 0},   {10, 153, 55, 10},  {16, 153, 136, 16}, {17, 153, 153, 17},
      {18, 153, 153, 18}, {16, 120, 120, 16}, {18, 0, 0, 18},     {1, 153, 1, 1},
      {25, 153, 153, 18}, {99, 153, 153, 18}, {-3, 153, 153, 0},  {-9, 10, 10, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.horses << " horses, " << c.inFile << " records");
    // Without a fresh cOdds, slots filled by a longer case would still be set in a shorter one.
    odds_ = cOdds();
    EXPECT_EQ(Read(odds_maker::UFileBytes(SampleUFile(c.horses, c.inFile))), 1);
    EXPECT_EQ(odds_.horseCount, c.horseCount);
    ExpectQuinellas(c.read);
  }
}

TEST_F(UFileTest, FillsOnlyTheUFields) {
  odds_.horseCount = 12;
  odds_.bracketCount = 8;
  odds_.zHeadline.Assign("Z");
  odds_maker::UFile file = SampleUFile(16, 136);
  file.header.race = 3;
  EXPECT_EQ(Read(odds_maker::UFileBytes(file)), 1);
  EXPECT_EQ(odds_.horseCount, 16);  // the U header's count replaces the Z file's
  EXPECT_EQ(odds_.bracketCount, 8);
  EXPECT_EQ(odds_.zHeadline, "Z");
  EXPECT_EQ(odds_.uHeadline, ToCp932("2024年 5月26日 東京 2回 12日  3レース [15時20分現在]"));
  EXPECT_EQ(odds_.uRaceName.view().substr(0, 8), ToCp932("東京優駿"));
  // Horses and brackets come from the Z file and stay empty here.
  EXPECT_EQ(odds_.horses[0]->number, 0);
  EXPECT_EQ(odds_.brackets[0]->first, 0);
}

TEST_F(UFileTest, AUFileAloneLeavesNoBrackets) {
  // The file's 45 records are fewer than the 55 that 10 horses allow, so the end of the data stops
  // the reader.
  EXPECT_EQ(Read(odds_maker::UFileBytes(SampleUFile(10, 45))), 1);
  EXPECT_EQ(odds_.horseCount, 10);
  EXPECT_EQ(odds_.bracketCount, 0);
  ExpectQuinellas(45);
}

TEST_F(UFileTest, RecordFieldsByTheirBytes) {
  struct Case {
    const char* record;
    int first;
    int second;
    double odds;
  };
  // The first number is parsed from offset 0 until a character that is no digit, the second from
  // offsets 3 and 4, and the odds from offsets 5 to 11. In the last case these are 12345, 45 and
  // 678.125.
  const Case cases[] = {
      {" 3- 7   12.5", 3, 7, 12.5},  // the first text runs over the dash and stops
      {"10-11 1234.5", 10, 11, 1234.5},
      {"1 -2    3.00", 1, 2, 3.0},  // the second text is offsets 3 and 4
      {"  - 9    4.4", 0, 9, 4.4},
      {"12345678.125", 12345, 45, 678.125},  // no separator: five digits
  };
  for (const Case& c : cases) {
    odds_ = cOdds();
    // Two horses allow three records, so after the one appended below only the end of the data
    // stops the reader.
    odds_maker::UFile file = SampleUFile(2, 0);
    EXPECT_EQ(Read(odds_maker::UFileBytes(file) + c.record), 1);
    EXPECT_EQ(odds_.quinellas[0]->first, c.first) << c.record;
    EXPECT_EQ(odds_.quinellas[0]->second, c.second) << c.record;
    EXPECT_DOUBLE_EQ(odds_.quinellas[0]->odds, c.odds) << c.record;
    EXPECT_EQ(odds_.quinellas[0]->order, 1);
    EXPECT_EQ(odds_.quinellas[1]->order, 0);
  }
}

TEST_F(UFileTest, AnyDeliveredByteMakesARecordAndAnEmptyReadStops) {
  // A line end after the last record is read as a record of one byte: an
  // empty slot with its order set.
  const std::string bytes = odds_maker::UFileBytes(SampleUFile(18, 4)) + "\n";
  EXPECT_EQ(Read(bytes), 1);
  EXPECT_EQ(odds_.quinellas[3]->order, 4);
  EXPECT_EQ(odds_.quinellas[4]->order, 5);
  EXPECT_EQ(odds_.quinellas[4]->first, 0);
  EXPECT_EQ(odds_.quinellas[4]->odds, 0.0);
  // The read after the line end delivers no byte, so this slot does not even get its order.
  EXPECT_EQ(odds_.quinellas[5]->order, 0);
}

TEST_F(UFileTest, CrLfLineEndsReadTheSame) {
  std::string bytes = odds_maker::WithCrLfLineEnds(odds_maker::UFileBytes(SampleUFile(16, 136)));
  // The header's line end has grown by one byte, so records start at 144, not 143. The inserted
  // byte falls before the last byte of the sixth record, inside its single 12-byte read.
  bytes = odds_maker::InsertBytes(bytes, 144 + 12 * 5 + 11, "\r");  // before a record's last byte
  EXPECT_EQ(Read(bytes), 1);
  EXPECT_EQ(odds_.horseCount, 16);
  ExpectQuinellas(136);
}

TEST_F(UFileTest, CtrlZEndsTheData) {
  const std::string full = odds_maker::UFileBytes(SampleUFile(18, 153));
  EXPECT_EQ(Read(odds_maker::WithCtrlZAt(full, 143 + 12 * 40)), 1);
  ExpectQuinellas(40);
}

TEST_F(UFileTest, AFileThatCannotBeOpenedChangesNothing) {
  // Values set beforehand show that a failed open does not clear what an earlier reading stored.
  odds_.horseCount = 7;
  odds_.uHeadline.Assign("kept");
  EXPECT_EQ(odds_.ReadUFile(dir_.str() + "\\UO9.QXT"), 0);
  EXPECT_EQ(odds_.horseCount, 7);
  EXPECT_EQ(odds_.uHeadline, "kept");
  ExpectQuinellas(0);
}

}  // namespace
