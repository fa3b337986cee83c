#include "forms/race_source.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "forms/diagnostics.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

using odds_io::Diagnostics;

// A race day of one race in a directory whose name holds a backslash, which
// no DOS path can name, beside settings that name it relatively.
class RaceSourcePaths : public testing::Test {
 protected:
  void SetUp() override {
    const fs::path data = Data();
    fs::create_directories(data);
    for (const char* name : {"ZO0511.QXT", "UO0511.QXT"}) {
      fs::copy_file(fs::path(TARVEX_DEMO_DATA) / name, data / name);
    }
    dir_.Write("odds\\2025/tarvex.env", "# the day's odds\r\n[TOSKA]=data\r\n");
  }

  fs::path Data() const { return dir_.path() / "odds\\2025" / "data"; }

  TempDir dir_;
};

struct PathCase {
  const char* name;
  std::string relative;  // to the test's directory
};

// The races are read where they lie: the working directory stays where it
// was all the while, so that nothing else the program does with a relative
// path meanwhile finds another file.
TEST_F(RaceSourcePaths, GivesTheRaceOfEachKindOfPathWithoutEnteringADirectory) {
  const fs::path before = fs::current_path();
  for (const PathCase& c : {PathCase{"DataDirectory", "odds\\2025/data"},
                            PathCase{"OddsFile", "odds\\2025/data/UO0511.QXT"},
                            PathCase{"SettingsFile", "odds\\2025/tarvex.env"}}) {
    SCOPED_TRACE(c.name);
    std::ostringstream err;
    Diagnostics diagnostics(err);
    const auto found = odds_io::FindRacePaths({(dir_.path() / c.relative).string()}, diagnostics);
    ASSERT_TRUE(found) << err.str();
    std::vector<std::string> races;
    odds_io::ForEachRace(found->front(), diagnostics, [&](const RaceRecord& race) {
      EXPECT_EQ(fs::current_path(), before);
      races.push_back(race.race);
      EXPECT_TRUE(race.z && race.u);
    });
    EXPECT_EQ(races, std::vector<std::string>{"O0511.QXT"});
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(fs::current_path(), before);
  }
}

TEST_F(RaceSourcePaths, ListsTheSourceFilesOfSettingsByTheirHostPaths) {
  std::ostringstream err;
  Diagnostics diagnostics(err);
  const auto found =
      odds_io::FindRacePaths({(dir_.path() / "odds\\2025/tarvex.env").string()}, diagnostics);
  ASSERT_TRUE(found) << err.str();
  std::vector<std::string> files;
  odds_io::ForEachSourceFile(found->front(),
                             [&files](const std::string& file) { files.push_back(file); });
  EXPECT_EQ(files, (std::vector<std::string>{(dir_.path() / "odds\\2025/tarvex.env").string(),
                                             (Data() / "UO0511.QXT").string(),
                                             (Data() / "ZO0511.QXT").string()}));
}

}  // namespace
