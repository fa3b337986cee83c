#include "views/money_view.h"

#include <cstdint>
#include <initializer_list>
#include <string>

#include "tests/views/view_test_support.h"
#include "text/cp932_text.h"

using oddsfile::Pool;
using views::HorseMoney;
using views::MoneyReadings;
using views::WinMoneyOf;

namespace {

constexpr int kFirstRow = 6;
constexpr int kMarkColumn = 59;
constexpr int kPoolTotalRow = 17;  // under the second page's lists
constexpr std::int64_t kMillion = 1'000'000;

// Three readings of a race of three horses, worked by hand. The win pool
// pays back 0.8, so horse n at odds o holds 0.8 T / o:
//   first   T =  8M: 2.0, 3.2, 6.4  -> 3.2M, 2M, 1M
//   before  T = 10M: 2.0, 4.0, 8.0  -> 4M,   2M, 1M
//   now     T = 14M: 2.8, 5.6, 2.8  -> 4M,   2M, 4M
// so between the last two horse 3 takes 3M of the 4M that came in, three
// quarters of the new money against a tenth of the pool: a big bet (at
// least three times its share and at least a million yen).
struct Reading {
  std::optional<std::int64_t> total;
  double odds[3];
};
constexpr Reading kFirst{8 * kMillion, {2.0, 3.2, 6.4}};
constexpr Reading kBefore{10 * kMillion, {2.0, 4.0, 8.0}};
constexpr Reading kNow{14 * kMillion, {2.8, 5.6, 2.8}};

void Load(cOdds& race, const Reading& reading) {
  for (int i = 0; i < 3; ++i) SetHorse(race, i, i + 1, reading.odds[i], 1.1, 1.9);
  race.horseCount = 3;
  race.totals = {};
  race.totals[static_cast<std::size_t>(Pool::Win)] = reading.total;
}

// The races taken as readings one after another, as the viewer takes them.
MoneyReadings Taken(std::initializer_list<const cOdds*> races) {
  MoneyReadings kept;
  for (const cOdds* race : races) views::TakeMoneyReading(kept, *race);
  return kept;
}

// The win readings, then the race.
MoneyReadings Taken(std::initializer_list<Reading> earlier, const cOdds& race) {
  MoneyReadings kept;
  for (const Reading& reading : earlier) {
    cOdds before;
    Load(before, reading);
    views::TakeMoneyReading(kept, before);
  }
  views::TakeMoneyReading(kept, race);
  return kept;
}

// A row's text from a column on, in UTF-8, its trailing blanks taken off.
std::string RowFrom(int row, int column) {
  bool replaced = false;
  std::string text =
      text::DecodeCp932(ScreenRow(row).substr(static_cast<std::size_t>(column - 1)), replaced);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

void Show(const cOdds& race, const MoneyReadings& kept, int page) {
  views::ShowMoneyView(race, views::MoneyFiguresOf(race, kept), page);
}

class MoneyView : public ViewTest {};

TEST_F(MoneyView, WithTotalsEachHorseHasItsStakeShareAndNewMoney) {
  Load(race, kNow);
  const MoneyReadings kept = Taken({kFirst, kBefore}, race);
  const views::WinMoney win = WinMoneyOf(race, kept);
  ASSERT_EQ(win.horses.size(), 3u);
  EXPECT_EQ(win.totalYen, 14 * kMillion);
  EXPECT_EQ(win.newSinceBeforeYen, 4 * kMillion);
  struct Want {
    double stake, share, sinceBefore, sinceFirst;
    bool bigBet;
  };
  const Want wants[] = {{4e6, 0.8 / 2.8, 0.0, 0.8e6, false},
                        {2e6, 0.8 / 5.6, 0.0, 0.0, false},
                        {4e6, 0.8 / 2.8, 3e6, 3e6, true}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i + 1);
    const HorseMoney& horse = win.horses[static_cast<std::size_t>(i)];
    EXPECT_EQ(horse.number, i + 1);
    EXPECT_NEAR(*horse.stakeYen, wants[i].stake, 1.0);
    EXPECT_NEAR(horse.share, wants[i].share, 1e-9);
    EXPECT_NEAR(*horse.newSinceBeforeYen, wants[i].sinceBefore, 1.0);
    EXPECT_NEAR(*horse.newSinceFirstYen, wants[i].sinceFirst, 1.0);
    EXPECT_EQ(horse.bigBet, wants[i].bigBet);
  }

  Show(race, kept, 0);
  EXPECT_EQ(RowFrom(4, 3), "資金の流れ 単勝  売上 1400万円  前回から +400万円  金額は推定");
  EXPECT_EQ(RowFrom(kFirstRow, 3), "  1  [  2.80]        400   28.6%         +0        +80");
  EXPECT_EQ(RowFrom(kFirstRow + 1, 3), "  2  [  5.60]        200   14.3%         +0         +0");
  EXPECT_EQ(RowFrom(kFirstRow + 2, 3),
            "  3  [  2.80]        400   28.6%       +300       +300  大口");
  // The mark in light red on its grey row; none on the other rows.
  EXPECT_EQ(ScreenColors(kMarkColumn, kFirstRow + 2, 4), Colors("C8", 4));
  EXPECT_EQ(ScreenColors(kMarkColumn, kFirstRow, 4), Colors(kOnGrey, 4));
  EXPECT_NE(RowText(24).find("頁   1/2"), std::string::npos);
}

// A reading's files come one after another: odds set against the total of
// the minute before (or the other way round) would tell of millions that
// never came. The pool stands until both moved, then takes the whole step.
TEST_F(MoneyView, AReadingWhoseFilesComeOneAfterAnotherCountsOnceWhole) {
  struct Case {
    const char* what;
    Reading half;
  } cases[] = {
      {"the odds first", {kBefore.total, {2.8, 5.6, 2.8}}},
      {"the total first", {kNow.total, {2.0, 4.0, 8.0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MoneyReadings kept;
    cOdds reading;
    Load(reading, kBefore);
    views::TakeMoneyReading(kept, reading);
    Load(reading, c.half);
    EXPECT_FALSE(views::TakeMoneyReading(kept, reading)[0]);
    EXPECT_FALSE(kept.before[0]);
    Load(race, kNow);
    EXPECT_TRUE(views::TakeMoneyReading(kept, race)[0]);
    const views::WinMoney win = WinMoneyOf(race, kept);
    EXPECT_EQ(win.newSinceBeforeYen, 4 * kMillion);
    EXPECT_NEAR(*win.horses[2].newSinceBeforeYen, 3e6, 1.0);
    EXPECT_TRUE(win.horses[2].bigBet);
    EXPECT_NEAR(*win.horses[0].newSinceBeforeYen, 0.0, 1.0);
    // The next reading's odds alone: the pool stands where it was, the
    // mark with it, and nothing moved on to ring for.
    Load(reading, {kNow.total, {2.6, 5.6, 2.8}});
    EXPECT_FALSE(views::TakeMoneyReading(kept, reading)[0]);
    EXPECT_TRUE(WinMoneyOf(reading, kept).horses[2].bigBet);
  }
  // Money that leaves every odds as it was still moves the pool on, with
  // the next minute's files: a fifth more, on every horse alike.
  MoneyReadings kept;
  Load(race, kBefore);
  views::TakeMoneyReading(kept, race);
  Load(race, {12 * kMillion, {2.0, 4.0, 8.0}});
  EXPECT_FALSE(views::TakeMoneyReading(kept, race)[0]);
  race.zHeader.minute = 1;
  EXPECT_TRUE(views::TakeMoneyReading(kept, race)[0]);
  EXPECT_NEAR(*WinMoneyOf(race, kept).horses[0].newSinceBeforeYen, 0.8e6, 1.0);
}

TEST_F(MoneyView, WithoutTotalsSharesAndTheirChangesOnlyAndTheHeadLineSaysSo) {
  // Normalised over the pool: 1/2, 1/4, 1/8 of 7/8 before; 1/2, 1/4, 1/4 now.
  const Reading before{std::nullopt, {2.0, 4.0, 8.0}};
  const Reading now{std::nullopt, {2.0, 4.0, 4.0}};
  Load(race, now);
  // The same reading twice is one.
  const MoneyReadings kept = Taken({before, before}, race);
  const views::WinMoney win = WinMoneyOf(race, kept);
  EXPECT_FALSE(win.totalYen);
  EXPECT_FALSE(win.newSinceBeforeYen);
  const double sharesBefore[] = {4.0 / 7, 2.0 / 7, 1.0 / 7};
  const double sharesNow[] = {0.5, 0.25, 0.25};
  for (int i = 0; i < 3; ++i) {
    const HorseMoney& horse = win.horses[static_cast<std::size_t>(i)];
    EXPECT_FALSE(horse.stakeYen);
    EXPECT_FALSE(horse.newSinceBeforeYen);
    EXPECT_FALSE(horse.bigBet);
    EXPECT_NEAR(horse.share, sharesNow[i], 1e-9);
    EXPECT_NEAR(*horse.shareSinceBefore, sharesNow[i] - sharesBefore[i], 1e-9);
  }

  Show(race, kept, 0);
  EXPECT_EQ(RowFrom(4, 3), "資金の流れ 単勝  売上なし：比率とその変化(ポイント)のみ");
  // No stake head, and the changes in points.
  EXPECT_EQ(RowFrom(5, 3), " 馬番  単勝                 比率   前回から   初回から");
  EXPECT_EQ(RowFrom(kFirstRow, 3), "  1  [  2.00]              50.0%      -7.14      -7.14");
  EXPECT_EQ(RowFrom(kFirstRow + 2, 3), "  3  [  4.00]              25.0%     +10.71     +10.71");
}

TEST_F(MoneyView, AScratchedHorseHasNoStakeAndTheOthersKeepTheirs) {
  Load(race, kBefore);
  race.horses[1]->win = 0.0;
  Show(race, Taken({}, race), 0);
  const views::WinMoney win = WinMoneyOf(race, Taken({}, race));
  EXPECT_FALSE(win.horses[1].stakeYen);
  EXPECT_EQ(win.horses[1].share, 0.0);
  EXPECT_NEAR(*win.horses[2].stakeYen, 1e6, 1.0);
  EXPECT_EQ(RowFrom(kFirstRow + 1, 3), "  2  [ 取消 ]");
  EXPECT_EQ(RowFrom(kFirstRow + 2, 3), "  3  [  8.00]        100   10.0%");
  // Before any money every horse stands without odds.
  for (int i = 0; i < 3; ++i) race.horses[static_cast<std::size_t>(i)]->win = 0.0;
  Show(race, Taken({}, race), 0);
  EXPECT_EQ(RowFrom(kFirstRow, 3), "  1  [発売前]");
}

// Totals of a damaged file (the largest the field holds) and odds at the
// floor: every figure stays in its columns, and the view only in its area.
TEST_F(MoneyView, AbsurdTotalsKeepEveryRowInItsColumns) {
  DrawMainScreen();
  const std::string titleBar = ScreenRow(1);
  const std::string keyBar = ScreenRow(console::kScreenRows);
  cOdds before;
  Load(before, {1, {0.1, 0.1, 0.1}});
  Load(race, {999'999'999'999'999, {0.1, 900.0, 0.1}});
  Show(race, Taken({&before, &race}), 0);
  for (int row = kFirstRow; row < kFirstRow + 3; ++row) {
    EXPECT_LE(RowText(row).size(), static_cast<std::size_t>(kMarkColumn + 3)) << RowText(row);
    EXPECT_EQ(RowFrom(row, 3).substr(0, 4), "  " + std::to_string(row - kFirstRow + 1) + " ");
  }
  EXPECT_EQ(RowFrom(kFirstRow, 3).substr(13, 11), "   99999999");
  EXPECT_EQ(ScreenRow(1), titleBar);
  EXPECT_EQ(ScreenRow(console::kScreenRows), keyBar);
}

// The trifecta pays back 0.725: 1-2-3 at 72.5 in 10M holds 100,000 yen.
void AddTrifecta(cOdds& race, int a, int b, int c, double odds) {
  cComboOdds& combo = race.trifecta.combos.emplace_back();
  combo.order = static_cast<std::int16_t>(race.trifecta.combos.size());
  combo.numbers = {static_cast<std::int16_t>(a), static_cast<std::int16_t>(b),
                   static_cast<std::int16_t>(c)};
  combo.odds = odds;
}

TEST_F(MoneyView, SecondPageListsTheMostNewMoneyAndMarksTheBigBet) {
  // Before (10M): 1-2-3 100k, 2-1-3 50k, 3-2-1 1M, 3-1-2 200k.
  // Now (12M):    1-2-3 600k (+500k: a quarter of the new 2M against a
  //               hundredth of the pool, a big bet), 2-1-3 87k (+37k),
  //               3-2-1 1.2M (+200k, a tenth against a tenth), 3-1-2 less.
  cOdds before;
  Load(before, kBefore);
  before.totals[static_cast<std::size_t>(Pool::Trifecta)] = 10 * kMillion;
  AddTrifecta(before, 1, 2, 3, 72.5);
  AddTrifecta(before, 2, 1, 3, 145.0);
  AddTrifecta(before, 3, 2, 1, 7.25);
  AddTrifecta(before, 3, 1, 2, 36.25);
  Load(race, kNow);
  race.totals[static_cast<std::size_t>(Pool::Trifecta)] = 12 * kMillion;
  AddTrifecta(race, 1, 2, 3, 14.5);
  AddTrifecta(race, 2, 1, 3, 100.0);
  AddTrifecta(race, 3, 2, 1, 7.25);
  AddTrifecta(race, 3, 1, 2, 87.0);
  const MoneyReadings kept = Taken({&before, &race});

  const views::PoolNewMoney top = views::TopNewMoneyOf(Pool::Trifecta, kept);
  EXPECT_EQ(top.newMoneyYen, 2 * kMillion);
  ASSERT_EQ(top.top.size(), 3u);  // 3-1-2 lost money: not listed
  const std::array<std::int16_t, 3> order[] = {{1, 2, 3}, {3, 2, 1}, {2, 1, 3}};
  const bool big[] = {true, false, false};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(top.top[i].numbers, order[i]) << i;
    EXPECT_EQ(top.top[i].bigBet, big[i]) << i;
  }
  EXPECT_TRUE(views::MoneyFiguresOf(race, kept).bigBet);

  Show(race, kept, 1);
  EXPECT_EQ(RowFrom(5, 55), "3連単     新規万円");
  EXPECT_EQ(RowFrom(kFirstRow, 54), "  1- 2- 3       +50  大口");
  EXPECT_EQ(RowFrom(kFirstRow + 1, 54), "  3- 2- 1       +20");
  EXPECT_EQ(RowFrom(kFirstRow + 2, 54), "  2- 1- 3        +4");
  EXPECT_EQ(RowFrom(kPoolTotalRow, 55), "売上     1200万円");
  EXPECT_NE(RowText(24).find("頁   2/2"), std::string::npos);
}

TEST_F(MoneyView, SecondPageKeepsTenAndABigBetBeyondThemStillCounts) {
  // From 10M to 40M (29M paid back): twelve triples holding 100k each gain
  // 200k and 10k a number more, a tiny share of the new 30M; 2-1-3 goes from
  // 1k to 151k, less than any of them but fifty times its share of the pool
  // before: a big bet the list does not show, which the bell must still hear.
  cOdds before;
  before.totals[static_cast<std::size_t>(Pool::Trifecta)] = 10 * kMillion;
  race.totals[static_cast<std::size_t>(Pool::Trifecta)] = 40 * kMillion;
  for (int c = 3; c <= 14; ++c) {
    AddTrifecta(before, 1, 2, c, 72.5);
    AddTrifecta(race, 1, 2, c, 29e6 / (300'000.0 + 10'000.0 * c));
  }
  AddTrifecta(before, 2, 1, 3, 7250.0);
  AddTrifecta(race, 2, 1, 3, 29e6 / 151'000.0);
  const views::MoneyFigures figures = views::MoneyFiguresOf(race, Taken({&before, &race}));
  const views::PoolNewMoney& top = figures.pools[2];
  ASSERT_EQ(top.top.size(), views::kTopNewMoneyShown);
  for (std::size_t i = 0; i < top.top.size(); ++i) {
    EXPECT_EQ(top.top[i].numbers[2], 14 - static_cast<int>(i));
    EXPECT_FALSE(top.top[i].bigBet) << i;
  }
  EXPECT_TRUE(top.bigBet);
  EXPECT_TRUE(figures.bigBet);
  // The pools the race has no file of take no column.
  EXPECT_FALSE(figures.poolShown[0]);
  EXPECT_FALSE(figures.poolShown[1]);
  EXPECT_TRUE(figures.poolShown[2]);
}

TEST_F(MoneyView, SecondPageSaysWhenThereIsNoReadingBefore) {
  AddTrifecta(race, 1, 2, 3, 72.5);
  Show(race, Taken({&race}), 1);
  EXPECT_EQ(RowFrom(4, 3), "資金の流れ 前回の読み込みがまだありません");
  EXPECT_EQ(RowFrom(5, 55), "3連単     比率増");
  EXPECT_EQ(RowText(kFirstRow), "");
  EXPECT_EQ(RowText(5).find("馬単"), std::string::npos);
}

}  // namespace
