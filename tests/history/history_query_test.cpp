/*
 * Tests that recorded odds can be read back as a table per pool, and that race arguments and dates
 * are parsed strictly. The fixture writes odds files into a temporary workspace and runs a
 * recording pass after each write, so the store holds a known sequence of snapshots. The query
 * tests then find a race by base name and optional date, load one pool's history and check its
 * rows, columns and popularity order.
 */
#include "history/history_query.h"

#include <gtest/gtest.h>

#include "history/record_pass.h"
#include "tests/history/history_test_support.h"

namespace history {

namespace {

using history_test::Reading;
using history_test::Workspace;

// Three readings of the race on the 24th, one of it on the 23rd; in the
// second reading horse 2 is scratched (win odds 0).
class HistoryQuery : public testing::Test {
 protected:
  void SetUp() override {
    store_.emplace(w_.dbPath(), true);
    Record({.day = 23, .hour = 12});
    Record({.hour = 14, .minute = 50});
    odds_maker::ZFile scratched = odds_fixtures::SampleZFile(history_test::kHorses, 28);
    scratched.header.hour = 14;
    scratched.header.minute = 55;
    scratched.header.day = 24;
    scratched.header.month = 11;
    scratched.header.race = 11;
    scratched.horses[1].win = 0.0;
    w_.Write("ZO0511.QXT", odds_maker::ZFileBytes(scratched));
    Pass();
    // Horse 12 becomes the favourite.
    odds_maker::ZFile last = odds_fixtures::SampleZFile(history_test::kHorses, 28);
    // Copying the header keeps the same race and day, so only the minute moves on. The horses come
    // from a fresh sample, so horse 2 has its 2.5 again in this reading.
    last.header = scratched.header;
    last.header.minute = 59;
    last.horses[11].win = 1.2;
    // This overwrites the previous reading's file, which is why a pass has to run between any two
    // writes.
    w_.Write("ZO0511.QXT", odds_maker::ZFileBytes(last));
    Pass();
  }
  void Record(const Reading& reading) {
    w_.Write("ZO0511.QXT", history_test::ZBytes(reading));
    w_.Write("UO0511.QXT", history_test::UBytes(reading));
    Pass();
  }
  void Pass() {
    // The files are completely written before the pass starts, so it needs no settling time.
    RecordPass(*store_, {w_.dataDir()},
               {.settleWait = std::chrono::milliseconds(0), .betweenLooks = nullptr});
  }

  Workspace w_;
  // Built in SetUp because it needs the workspace's path; declared after w_ so that it is
  // destroyed, and the database closed, first.
  std::optional<HistoryStore> store_;
};

TEST_F(HistoryQuery, OneRowPerSnapshotOneColumnPerHorse) {
  // With no date given, the 24th is found although the 23rd is stored too.
  const auto race = FindRecordedRace(*store_, "O0511.QXT", std::nullopt);
  ASSERT_TRUE(race);
  EXPECT_EQ(FormatRaceDate(race->date), "2024-11-24");
  const OddsHistory win = LoadOddsHistory(*store_, *race, oddsfile::Pool::Win);
  ASSERT_EQ(win.rows.size(), 3u);
  ASSERT_EQ(win.columns.size(), 12u);
  EXPECT_EQ(ColumnLabel(win.columns[0]), "1");
  EXPECT_EQ(win.rows[0].minute, 50);
  EXPECT_EQ(win.rows[2].minute, 59);
  EXPECT_EQ(win.rows[0].odds[1], 2.5);
  EXPECT_EQ(win.rows[1].odds[1], std::nullopt);  // scratched: no odds
  EXPECT_EQ(win.rows[2].odds[11], 1.2);

  const OddsHistory place = LoadOddsHistory(*store_, *race, oddsfile::Pool::Place);
  EXPECT_EQ(place.rows[0].odds[0], 1.1);
  EXPECT_EQ(place.rows[0].oddsMax[0], 2.1);

  // The U file changed once on this day: one snapshot of pairs.
  const OddsHistory quinella = LoadOddsHistory(*store_, *race, oddsfile::Pool::Quinella);
  ASSERT_EQ(quinella.rows.size(), 1u);
  // Twelve horses make 12 * 11 / 2 = 66 unordered pairs, the last being 11-12.
  ASSERT_EQ(quinella.columns.size(), 66u);
  EXPECT_EQ(ColumnLabel(quinella.columns[65]), "11-12");
}

TEST_F(HistoryQuery, TheDateChoosesTheRace) {
  const auto earlier = FindRecordedRace(*store_, "O0511.QXT", RaceDate{2024, 11, 23});
  ASSERT_TRUE(earlier);
  EXPECT_EQ(LoadOddsHistory(*store_, *earlier, oddsfile::Pool::Win).rows.size(), 1u);
  EXPECT_FALSE(FindRecordedRace(*store_, "O0511.QXT", RaceDate{2024, 11, 25}));
  EXPECT_FALSE(FindRecordedRace(*store_, "O0512.QXT", std::nullopt));
}

TEST_F(HistoryQuery, MostPopularAtTheLastSnapshot) {
  const auto race = FindRecordedRace(*store_, "O0511.QXT", std::nullopt);
  const OddsHistory win = LoadOddsHistory(*store_, *race, oddsfile::Pool::Win);
  // Horse 12 at 1.2, then 1 at 1.5, 2 at 2.5, ...
  EXPECT_EQ(MostPopularColumns(win, 4), (std::vector<std::size_t>{11, 0, 1, 2}));
}

TEST(RaceArgument, BaseNameOrFilePath) {
  TempDir dir;
  dir.Write("ZO0511.QXT", "");
  const std::string here = dir.str() + "/ZO0511.QXT";
  // A leading Z or U, in either case, is dropped only when the argument has a directory part; the
  // rest keeps its case.
  const std::pair<std::string, std::string> cases[] = {
      {"O0511.QXT", "O0511.QXT"},       {"data/ZO0511.QXT", "O0511.QXT"},
      {"data/uo0511.qxt", "o0511.qxt"}, {here, "O0511.QXT"},
      {"ZO0511.QXT", "ZO0511.QXT"},  // no such file here: a base name
  };
  for (const auto& [argument, baseName] : cases) {
    EXPECT_EQ(BaseNameOfRaceArgument(argument), baseName) << argument;
  }
}

TEST(RaceArgument, Dates) {
  EXPECT_TRUE(ParseRaceDate("2024-11-24"));
  for (const char* bad : {"2024-1-24", "2024-13-01", "2024-11-32", "20241124", "2024-11-2x", ""}) {
    EXPECT_FALSE(ParseRaceDate(bad)) << bad;
  }
}

}  // namespace

}  // namespace history
