#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "odds/odds.h"
#include "odds/odds_moves.h"
#include "tests/support/odds_fixtures.h"
#include "tests/support/temp_dir.h"
#include "tools/odds_maker.h"

namespace {

using namespace odds_fixtures;
using odds_maker::Combination;
using odds_maker::CombinationFile;
using odds_maker::Status;
using oddsfile::OddsStatus;
using oddsfile::Pool;

// The wide range of the k-th pair of n horses: low 100 + k, high 200 + k,
// so every slot shows which record filled it.
double LowOf(int k) {
  return 100.0 + k;
}
double HighOf(int k) {
  return 200.0 + k;
}

// Every pair of `horses` horses in order, with `status` on the pairs listed.
CombinationFile SampleWFile(int horses, std::vector<std::pair<int, Status>> statuses = {}) {
  CombinationFile file;
  file.pool = oddsfile::Pool::Wide;
  file.header.horseCount = horses;
  const int pairs = horses * (horses - 1) / 2;
  for (int k = 0; k < pairs; ++k) {
    const auto [first, second] = NthPair(k, horses, false);
    Combination record{first, second, 0, LowOf(k), HighOf(k), Status::Given};
    for (const auto& [index, status] : statuses) {
      if (index != k) continue;
      record.status = status;
      if (status == Status::AtLeast) {
        record.odds = 9999.9;
        record.high = 9999.9;
      } else {
        record.odds = 0.0;
        record.high = 0.0;
      }
    }
    file.records.push_back(record);
  }
  return file;
}

class WFileTest : public ::testing::Test {
 protected:
  std::int16_t ReadU(const odds_maker::UFile& file) {
    dir_.Write("UO0511.QXT", odds_maker::UFileBytes(file));
    return odds_.ReadUFile(dir_.str() + "\\UO0511.QXT");
  }
  std::int16_t ReadW(const std::string& bytes) {
    dir_.Write("WO0511.QXT", bytes);
    return odds_.ReadWFile(dir_.str() + "\\WO0511.QXT");
  }

  TempDir dir_;
  cOdds odds_;
};

// The W file after the U file: each quinella slot takes its pair's range by
// the numbers, a pair either file lacks leaves the slot's range at 0.0, and
// the wide list keeps every record with its status.
TEST_F(WFileTest, FillsTheQuinellaSlotsByPair) {
  struct Case {
    const char* name;
    int uRecords;  // of the pairs of 18 horses in order
    int wHorses;   // the W file holds every pair of these horses
    std::vector<std::pair<int, Status>> statuses;
    int cutAfter;  // W records kept; -1 all
  };
  const Case cases[] = {
      {"every pair in both", 153, 18, {}, -1},
      {"statuses",
       153,
       18,
       {{0, Status::NoVotes},
        {1, Status::ScratchedBefore},
        {2, Status::ScratchedAfter},
        {3, Status::AtLeast}},
       -1},
      {"a pair missing from the U file", 152, 18, {}, -1},
      {"a W file cut inside its records", 153, 18, {}, 40},
      // The W pairs of 5 horses are 1-2 ... 4-5; of 18 horses' U pairs only
      // those ten match, each by its numbers, not by its place.
      {"fewer horses in the W file", 153, 5, {}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    odds_ = cOdds();
    ASSERT_EQ(ReadU(SampleUFile(18, c.uRecords)), 1);
    const CombinationFile wFile = SampleWFile(c.wHorses, c.statuses);
    std::string bytes = odds_maker::CombinationFileBytes(wFile);
    const std::size_t kept = c.cutAfter < 0 ? wFile.records.size() : c.cutAfter;
    // Half a record more than `kept`: the reader never takes part of one.
    const std::size_t recordSize = odds_maker::LayoutOf(oddsfile::Pool::Wide).recordSize;
    bytes = odds_maker::CutAt(
        bytes, odds_maker::kHeaderSize + kept * recordSize + (c.cutAfter < 0 ? 0 : recordSize / 2));
    ASSERT_EQ(ReadW(bytes), 1);

    EXPECT_EQ(odds_.horseCount, 18);  // the U file's count stands
    ASSERT_EQ(odds_.wides.size(), kept);
    for (std::size_t k = 0; k < kept; ++k) {
      const cWideOdds& wide = odds_.wides[k];
      const Combination& made = wFile.records[k];
      EXPECT_EQ(wide.order, static_cast<int>(k) + 1);
      EXPECT_EQ(wide.first, made.first);
      EXPECT_EQ(wide.second, made.second);
      EXPECT_DOUBLE_EQ(wide.low, made.odds);
      EXPECT_DOUBLE_EQ(wide.high, made.high);
      EXPECT_EQ(static_cast<char>(wide.status), static_cast<char>(made.status)) << k;
    }
    for (int slot = 0; slot < kQuinellaSlots; ++slot) {
      const cOddsType2& pair = *odds_.quinellas[slot];
      double low = 0.0;
      double high = 0.0;
      if (slot < c.uRecords) {
        EXPECT_DOUBLE_EQ(pair.odds, PairOddsOf(slot));  // the quinella odds untouched
        for (std::size_t k = 0; k < kept; ++k) {
          if (wFile.records[k].first == pair.first && wFile.records[k].second == pair.second) {
            low = wFile.records[k].odds;
            high = wFile.records[k].high;
          }
        }
      }
      EXPECT_DOUBLE_EQ(pair.wideMin, low) << "slot " << slot;
      EXPECT_DOUBLE_EQ(pair.wideMax, high) << "slot " << slot;
    }
  }
}

TEST_F(WFileTest, AloneGivesTheHorseCountAndNoQuinellas) {
  ASSERT_EQ(ReadW(odds_maker::CombinationFileBytes(SampleWFile(12))), 1);
  EXPECT_EQ(odds_.horseCount, 12);
  EXPECT_EQ(odds_.wides.size(), 66u);
  EXPECT_EQ(odds_.quinellas[0]->first, 0);
  EXPECT_EQ(odds_.quinellas[0]->wideMin, 0.0);
  EXPECT_FALSE(odds_.wHeadline.empty());
  EXPECT_EQ(odds_.ReadWFile(dir_.str() + "\\WO0599.QXT"), 0);  // no such file
}

// Popularity is by the low end among the pairs that have odds; equal low
// ends share a rank, and F4's order puts the pairs without odds last.
TEST(WideOdds, PopularityAndPopularityOrder) {
  cOdds race;
  struct Row {
    int first, second;
    double low;
    OddsStatus status;
    int popularity;
  };
  const Row rows[] = {
      {1, 2, 5.0, OddsStatus::Given, 3},      {1, 3, 0.0, OddsStatus::NoVotes, 0},
      {1, 4, 2.0, OddsStatus::Given, 1},      {2, 3, 0.0, OddsStatus::ScratchedAfter, 0},
      {2, 4, 9999.9, OddsStatus::AtLeast, 4}, {3, 4, 2.0, OddsStatus::Given, 1},
  };
  for (const Row& row : rows) {
    cWideOdds& wide = race.wides.emplace_back();
    wide.order = static_cast<std::int16_t>(race.wides.size());
    wide.first = static_cast<std::int16_t>(row.first);
    wide.second = static_cast<std::int16_t>(row.second);
    wide.low = row.low;
    wide.high = row.low * 2;
    wide.status = row.status;
  }
  for (std::size_t i = 0; i < race.wides.size(); ++i) {
    EXPECT_EQ(race.WidePopularity(race.wides[i]), rows[i].popularity) << i;
  }
  race.SortByOdds();
  std::vector<int> orders;
  for (const cWideOdds& wide : race.wides) orders.push_back(wide.order);
  EXPECT_EQ(orders, (std::vector<int>{3, 6, 1, 5, 2, 4}));
  race.SortByOrder();
  orders.clear();
  for (const cWideOdds& wide : race.wides) orders.push_back(wide.order);
  EXPECT_EQ(orders, (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

cOdds WideRace(double quinella, double low, double high) {
  cOdds race;
  race.quinellas[0]->first = 1;
  race.quinellas[0]->second = 2;
  race.quinellas[0]->odds = quinella;
  race.quinellas[0]->wideMin = low;
  race.quinellas[0]->wideMax = high;
  cWideOdds& wide = race.wides.emplace_back();
  wide.order = 1;
  wide.first = 1;
  wide.second = 2;
  wide.low = low;
  wide.high = high;
  race.horseCount = 2;
  return race;
}

// A new W reading marks the wide moves and leaves the quinella's alone; a
// new U reading keeps the wide marks of the W reading before.
TEST(WideOdds, MovesFollowTheWFile) {
  cOdds first = WideRace(8.0, 3.0, 4.0);
  cOdds second = WideRace(8.0, 2.5, 4.5);
  const ChangedFiles wOnly = CompareReadings(second, first);
  EXPECT_FALSE(wOnly.z);
  EXPECT_FALSE(wOnly.u);
  EXPECT_TRUE(wOnly.w);
  SetOddsMoves(second, first, wOnly);
  EXPECT_EQ(second.quinellas[0]->wideMinMove, OddsMove::Shorter);
  EXPECT_EQ(second.quinellas[0]->wideMaxMove, OddsMove::Longer);
  EXPECT_EQ(second.wides[0].lowMove, OddsMove::Shorter);
  EXPECT_EQ(second.wides[0].highMove, OddsMove::Longer);
  EXPECT_EQ(second.quinellas[0]->oddsMove, OddsMove::Same);

  cOdds third = WideRace(9.0, 2.5, 4.5);
  const ChangedFiles uOnly = CompareReadings(third, second);
  EXPECT_TRUE(uOnly.u);
  EXPECT_FALSE(uOnly.w);
  SetOddsMoves(third, second, uOnly);
  EXPECT_EQ(third.quinellas[0]->oddsMove, OddsMove::Longer);
  EXPECT_EQ(third.quinellas[0]->wideMinMove, OddsMove::Shorter);
  EXPECT_EQ(third.wides[0].highMove, OddsMove::Longer);
}

}  // namespace
