#include "settings/settings.h"

#include <gtest/gtest.h>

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

}  // namespace
