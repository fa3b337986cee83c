#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/app/program_run.h"
#include "tests/support/odds_fixtures.h"
#include "tests/support/screen_text.h"
#include "tests/support/scripted_keys.h"

namespace Key = console::Key;
using console::Screen;

namespace {

using odds_maker::Combination;
using odds_maker::Status;

std::string Indent(int columns, const std::string& text) {
  return std::string(columns - 1, ' ') + text;
}

// The wide pairs of 18 horses in order, the k-th at 1.0 + k to 2.0 + 2k, so
// that popularity is reading order; 1-3 has no money yet, 1-4 lost a horse
// and 1-5 is at the field's largest value.
odds_maker::CombinationFile SampleWides() {
  odds_maker::CombinationFile file;
  file.pool = oddsfile::Pool::Wide;
  for (int k = 0; k < 153; ++k) {
    const auto [first, second] = odds_fixtures::NthPair(k, 18, false);
    file.records.push_back(Combination{first, second, 0, 1.0 + k, 2.0 + 2 * k, Status::Given});
  }
  file.records[1] = Combination{1, 3, 0, 0.0, 0.0, Status::NoVotes};
  file.records[2] = Combination{1, 4, 0, 0.0, 0.0, Status::ScratchedBefore};
  file.records[3] = Combination{1, 5, 0, 9999.9, 9999.9, Status::AtLeast};
  return file;
}

void AddRace(ProgramRun& run, bool withWides) {
  run.AddZFile("ZO1.QXT", odds_fixtures::SampleZFile(18));
  run.AddUFile("UO1.QXT", odds_fixtures::SampleUFile(18, 153));
  if (withWides) {
    run.dir.Write("data/WO1.QXT", odds_maker::CombinationFileBytes(SampleWides()));
  }
}

std::vector<std::string> Rows(const Screen& screen, int from, int to) {
  std::vector<std::string> rows;
  for (int row = from; row <= to; ++row) rows.push_back(ProgramRun::Row(screen, row));
  return rows;
}

// F8's ワイド column shows the W file's range of each pair, and 0.0 for the
// pairs it has no odds for; without a W file it stays 0.0 throughout.
TEST(WideView, TheQuinellaListShowsTheWideRanges) {
  struct Case {
    bool withWides;
    std::vector<std::string> rows;  // 6 to 9 of horse 1's list
  };
  const Case cases[] = {
      {true,
       {Indent(15, "  1- 2   [   10.0]     [    1.0 ～     2.0]"),
        Indent(15, "  1- 3   [   11.0]     [    0.0 ～     0.0]"),
        Indent(15, "  1- 4   [   12.0]     [    0.0 ～     0.0]"),
        Indent(15, "  1- 5   [   13.0]     [ 9999.9 ～  9999.9]")}},
      {false,
       {Indent(15, "  1- 2   [   10.0]     [    0.0 ～     0.0]"),
        Indent(15, "  1- 3   [   11.0]     [    0.0 ～     0.0]"),
        Indent(15, "  1- 4   [   12.0]     [    0.0 ～     0.0]"),
        Indent(15, "  1- 5   [   13.0]     [    0.0 ～     0.0]")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.withWides);
    ProgramRun run;
    AddRace(run, c.withWides);
    run.keys.Press(Key::F9).Type("\r").Press(Key::F8);
    run.Run();
    EXPECT_EQ(Rows(run.Last(), 6, 9), c.rows);
    EXPECT_EQ(ProgramRun::Row(run.Last(), 22),
              Indent(15, c.withWides ? "  1-18   [   26.0]     [   17.0 ～    34.0]"
                                     : "  1-18   [   26.0]     [    0.0 ～     0.0]"));
  }
}

// F2 lists the selected horse's wide pairs; digits, 0 and Up/Down pick the
// horse, F4 draws them once by popularity, and a status reads as a word.
TEST(WideView, F2ListsTheSelectedHorsesWidePairs) {
  ProgramRun run;
  AddRace(run, true);
  run.keys.Press(Key::F9).Type("\r").Press(Key::F2);
  run.Run();
  const Screen& first = run.Last();
  EXPECT_FALSE(ProgramRun::Row(first, 2).empty());  // the W file's headline
  EXPECT_EQ(ProgramRun::Row(first, 5), Indent(17, "馬番      ワイド              人気"));
  EXPECT_EQ(Rows(first, 6, 10),
            (std::vector<std::string>{Indent(15, "  1- 2   [    1.0 ～     2.0 ]     1"),
                                      Indent(15, "  1- 3   [      発売前       ]"),
                                      Indent(15, "  1- 4   [       取消        ]"),
                                      Indent(15, "  1- 5   [ 9999.9 ～  9999.9+]   151"),
                                      Indent(15, "  1- 6   [    5.0 ～    10.0 ]     2")}));
  EXPECT_EQ(ProgramRun::Row(first, 22), Indent(15, "  1-18   [   17.0 ～    34.0 ]    14"));
  EXPECT_EQ(ProgramRun::Row(first, 23), "");
}

// The keys after F2, as the quinella list takes them: the first and last
// pairs of the list they leave.
TEST(WideView, DigitsZeroAndUpDownSelectTheHorse) {
  struct Case {
    const char* name;
    std::function<void(ScriptedKeys&)> keys;
    const char* firstPair;
    const char* lastPair;  // row 22
  };
  const Case cases[] = {
      {"a digit", [](ScriptedKeys& k) { k.Type("9"); }, "  1- 9", "  9-18"},
      {"0 then a digit", [](ScriptedKeys& k) { k.Type("02"); }, "  1-12", " 12-18"},
      {"down from 12", [](ScriptedKeys& k) { k.Type("02").Press(Key::Down); }, "  1-13", " 13-18"},
      {"up from 1 wraps to 18", [](ScriptedKeys& k) { k.Type("1").Press(Key::Up); }, "  1-18",
       " 17-18"},
      {"down from 18 wraps to 1", [](ScriptedKeys& k) { k.Type("08").Press(Key::Down); }, "  1- 2",
       "  1-18"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramRun run;
    AddRace(run, true);
    run.keys.Press(Key::F9).Type("\r").Press(Key::F2);
    c.keys(run.keys);
    run.Run();
    EXPECT_EQ(ProgramRun::Row(run.Last(), 6).substr(14, 6), c.firstPair);
    EXPECT_EQ(ProgramRun::Row(run.Last(), 22).substr(14, 6), c.lastPair);
  }
}

// F4 draws the list once by popularity: the priced pairs by their low end,
// then the pairs without odds in reading order; the next key is back in it.
TEST(WideView, F4DrawsItByPopularity) {
  ProgramRun run;
  AddRace(run, true);
  run.keys.Press(Key::F9).Type("\r").Press(Key::F2).Press(Key::F4);
  run.Run();
  const Screen& sorted = run.Last();
  EXPECT_EQ(ProgramRun::Row(sorted, 6), Indent(15, "  1- 2   [    1.0 ～     2.0 ]     1"));
  EXPECT_EQ(ProgramRun::Row(sorted, 7), Indent(15, "  1- 6   [    5.0 ～    10.0 ]     2"));
  EXPECT_EQ(ProgramRun::Row(sorted, 20), Indent(15, "  1- 5   [ 9999.9 ～  9999.9+]   151"));
  EXPECT_EQ(ProgramRun::Row(sorted, 21), Indent(15, "  1- 3   [      発売前       ]"));
  EXPECT_EQ(ProgramRun::Row(sorted, 22), Indent(15, "  1- 4   [       取消        ]"));
}

// Without a W file F2 does nothing: whatever is on the screen stays, and so
// does the view the other keys act on.
TEST(WideView, F2WithoutAWFileLeavesEverything) {
  ProgramRun run;
  AddRace(run, false);
  run.keys.Press(Key::F9).Type("\r").Press(Key::F8).Press(Key::F2).Type("3");
  run.Run();
  EXPECT_EQ(ScreenTextUtf8(run.Before(4)), ScreenTextUtf8(run.Before(3)));
  // The digit after it still selects in the quinella list.
  EXPECT_EQ(ProgramRun::Row(run.Last(), 6),
            Indent(15, "  1- 3   [   11.0]     [    0.0 ～     0.0]"));
}

}  // namespace
