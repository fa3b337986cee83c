/*
 * Turns a race's odds and totals into one reading per pool, keeps the first, the previous and the
 * current reading of each, and shows estimated stakes and new money from them. TakeMoneyReading
 * has to run before MoneyFiguresOf, which works from the kept readings; ShowMoneyView then draws
 * the finished figures without computing any. Readings, times and flags share one index, a pool's
 * place in kMoneyPools, and combinations are matched between readings by an integer key made of
 * their numbers.
 */
#include "views/money_view.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <unordered_map>

#include "console/pc_colors.h"
#include "text/fixed_text.h"
#include "views/marked_row.h"
#include "views/pool_views.h"
#include "views/view_support.h"

using text::FixedText;
using text::ToSjis;

namespace views {

namespace {

constexpr double kYenPerMan = 10000.0;  // amounts show in 万円
constexpr double kPercent = 100.0;
// A combination's key: its numbers as the digits of base 100.
constexpr int kKeyBase = 100;

// The big bet's mark stands out on the grey and the black rows alike.
constexpr std::int16_t kBigBetColor = console::PcColor::LightRed;

constexpr auto kTitle = ToSjis("資金の流れ");
constexpr auto kTotalLabel = ToSjis("売上");
constexpr auto kNewLabel = ToSjis("前回から");
constexpr auto kManYen = ToSjis("万円");
constexpr auto kEstimate = ToSjis("金額は推定");
constexpr auto kNoTotals = ToSjis("売上なし：比率とその変化(ポイント)のみ");
constexpr auto kWinHead = ToSjis("単勝");
constexpr auto kStakeHead = ToSjis("推定万円");
constexpr auto kShareHead = ToSjis("比率");
constexpr auto kSinceBeforeHead = ToSjis("前回から");
constexpr auto kSinceFirstHead = ToSjis("初回から");
constexpr auto kBigBet = ToSjis("大口");
constexpr auto kScratched = ToSjis("取消");
constexpr auto kNoVotes = ToSjis("発売前");
constexpr auto kNoReadingBefore = ToSjis("前回の読み込みがまだありません");
constexpr auto kTopTitle = ToSjis("前回からの新規資金 上位10");
constexpr auto kNewMoneyHead = ToSjis("新規万円");
constexpr auto kNewShareHead = ToSjis("比率増");
constexpr auto kKeys = ToSjis("{F11}:資金  {PgUp}{PgDn}:頁  {F5}:単勝");
constexpr auto kPageMark = ToSjis("頁");

// Rows as the pool views have them: the head line, the column heads, then
// the list; the keys on the last content row.
constexpr int kHeadLineRow = 4;
constexpr int kHeadRow = 5;
constexpr int kFirstRow = 6;
constexpr int kKeyRow = console::kLastContentRow;
constexpr int kPageColumn = 68;

// The first page's columns: " %2d  [odds]  stake  share  before  first  mark".
constexpr int kHorseColumn = 3;
// These columns must agree with the pieces ShowWinPage joins: six characters up to the bracket,
// then three for "]  " after the odds. They come to 9, 18, 29, 37, 48 and 59; a width changed here
// needs the same change in the row's formats.
constexpr int kWinColumn = kHorseColumn + 6;
constexpr int kOddsWidth = 6;
constexpr int kStakeColumn = kWinColumn + kOddsWidth + 3;
constexpr int kAmountWidth = 9;
constexpr int kShareColumn = kStakeColumn + kAmountWidth + 2;
constexpr int kShareWidth = 6;
constexpr int kSinceBeforeColumn = kShareColumn + kShareWidth + 2;
constexpr int kSinceFirstColumn = kSinceBeforeColumn + kAmountWidth + 2;
constexpr int kMarkColumn = kSinceFirstColumn + kAmountWidth + 2;

// The second page: three lists side by side.
constexpr std::array<int, 3> kListColumns = {2, 28, 54};
constexpr int kComboWidth = 9;  // " %2d-%2d-%2d"
constexpr int kNewColumnOffset = kComboWidth + 1;
constexpr int kListMarkOffset = kNewColumnOffset + kAmountWidth + 2;
// Leaves one empty row below a full list; the pool's new money goes on the row after this one.
constexpr int kPoolTotalRow = kFirstRow + static_cast<int>(kTopNewMoneyShown) + 1;

// The pool must be one of kMoneyPools. Any other gets place 0, which is the place of the first
// pool listed there.
std::size_t PlaceOf(oddsfile::Pool pool) {
  for (std::size_t i = 0; i < kMoneyPools.size(); ++i) {
    if (kMoneyPools[i] == pool) return i;
  }
  return 0;
}

// Win odds come from the horses and other pools from their own tables. A pool that is not loaded
// gives a reading without combinations, though its total is still filled in.
money::PoolReading ReadingOfPool(const cOdds& race, oddsfile::Pool pool) {
  money::PoolReading reading;
  reading.pool = pool;
  reading.totalYen = race.totals[static_cast<std::size_t>(pool)];
  if (pool == oddsfile::Pool::Win) {
    // The count is held to the slots there are, so a damaged one cannot index past the horses.
    // Slots without a horse number are skipped below.
    const int rows = std::clamp<int>(race.horseCount, 0, kHorseSlots);
    for (int i = 0; i < rows; ++i) {
      const cOddsType1& horse = *race.horses[static_cast<std::size_t>(i)];
      if (horse.number <= 0) continue;
      reading.combinations.push_back({MoneyKeyOf({horse.number, 0, 0}), horse.win});
    }
    return reading;
  }
  const cPoolOdds* odds = PoolOddsOf(race, pool);
  if (odds == nullptr) return reading;
  reading.combinations.reserve(odds->combos.size());
  for (const cComboOdds& combo : odds->combos) {
    // A combination without odds stays in the reading at 0.0 instead of being left out, so two
    // readings of the same table still line up entry by entry in SameOdds.
    reading.combinations.push_back({MoneyKeyOf(combo.numbers),
                                    HasComboOdds(combo) ? combo.odds : 0.0,
                                    combo.status == oddsfile::OddsStatus::AtLeast});
  }
  return reading;
}

// Rounded to whole 万円 the way a reader expects: no "-0"; and kept within
// what a field shows, so that damaged totals cannot push a row past its
// columns (no pool comes near: it is a trillion yen).
double ManYen(double yen) {
  constexpr double kLargestMan = 99'999'999.0;
  const double man = std::clamp(std::round(yen / kYenPerMan), -kLargestMan, kLargestMan);
  // A change of -4,000 yen rounds to -0.0, which equals 0.0 and so returns as plain zero. NaN
  // passes through the clamp, as its comparisons are false, and is caught here. The limit has
  // eight digits, which with a sign just fill kAmountWidth.
  return man == 0.0 || std::isnan(man) ? 0.0 : man;
}

// An amount or a change in its field: 万円 without decimals, share points
// with two.
void AddAmount(FixedText<32>& text, std::optional<double> yen, std::optional<double> share,
               bool signedValue) {
  // Yen goes before share when both are given. signedValue affects yen alone: a share here is a
  // change and carries its sign regardless, so 0.0123 shows as "+1.23". With neither, blanks of
  // the same width keep the later columns in place.
  if (yen) {
    text.Format(signedValue ? "%+*.0f" : "%*.0f", kAmountWidth, ManYen(*yen));
  } else if (share) {
    text.Format("%+*.2f", kAmountWidth, *share * kPercent);
  } else {
    text.Format("%*s", kAmountWidth, "");
  }
}

void WriteKeys(int page, int pages) {
  Write(1, kKeyRow, kKeys.view(), kBlack);
  FixedText<32> where;
  where.Append(kPageMark.view());
  FixedText<16> numbers;
  // Pages count from 0 inside and from 1 on the screen, so page 0 of 2 reads "1/2".
  numbers.Format(" %3d/%-3d", page + 1, pages);
  where.Append(numbers.view());
  if (pages > 1) Write(kPageColumn, kKeyRow, where.view(), kBlack);
}

void WriteHeadLine(std::optional<std::int64_t> total, std::optional<std::int64_t> newMoney,
                   std::string_view pool) {
  FixedText<128> line;
  line.Append(kTitle.view());
  line.Append(" ");
  line.Append(pool);
  line.Append("  ");
  // New money is shown just where there is a total as well. Without one the line says that ratios
  // alone are given, and newMoney is ignored.
  if (total) {
    FixedText<64> amounts;
    amounts.Format(" %.0f", ManYen(static_cast<double>(*total)));
    line.Append(kTotalLabel.view());
    line.Append(amounts.view());
    line.Append(kManYen.view());
    if (newMoney) {
      amounts.Format(" %+.0f", ManYen(static_cast<double>(*newMoney)));
      line.Append("  ");
      line.Append(kNewLabel.view());
      line.Append(amounts.view());
      line.Append(kManYen.view());
    }
    line.Append("  ");
    line.Append(kEstimate.view());
  } else {
    line.Append(kNoTotals.view());
  }
  Write(kHorseColumn, kHeadLineRow, line.view(), kBlack);
}

// Goes over the blanks a row leaves at its end, so it must be called after the row is written.
void WriteBigBetMark(int column, int row, std::int16_t background) {
  console::PrintAt(static_cast<std::int16_t>(column), static_cast<std::int16_t>(row),
                   kBigBet.view(), kBigBetColor, background);
}

void ShowWinPage(const WinMoney& win) {
  WriteHeadLine(win.totalYen, win.newSinceBeforeYen, PoolLabel(oddsfile::Pool::Win));
  Write(kHorseColumn + 1, kHeadRow, kHorseHead.view(), kBlack);
  Write(kWinColumn + 1, kHeadRow, kWinHead.view(), kBlack);
  if (win.totalYen) Write(kStakeColumn + 1, kHeadRow, kStakeHead.view(), kBlack);
  Write(kShareColumn + 2, kHeadRow, kShareHead.view(), kBlack);
  Write(kSinceBeforeColumn + 1, kHeadRow, kSinceBeforeHead.view(), kBlack);
  Write(kSinceFirstColumn + 1, kHeadRow, kSinceFirstHead.view(), kBlack);

  // Tells two reasons for missing odds apart: if some horse has odds, one without them is shown as
  // scratched; if none has, the pool counts as not yet on sale.
  const bool anyOdds = std::any_of(win.horses.begin(), win.horses.end(),
                                   [](const HorseMoney& horse) { return horse.winOdds > 0.0; });
  int counter = 0;
  for (const HorseMoney& horse : win.horses) {
    FixedText<16> number;
    number.Format(" %2d  [", horse.number);
    MarkedRow row;
    row.Add(number.view());
    if (horse.winOdds > 0.0) {
      row.AddValue("%6.2f", horse.winOdds, horse.winMove);
    } else {
      AddCentred(row, anyOdds ? kScratched.view() : kNoVotes.view(), kOddsWidth);
    }
    row.Add("]  ");
    FixedText<32> field;
    // Without odds the stake and share stay blank, even if the kept reading has figures for the
    // horse. The two change columns further on do not depend on the odds.
    AddAmount(field, horse.winOdds > 0.0 ? horse.stakeYen : std::nullopt, std::nullopt, false);
    row.Add(field.view());
    row.Add("  ");
    if (horse.winOdds > 0.0) {
      // Five characters and the percent sign make up kShareWidth, so a share of 0.1234 gives "
      // 12.3%" and the blank field below is equally wide.
      field.Format("%5.1f%%", horse.share * kPercent);
    } else {
      field.Format("%*s", kShareWidth, "");
    }
    row.Add(field.view());
    row.Add("  ");
    AddAmount(field, horse.newSinceBeforeYen, horse.shareSinceBefore, true);
    row.Add(field.view());
    row.Add("  ");
    AddAmount(field, horse.newSinceFirstYen, horse.shareSinceFirst, true);
    row.Add(field.view());
    // Blank cells in the row's background, the last four of which take the big bet's mark.
    row.Add("      ");
    const std::int16_t background = RowBackground(counter);
    const int screenRow = kFirstRow + counter;
    row.Write(kHorseColumn, screenRow, background);
    if (horse.bigBet) WriteBigBetMark(kMarkColumn, screenRow, background);
    ++counter;
  }
}

void ShowCombinationPage(const MoneyFigures& figures) {
  FixedText<64> title;
  title.Append(kTitle.view());
  title.Append(" ");
  // readingBefore is set once one of the listed pools has an earlier reading, so a pool may still
  // have an empty list under the top-ten title.
  title.Append(figures.readingBefore ? kTopTitle.view() : kNoReadingBefore.view());
  Write(kHorseColumn, kHeadLineRow, title.view(), kBlack);
  for (std::size_t p = 0; p < kTopNewMoneyPools.size(); ++p) {
    // A pool that is not shown leaves its column empty; the others keep their places because the
    // column follows p.
    if (!figures.poolShown[p]) continue;
    const int column = kListColumns[p];
    const PoolNewMoney& pool = figures.pools[p];
    Write(column + 1, kHeadRow, PoolLabel(pool.pool), kBlack);
    Write(column + kNewColumnOffset + 1, kHeadRow,
          pool.totalYen ? kNewMoneyHead.view() : kNewShareHead.view(), kBlack);
    int counter = 0;
    for (const ComboMoney& combo : pool.top) {
      FixedText<32> text;
      // Pairs are padded to the ten characters of a triple, so that the amounts start at
      // kNewColumnOffset in both kinds of list.
      if (oddsfile::InfoOf(pool.pool).numbers == 3) {
        text.Format(" %2d-%2d-%2d ", combo.numbers[0], combo.numbers[1], combo.numbers[2]);
      } else {
        text.Format(" %2d-%2d    ", combo.numbers[0], combo.numbers[1]);
      }
      FixedText<32> amount;
      AddAmount(amount, combo.newYen, combo.shareChange, true);
      text.Append(amount.view());
      text.Append("      ");
      const std::int16_t background = RowBackground(counter);
      const int row = kFirstRow + counter;
      Write(column, row, text.view(), background);
      if (combo.bigBet) WriteBigBetMark(column + kListMarkOffset, row, background);
      ++counter;
    }
    if (pool.totalYen) {
      FixedText<64> line;
      line.Format("%9.0f", ManYen(static_cast<double>(*pool.totalYen)));
      FixedText<64> text;
      text.Append(kTotalLabel.view());
      text.Append(line.view());
      text.Append(kManYen.view());
      Write(column + 1, kPoolTotalRow, text.view(), kBlack);
      if (pool.newMoneyYen) {
        line.Format("%+9.0f", ManYen(static_cast<double>(*pool.newMoneyYen)));
        // The buffer still holds the total's line, and Append would add to it.
        text.Clear();
        text.Append(kNewLabel.view());
        text.Append(line.view());
        text.Append(kManYen.view());
        Write(column + 1, kPoolTotalRow + 1, text.view(), kBlack);
      }
    }
  }
}

// Whether two readings of a pool price its combinations alike.
bool SameOdds(const money::PoolReading& a, const money::PoolReading& b) {
  // Compares in stored order and includes the lengths, so an added, missing or reordered
  // combination counts as a difference. Odds are compared exactly, without a tolerance.
  return std::equal(a.combinations.begin(), a.combinations.end(), b.combinations.begin(),
                    b.combinations.end(),
                    [](const money::PricedCombination& x, const money::PricedCombination& y) {
                      return x.key == y.key && x.odds == y.odds && x.atLeast == y.atLeast;
                    });
}

// A header's date and time as one number that grows with them.
int TakenAt(const oddsfile::OddsFileHeaderFields& header) {
  constexpr int kDaysAMonth = 31;
  constexpr int kHoursADay = 24;
  constexpr int kMinutesAnHour = 60;
  // Counting 31 days to a month keeps dates apart: January 31 gives day 62 and February 1 gives
  // 63. March 5, 14:30 comes to ((3 * 31 + 5) * 24 + 14) * 60 + 30 = 141990. The year is not part
  // of it, and MovedOn tests the result for equality alone.
  return ((header.month * kDaysAMonth + header.day) * kHoursADay + header.hour) * kMinutesAnHour +
         header.minute;
}

// Decides whether a fresh reading replaces the current one. Equal odds taken at the same time
// never do. Otherwise a changed total decides, and different odds under an unchanged total are not
// enough.
bool MovedOn(const money::PoolReading& now, int nowTakenAt, const money::PoolReading& fresh,
             int freshTakenAt) {
  if (SameOdds(now, fresh) && nowTakenAt == freshTakenAt) return false;
  // Without a total on either side the odds alone tell.
  if (!now.totalYen && !fresh.totalYen) return true;
  // These are optionals, so a total present on one side and absent on the other also counts as a
  // change.
  return now.totalYen != fresh.totalYen;
}

}  // namespace

int MoneyKeyOf(const std::array<std::int16_t, 3>& numbers) {
  // Numbers must lie between 0 and 99 to keep their digits apart: 3-7-12 becomes 30712, and horse
  // 5 alone becomes 50000. Keys then sort in the order of the numbers, which the tie-break in
  // TopNewMoneyOf uses.
  return (numbers[0] * kKeyBase + numbers[1]) * kKeyBase + numbers[2];
}

std::array<std::int16_t, 3> NumbersOfMoneyKey(int key) {
  // Undoes MoneyKeyOf: 30712 / 10000 is 3, 30712 / 100 % 100 is 7, and 30712 % 100 is 12.
  return {static_cast<std::int16_t>(key / (kKeyBase * kKeyBase)),
          static_cast<std::int16_t>(key / kKeyBase % kKeyBase),
          static_cast<std::int16_t>(key % kKeyBase)};
}

MoneyReading MoneyReadingOf(const cOdds& race) {
  MoneyReading reading;
  for (std::size_t i = 0; i < kMoneyPools.size(); ++i) {
    reading.pools[i] = ReadingOfPool(race, kMoneyPools[i]);
    const cPoolOdds* pool = PoolOddsOf(race, kMoneyPools[i]);
    // Where PoolOddsOf finds no table for the pool, the race's own header gives the time.
    reading.takenAt[i] = TakenAt(pool != nullptr ? pool->header : race.zHeader);
  }
  return reading;
}

// Shifts each pool on its own, so one pool can move while another keeps its readings. After
// readings A, B and C that all moved, first is A, before is B and now is C. The result flags the
// pools that shifted in this call.
MoneyPoolsMoved TakeMoneyReading(MoneyReadings& kept, const cOdds& race) {
  MoneyReading reading = MoneyReadingOf(race);
  MoneyPoolsMoved moved{};
  for (std::size_t i = 0; i < kMoneyPools.size(); ++i) {
    money::PoolReading& fresh = reading.pools[i];
    std::optional<money::PoolReading>& now = kept.now[i];
    // A pool's very first reading has nothing to be compared with: it becomes the current one and
    // is not reported as moved. First and before stay empty until a second reading moves on.
    if (!now) {
      now = std::move(fresh);
      kept.nowTakenAt[i] = reading.takenAt[i];
      continue;
    }
    // A reading that has not moved on is dropped whole, with its time, so the next one is again
    // compared with the reading kept here.
    if (!MovedOn(*now, kept.nowTakenAt[i], fresh, reading.takenAt[i])) continue;
    // The copy must be taken before the next line moves the reading out of now. It happens once,
    // after which first stays as it is.
    if (!kept.first[i]) kept.first[i] = *now;
    kept.before[i] = std::move(now);
    now = std::move(fresh);
    kept.nowTakenAt[i] = reading.takenAt[i];
    moved[i] = true;
  }
  return moved;
}

WinMoney WinMoneyOf(const cOdds& race, const MoneyReadings& kept) {
  const std::size_t win = PlaceOf(oddsfile::Pool::Win);
  WinMoney result;
  // Gathers each horse's figures by key from up to three sources: stakes of the current reading,
  // the flow since the one before, and the flow since the first. The race's own list then sets
  // which horses appear and in what order.
  std::unordered_map<int, HorseMoney> byKey;
  if (const std::optional<money::PoolReading>& now = kept.now[win]) {
    result.totalYen = now->totalYen;
    const money::PoolStakes stakes = money::StakesOf(*now);
    for (const money::Stake& stake : stakes.stakes) {
      HorseMoney& horse = byKey[stake.key];
      horse.share = stake.share;
      horse.stakeYen = stake.yen;
    }
    if (kept.before[win]) {
      const money::PoolFlow flow = money::FlowBetween(*kept.before[win], *now);
      result.newSinceBeforeYen = flow.newMoneyYen;
      for (const money::NewMoney& change : flow.combinations) {
        HorseMoney& horse = byKey[change.key];
        horse.newSinceBeforeYen = change.yen;
        horse.shareSinceBefore = change.shareAfter - change.shareBefore;
        horse.bigBet = change.bigBet;
      }
    }
    // This comparison fills the since-first column alone; the big-bet mark and the pool's new
    // money come from the flow since the reading before.
    if (kept.first[win]) {
      const money::PoolFlow flow = money::FlowBetween(*kept.first[win], *now);
      for (const money::NewMoney& change : flow.combinations) {
        HorseMoney& horse = byKey[change.key];
        horse.newSinceFirstYen = change.yen;
        horse.shareSinceFirst = change.shareAfter - change.shareBefore;
      }
    }
  }

  const int rows = std::clamp<int>(race.horseCount, 0, kHorseSlots);
  for (int i = 0; i < rows; ++i) {
    const cOddsType1& horse = *race.horses[static_cast<std::size_t>(i)];
    if (horse.number <= 0) continue;
    HorseMoney row;
    // A horse without an entry still gets a row, with its money figures at their defaults.
    if (const auto found = byKey.find(MoneyKeyOf({horse.number, 0, 0})); found != byKey.end()) {
      row = found->second;
    }
    // Set after the copy above, which overwrites the whole row. Odds and their move come from the
    // race itself, whereas stake and share come from the kept reading, which can be older if the
    // latest one was dropped.
    row.number = horse.number;
    row.winOdds = horse.win > 0.0 ? horse.win : 0.0;
    row.winMove = horse.winMove;
    result.horses.push_back(row);
  }
  return result;
}

// Fills the result as far as the readings allow: the pool's name alone without a reading, its
// total with one, and new money and the list once there is an earlier reading to compare with.
PoolNewMoney TopNewMoneyOf(oddsfile::Pool pool, const MoneyReadings& kept) {
  const std::size_t place = PlaceOf(pool);
  PoolNewMoney result;
  result.pool = pool;
  const std::optional<money::PoolReading>& now = kept.now[place];
  if (!now) return result;
  result.totalYen = now->totalYen;
  if (!kept.before[place]) return result;
  const money::PoolFlow flow = money::FlowBetween(*kept.before[place], *now);
  result.newMoneyYen = flow.newMoneyYen;
  std::vector<ComboMoney> gained;
  for (const money::NewMoney& change : flow.combinations) {
    ComboMoney combo;
    combo.numbers = NumbersOfMoneyKey(change.key);
    combo.newYen = change.yen;
    combo.shareChange = change.shareAfter - change.shareBefore;
    combo.bigBet = change.bigBet;
    // Taken before the filter and the cut below, so the pool's flag can come from a combination
    // that does not make the list.
    result.bigBet = result.bigBet || change.bigBet;
    // Judged in yen where yen is known, otherwise by the change in share. A change of exactly zero
    // is no gain.
    const bool gain = combo.newYen ? *combo.newYen > 0.0 : combo.shareChange > 0.0;
    if (gain) gained.push_back(combo);
  }
  // The most first; equal ones by their numbers.
  const auto amount = [](const ComboMoney& combo) {
    return combo.newYen ? *combo.newYen : combo.shareChange;
  };
  // Keeps the sort's middle position within the vector when fewer combinations gained than the
  // list can show.
  const std::size_t shown = std::min(gained.size(), kTopNewMoneyShown);
  std::partial_sort(gained.begin(), gained.begin() + static_cast<std::ptrdiff_t>(shown),
                    gained.end(), [&](const ComboMoney& a, const ComboMoney& b) {
                      if (amount(a) != amount(b)) return amount(a) > amount(b);
                      return MoneyKeyOf(a.numbers) < MoneyKeyOf(b.numbers);
                    });
  // Beyond this point the partial sort leaves the entries in no set order, so they are cut off
  // before the list is handed over.
  gained.resize(shown);
  result.top = std::move(gained);
  return result;
}

// Uses two indexes: poolShown and pools follow the order of kTopNewMoneyPools, while bigBets
// follows kMoneyPools and so needs PlaceOf. Mixing them would put a flag on the wrong pool.
MoneyFigures MoneyFiguresOf(const cOdds& race, const MoneyReadings& kept) {
  MoneyFigures figures;
  figures.win = WinMoneyOf(race, kept);
  figures.bigBets[PlaceOf(oddsfile::Pool::Win)] =
      std::any_of(figures.win.horses.begin(), figures.win.horses.end(),
                  [](const HorseMoney& horse) { return horse.bigBet; });
  for (std::size_t p = 0; p < kTopNewMoneyPools.size(); ++p) {
    const oddsfile::Pool pool = kTopNewMoneyPools[p];
    const std::size_t place = PlaceOf(pool);
    // A loaded pool without combinations is treated like one never read, and its column stays
    // empty.
    figures.poolShown[p] = kept.now[place] && !kept.now[place]->combinations.empty();
    figures.readingBefore = figures.readingBefore || kept.before[place].has_value();
    figures.pools[p] = TopNewMoneyOf(pool, kept);
    figures.bigBets[place] = figures.pools[p].bigBet;
  }
  figures.bigBet =
      std::find(figures.bigBets.begin(), figures.bigBets.end(), true) != figures.bigBets.end();
  return figures;
}

void ShowMoneyView(const cOdds& race, const MoneyFigures& figures, int page) {
  WriteRaceHeading(race.zHeadline.view(), race.zRaceName.view());
  // A page out of range shows the nearest one, so -1 gives the first page; the key line gets the
  // corrected number too.
  const int shown = std::clamp(page, 0, kMoneyPages - 1);
  if (shown == 0) {
    ShowWinPage(figures.win);
  } else {
    ShowCombinationPage(figures);
  }
  WriteKeys(shown, kMoneyPages);
}

}  // namespace views
