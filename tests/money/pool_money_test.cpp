// The money behind the odds, against values worked by hand: a win pool of
// three horses whose true stakes are 500,000, 300,000 and 200,000 yen of a
// million (80 % paid back: odds 1.6, 2.6 after rounding down, 4.0).

#include "money/pool_money.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace {

using money::PoolReading;
using money::PricedCombination;
using oddsfile::Pool;

constexpr double kCloseYen = 0.01;
constexpr double kCloseShare = 1e-9;

PoolReading Reading(Pool pool, std::optional<std::int64_t> total,
                    std::vector<PricedCombination> combinations) {
  PoolReading reading;
  reading.pool = pool;
  reading.totalYen = total;
  reading.combinations = std::move(combinations);
  return reading;
}

PoolReading ThreeHorses(std::optional<std::int64_t> total) {
  return Reading(Pool::Win, total, {{1, 1.6}, {2, 2.6}, {3, 4.0}});
}

TEST(MoneyStakes, OfAPoolWithItsTotalAndTheRoundingBound) {
  const money::PoolStakes stakes = money::StakesOf(ThreeHorses(1'000'000));
  EXPECT_FALSE(stakes.normalised);
  struct Case {
    int key;
    double trueYen;
    double share;   // R/o
    double yen;     // T*R/o
    double lowYen;  // T*R/(o+0.1)
  };
  const Case cases[] = {
      {1, 500'000, 0.5, 500'000, 470'588.24},
      // 800,000/300,000 = 2.67 is shown as 2.6: the estimate runs over.
      {2, 300'000, 0.8 / 2.6, 307'692.31, 296'296.30},
      {3, 200'000, 0.2, 200'000, 195'121.95},
  };
  ASSERT_EQ(stakes.stakes.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const money::Stake& stake = stakes.stakes[i];
    SCOPED_TRACE(c.key);
    EXPECT_EQ(stake.key, c.key);
    EXPECT_NEAR(stake.share, c.share, kCloseShare);
    ASSERT_TRUE(stake.yen && stake.lowYen && stake.highYen && stake.boundYen);
    EXPECT_NEAR(*stake.yen, c.yen, kCloseYen);
    EXPECT_NEAR(*stake.lowYen, c.lowYen, kCloseYen);
    // Rounding down only ever makes the odds shorter: the estimate is the
    // high end.
    EXPECT_NEAR(*stake.highYen, c.yen, kCloseYen);
    EXPECT_NEAR(*stake.boundYen, c.yen - c.lowYen, kCloseYen);
    EXPECT_LE(*stake.lowYen, c.trueYen);
    EXPECT_GE(*stake.highYen, c.trueYen);
  }
}

// The edges of the odds fields: at the floor of 1.0 the true payout may be
// below it (the stake up to the whole pool); at a capped value the stake may
// be anything down to nothing.
TEST(MoneyStakes, AtTheFloorAndAtTheCap) {
  const money::PoolStakes stakes = money::StakesOf(
      Reading(Pool::Win, 1'000'000, {{1, 1.0}, {2, 999.9, true}, {3, 999.9, false}}));
  ASSERT_EQ(stakes.stakes.size(), 3U);
  const money::Stake& floor = stakes.stakes[0];
  EXPECT_NEAR(*floor.yen, 800'000, kCloseYen);
  EXPECT_NEAR(*floor.lowYen, 800'000 / 1.1, kCloseYen);
  EXPECT_NEAR(*floor.highYen, 1'000'000, kCloseYen);
  EXPECT_NEAR(*floor.boundYen, 200'000, kCloseYen);
  const money::Stake& capped = stakes.stakes[1];
  EXPECT_NEAR(*capped.yen, 800'000 / 999.9, kCloseYen);
  EXPECT_EQ(*capped.lowYen, 0.0);
  EXPECT_NEAR(*capped.boundYen, *capped.yen, kCloseYen);
  const money::Stake& plain = stakes.stakes[2];
  EXPECT_NEAR(*plain.lowYen, 800'000 / 1000.0, kCloseYen);
}

// Without a total there is no yen, and the shares are normalised: 1/o over
// the sum of 1/o (0.625, 0.3846 and 0.25 of 1.2596).
TEST(MoneyStakes, WithoutATotalSharesComeFromTheOddsAlone) {
  const money::PoolStakes stakes = money::StakesOf(ThreeHorses(std::nullopt));
  EXPECT_TRUE(stakes.normalised);
  const double expected[] = {0.496183, 0.305344, 0.198473};
  ASSERT_EQ(stakes.stakes.size(), 3U);
  double total = 0.0;
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(stakes.stakes[i].share, expected[i], 1e-6);
    EXPECT_FALSE(stakes.stakes[i].yen || stakes.stakes[i].boundYen || stakes.stakes[i].lowYen);
    total += stakes.stakes[i].share;
  }
  EXPECT_NEAR(total, 1.0, kCloseShare);
  // A total below 0 is a fault of the data, read as none.
  EXPECT_TRUE(money::StakesOf(ThreeHorses(-1)).normalised);
}

// A scratched horse (or one with no money yet) has odds of 0: it holds no
// share, and the others are normalised without it.
TEST(MoneyStakes, AScratchedHorseHoldsNoShare) {
  for (const double none : {0.0, -1.0}) {
    const money::PoolStakes stakes =
        money::StakesOf(Reading(Pool::Win, std::nullopt, {{1, 1.6}, {2, none}, {3, 4.0}}));
    ASSERT_EQ(stakes.stakes.size(), 2U);
    EXPECT_EQ(stakes.stakes[0].key, 1);
    EXPECT_EQ(stakes.stakes[1].key, 3);
    EXPECT_NEAR(stakes.stakes[0].share, 0.625 / 0.875, kCloseShare);
    EXPECT_NEAR(stakes.stakes[1].share, 0.25 / 0.875, kCloseShare);
  }
  // A pool none of whose combinations is priced has no stakes, and no
  // division by nothing.
  EXPECT_TRUE(money::StakesOf(Reading(Pool::Win, 1000, {{1, 0.0}})).stakes.empty());
  EXPECT_TRUE(money::StakesOf(Reading(Pool::Win, std::nullopt, {{1, 0.0}})).stakes.empty());
}

// Place and wide pay several entries, each sharing T*R/P: at its low end
// 1.6, a horse of a 600,000-yen place pool holds 480,000/3/1.6 = 100,000.
TEST(MoneyStakes, RangePoolsTakeTheLowEndOverTheirPayingEntries) {
  struct Case {
    std::string_view name;
    Pool pool;
    int payingEntries;
    double yen;
    double share;
  };
  const Case cases[] = {
      {"place of three places", Pool::Place, 3, 100'000, 0.8 / 3 / 1.6},
      {"place of three by default", Pool::Place, 0, 100'000, 0.8 / 3 / 1.6},
      {"place of two places", Pool::Place, 2, 150'000, 0.8 / 2 / 1.6},
      // 77.5 % back: 465,000 / 3 / 1.6.
      {"wide", Pool::Wide, 0, 96'875, 0.775 / 3 / 1.6},
      // Not a range pool: the entries are ignored. 62.5 % of the trifecta
      // pool is 600,000 * 0.725 / 1.6.
      {"trifecta", Pool::Trifecta, 3, 271'875, 0.725 / 1.6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PoolReading reading = Reading(c.pool, 600'000, {{1, 1.6}});
    reading.payingEntries = c.payingEntries;
    const money::PoolStakes stakes = money::StakesOf(reading);
    ASSERT_EQ(stakes.stakes.size(), 1U);
    EXPECT_NEAR(*stakes.stakes[0].yen, c.yen, kCloseYen);
    EXPECT_NEAR(*stakes.stakes[0].lowYen, c.yen * 1.6 / 1.7, kCloseYen);
    EXPECT_NEAR(stakes.stakes[0].share, c.share, kCloseShare);
  }
}

// From a million yen to two: horse 3 goes from 4.0 to 1.6 (200,000 to
// 1,000,000 yen), horse 2 from 2.6 to 4.0 (307,692 to 400,000), horse 1
// stays at 500,000 (1.6 to 3.2).
PoolReading ThreeHorsesLater() {
  return Reading(Pool::Win, 2'000'000, {{1, 3.2}, {2, 4.0}, {3, 1.6}});
}

TEST(MoneyFlow, NewMoneyAndItsShares) {
  const money::PoolFlow flow = money::FlowBetween(ThreeHorses(1'000'000), ThreeHorsesLater());
  EXPECT_EQ(flow.pool, Pool::Win);
  EXPECT_EQ(flow.newMoneyYen, 1'000'000);
  struct Case {
    int key;
    double shareBefore;
    double shareAfter;
    double yen;
    double shareOfNewMoney;
  };
  const Case cases[] = {
      {1, 0.5, 0.25, 0, 0},
      {2, 0.8 / 2.6, 0.2, 92'307.69, 0.09230769},
      {3, 0.2, 0.5, 800'000, 0.8},
  };
  ASSERT_EQ(flow.combinations.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const money::NewMoney& money = flow.combinations[i];
    SCOPED_TRACE(c.key);
    EXPECT_EQ(money.key, c.key);
    EXPECT_NEAR(money.shareBefore, c.shareBefore, kCloseShare);
    EXPECT_NEAR(money.shareAfter, c.shareAfter, kCloseShare);
    ASSERT_TRUE(money.yen && money.shareOfNewMoney && money.boundYen);
    EXPECT_NEAR(*money.yen, c.yen, kCloseYen);
    EXPECT_NEAR(*money.shareOfNewMoney, c.shareOfNewMoney, 1e-8);
    // By the default rule 800,000 yen is not yet a big bet on a win horse.
    EXPECT_FALSE(money.bigBet);
  }
  // Horse 3's change can be off by both readings' bounds: 200,000 - 800,000
  // / 4.1 and 1,000,000 - 1,600,000 / 1.7.
  EXPECT_NEAR(*flow.combinations[2].boundYen, 4'878.05 + 58'823.53, kCloseYen);
}

// Horse 3 took 0.8 of the new money holding 0.2 of the pool before, and
// 800,000 yen: a big bet exactly at K = 4 and at M = 800,000, not a hair
// beyond either.
TEST(MoneyFlow, TheBigBetRuleAtItsEdges) {
  struct Case {
    std::string_view name;
    money::BigBetRule rule;
    bool big;
  };
  const Case cases[] = {
      {"exactly at both", {4.0, 800'000}, true},
      {"beyond K", {4.0001, 800'000}, false},
      {"beyond M", {4.0, 800'001}, false},
      {"well within both", {3.0, 500'000}, true},
      {"the default for win", money::DefaultBigBetRule(Pool::Win), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const money::PoolFlow flow =
        money::FlowBetween(ThreeHorses(1'000'000), ThreeHorsesLater(), c.rule);
    ASSERT_EQ(flow.combinations.size(), 3U);
    EXPECT_EQ(flow.combinations[2].bigBet, c.big);
    // Horse 1 took nothing, horse 2 less than its share: never big.
    EXPECT_FALSE(flow.combinations[0].bigBet);
    EXPECT_FALSE(flow.combinations[1].bigBet);
  }
}

// Without a rule each pool takes its own: the same change of odds is
// 800,000 yen on a win horse (under the million a win bet needs), a third of
// that on a place horse, and 750,000 or 725,000 yen on one exacta or trifecta
// combination, well over what a big bet needs there.
TEST(MoneyFlow, EachPoolTakesItsOwnDefaultRule) {
  const std::pair<Pool, bool> cases[] = {
      {Pool::Win, false}, {Pool::Place, false}, {Pool::Exacta, true}, {Pool::Trifecta, true}};
  for (const auto& [pool, big] : cases) {
    SCOPED_TRACE(oddsfile::NameOf(pool));
    PoolReading before = ThreeHorses(1'000'000);
    PoolReading after = ThreeHorsesLater();
    before.pool = pool;
    after.pool = pool;
    const money::PoolFlow flow = money::FlowBetween(before, after);
    ASSERT_EQ(flow.combinations.size(), 3U);
    EXPECT_EQ(flow.combinations[2].bigBet, big);
    EXPECT_EQ(
        money::FlowBetween(before, after, money::DefaultBigBetRule(pool)).combinations[2].bigBet,
        big);
  }
  EXPECT_EQ(money::DefaultBigBetRule().leastYen, money::DefaultBigBetRule(Pool::Win).leastYen);
}

// A later total no larger than the earlier one (a fault of the data) gives
// no shares of the new money and no big bet, even by a rule that would call
// anything one; a reading without a total gives no yen at all.
TEST(MoneyFlow, NoNewMoneyOrNoTotalsGiveNoSharesOfIt) {
  const money::BigBetRule anything{0.0, 0.0};
  for (const std::int64_t later : {1'000'000, 900'000}) {
    PoolReading after = ThreeHorsesLater();
    after.totalYen = later;
    const money::PoolFlow flow = money::FlowBetween(ThreeHorses(1'000'000), after, anything);
    EXPECT_EQ(flow.newMoneyYen, later - 1'000'000);
    for (const money::NewMoney& money : flow.combinations) {
      EXPECT_TRUE(money.yen.has_value());
      EXPECT_FALSE(money.shareOfNewMoney.has_value());
      EXPECT_FALSE(money.bigBet);
    }
  }
  const std::optional<std::int64_t> totals[][2] = {
      {std::nullopt, 2'000'000}, {1'000'000, std::nullopt}, {std::nullopt, std::nullopt}};
  for (const auto& pair : totals) {
    PoolReading after = ThreeHorsesLater();
    after.totalYen = pair[1];
    const money::PoolFlow flow = money::FlowBetween(ThreeHorses(pair[0]), after, anything);
    EXPECT_FALSE(flow.newMoneyYen.has_value());
    ASSERT_EQ(flow.combinations.size(), 3U);
    for (const money::NewMoney& money : flow.combinations) {
      EXPECT_FALSE(money.yen || money.shareOfNewMoney || money.boundYen);
      EXPECT_FALSE(money.bigBet);
    }
    // The shares and their changes are still there: horse 3 went from
    // holding least to holding most.
    EXPECT_LT(flow.combinations[2].shareBefore, flow.combinations[1].shareBefore);
    EXPECT_GT(flow.combinations[2].shareAfter, flow.combinations[0].shareAfter);
  }
}

// A horse scratched between the readings holds nothing after; one priced
// only later held nothing before. Those only the earlier reading priced come
// last.
TEST(MoneyFlow, CombinationsPricedByOneReadingOnly) {
  const PoolReading before = Reading(Pool::Win, 1'000'000, {{1, 1.6}, {2, 2.6}, {3, 0.0}});
  const PoolReading after = Reading(Pool::Win, 2'000'000, {{1, 3.2}, {2, 0.0}, {3, 1.6}});
  const money::PoolFlow flow = money::FlowBetween(before, after, {3.0, 500'000});
  ASSERT_EQ(flow.combinations.size(), 3U);
  EXPECT_EQ(flow.combinations[0].key, 1);
  EXPECT_EQ(flow.combinations[1].key, 3);
  EXPECT_EQ(flow.combinations[2].key, 2);
  EXPECT_EQ(flow.combinations[1].shareBefore, 0.0);
  EXPECT_NEAR(*flow.combinations[1].yen, 1'000'000, kCloseYen);
  EXPECT_TRUE(flow.combinations[1].bigBet);
  EXPECT_EQ(flow.combinations[2].shareAfter, 0.0);
  EXPECT_NEAR(*flow.combinations[2].yen, -307'692.31, kCloseYen);
  EXPECT_FALSE(flow.combinations[2].bigBet);
}

// Readings need not list the combinations in one order: each is paired
// with itself by its key, whatever its place.
TEST(MoneyFlow, ReadingsInAnotherOrderPairByKey) {
  const PoolReading later = ThreeHorsesLater();
  const PoolReading shuffled = Reading(Pool::Win, 2'000'000, {{3, 1.6}, {1, 3.2}, {2, 4.0}});
  const money::PoolFlow inOrder = money::FlowBetween(ThreeHorses(1'000'000), later);
  const money::PoolFlow outOfOrder = money::FlowBetween(ThreeHorses(1'000'000), shuffled);
  ASSERT_EQ(outOfOrder.combinations.size(), 3U);
  for (const money::NewMoney& money : outOfOrder.combinations) {
    SCOPED_TRACE(money.key);
    const money::NewMoney& same = inOrder.combinations[static_cast<std::size_t>(money.key - 1)];
    EXPECT_EQ(same.key, money.key);
    EXPECT_NEAR(*money.yen, *same.yen, kCloseYen);
    EXPECT_NEAR(money.shareBefore, same.shareBefore, kCloseShare);
  }
  EXPECT_EQ(outOfOrder.combinations[0].key, 3);
}

// 1 / (1/2 + 1/3 + 1/6) = 1.0, staked 50, 33.3 and 16.7 of 100 so that each
// returns 100.
TEST(MoneyCombine, CombinedOddsAndEqualReturns) {
  struct Case {
    std::vector<double> odds;
    double combined;
    std::vector<double> stakes;
  };
  const Case cases[] = {
      {{2.0, 3.0, 6.0}, 1.0, {50.0, 100.0 / 3, 100.0 / 6}},
      {{2.0, 4.0}, 4.0 / 3, {200.0 / 3, 100.0 / 3}},
      {{5.5}, 5.5, {100.0}},
  };
  for (const Case& c : cases) {
    const std::optional<money::CombinedBets> combined = money::Combine(c.odds);
    ASSERT_TRUE(combined);
    EXPECT_NEAR(combined->odds, c.combined, 1e-12);
    ASSERT_EQ(combined->stakesPer100.size(), c.stakes.size());
    for (std::size_t i = 0; i < c.stakes.size(); ++i) {
      EXPECT_NEAR(combined->stakesPer100[i], c.stakes[i], 1e-9);
      EXPECT_NEAR(combined->stakesPer100[i] * c.odds[i], 100.0 * c.combined, 1e-9);
    }
  }
  for (const std::vector<double>& none :
       {std::vector<double>{}, std::vector<double>{2.0, 0.0}, std::vector<double>{-3.0}}) {
    EXPECT_FALSE(money::Combine(none).has_value());
  }
}

}  // namespace
