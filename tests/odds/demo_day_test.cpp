#include "tools/demo_day.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "odds/odds.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(DemoDay, BracketsAsTheyAreForTheFieldSize) {
  const std::map<int, std::vector<int>> cases = {
      {5, {1, 2, 3, 4, 5}},
      {8, {1, 2, 3, 4, 5, 6, 7, 8}},
      {9, {1, 2, 3, 4, 5, 6, 7, 8, 8}},
      {12, {1, 2, 3, 4, 5, 5, 6, 6, 7, 7, 8, 8}},
      {16, {1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8}},
      {17, {1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 8}},
      {18, {1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 7, 8, 8, 8}},
  };
  for (const auto& [runners, brackets] : cases) {
    EXPECT_EQ(demo_day::BracketsOf(runners), brackets) << runners << " runners";
  }
}

TEST(DemoDay, OddsCarryTheirTakeouts) {
  // Four equal horses: win 0.8 / 0.25; a pair comes first and second with
  // chance 1/6, so quinella 0.775 * 6 = 4.65, cut to 4.6.
  const demo_day::RaceOdds odds = demo_day::OddsFromProbabilities({0.25, 0.25, 0.25, 0.25});
  ASSERT_EQ(odds.horses.size(), 4u);
  EXPECT_DOUBLE_EQ(odds.horses[0].win, 3.2);
  ASSERT_EQ(odds.quinellas.size(), 6u);
  EXPECT_DOUBLE_EQ(odds.quinellas[0].odds, 4.6);
  EXPECT_EQ(odds.quinellas[5].first, 3);
  EXPECT_EQ(odds.quinellas[5].second, 4);
  // Four brackets of one horse each: no pair of a bracket with itself.
  ASSERT_EQ(odds.brackets.size(), 6u);
  EXPECT_DOUBLE_EQ(odds.brackets[0].odds, 4.6);
}

TEST(DemoDay, TheDayReadsBackAndItsOddsHangTogether) {
  const auto files = demo_day::MakeDemoDay();
  TempDir dir;
  std::set<std::string> zBases;
  std::set<std::string> uBases;
  std::size_t total = 0;
  int crLfFiles = 0;
  for (const auto& file : files) {
    total += file.bytes.size();
    if (file.bytes.find('\r') != std::string::npos) ++crLfFiles;
    dir.Write(file.name, file.bytes);
    (file.name[0] == 'Z' ? zBases : uBases).insert(file.name.substr(1));
    cOdds odds;
    const std::string path = dir.str() + "\\" + file.name;
    SCOPED_TRACE(file.name);
    if (file.name[0] == 'Z') {
      ASSERT_EQ(odds.ReadZFile(path), 1);
      ASSERT_GE(odds.horseCount, 8);
      ASSERT_LE(odds.horseCount, 18);
      double implied = 0.0;
      for (int i = 0; i < odds.horseCount; ++i) {
        const cOddsType1& h = *odds.horses[static_cast<std::size_t>(i)];
        EXPECT_EQ(h.number, i + 1);
        EXPECT_GE(h.placeMin, 1.0);
        EXPECT_LE(h.placeMin, h.placeMax);
        EXPECT_LT(h.placeMax, h.win);
        implied += 1.0 / h.win;
      }
      // 20% takeout: the chances the odds imply add up to about 1 / 0.8.
      EXPECT_GT(implied, 1.24);
      EXPECT_LT(implied, 1.32);
      EXPECT_GT(odds.brackets[0]->first, 0);
    } else {
      ASSERT_EQ(odds.ReadUFile(path), 1);
      const int pairs = odds.horseCount * (odds.horseCount - 1) / 2;
      EXPECT_EQ(odds.quinellas[static_cast<std::size_t>(pairs - 1)]->order, pairs);
      double implied = 0.0;
      for (int i = 0; i < pairs; ++i)
        implied += 1.0 / odds.quinellas[static_cast<std::size_t>(i)]->odds;
      EXPECT_GT(implied, 1.28);  // 22.5% takeout: about 1 / 0.775
      EXPECT_LT(implied, 1.40);
    }
  }
  EXPECT_EQ(zBases.size(), 23u);
  EXPECT_EQ(uBases.size(), 23u);
  std::set<std::string> all = zBases;
  all.insert(uBases.begin(), uBases.end());
  EXPECT_EQ(all.size(), 24u);  // one race with a Z file only, one with a U file only
  EXPECT_EQ(crLfFiles, 1);
  EXPECT_LT(total, 100u * 1024);
}

TEST(DemoDay, IsTheSameOnEveryRun) {
  const auto a = demo_day::MakeDemoDay();
  const auto b = demo_day::MakeDemoDay();
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].name, b[i].name);
    EXPECT_EQ(a[i].bytes, b[i].bytes);
  }
}

TEST(DemoDay, TheViewerShowsEveryNameAreaWhole) {
  // The headline shows the first 70 bytes of the 92-byte name area, the pick
  // list the 28-byte name part: what lies beyond must be blank.
  constexpr std::size_t kNameArea = 48;
  constexpr std::size_t kShown = 70;
  constexpr std::size_t kNameAreaWidth = 92;
  for (const auto& file : demo_day::MakeDemoDay()) {
    const std::string hidden = file.bytes.substr(kNameArea + kShown, kNameAreaWidth - kShown);
    EXPECT_EQ(hidden, std::string(hidden.size(), ' ')) << file.name;
  }
}

TEST(DemoDay, ReadingsThroughTheDayEndInTheLastOne) {
  const auto last = demo_day::MakeDemoDay();
  const auto atTheEnd = demo_day::MakeDemoDayAt(demo_day::LastReadingMinute());
  ASSERT_EQ(atTheEnd.size(), last.size());
  for (std::size_t i = 0; i < last.size(); ++i) EXPECT_EQ(atTheEnd[i].bytes, last[i].bytes);
  EXPECT_EQ(demo_day::LastReadingMinute(), 16 * 60 + 23);

  // Before the first reading the day stands as at 9:30; each reading is
  // stamped with its minute until the race's last.
  TempDir dir;
  auto winOdds = [&](int minute, int horse) {
    for (const auto& file : demo_day::MakeDemoDayAt(minute)) {
      if (file.name != "ZO0511.QXT") continue;
      dir.Write(file.name, file.bytes);
      cOdds odds;
      odds.ReadZFile(dir.str() + "\\" + file.name);
      return odds.horses[static_cast<std::size_t>(horse - 1)]->win;
    }
    return 0.0;
  };
  EXPECT_EQ(demo_day::MakeDemoDayAt(9 * 60)[0].bytes,
            demo_day::MakeDemoDayAt(9 * 60 + 30)[0].bytes);
  // The first race's last reading is at 9:47; at 10:00 it still shows that.
  const auto at1000 = demo_day::MakeDemoDayAt(10 * 60);
  EXPECT_EQ(at1000[0].name, "ZO0501.QXT");
  EXPECT_EQ(at1000[0].bytes.substr(44, 4), " 947");
  EXPECT_EQ(at1000.back().name, "UO0812.QXT");
  EXPECT_EQ(at1000.back().bytes.substr(44, 4), "10 0");
  // The Japan Cup's favourite (17) shortens from 9:30 to its last reading.
  const double early = winOdds(9 * 60 + 30, 17);
  const double late = winOdds(15 * 60 + 37, 17);
  EXPECT_DOUBLE_EQ(late, 4.0);
  EXPECT_GT(early, 1.5 * late);
  // And the odds move a little from one minute to the next, not a lot.
  const double a = winOdds(12 * 60, 17);
  const double b = winOdds(12 * 60 + 1, 17);
  EXPECT_LT(std::abs(a - b), 0.05 * a);
}

TEST(DemoDay, OnlyChangedFilesAreReplaced) {
  TempDir dir;
  demo_day::ReplaceChangedFiles(dir.str(), demo_day::MakeDemoDayAt(16 * 60));
  const auto before = std::filesystem::last_write_time(dir.path() / "ZO0501.QXT");
  const auto inode = [&](const char* name) {
    struct stat info {};
    stat((dir.path() / name).c_str(), &info);
    return info.st_ino;
  };
  const auto lateRace = inode("UO0812.QXT");
  const auto earlyRace = inode("ZO0501.QXT");
  demo_day::ReplaceChangedFiles(dir.str(), demo_day::MakeDemoDayAt(16 * 60 + 1));
  // The first race's last reading was long before: its file stays as it was.
  EXPECT_EQ(inode("ZO0501.QXT"), earlyRace);
  EXPECT_EQ(std::filesystem::last_write_time(dir.path() / "ZO0501.QXT"), before);
  // The last race's file is a new one, renamed over the old.
  EXPECT_NE(inode("UO0812.QXT"), lateRace);
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path()))
    ++entries;
  EXPECT_EQ(entries, 46u);
}

}  // namespace
