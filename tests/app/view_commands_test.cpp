/*
 * Plays whole key sequences to the viewer and checks rows of the screens it drew. A test adds one
 * race's files to a ProgramRun, queues its keys and then calls Run; the screens are picked out
 * afterwards, by key read with Before(n) or as the final one with Last(). The expected quinella
 * and bracket odds start at 10.0 and rise by 1.0 from pair to pair in reading order, so there
 * popularity and reading order agree.
 */
#include <gtest/gtest.h>

#include "tests/app/program_run.h"
#include "tests/support/odds_fixtures.h"
#include "tests/support/screen_text.h"
#include "tests/support/scripted_keys.h"

namespace Key = console::Key;
using console::Screen;

namespace {

// The text starts at the 1-based screen column given: Indent(37, ...) puts 36 spaces before it.
// `columns` must be at least 1, since 0 would turn into a huge count for std::string.
std::string Indent(int columns, const std::string& text) {
  return std::string(columns - 1, ' ') + text;
}

// An 18-horse race with both files; the win odds fall with the horse number,
// so popularity order is the reverse of reading order.
void AddFullRace(ProgramRun& run) {
  odds_maker::ZFile z = odds_fixtures::SampleZFile(18);
  for (auto& horse : z.horses) horse.win = 100.0 - horse.number;
  run.AddZFile("ZO1.QXT", z);
  // 18 horses make 18 * 17 / 2 = 153 quinella pairs.
  run.AddUFile("UO1.QXT", odds_fixtures::SampleUFile(18, 153));
}

// F9 and Enter load the race; the screens of interest come after.
void LoadFirstRace(ProgramRun& run) {
  // F9 takes two reads (0 and 1) and Enter one (2), so a function key pressed next takes reads 3
  // and 4 and the screen it draws is Before(5).
  run.keys.Press(Key::F9).Type("\r");
}

// The horse pair a quinella list row shows (columns 16 to 20).
std::string PairAt(const Screen& screen, int row) {
  return ProgramRun::Row(screen, row).substr(15, 5);
}

TEST(ViewCommands, BracketMatrixThenADigitListsThatBracket) {
  ProgramRun run;
  AddFullRace(run);
  LoadFirstRace(run);
  run.keys.Press(Key::F7).Type("4");
  run.Run();
  const Screen& matrix = run.Before(5);
  EXPECT_EQ(ProgramRun::Row(matrix, 7), Indent(37, "枠連"));
  EXPECT_EQ(ProgramRun::Row(matrix, 9).substr(12, 7), "  -1-  ");
  const Screen& list = run.Last();
  EXPECT_EQ(ProgramRun::Row(list, 10), Indent(27, "枠番      枠連"));
  // Bracket 4's pairs in reading order: 1-4, 2-4, 3-4, 4-4 ... 4-8.
  EXPECT_EQ(ProgramRun::Row(list, 11), Indent(25, "  1- 4   [   13.0]"));
  // 8 + 7 + 6 = 21 pairs come before 4-4, which puts it at 10.0 + 21 = 31.0.
  EXPECT_EQ(ProgramRun::Row(list, 14), Indent(25, "  4- 4   [   31.0]"));
  EXPECT_EQ(ProgramRun::Row(list, 18), Indent(25, "  4- 8   [   35.0]"));
  EXPECT_EQ(ProgramRun::Row(list, 19), "");
}

TEST(ViewCommands, ZeroThenDigitsSelectTenAndUp) {
  struct Case {
    const char* keys;
    const char* firstPair;  // of the list drawn last
  };
  // The list of a horse above 1 begins with its pair with horse 1, so that pair tells who is
  // selected. In "005" the second zero selects horse 10 and the 5 still counts from ten, giving 15
  // and not 5.
  const Case cases[] = {{"03", " 1-13"}, {"00", " 1-10"}, {"005", " 1-15"}, {"08", " 1-18"}};
  for (const Case& c : cases) {
    ProgramRun run;
    AddFullRace(run);
    LoadFirstRace(run);
    run.keys.Press(Key::F8).Type(c.keys);
    run.Run();
    EXPECT_EQ(PairAt(run.Last(), 6), c.firstPair) << c.keys;
  }
}

TEST(ViewCommands, ZeroAloneAndDigitsBeyondTheRaceLeaveTheScreen) {
  ProgramRun run;
  odds_maker::ZFile z = odds_fixtures::SampleZFile(8);
  run.AddZFile("ZO1.QXT", z);
  run.AddUFile("UO1.QXT", odds_fixtures::SampleUFile(8, 28));
  LoadFirstRace(run);
  run.keys.Press(Key::F8).Type("0").Type("9").Type("09");
  run.Run();
  const std::string shown = ScreenTextUtf8(run.Before(5));
  // Before(5) is the list F8 drew, ahead of the first zero. Each later screen is compared, not
  // just the last, so a redraw that is undone by a following key would show too.
  for (std::size_t read = 6; read < run.reads(); ++read) {
    EXPECT_EQ(ScreenTextUtf8(run.Before(read)), shown) << read;
  }
}

TEST(ViewCommands, ArrowsStepAndWrapAround) {
  ProgramRun run;
  AddFullRace(run);
  LoadFirstRace(run);
  run.keys.Press(Key::F8).Press(Key::Up).Press(Key::Down).Type("P").Type("H");
  run.Run();
  EXPECT_EQ(PairAt(run.Before(5), 6), " 1- 2");   // horse 1
  EXPECT_EQ(PairAt(run.Before(7), 6), " 1-18");   // Up from 1: horse 18
  EXPECT_EQ(PairAt(run.Before(9), 6), " 1- 2");   // Down from 18: horse 1
  // Row 6 reads 1-2 for horse 1 and horse 2 alike; row 7 tells them apart, with 1-3 for the one
  // and 2-3 for the other.
  EXPECT_EQ(PairAt(run.Before(10), 6), " 1- 2");  // "P": horse 2, 1-2 first
  EXPECT_EQ(PairAt(run.Before(10), 7), " 2- 3");
  EXPECT_EQ(PairAt(run.Last(), 7), " 1- 3");  // "H": back to horse 1
}

TEST(ViewCommands, SortAndTopDrawOnceByPopularityThenADigitRedrawsInReadingOrder) {
  for (std::int16_t key : {Key::F4, Key::F3}) {
    ProgramRun run;
    AddFullRace(run);
    LoadFirstRace(run);
    run.keys.Press(key).Type("1");
    run.Run();
    const Screen& sorted = run.Before(5);
    EXPECT_EQ(ProgramRun::Row(sorted, 6), Indent(20, " 18  [ 82.00]  [ 2.80 ～  3.80]")) << key;
    EXPECT_EQ(ProgramRun::Row(sorted, 23), Indent(20, "  1  [ 99.00]  [ 1.10 ～  2.10]")) << key;
    const Screen& again = run.Last();
    EXPECT_EQ(ProgramRun::Row(again, 6), Indent(20, "  1  [ 99.00]  [ 1.10 ～  2.10]")) << key;
  }
}

TEST(ViewCommands, DeleteSortsLikeF4) {
  ProgramRun run;
  AddFullRace(run);
  LoadFirstRace(run);
  run.keys.Press(Key::Delete);
  run.Run();
  EXPECT_EQ(ProgramRun::Row(run.Last(), 6), Indent(20, " 18  [ 82.00]  [ 2.80 ～  3.80]"));
}

TEST(ViewCommands, TopThirtyOfQuinellaAndBracket) {
  ProgramRun run;
  AddFullRace(run);
  LoadFirstRace(run);
  run.keys.Press(Key::F8).Press(Key::F3).Press(Key::F7).Press(Key::F3);
  run.Run();
  const Screen& quinella = run.Before(7);
  EXPECT_EQ(ProgramRun::Row(quinella, 5), Indent(9, "人気上位組み合わせ"));
  EXPECT_EQ(ProgramRun::Row(quinella, 8).substr(9, 22), "  1  1- 2   [   10.0] ");
  // Ranks 1 to 30 stand in two columns of fifteen, rows 8 to 22. Horse 1 has the first 17 pairs,
  // so the 30th is horse 2's 13th, 2-15, at 10.0 + 29.
  EXPECT_EQ(ProgramRun::Row(quinella, 22).substr(39), " 30  2-15   [   39.0]");
  const Screen& bracket = run.Last();
  EXPECT_EQ(ProgramRun::Row(bracket, 8).substr(13, 18), "  1- 1   [   10.0]");
  EXPECT_EQ(ProgramRun::Row(bracket, 22).substr(43, 18), "  5- 8   [   39.0]");
}

}  // namespace
