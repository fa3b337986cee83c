#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "console/keys.h"
#include "tests/app/program_run.h"
#include "tests/oddsfile/pool_files.h"
#include "tests/support/odds_fixtures.h"
#include "tests/support/screen_text.h"

using console::CellMark;
namespace Key = console::Key;
using console::Screen;

namespace {

using odds_maker::UFile;
using odds_maker::ZFile;

constexpr int kHorses = 8;
constexpr int kPairs = kHorses * (kHorses - 1) / 2;
const std::string kZName = "ZO0511.QXT";
const std::string kUName = "UO0511.QXT";

// The pairs of the race's eight horses in order (1-2, 1-3, ... 7-8), pair k
// at odds 10 + k.
UFile EightHorsePairs() {
  UFile file = odds_fixtures::SampleUFile(kHorses, 0);
  for (int k = 0; k < kPairs; ++k) {
    const auto [first, second] = odds_fixtures::NthPair(k, kHorses, false);
    file.quinellas.push_back({first, second, 10.0 + k});
  }
  return file;
}

struct Reading {
  ZFile z = odds_fixtures::SampleZFile(kHorses);
  UFile u = EightHorsePairs();
};

// A run of marked cells on a row: its text and its mark.
using MarkedRun = std::pair<std::string, CellMark>;

std::vector<MarkedRun> MarkedRuns(const Screen& screen) {
  std::vector<MarkedRun> runs;
  for (int row = console::kFirstContentRow; row <= console::kLastContentRow; ++row) {
    for (int column = 1; column <= console::kScreenColumns; ++column) {
      const CellMark mark = screen.At(column, row).mark;
      if (mark == CellMark::None) continue;
      std::string text;
      while (column <= console::kScreenColumns && screen.At(column, row).mark == mark) {
        text += static_cast<char>(screen.At(column, row).ch);
        ++column;
      }
      --column;
      runs.emplace_back(text, mark);
    }
  }
  std::sort(runs.begin(), runs.end());
  return runs;
}

// Script steps: keys typed after the race is loaded.
using Keys = std::function<void(ScriptedKeys&)>;

// Counts the values a script gives, to know at which read a change comes.
std::size_t ValueCount(const Keys& keys) {
  ScriptedKeys counted;
  keys(counted);
  std::size_t count = 0;
  while (!counted.usedUp()) {
    counted.NextKeyValue(Screen{});
    ++count;
  }
  return count;
}

void LoadTheRace(ScriptedKeys& keys) {
  keys.Press(Key::F9).Type("\r");
}

void AddReading(ProgramRun& run, const Reading& reading) {
  run.AddZFile(kZName, reading.z);
  run.AddUFile(kUName, reading.u);
}

// The screen a fresh start on `reading` shows after `view`, for comparison.
Screen FreshScreen(const Reading& reading, const Keys& view) {
  ProgramRun run;
  AddReading(run, reading);
  LoadTheRace(run.keys);
  view(run.keys);
  const std::size_t shownAt = ValueCount(LoadTheRace) + ValueCount(view);
  run.Run();
  return run.Before(shownAt);
}

struct ViewCase {
  const char* name;
  Keys view;
  std::function<void(Reading&)> change;
  std::vector<MarkedRun> marked;
};

void MoveWinPlace(Reading& r) {
  r.z.horses[1].win = 1.0;       // horse 2, from 2.5: shorter
  r.z.horses[4].win = 9.9;       // horse 5, from 5.5: longer
  r.z.horses[2].placeMin = 1.2;  // horse 3, from 1.3: shorter
}
void MoveBrackets(Reading& r) {
  r.z.brackets[1].odds = 8.0;    // 1-2, from 11: shorter
  r.z.brackets[17].odds = 50.0;  // 3-4, from 27: longer
}
void MoveQuinellas(Reading& r) {
  r.u.quinellas[1].odds = 5.5;    // 1-3, from 11: shorter
  r.u.quinellas[13].odds = 40.0;  // 3-4, from 23: longer
  r.u.quinellas[27].odds = 60.0;  // 7-8, from 37: longer
}

const std::vector<MarkedRun> kWinPlaceMarks = {
    {"  1.00", CellMark::Down}, {"  9.90", CellMark::Up}, {" 1.20", CellMark::Down}};

const ViewCase kViewCases[] = {
    {"WinTable", [](ScriptedKeys& k) { k.Press(Key::F5); }, MoveWinPlace, kWinPlaceMarks},
    {"PlaceMode", [](ScriptedKeys& k) { k.Press(Key::F6); }, MoveWinPlace, kWinPlaceMarks},
    {"WinTableByPopularity", [](ScriptedKeys& k) { k.Press(Key::F4); }, MoveWinPlace,
     kWinPlaceMarks},
    {"WinTableAfterArrows", [](ScriptedKeys& k) { k.Press(Key::Down).Press(Key::Down); },
     MoveWinPlace, kWinPlaceMarks},
    {"BracketMatrix",
     [](ScriptedKeys& k) { k.Press(Key::F7); },
     MoveBrackets,
     {{"   8.0", CellMark::Down}, {"  50.0", CellMark::Up}}},
    {"BracketListOfBracket1",
     [](ScriptedKeys& k) { k.Press(Key::F7).Type("1"); },
     MoveBrackets,
     {{"    8.0", CellMark::Down}}},
    {"BracketTopThirty",
     [](ScriptedKeys& k) { k.Press(Key::F7).Press(Key::F3); },
     MoveBrackets,
     {{"    8.0", CellMark::Down}}},  // 3-4 at 50.0 is no longer among the thirty
    {"QuinellaListOfHorse3",
     [](ScriptedKeys& k) { k.Press(Key::F8).Type("3"); },
     MoveQuinellas,
     {{"    5.5", CellMark::Down}, {"   40.0", CellMark::Up}}},
    {"QuinellaListOfHorse7",
     [](ScriptedKeys& k) { k.Press(Key::F8).Type("7"); },
     MoveQuinellas,
     {{"   60.0", CellMark::Up}}},
    {"QuinellaListByPopularity",
     [](ScriptedKeys& k) { k.Press(Key::F8).Type("3").Press(Key::F4); },
     MoveQuinellas,
     {{"    5.5", CellMark::Down}, {"   40.0", CellMark::Up}}},
    {"QuinellaTopThirty",
     [](ScriptedKeys& k) { k.Press(Key::F8).Press(Key::F3); },
     MoveQuinellas,
     {{"    5.5", CellMark::Down}, {"   40.0", CellMark::Up}, {"   60.0", CellMark::Up}}},
};

class ReadingAgain : public testing::TestWithParam<ViewCase> {};

// The files change under a view: the view is drawn again as a fresh start on
// the new files would draw it, with exactly the moved odds marked.
TEST_P(ReadingAgain, KeepsTheViewAndMarksWhatMoved) {
  const ViewCase& c = GetParam();
  Reading first;
  Reading second = first;
  c.change(second);
  second.z.header.minute = second.u.header.minute = 21;

  ProgramRun run;
  AddReading(run, first);
  LoadTheRace(run.keys);
  c.view(run.keys);
  run.keys.Value(Key::FilesChanged);
  const std::size_t changeAt = ValueCount(LoadTheRace) + ValueCount(c.view);
  run.beforeRead = [&](std::size_t read) {
    if (read == changeAt) AddReading(run, second);
  };
  run.Run();

  EXPECT_TRUE(MarkedRuns(run.Before(changeAt)).empty());
  const Screen& after = run.Before(changeAt + 1);
  EXPECT_EQ(ScreenTextUtf8(after), ScreenTextUtf8(FreshScreen(second, c.view)));
  EXPECT_NE(ProgramRun::Row(after, 2).find("21分"), std::string::npos);
  EXPECT_EQ(MarkedRuns(after), c.marked);
}

INSTANTIATE_TEST_SUITE_P(Views, ReadingAgain, testing::ValuesIn(kViewCases),
                         [](const testing::TestParamInfo<ViewCase>& info) {
                           return std::string(info.param.name);
                         });

// Readings in a row: a file read again with other odds replaces its own marks
// only; one read again as it was changes nothing.
TEST(ReadingAgainInARow, EachFileKeepsItsMarksUntilItsNextReading) {
  Reading first;
  Reading zMoved = first;
  MoveWinPlace(zMoved);
  Reading uMoved = zMoved;
  MoveQuinellas(uMoved);
  Reading zAgain = uMoved;
  zAgain.z.horses[0].win = 0.9;  // horse 1, from 1.5: shorter

  ProgramRun run;
  AddReading(run, first);
  LoadTheRace(run.keys);
  const std::size_t loaded = ValueCount(LoadTheRace);
  const std::vector<const Reading*> readings = {&zMoved, &uMoved, &uMoved, &zAgain};
  for (std::size_t i = 0; i < readings.size(); ++i) run.keys.Value(Key::FilesChanged);
  run.keys.Press(Key::F8).Type("3").Press(Key::F5);
  run.beforeRead = [&](std::size_t read) {
    if (read >= loaded && read < loaded + readings.size()) {
      AddReading(run, *readings[read - loaded]);
    }
  };
  run.Run();

  EXPECT_EQ(MarkedRuns(run.Before(loaded + 1)), kWinPlaceMarks);
  EXPECT_EQ(MarkedRuns(run.Before(loaded + 2)), kWinPlaceMarks);  // only U moved
  EXPECT_EQ(MarkedRuns(run.Before(loaded + 3)), kWinPlaceMarks);  // nothing moved
  const std::vector<MarkedRun> zAgainMarks = {{"  0.90", CellMark::Down}};
  EXPECT_EQ(MarkedRuns(run.Before(loaded + 4)), zAgainMarks);
  // The quinella list still has the marks of the U file's last reading.
  const std::size_t listShown = loaded + readings.size() + 3;
  const std::vector<MarkedRun> uMarks = {{"    5.5", CellMark::Down}, {"   40.0", CellMark::Up}};
  EXPECT_EQ(MarkedRuns(run.Before(listShown)), uMarks);
  EXPECT_EQ(MarkedRuns(run.Before(listShown + 2)), zAgainMarks);
}

struct FailedCase {
  const char* name;
  std::function<void(ProgramRun&, const Reading&)> spoil;
};

const FailedCase kFailedCases[] = {
    {"ZRemoved", [](ProgramRun& run, const Reading&) { run.RemoveFile(kZName); }},
    {"URemoved", [](ProgramRun& run, const Reading&) { run.RemoveFile(kUName); }},
    {"ZCutInItsHorseSlots",
     [](ProgramRun& run, const Reading& r) {
       run.dir.Write("data/" + kZName, odds_maker::ZFileBytes(r.z).substr(0, 300));
     }},
    {"UCutInItsPairs",
     [](ProgramRun& run, const Reading& r) {
       run.dir.Write("data/" + kUName, odds_maker::UFileBytes(r.u).substr(0, 143 + 12 * 20));
     }},
    {"ZHeaderOnlyHalf",
     [](ProgramRun& run, const Reading& r) {
       run.dir.Write("data/" + kZName, odds_maker::ZFileBytes(r.z).substr(0, 70));
     }},
};

// ctest lists a case by its name, not its bytes.
void PrintTo(const FailedCase& failedCase, std::ostream* out) {
  *out << failedCase.name;
}

class FailedReading : public testing::TestWithParam<FailedCase> {};

// A reading that fails keeps the last good one, on the screen and behind it;
// the next whole reading is compared with that one.
TEST_P(FailedReading, KeepsTheLastGoodOne) {
  Reading first;
  Reading moved = first;
  MoveWinPlace(moved);
  MoveQuinellas(moved);

  ProgramRun run;
  AddReading(run, first);
  LoadTheRace(run.keys);
  const std::size_t loaded = ValueCount(LoadTheRace);
  run.keys.Value(Key::FilesChanged).Press(Key::F8).Type("3").Value(Key::FilesChanged);
  run.beforeRead = [&](std::size_t read) {
    if (read == loaded) GetParam().spoil(run, moved);
    if (read == loaded + 4) AddReading(run, moved);
  };
  run.Run();

  EXPECT_EQ(ScreenTextUtf8(run.Before(loaded + 1)), ScreenTextUtf8(run.Before(loaded)));
  EXPECT_TRUE(MarkedRuns(run.Before(loaded + 1)).empty());
  // The list is drawn from the last good tables.
  EXPECT_EQ(
      ScreenTextUtf8(run.Before(loaded + 4)),
      ScreenTextUtf8(FreshScreen(first, [](ScriptedKeys& k) { k.Press(Key::F8).Type("3"); })));
  const std::vector<MarkedRun> uMarks = {{"    5.5", CellMark::Down}, {"   40.0", CellMark::Up}};
  EXPECT_EQ(MarkedRuns(run.Before(loaded + 5)), uMarks);
}

INSTANTIATE_TEST_SUITE_P(Files, FailedReading, testing::ValuesIn(kFailedCases),
                         [](const testing::TestParamInfo<FailedCase>& info) {
                           return std::string(info.param.name);
                         });

// A whole file of each other pool beside the race's Z and U files: a file
// short of what its horse count promises is never read again.
void AddPoolFile(ProgramRun& run, char letter) {
  const std::string name = std::string("data/") + letter + "O0511.QXT";
  if (letter == oddsfile::TypeLetter(oddsfile::FileKind::M)) {
    run.dir.Write(name, odds_maker::TotalsFileBytes(pool_files::FullTotals()));
    return;
  }
  for (const odds_maker::CombinationLayout& layout : odds_maker::CombinationLayouts()) {
    if (layout.letter == letter) {
      run.dir.Write(name,
                    odds_maker::CombinationFileBytes(pool_files::FullFile(layout.pool, kHorses)));
    }
  }
}

// The other pools' files are read again with the Z and U files: one gone
// fails the reading as a Z or U file gone does, though the Z file moved,
// and the next reading with it back is taken.
TEST(ReadingAgainWithEveryPool, APoolFileGoneKeepsTheLastGoodReading) {
  Reading first;
  Reading moved = first;
  MoveWinPlace(moved);
  for (const char letter : {'W', 'E', 'T', 'S', 'B', 'M'}) {
    SCOPED_TRACE(letter);
    ProgramRun run;
    AddReading(run, first);
    for (const char other : std::string("WETSBM")) AddPoolFile(run, other);
    LoadTheRace(run.keys);
    const std::size_t loaded = ValueCount(LoadTheRace);
    run.keys.Value(Key::FilesChanged).Value(Key::FilesChanged);
    run.beforeRead = [&](std::size_t read) {
      if (read == loaded) {
        AddReading(run, moved);
        run.RemoveFile(std::string(1, letter) + "O0511.QXT");
      }
      if (read == loaded + 1) AddPoolFile(run, letter);
    };
    run.Run();

    EXPECT_EQ(ScreenTextUtf8(run.Before(loaded + 1)), ScreenTextUtf8(run.Before(loaded)));
    EXPECT_TRUE(MarkedRuns(run.Before(loaded + 1)).empty());
    EXPECT_EQ(MarkedRuns(run.Before(loaded + 2)), kWinPlaceMarks);
  }
}

}  // namespace
