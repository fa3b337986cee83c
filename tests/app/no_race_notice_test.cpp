/*
 * Checks the line left for standard error when no scan of a run found a race: the directory, where
 * its name came from and, in some cases, that it does not exist. Two tests script keys, run the
 * whole program and then read noRaceNotice; the last one calls NoRaceNotice directly with settings
 * filled in by hand, to check how the directory's bytes are shown.
 */
#include "app/no_race_notice.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "console/keys.h"
#include "tests/app/program_run.h"
#include "tests/support/odds_fixtures.h"

namespace Key = console::Key;

namespace {

// Runs of the whole program and the line each leaves for standard error.
struct RunCase {
  const char* name;
  const char* settings;  // the settings file's text; nullptr: no file
  bool dataGiven;        // --data names the (empty) data directory
  bool withRace;         // the data directory holds a race
  int scans;             // F9 pressed this many times (each pick list left with Esc)
  // The whole notice, or with dataGiven only what follows the quoted directory, as that path is
  // known only once the run exists.
  const char* expected;
};

constexpr const char* kDefaultMissing =
    "tarvex: no race found in \"C:\\PROGRA~1\\TOSKA\", the default data directory (no tarvex.env "
    "in the current directory), which does not exist; see tarvex --help\n";

// A missing directory adds "which does not exist", an empty one does not. Two scans without a race
// still give one line, and a run that never scanned gives none.
constexpr RunCase kRuns[] = {
    {"no settings file", nullptr, false, false, 1, kDefaultMissing},
    {"settings naming no directory", "# none here\r\n", false, false, 1,
     "tarvex: no race found in \"C:\\PROGRA~1\\TOSKA\", the default data directory (tarvex.env "
     "names none), which does not exist; see tarvex --help\n"},
    {"settings naming an empty directory", "[TOSKA]=data\r\n", false, false, 2,
     "tarvex: no race found in \"data\", the data directory named by tarvex.env; see tarvex "
     "--help\n"},
    {"settings naming a missing directory", "[TOSKA]=gone\r\n", false, false, 1,
     "tarvex: no race found in \"gone\", the data directory named by tarvex.env, which does not "
     "exist; see tarvex --help\n"},
    {"--data naming an empty directory", nullptr, true, false, 1,
     "the data directory given with --data; see tarvex --help\n"},
    {"a race found", "[TOSKA]=data\r\n", false, true, 1, ""},
    {"never scanned", nullptr, false, false, 0, ""},
};

TEST(NoRaceNotice, SaysWhereTheDataDirectoryCameFromAfterARunThatFoundNoRace) {
  for (const RunCase& c : kRuns) {
    SCOPED_TRACE(c.name);
    ProgramRun run;
    // Makes a null `settings` mean that there is no file, whatever the run set up; removing an
    // absent file is no error.
    std::filesystem::remove(run.dir.path() / "tarvex.env");
    if (c.settings != nullptr) run.dir.Write("tarvex.env", c.settings);
    if (c.dataGiven) run.commandLine.dataDir = (run.dir.path() / "data").string();
    if (c.withRace) run.AddZFile("ZO1.QXT", odds_fixtures::SampleZFile(8));
    for (int i = 0; i < c.scans; ++i) run.keys.Press(Key::F9).Value(Key::Esc);
    run.Run();
    if (c.dataGiven) {
      const std::string start = "tarvex: no race found in \"" + run.commandLine.dataDir + "\", ";
      EXPECT_EQ(run.noRaceNotice, start + c.expected);
    } else {
      EXPECT_EQ(run.noRaceNotice, c.expected);
    }
  }
}

// A race found once counts, though the directory is empty at the end.
TEST(NoRaceNotice, NothingWhenAnyScanFoundARace) {
  ProgramRun run;
  run.AddZFile("ZO1.QXT", odds_fixtures::SampleZFile(8));
  run.keys.Press(Key::F9).Type("\r");
  run.beforeRead = [&](std::size_t read) {
    // F9 takes reads 0 and 1, so read 2 is the Enter: the file goes after the first scan has
    // listed it, and the second F9 finds nothing.
    if (read == 2) run.RemoveFile("ZO1.QXT");
  };
  run.keys.Press(Key::F9);
  run.Run();
  EXPECT_EQ(run.noRaceNotice, "");
}

// What a directory's bytes could do to the terminal is shown escaped; UTF-8
// text stays as it is.
TEST(NoRaceNotice, DirectoryBytesThatWouldReachTheTerminalAsControlsAreEscaped) {
  struct Case {
    const char* name;
    std::string directory;
    // An escaped byte becomes a backslash, x and two upper-case hex digits, while printable ASCII
    // stays, a backslash included. Bytes that form no valid UTF-8 are escaped one by one: in the
    // Shift-JIS case 83 49 gives \x83 and then a plain I.
    std::string shown;
  } cases[] = {
      {"plain", "D:\\ODDS", "D:\\ODDS"},
      {"an escape sequence", "D:\\\x1B[2J\x07", "D:\\\\x1B[2J\\x07"},
      {"delete and a line end", "a\x7F\nb", "a\\x7F\\x0Ab"},
      {"UTF-8 kept", "D:\\\xE3\x82\xAA\xE3\x83\x83\xE3\x82\xBA",
       "D:\\\xE3\x82\xAA\xE3\x83\x83\xE3\x82\xBA"},
      {"a C1 control alone",
       "x\x9B"
       "2J",
       "x\\x9B2J"},
      {"Shift-JIS bytes", "\x83\x49\x83\x62\x83\x59", "\\x83I\\x83b\\x83Y"},
      {"a cut UTF-8 sequence", "\xE3\x82", "\\xE3\\x82"},
      {"an overlong form", "\xC0\xAF", "\\xC0\\xAF"},
  };
  for (const Case& c : cases) {
    settings::cEnv settings;
    settings.dataDir.Assign(c.directory);
    // Fixes the "named by tarvex.env" wording, so the cases differ only in the directory shown.
    settings.dataDirSource = settings::DataDirSource::SettingsFile;
    EXPECT_EQ(NoRaceNotice(settings, true),
              "tarvex: no race found in \"" + c.shown +
                  "\", the data directory named by tarvex.env; see tarvex --help\n")
        << c.name;
  }
}

}  // namespace
