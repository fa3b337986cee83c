/*
 * Drives the whole program with scripted keys over small race directories and checks what loading
 * a race puts on screen and into debug.txt. The tests set up the files, queue keys, run to the end
 * and then look at the kept screens by read number. A Press takes two reads and a typed character
 * one, so after F9 and Enter the loaded race is first seen at read 3. The last screen shows the
 * effect of the final scripted key, before the Esc that ends the run.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "tests/app/program_run.h"
#include "tests/support/odds_fixtures.h"
#include "tests/support/screen_text.h"
#include "tests/support/scripted_keys.h"

namespace Key = console::Key;
using console::Screen;

namespace {

using odds_fixtures::SampleUFile;
using odds_fixtures::SampleZFile;

const std::string kWinPlaceMessage = "単勝・複勝 オッズ が読み込まれていません";
const std::string kQuinellaMessage = "馬連 オッズ が読み込まれていません";

// Columns count from 1: Indent(5, text) puts four blanks in front, so the text starts in column 5.
// A value below 1 would ask for a negative number of blanks.
std::string Indent(int columns, const std::string& text) {
  return std::string(columns - 1, ' ') + text;
}

odds_maker::ZFile ZRace(int race, int horses) {
  odds_maker::ZFile file = SampleZFile(horses);
  file.header.race = race;
  return file;
}

odds_maker::UFile URace(int race, int horses) {
  // The second argument is the number of unordered pairs, 28 for 8 horses and 15 for 6; which
  // pairs they are is up to the fixture.
  odds_maker::UFile file = SampleUFile(horses, horses * (horses - 1) / 2);
  file.header.race = race;
  return file;
}

// Race numbers are padded to two columns, so race 2 follows the day with two blanks. The date,
// place and time are fixed and fit only the fixtures' headers.
std::string Headline(int race) {
  const std::string number = (race < 10 ? " " : "") + std::to_string(race);
  return "2024年 5月26日 東京 2回 12日 " + number + "レース [15時20分現在]";
}

// A sorted set compares equal whatever order the directory is read in. Subdirectories are not
// entered, and a link counts under its own name.
std::set<std::string> NamesIn(const std::filesystem::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// The message row itself is not looked at, so a wholly blank area passes too; callers check the
// message text separately.
bool ContentBlankBut(const Screen& screen, int messageRow) {
  for (int row = 2; row <= 24; ++row) {
    if (row != messageRow && !ProgramRun::Row(screen, row).empty()) return false;
  }
  return true;
}

TEST(RaceLoading, PickListShowsTheRacesAndEnterLoadsOne) {
  ProgramRun run;
  run.AddZFile("ZO1.QXT", ZRace(1, 8));
  run.AddUFile("UO1.QXT", URace(1, 8));
  run.AddZFile("ZO2.QXT", ZRace(2, 10));
  run.keys.Press(Key::F9).Press(Key::Down).Type("\r");
  run.Run();
  // Before the Down: the box with both titles, the first highlighted.
  const Screen& list = run.Before(2);
  EXPECT_EQ(ProgramRun::Row(list, 5), Indent(5, "  >東京  5月26日  1Ｒ 東京優駿"));
  EXPECT_EQ(ProgramRun::Row(list, 6), Indent(5, "   東京  5月26日  2Ｒ 東京優駿"));
  // At takes the column first. The titles start in column 5 with two blanks, so column 7 holds the
  // > mark on row 5; the same column on row 6 shows that the second title is not highlighted.
  EXPECT_EQ(list.At(7, 5).bg, 1);
  EXPECT_EQ(list.At(7, 6).bg, 0);
  EXPECT_EQ(list.At(5, 4).bg, 11);
  // After Enter: race 2's win table, the box gone.
  const Screen& table = run.Last();
  EXPECT_EQ(ProgramRun::Row(table, 2), Headline(2));
  EXPECT_EQ(ProgramRun::Row(table, 6), Indent(20, "  1  [  1.50]  [ 1.10 ～  2.10]"));
  // Horse n stands on row 5 + n. Race 1 has 8 horses and race 2 has 10, so a filled row 15 above
  // an empty row 16 fits race 2 alone.
  EXPECT_EQ(ProgramRun::Row(table, 15), Indent(20, " 10  [ 10.50]  [ 2.00 ～  3.00]"));
  EXPECT_EQ(ProgramRun::Row(table, 16), "");
  // The directory search gives names in byte order: the U file comes first.
  EXPECT_EQ(run.dir.Read("debug.txt").substr(0, 12), "0,UO1.QXT,\x93\x8C");
}

TEST(RaceLoading, EscInThePickListLoadsLikeEnter) {
  Screen afterEnter, afterEsc;
  for (const char* key : {"\r", "\x1b"}) {
    ProgramRun run;
    run.AddZFile("ZO1.QXT", ZRace(1, 8));
    run.AddZFile("ZO2.QXT", ZRace(2, 9));
    // Down moves to race 2 before either key, so an Esc that merely closed the list would fail the
    // headline check below. F5 then brings both runs to the same view for comparison.
    run.keys.Press(Key::F9).Press(Key::Down).Type(key).Press(Key::F5);
    run.Run();
    (key[0] == '\r' ? afterEnter : afterEsc) = run.Last();
    EXPECT_EQ(ProgramRun::Row(run.Last(), 2), Headline(2));
  }
  EXPECT_EQ(ScreenTextUtf8(afterEnter), ScreenTextUtf8(afterEsc));
}

TEST(RaceLoading, NoOddsFilesBeforeAnyChoice) {
  ProgramRun run;
  // F9 uses two reads and the closing read is the third; a pick list would have needed another
  // read of its own.
  run.keys.Press(Key::F9);
  run.Run();
  // No pick list: the next read already sees the message on a cleared area.
  EXPECT_EQ(run.reads(), 3u);
  EXPECT_EQ(ProgramRun::Row(run.Last(), 10), Indent(20, kWinPlaceMessage));
  EXPECT_TRUE(ContentBlankBut(run.Last(), 10));
  EXPECT_TRUE(std::filesystem::exists(run.dir.path() / "debug.txt"));
  EXPECT_EQ(run.dir.Read("debug.txt"), "");
}

TEST(RaceLoading, DirectoryEmptiedAfterAChoice) {
  ProgramRun run;
  run.AddZFile("ZO1.QXT", ZRace(1, 8));
  run.keys.Press(Key::F9).Type("\r").Press(Key::F9);
  // Once the race is on screen, its file goes away.
  run.beforeRead = [&](std::size_t read) {
    // F9 takes reads 0 and 1, Enter read 2. The hook runs before read 3 hands over its key, so the
    // file is gone before the second F9 acts.
    if (read == 3) run.RemoveFile("ZO1.QXT");
  };
  run.Run();
  ASSERT_EQ(run.reads(), 6u);
  EXPECT_EQ(ProgramRun::Row(run.Before(3), 2), Headline(1));
  // The same race is read again: its file is gone, so the message shows.
  EXPECT_EQ(ProgramRun::Row(run.Last(), 10), Indent(20, kWinPlaceMessage));
  EXPECT_TRUE(ContentBlankBut(run.Last(), 10));
  // The second scan found nothing, so its empty list has replaced the one that named ZO1.QXT.
  EXPECT_EQ(run.dir.Read("debug.txt"), "");
}

// The list goes into the current directory, which may hold anyone's link by
// that name: the link is replaced by the list, and the file it led to (here a
// private one, as root's would be) keeps its bytes and its mode; where the
// list cannot go (a directory by its name), the scan goes on without it.
TEST(RaceLoading, DebugListNeverWritesThroughALink) {
  namespace fs = std::filesystem;
  TempDir elsewhere;
  elsewhere.Write("private", "someone's own\n");
  fs::permissions(elsewhere.path() / "private", fs::perms::owner_read | fs::perms::owner_write);
  struct Case {
    const char* label;
    std::function<void(const fs::path& name)> make;
    bool listWritten;
  };
  const Case cases[] = {
      {"link to a file",
       [&](const fs::path& name) { fs::create_symlink(elsewhere.path() / "private", name); }, true},
      {"dangling link",
       [&](const fs::path& name) { fs::create_symlink(elsewhere.path() / "made", name); }, true},
      {"directory", [](const fs::path& name) { fs::create_directory(name); }, false},
  };
  for (const Case& c : cases) {
    ProgramRun run;
    run.AddZFile("ZO1.QXT", ZRace(1, 8));
    c.make(run.dir.path() / "debug.txt");
    // Taken after the obstacle is made, so debug.txt is already among the names and replacing it
    // leaves the set unchanged.
    const std::set<std::string> before = NamesIn(run.dir.path());
    run.keys.Press(Key::F9).Type("\r");
    run.Run();
    EXPECT_EQ(ProgramRun::Row(run.Last(), 2), Headline(1)) << c.label;
    // symlink_status does not follow links. With status, a link left in place to the private file
    // would also look like a regular file.
    const fs::file_status status = fs::symlink_status(run.dir.path() / "debug.txt");
    if (c.listWritten) {
      EXPECT_TRUE(fs::is_regular_file(status)) << c.label;
      EXPECT_EQ(run.dir.Read("debug.txt").substr(0, 10), "0,ZO1.QXT,") << c.label;
    } else {
      EXPECT_TRUE(fs::is_directory(status)) << c.label;
      EXPECT_TRUE(fs::is_empty(run.dir.path() / "debug.txt")) << c.label;
    }
    EXPECT_EQ(NamesIn(run.dir.path()), before) << c.label << ": no temporary file is left";
    EXPECT_EQ(elsewhere.Read("private"), "someone's own\n") << c.label;
    EXPECT_EQ(fs::status(elsewhere.path() / "private").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write)
        << c.label;
    // Writing through the dangling link would have created this target.
    EXPECT_FALSE(fs::exists(elsewhere.path() / "made")) << c.label;
  }
}

TEST(RaceLoading, EntryWithNeitherFlagLoadsNothing) {
  ProgramRun run;
  // The content is a whole Z file and only the name begins with X, so this shows that the name
  // decides what is loaded: neither win odds nor quinellas appear.
  run.AddZFile("XO1.QXT", ZRace(1, 8));
  run.keys.Press(Key::F9).Type("\r").Press(Key::F8);
  run.Run();
  EXPECT_EQ(ProgramRun::Row(run.Before(3), 10), Indent(20, kWinPlaceMessage));
  EXPECT_EQ(ProgramRun::Row(run.Last(), 10), Indent(20, kQuinellaMessage));
}

TEST(RaceLoading, RaceWithAZFileOnly) {
  ProgramRun run;
  run.AddZFile("ZO1.QXT", ZRace(1, 8));
  run.keys.Press(Key::F9).Type("\r").Press(Key::F8).Press(Key::F6);
  run.Run();
  EXPECT_EQ(ProgramRun::Row(run.Before(3), 2), Headline(1));
  // Read 5 comes after F8's two reads. F6 then has to show the headline again, so asking for the
  // absent quinellas must not drop the loaded Z tables.
  EXPECT_EQ(ProgramRun::Row(run.Before(5), 10), Indent(20, kQuinellaMessage));
  EXPECT_TRUE(ContentBlankBut(run.Before(5), 10));
  EXPECT_EQ(ProgramRun::Row(run.Last(), 2), Headline(1));
}

TEST(RaceLoading, RaceWithAUFileOnlyAndF8RightAfterTheLoad) {
  ProgramRun run;
  run.AddUFile("UO1.QXT", URace(1, 6));
  run.keys.Press(Key::F9).Type("\r").Press(Key::F8);
  run.Run();
  EXPECT_EQ(ProgramRun::Row(run.Before(3), 10), Indent(20, kWinPlaceMessage));
  // The quinella list of horse 1: the fixture's fifteen pairs 1-2 to 1-16.
  const Screen& list = run.Last();
  EXPECT_EQ(ProgramRun::Row(list, 2), Headline(1));
  EXPECT_EQ(ProgramRun::Row(list, 5), Indent(17, "馬番      馬連              ワイド"));
  EXPECT_EQ(ProgramRun::Row(list, 6), Indent(15, "  1- 2   [   10.0]     [    0.0 ～     0.0]"));
  // Pair 1-n stands on row n + 4 at odds 8 + n: 1-6 is on row 10 at 14.0, and 1-16 ends the list
  // on row 20 at 24.0.
  EXPECT_EQ(ProgramRun::Row(list, 10), Indent(15, "  1- 6   [   14.0]     [    0.0 ～     0.0]"));
  EXPECT_EQ(ProgramRun::Row(list, 20), Indent(15, "  1-16   [   24.0]     [    0.0 ～     0.0]"));
  EXPECT_EQ(ProgramRun::Row(list, 21), "");
}

}  // namespace
