#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

#include "console/console.h"
#include "console/glyphs.h"
#include "odds/odds.h"
#include "tests/app/program_run.h"
#include "tests/support/odds_fixtures.h"
#include "tests/support/screen_text.h"
#include "text/iconv_converter.h"
#include "views/money_view.h"

namespace Key = console::Key;

namespace {

constexpr int kHorses = 3;
constexpr int kHeadLineRow = 4;
constexpr int kHorse3Row = 8;
constexpr long long kMillion = 1'000'000;

// Race O1 of three horses at these win odds, a U file, and (total above 0)
// an M file with the win pool's sales: the readings worked by hand in the
// view's own tests, horse 3 taking three quarters of the new money.
void WriteReading(ProgramRun& run, const double (&win)[kHorses], long long winTotal) {
  odds_maker::ZFile z = odds_fixtures::SampleZFile(kHorses);
  for (int i = 0; i < kHorses; ++i) z.horses[static_cast<std::size_t>(i)].win = win[i];
  run.AddZFile("ZO1.QXT", z);
  run.AddUFile("UO1.QXT", odds_fixtures::SampleUFile(kHorses, 3));
  if (winTotal <= 0) return;
  odds_maker::TotalsFile m;
  m.header.horseCount = kHorses;
  m.totals.push_back({oddsfile::TotalsCodeOf(oddsfile::Pool::Win), winTotal});
  run.dir.Write("data/MO1.QXT", odds_maker::TotalsFileBytes(m));
}
constexpr double kBefore[kHorses] = {2.0, 4.0, 8.0};
constexpr double kNow[kHorses] = {2.8, 5.6, 2.8};

// F11 acts with --follow or an M file, and in any other race does nothing at
// all; PgDn and PgUp turn its two pages, a race key goes back to the views.
TEST(MoneyViewKeys, F11ActsWithFollowOrTotalsAndOtherwiseDoesNothing) {
  struct Case {
    const char* what;
    bool follow;
    long long total;
    bool acts;
  } cases[] = {
      {"a Z and U race", false, 0, false},
      {"a race with totals", false, 10 * kMillion, true},
      {"a Z and U race followed", true, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProgramRun run;
    run.commandLine.follow = c.follow;
    WriteReading(run, kBefore, c.total);
    run.keys.Press(Key::F9).Type("\r").Press(Key::F11).Press(Key::PageDown).Press(Key::PageUp);
    run.keys.Press(Key::Up);
    run.Run();
    // Reads: F9's two, Enter, then two for each key: the screen before the
    // (2k+5)-th shows the k-th key's result.
    const console::Screen& loaded = run.Before(3);
    const console::Screen& f11 = run.Before(5);
    const console::Screen& pageDown = run.Before(7);
    const console::Screen& pageUp = run.Before(9);
    if (!c.acts) {
      for (const console::Screen* shown : {&f11, &pageDown, &pageUp}) {
        EXPECT_EQ(ScreenTextUtf8(*shown), ScreenTextUtf8(loaded));
      }
      continue;
    }
    EXPECT_TRUE(ProgramRun::Row(f11, kHeadLineRow).starts_with("  資金の流れ 単勝"));
    EXPECT_NE(ProgramRun::Row(pageDown, 24).find("頁   2/2"), std::string::npos);
    EXPECT_NE(ProgramRun::Row(pageDown, kHeadLineRow).find("前回の読み込みがまだありません"),
              std::string::npos);
    EXPECT_EQ(ScreenTextUtf8(pageUp), ScreenTextUtf8(f11));
    // Up: the win table of the horse before, nothing of the view left.
    EXPECT_EQ(ScreenTextUtf8(run.Before(11)), ScreenTextUtf8(loaded));
  }
}

// Followed, each new reading redraws the view against the one before: the
// big bet is marked at its reading and not before, and --bell rings then.
TEST(MoneyViewKeys, ANewReadingMarksTheBigBetAndRingsTheBellWhenAsked) {
  for (const bool bell : {false, true}) {
    SCOPED_TRACE(bell ? "--bell" : "no --bell");
    ProgramRun run;
    run.commandLine.follow = true;
    run.commandLine.bell = bell;
    WriteReading(run, kBefore, 10 * kMillion);
    run.keys.Press(Key::F9).Type("\r").Press(Key::F11).Value(Key::FilesChanged);
    run.keys.Value(Key::FilesChanged).Press(Key::PageDown);
    int bellsBeforeTheRush = -1;
    run.beforeRead = [&](std::size_t read) {
      if (read == 5) {
        // The same reading written again: the view stands, with nothing new.
        WriteReading(run, kBefore, 10 * kMillion);
        bellsBeforeTheRush = run.keys.bells;
      }
      if (read == 6) WriteReading(run, kNow, 14 * kMillion);
    };
    run.Run();
    const std::string opened = ProgramRun::Row(run.Before(5), kHorse3Row);
    const std::string rush = ProgramRun::Row(run.Before(7), kHorse3Row);
    EXPECT_EQ(opened.find("大口"), std::string::npos) << opened;
    EXPECT_EQ(ProgramRun::Row(run.Before(6), kHorse3Row), opened);
    EXPECT_NE(rush.find("+300  大口"), std::string::npos) << rush;
    EXPECT_NE(ProgramRun::Row(run.Before(7), kHeadLineRow).find("前回から +400万円"),
              std::string::npos);
    EXPECT_EQ(bellsBeforeTheRush, 0);
    EXPECT_EQ(run.keys.bells, bell ? 1 : 0);
  }
}

// Every text the view draws, on both pages, with totals and without, is of
// JIS X 0208 (none of code page 932's own codes), so a Shift-JIS or EUC-JP
// terminal shows it as well as a UTF-8 one.
TEST(MoneyViewTexts, EveryCharacterIsOneEveryJapaneseCharacterSetHas) {
  ScriptedKeys keys;
  ScopedTestPresenter console(keys);
  const text::IconvConverter jis("UTF-8", "SHIFT_JIS");
  ASSERT_TRUE(jis.IsOpen());
  std::set<std::string> drawn;
  std::set<std::string> lost;
  const auto look = [&] {
    for (int row = console::kFirstContentRow; row <= console::kLastContentRow; ++row) {
      for (const console::Glyph& glyph : console::PairRow(console::ConsoleScreen(), row)) {
        if (glyph.width != 2) continue;
        const std::string bytes(reinterpret_cast<const char*>(glyph.bytes.data()), 2);
        drawn.insert(std::string(glyph.utf8));
        if (jis.Convert(bytes).value_or("?") != glyph.utf8) lost.insert(std::string(glyph.utf8));
      }
    }
  };
  for (const bool totals : {true, false}) {
    cOdds before;
    cOdds now;
    for (cOdds* race : {&before, &now}) {
      for (int i = 0; i < kHorses; ++i) {
        cOddsType1& horse = *race->horses[static_cast<std::size_t>(i)];
        horse.number = static_cast<std::int16_t>(i + 1);
        horse.win = (race == &now ? kNow : kBefore)[i];
      }
      race->horseCount = kHorses;
      cComboOdds& combo = race->trifecta.combos.emplace_back();
      combo.numbers = {1, 2, 3};
      combo.odds = race == &now ? 14.5 : 72.5;
      if (!totals) continue;
      race->totals[static_cast<std::size_t>(oddsfile::Pool::Win)] =
          (race == &now ? 14 : 10) * kMillion;
      race->totals[static_cast<std::size_t>(oddsfile::Pool::Trifecta)] =
          (race == &now ? 12 : 10) * kMillion;
    }
    now.horses[1]->win = 0.0;  // scratched
    views::MoneyReadings followed;
    views::TakeMoneyReading(followed, before);
    views::TakeMoneyReading(followed, now);
    views::MoneyReadings once;
    views::TakeMoneyReading(once, now);
    for (const views::MoneyReadings& readings : {followed, once}) {
      const views::MoneyFigures figures = views::MoneyFiguresOf(now, readings);
      for (int page = 0; page < views::kMoneyPages; ++page) {
        console::ClearScreen();
        views::ShowMoneyView(now, figures, page);
        look();
      }
    }
    for (int i = 0; i < kHorses; ++i) now.horses[static_cast<std::size_t>(i)]->win = 0.0;
    console::ClearScreen();
    views::MoneyReadings unsold;
    views::TakeMoneyReading(unsold, now);
    views::ShowMoneyView(now, views::MoneyFiguresOf(now, unsold), 0);
    look();
  }
  // The drawings reached every kind of text: the marks, both head lines,
  // the words for horses without odds and for no reading before.
  for (const char* shown : {"大", "推", "な", "取", "発", "規", "増", "ま"}) {
    EXPECT_EQ(drawn.count(shown), 1u) << shown;
  }
  EXPECT_TRUE(lost.empty()) << testing::PrintToString(lost);
}

}  // namespace
