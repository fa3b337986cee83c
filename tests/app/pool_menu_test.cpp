#include <gtest/gtest.h>

#include <string>
#include <string_view>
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
using oddsfile::Pool;

// A few records of a pool's file for race O1 of 18 horses: the menu only
// asks whether the race has the file.
void AddPoolFile(ProgramRun& run, oddsfile::Pool pool) {
  odds_maker::CombinationFile file;
  file.pool = pool;
  file.header.horseCount = 18;
  const bool triple = pool == oddsfile::Pool::Trio || pool == oddsfile::Pool::Trifecta;
  file.records = {Combination{1, 2, triple ? 3 : 0, 5.0, 6.0, Status::Given},
                  Combination{1, 3, triple ? 4 : 0, 7.0, 8.0, Status::Given}};
  const char letter = odds_maker::LayoutOf(pool).letter;
  run.dir.Write(std::string("data/") + letter + "O1.QXT", odds_maker::CombinationFileBytes(file));
}

void AddTotalsFile(ProgramRun& run) {
  odds_maker::TotalsFile file;
  file.header.horseCount = 18;
  file.totals = {{1, 123400}, {8, 98765400}};
  run.dir.Write("data/MO1.QXT", odds_maker::TotalsFileBytes(file));
}

void AddRace(ProgramRun& run, const std::vector<oddsfile::Pool>& pools, bool withTotals,
             bool withZAndU) {
  if (withZAndU) {
    run.AddZFile("ZO1.QXT", odds_fixtures::SampleZFile(18));
    run.AddUFile("UO1.QXT", odds_fixtures::SampleUFile(18, 153));
  }
  for (const oddsfile::Pool pool : pools) AddPoolFile(run, pool);
  if (withTotals) AddTotalsFile(run);
}

const std::vector<oddsfile::Pool> kEveryPool = {oddsfile::Pool::BracketExacta,
                                                oddsfile::Pool::Trifecta, oddsfile::Pool::Trio,
                                                oddsfile::Pool::Wide, oddsfile::Pool::Exacta};

bool SameCells(const Screen& a, const Screen& b) {
  for (int row = 1; row <= console::kScreenRows; ++row) {
    for (int column = 1; column <= console::kScreenColumns; ++column) {
      if (!(a.At(column, row) == b.At(column, row))) return false;
    }
  }
  return true;
}

// A run of race O1 with these pools' files, loaded (F9, Enter) and its
// quinella list shown (F8), the test's keys to follow.
struct MenuRun {
  ProgramRun run;
  explicit MenuRun(const std::vector<oddsfile::Pool>& pools, bool withTotals = false,
                   bool withZAndU = true) {
    AddRace(run, pools, withTotals, withZAndU);
    run.keys.Press(Key::F9).Type("\r").Press(Key::F8);
  }
};

// Rows of the menu from row 5 on, as far as `expected` has them: each as
// expected within the box, beside it only what the quinella list left there.
void ExpectMenuRows(const Screen& screen, const std::vector<std::string>& expected) {
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const std::string row = ProgramRun::Row(screen, 5 + static_cast<int>(i));
    SCOPED_TRACE(row);
    ASSERT_EQ(row.substr(0, expected[i].size()), expected[i]);
    std::string beside = row.substr(expected[i].size());
    std::erase(beside, ' ');
    EXPECT_TRUE(beside.empty() || beside == "]");
  }
}

const std::string kTopEdge = "      {Enter}:表示 {Esc}:戻る";
const std::string kBottomEdge = "      0-9 {UP}{DOWN}:馬番 {PgUp}{PgDn}:頁 {F3}:人気30 {F4}:人気順";

// F10 lists the pools the race has files of, in the menu's order whatever
// files there are (a race without Z and U files too), in a box as high as
// they need, the keys on its edges.
TEST(PoolMenu, ListsThePoolsTheRaceHasInOrder) {
  struct Case {
    const char* name;
    std::vector<oddsfile::Pool> pools;
    std::vector<std::string> rows;  // 5 on: the menu's rows and its bottom edge
    bool withZAndU = true;
  };
  const Case cases[] = {
      {"every pool",
       kEveryPool,
       {"      >馬単", "       ワイド", "       3連複", "       3連単", "       枠単",
        kBottomEdge}},
      {"trifecta and exacta",
       {oddsfile::Pool::Trifecta, oddsfile::Pool::Exacta},
       {"      >馬単", "       3連単", kBottomEdge}},
      {"bracket exacta alone", {oddsfile::Pool::BracketExacta}, {"      >枠単", kBottomEdge}},
      {"a race of trio and trifecta files alone",
       {oddsfile::Pool::Trifecta, oddsfile::Pool::Trio},
       {"      >3連複", "       3連単", kBottomEdge},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MenuRun menu(c.pools, true, c.withZAndU);
    menu.run.keys.Press(Key::F10);
    menu.run.Run();
    // The read that closes the menu is the one before the last.
    const Screen& shown = menu.run.Before(menu.run.reads() - 2);
    EXPECT_EQ(ProgramRun::Row(shown, 4), kTopEdge);
    ExpectMenuRows(shown, c.rows);
    // The pick list's colours: border black on light cyan, the highlight on blue.
    EXPECT_EQ(shown.At(5, 4).bg, console::PcColor::LightCyan);
    EXPECT_EQ(shown.At(7, 4).fg, console::PcColor::Black);
    EXPECT_EQ(shown.At(7, 5).bg, console::PcColor::Blue);
    if (c.rows.size() > 2) {
      EXPECT_EQ(shown.At(7, 6).bg, console::PcColor::Black);
    }
  }
}

// Up and Down move the highlight as in the pick list, stopping at the ends.
TEST(PoolMenu, ArrowsMoveTheHighlight) {
  MenuRun menu(kEveryPool);
  menu.run.keys.Press(Key::F10)
      .Press(Key::Up)
      .Press(Key::Down)
      .Press(Key::Down)
      .Press(Key::Down)
      .Press(Key::Down)
      .Press(Key::Down)
      .Press(Key::Up);
  menu.run.Run();
  ExpectMenuRows(menu.run.Before(menu.run.reads() - 2),
                 {"       馬単", "       ワイド", "       3連複", "      >3連単", "       枠単"});
}

// Esc closes the menu and leaves the screen as it was under it, and the
// view as it was: the next digit selects in the quinella list.
TEST(PoolMenu, EscPutsBackWhatWasUnderIt) {
  MenuRun with(kEveryPool);
  with.run.keys.Press(Key::F10).Press(Key::Down).Press(Key::Down).Type("\x1b").Type("3");
  with.run.Run();
  MenuRun without(kEveryPool);
  without.run.keys.Type("3");
  without.run.Run();
  const Screen& afterEsc = with.run.Before(with.run.reads() - 2);
  const Screen& beforeDigit = without.run.Before(without.run.reads() - 2);
  EXPECT_TRUE(SameCells(afterEsc, beforeDigit)) << ScreenTextUtf8(afterEsc);
  EXPECT_TRUE(SameCells(with.run.Last(), without.run.Last())) << ScreenTextUtf8(with.run.Last());
}

// Enter on ワイド shows the F2 wide list of the selected horse.
TEST(PoolMenu, EnterOnWideShowsTheWideList) {
  MenuRun menu(kEveryPool);
  menu.run.keys.Type("3").Press(Key::F10).Press(Key::Down).Type("\r");
  menu.run.Run();
  MenuRun f2(kEveryPool);
  f2.run.keys.Type("3").Press(Key::F2);
  f2.run.Run();
  EXPECT_TRUE(SameCells(menu.run.Last(), f2.run.Last())) << ScreenTextUtf8(menu.run.Last());
  EXPECT_EQ(ProgramRun::Row(menu.run.Last(), 6).substr(14, 6), "  1- 3");
}

// 枠単's axis is a bracket: a horse beyond the brackets becomes bracket 1,
// which the other views then keep; a horse within them stays.
TEST(PoolMenu, BracketExactaStartsAtABracket) {
  struct Case {
    const char* digits;
    const char* firstPair;  // of F8's list afterwards
  };
  for (const Case& c : {Case{"02", "  1- 2"}, Case{"5", "  1- 5"}}) {
    SCOPED_TRACE(c.digits);
    MenuRun menu({oddsfile::Pool::BracketExacta});
    menu.run.keys.Type(c.digits).Press(Key::F10).Type("\r").Press(Key::F8);
    menu.run.Run();
    EXPECT_EQ(ProgramRun::Row(menu.run.Last(), 6).substr(14, 6), c.firstPair);
  }
}

// The frames leave out a row's unchanged cells only while a new pool's view
// or the menu is on the screen: every other view is drawn as it always was.
TEST(PoolMenu, OnlyTheNewPoolsScreensAskForTheFinerDiff) {
  MenuRun menu(kEveryPool);
  // 馬単 from the menu, its top, the win table, the wide list, the quinella
  // list.
  menu.run.keys.Press(Key::F10).Type("\r").Press(Key::F3).Press(Key::F5).Press(Key::F2).Press(
      Key::F8);
  std::vector<bool> fine;
  menu.run.beforeRead = [&](std::size_t) { fine.push_back(menu.run.keys.fineDiff); };
  menu.run.Run();
  // The last reads, each with what the screen shows then (a key without a
  // character is read twice): the quinella list (F10), the menu (Enter),
  // 馬単 (F3), 馬単's top (F5), the win table (F2), the wide list (F8), the
  // quinella list (Esc).
  const std::vector<bool> expected = {false, false, true,  true, true, true,
                                      true,  false, false, true, true, false};
  ASSERT_GE(fine.size(), expected.size());
  EXPECT_EQ(
      std::vector<bool>(fine.end() - static_cast<std::ptrdiff_t>(expected.size()), fine.end()),
      expected);
  // Without the new pools' files nothing ever asks for it.
  MenuRun plain({});
  plain.run.keys.Press(Key::F10).Press(Key::F2).Press(Key::F3).Press(Key::F5);
  plain.run.beforeRead = [&](std::size_t) { EXPECT_FALSE(plain.run.keys.fineDiff); };
  plain.run.Run();
}

// A race without the new pools' files (a totals file alone is no pool to
// show): F10, its twin 'D', PgDn ('Q') and PgUp ('I') change nothing, and
// the digit after them selects in the quinella list as before.
TEST(PoolMenu, KeysOfTheNewViewsDoNothingElsewhere) {
  struct Case {
    const char* name;
    std::vector<oddsfile::Pool> pools;
    bool withTotals;
    std::vector<std::int16_t> keys;  // scan codes, or characters as themselves
  };
  const Case cases[] = {
      {"F10, no new files", {}, false, {Key::F10}},
      {"F10, totals alone", {}, true, {Key::F10}},
      {"D", {}, false, {'D'}},
      {"PgDn and PgUp in the quinella list", kEveryPool, true, {Key::PageDown, Key::PageUp}},
      {"Q and I in the quinella list", kEveryPool, true, {'Q', 'I'}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MenuRun with(c.pools, c.withTotals);
    for (const std::int16_t key : c.keys) {
      if (key == 'D' || key == 'Q' || key == 'I') {
        with.run.keys.Value(key);
      } else {
        with.run.keys.Press(key);
      }
    }
    with.run.keys.Type("3");
    with.run.Run();
    MenuRun without(c.pools, c.withTotals);
    without.run.keys.Type("3");
    without.run.Run();
    EXPECT_TRUE(SameCells(with.run.Before(with.run.reads() - 2),
                          without.run.Before(without.run.reads() - 2)));
    EXPECT_TRUE(SameCells(with.run.Last(), without.run.Last()));
    EXPECT_EQ(ProgramRun::Row(with.run.Last(), 6).substr(14, 6), "  1- 3");
  }
}

}  // namespace
