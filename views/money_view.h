#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "money/pool_money.h"
#include "odds/odds.h"
#include "oddsfile/pool_table.h"

// The money view (F11): where the money in the win pool stands and where the
// new money went since the reading before and since the first one seen; on
// its second page the combinations of exacta, trio and trifecta that took the
// most new money.
namespace views {

// The pools the view follows, in the order a reading keeps them: win on the
// first page, the other three side by side on the second.
inline constexpr std::array kMoneyPools = {oddsfile::Pool::Win, oddsfile::Pool::Exacta,
                                           oddsfile::Pool::Trio, oddsfile::Pool::Trifecta};
inline constexpr int kMoneyPages = 2;
// The second page's list of each pool.
inline constexpr std::size_t kTopNewMoneyShown = 10;

// One reading of the race's money: each followed pool's odds and total as the
// arithmetic takes them. A combination's key is its numbers (see
// MoneyKeyOf), so that it stays the same from one reading to the next.
struct MoneyReading {
  std::array<money::PoolReading, kMoneyPools.size()> pools;
  // When each pool's odds were taken, from its file's header (its date and
  // time as one number): odds may stand still while the money grows.
  std::array<int, kMoneyPools.size()> takenAt{};
};
MoneyReading MoneyReadingOf(const cOdds& race);

int MoneyKeyOf(const std::array<std::int16_t, 3>& numbers);
std::array<std::int16_t, 3> NumbersOfMoneyKey(int key);

// What the viewer keeps of the loaded race's money, pool by pool (in
// kMoneyPools' order): the reading it stands at now, the one before it and
// the first seen (neither of those before a second).
struct MoneyReadings {
  using Pools = std::array<std::optional<money::PoolReading>, kMoneyPools.size()>;
  Pools first;
  Pools before;
  Pools now;
  std::array<int, kMoneyPools.size()> nowTakenAt{};
};

// Takes a new reading of the race. A pool moves on to it only once both its
// odds (or the time they were taken) and its total have changed since the
// reading it stands at (those alone where it has no total): a reading's
// files come one after another, and odds set against a total of another
// minute would tell of money that never came. Which pools moved on; at the
// first reading, none.
using MoneyPoolsMoved = std::array<bool, kMoneyPools.size()>;
MoneyPoolsMoved TakeMoneyReading(MoneyReadings& kept, const cOdds& race);

// One horse's row of the first page. Amounts are in yen, shares 0 to 1.
struct HorseMoney {
  int number = 0;
  double winOdds = 0.0;  // 0: none (scratched, or no money yet)
  OddsMove winMove = OddsMove::Same;
  double share = 0.0;
  std::optional<double> stakeYen;
  // With both readings' totals the new money in yen; the shares' change
  // always, where the earlier reading was kept.
  std::optional<double> newSinceBeforeYen;
  std::optional<double> newSinceFirstYen;
  std::optional<double> shareSinceBefore;
  std::optional<double> shareSinceFirst;
  bool bigBet = false;
};

struct WinMoney {
  // The reading shown has the win pool's total: the view shows yen, else
  // shares only and says so.
  std::optional<std::int64_t> totalYen;
  std::optional<std::int64_t> newSinceBeforeYen;
  // In the race's reading order, every horse of the table.
  std::vector<HorseMoney> horses;
};
// The win pool's figures where `kept` stands, the odds shown the race's.
WinMoney WinMoneyOf(const cOdds& race, const MoneyReadings& kept);

// One line of the second page: a combination and the new money on it since
// the reading before (in yen with totals; its share's change always).
struct ComboMoney {
  std::array<std::int16_t, 3> numbers{};
  std::optional<double> newYen;
  double shareChange = 0.0;
  bool bigBet = false;
};
struct PoolNewMoney {
  oddsfile::Pool pool = oddsfile::Pool::Exacta;
  std::optional<std::int64_t> totalYen;
  std::optional<std::int64_t> newMoneyYen;
  // The most new money first (by the share's gain without totals); only
  // those that gained, at most kTopNewMoneyShown.
  std::vector<ComboMoney> top;
  // Whether any of the pool's combinations took a big bet, listed or not.
  bool bigBet = false;
};
PoolNewMoney TopNewMoneyOf(oddsfile::Pool pool, const MoneyReadings& kept);

// The second page's pools, in its order.
inline constexpr std::array kTopNewMoneyPools = {oddsfile::Pool::Exacta, oddsfile::Pool::Trio,
                                                 oddsfile::Pool::Trifecta};

// Everything the view shows of one reading, worked out once when it comes
// so that the view's keys only draw.
struct MoneyFigures {
  WinMoney win;
  std::array<PoolNewMoney, kTopNewMoneyPools.size()> pools;
  // The race has a file of the pool: a pool without one takes no column.
  std::array<bool, kTopNewMoneyPools.size()> poolShown{};
  bool readingBefore = false;
  // Each followed pool's big bets since the reading before it (in
  // kMoneyPools' order), and whether there is one in any.
  std::array<bool, kMoneyPools.size()> bigBets{};
  bool bigBet = false;
};
MoneyFigures MoneyFiguresOf(const cOdds& race, const MoneyReadings& kept);

// Draws a page of the view (0 or 1, kept within) into the cleared content
// area.
void ShowMoneyView(const cOdds& race, const MoneyFigures& figures, int page);

}  // namespace views
