#include "settings/settings.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <ostream>
#include <string>

#include "tests/support/temp_dir.h"

namespace {

struct SettingsCase {
  const char* name;
  std::string file;  // empty: no settings file at all
  std::string expected;
};

// Named in test listings by its case name, not its bytes.
void PrintTo(const SettingsCase& c, std::ostream* out) {
  *out << c.name;
}

const std::string kDefault = "C:\\PROGRA~1\\TOSKA";

class SettingsFile : public testing::TestWithParam<SettingsCase> {};

TEST_P(SettingsFile, GivesTheDataDirectory) {
  const SettingsCase& c = GetParam();
  TempDir dir;
  if (!c.file.empty()) dir.Write("tarvex.env", c.file);
  ScopedCurrentDir inside(dir.path());
  settings::cEnv settings;
  settings.ReadSettings(settings::kCurrentDirectory);
  EXPECT_EQ(std::string(settings.dataDir.view()), c.expected);
  EXPECT_TRUE(settings.fileName.empty());
  EXPECT_EQ(settings.hasZ, 0);
  EXPECT_EQ(settings.hasU, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsFile,
    testing::Values(
        SettingsCase{"NoFile", "", kDefault},
        SettingsCase{"CrLf", "[TOSKA]=D:\\ODDS\r\n", "D:\\ODDS"},
        SettingsCase{"Lf", "[TOSKA]=D:\\ODDS\n", "D:\\ODDS"},
        SettingsCase{"LastLineWithoutEnd", "# odds\n[TOSKA]=D:\\ODDS", "D:\\ODDS"},
        SettingsCase{"LaterLineWins", "[TOSKA]=A\n[TOSKA]=B\n", "B"},
        SettingsCase{"Comments", "#[TOSKA]=A\n;[TOSKA]=B\n", kDefault},
        SettingsCase{"LeadingBlankIgnored", " [TOSKA]=A\n", kDefault},
        SettingsCase{"SmallLettersIgnored", "[toska]=A\n", kDefault},
        SettingsCase{"BlanksKept", "[TOSKA]=  A B  \r\n", "  A B  "},
        SettingsCase{"EmptyDirectory", "[TOSKA]=\n", ""},
        SettingsCase{"EmptyAndNulLinesIgnored", std::string("\n\0[TOSKA]=A\n", 12), kDefault},
        SettingsCase{"NulEndsTheText", std::string("[TOSKA]=AB\0CD\n", 14), "AB"},
        SettingsCase{"OtherLinesIgnored", "[OTHER]=X\n[TOSKA]=Y\nnoise\n", "Y"},
        // 247 bytes fit one 255-byte piece with the key.
        SettingsCase{"LongestDirectory", "[TOSKA]=" + std::string(247, 'd') + "\n",
                     std::string(247, 'd')},
        // A longer line is taken as several: its second piece is no setting.
        SettingsCase{"OverlongLineSplits", "[TOSKA]=" + std::string(300, 'd') + "\n",
                     std::string(247, 'd')},
        SettingsCase{"PieceStartingWithKey", "#" + std::string(254, 'x') + "[TOSKA]=E\n", "E"}),
    [](const testing::TestParamInfo<SettingsCase>& info) { return info.param.name; });

TEST(SettingsFile, NameIsFoundWhateverItsCase) {
  TempDir dir;
  dir.Write("TARVEX.ENV", "[TOSKA]=UPPER\r\n");
  ScopedCurrentDir inside(dir.path());
  settings::cEnv settings;
  settings.ReadSettings(settings::kCurrentDirectory);
  EXPECT_EQ(settings.dataDir.view(), "UPPER");
}

// The settings of the directory asked for, never of the current one; the
// directory is a host path, so a backslash in it is part of a name.
TEST(SettingsFile, IsReadFromTheDirectoryGiven) {
  TempDir dir;
  dir.Write("tarvex.env", "[TOSKA]=HERE\n");
  dir.Write("odds\\2025/Tarvex.Env", "[TOSKA]=THERE\n");
  std::filesystem::create_directory(dir.path() / "none");
  ScopedCurrentDir inside(dir.path());
  settings::cEnv settings;
  EXPECT_EQ(settings.ReadSettings((dir.path() / "odds\\2025").string()), 1);
  EXPECT_EQ(settings.dataDir.view(), "THERE");
  EXPECT_EQ(settings.ReadSettings((dir.path() / "none").string()), 0);
  EXPECT_EQ(settings.dataDir.view(), kDefault);
  EXPECT_EQ(settings.dataDirSource, settings::DataDirSource::Default);
}

struct DataDirLineCase {
  const char* name;
  std::string file;
  std::string expected;  // the data directory
  int number;            // 0: no line named it
  std::size_t length;    // of the naming piece's text had it no limit
};

void PrintTo(const DataDirLineCase& c, std::ostream* out) {
  *out << c.name;
}

class DataDirLine : public testing::TestWithParam<DataDirLineCase> {};

// Where the directory came from, for the tools to tell the line and to
// refuse a directory the viewer cuts.
TEST_P(DataDirLine, TellsTheLineAndHowFarItsTextRuns) {
  const DataDirLineCase& c = GetParam();
  TempDir dir;
  dir.Write("tarvex.env", c.file);
  settings::cEnv settings;
  ASSERT_EQ(settings.ReadSettings(dir.str()), 1);
  EXPECT_EQ(std::string(settings.dataDir.view()), c.expected);
  if (c.number == 0) {
    EXPECT_FALSE(settings.dataDirLine);
    return;
  }
  ASSERT_TRUE(settings.dataDirLine);
  EXPECT_EQ(settings.dataDirLine->number, c.number);
  EXPECT_EQ(settings.dataDirLine->length, c.length);
}

const std::string kKey = "[TOSKA]=";

INSTANTIATE_TEST_SUITE_P(
    Cases, DataDirLine,
    testing::Values(
        DataDirLineCase{"NoLine", "# none\n", kDefault, 0, 0},
        DataDirLineCase{"SecondLine", "# odds\n[TOSKA]=D\r\n", "D", 2, 9},
        DataDirLineCase{"LastOfSeveral", "[TOSKA]=A\n\n[TOSKA]=BB\n", "BB", 3, 10},
        DataDirLineCase{"FillsItsPiece", kKey + std::string(247, 'd') + "\r\n",
                        std::string(247, 'd'), 1, 255},
        DataDirLineCase{"RunsOnPastItsPiece", kKey + std::string(300, 'd') + "\n",
                        std::string(247, 'd'), 1, 308},
        DataDirLineCase{"NulEndsTheText", kKey + std::string("AB\0", 3) + std::string(300, 'x'),
                        "AB", 1, 10},
        // Lines are counted, not pieces.
        DataDirLineCase{"AfterALongLine", "#" + std::string(600, 'x') + "\n[TOSKA]=D\n", "D", 2, 9},
        // A piece that begins with the key inside a long line names the
        // directory, as the viewer reads it.
        DataDirLineCase{"PieceInsideALine", "#" + std::string(254, 'x') + "[TOSKA]=E\n", "E", 1, 9},
        DataDirLineCase{"LaterPieceOfTheSameLine", kKey + std::string(247, 'd') + "[TOSKA]=X\n",
                        "X", 1, 9}),
    [](const testing::TestParamInfo<DataDirLineCase>& info) { return info.param.name; });

}  // namespace
