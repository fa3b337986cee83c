#pragma once

// The money behind the odds: what a pool's odds say of the stakes on each
// combination, and between two readings where the new money went. Plain
// arithmetic over plain data, so the viewer and the command-line tools
// share it.
//
// A combination at odds o in a pool of total T paying back R (1 - takeout)
// holds about T*R/o yen, and R/o of the pool. Odds are rounded down to the
// 10 yen per 100, so the stake is an estimate; each Stake carries its bound.
// Place and wide give ranges: the caller passes their low end as the odds,
// and since such a pool pays P entries (three places, three pairs) each
// winner shares T*R/P, so there the stake is T*R/(P*o). docs/money.md works
// every formula and bound out.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "oddsfile/pool_table.h"

namespace money {

// One combination's odds in a reading. `key` is the caller's name for it
// (an index into its own rows), carried through unchanged. Odds of 0 or
// below tell no stake (no money yet, scratched): such a combination has no
// share.
struct PricedCombination {
  int key = 0;
  double odds = 0.0;
  // The odds are the field's largest value and stand for that or more, so
  // the stake may be anything from nothing up to the estimate.
  bool atLeast = false;
};

// One reading of one pool: its combinations' odds and, when the reading
// carries it, the pool's total sales in yen.
struct PoolReading {
  oddsfile::Pool pool = oddsfile::Pool::Win;
  std::optional<std::int64_t> totalYen;
  std::vector<PricedCombination> combinations;
  // How many entries a range pool pays: place three places (two with five
  // to seven starters), wide three pairs. 0: three. Ignored elsewhere.
  int payingEntries = 0;
};

struct Stake {
  int key = 0;
  // Of the pool, 0 to 1: R/o (R/(P*o) for place and wide), or normalised
  // over the pool when the reading has no total (then the shares sum to 1).
  double share = 0.0;
  // T*R/o (T*R/(P*o)) and how far the true stake can lie from it, in yen; only
  // with a total. The true stake lies in [lowYen, highYen], which holds yen:
  // boundYen is the farther of the two ends from it.
  std::optional<double> yen;
  std::optional<double> boundYen;
  std::optional<double> lowYen;
  std::optional<double> highYen;
};

struct PoolStakes {
  oddsfile::Pool pool = oddsfile::Pool::Win;
  std::optional<std::int64_t> totalYen;
  // Whether the shares were normalised (no total).
  bool normalised = false;
  // In the order of the reading's combinations; those without odds left out.
  std::vector<Stake> stakes;
};

PoolStakes StakesOf(const PoolReading& reading);

// A big bet: a combination whose share of the pool's new money is at least
// `shareTimes` times its share of the pool before, and at least `leastYen`.
struct BigBetRule {
  double shareTimes = 0.0;
  double leastYen = 0.0;
};
// The defaults the viewer and the tools use unless told otherwise: the win
// pool's, and each pool's own (the least yen falls as a pool's combinations
// grow many and each holds less).
BigBetRule DefaultBigBetRule();
BigBetRule DefaultBigBetRule(oddsfile::Pool pool);

struct NewMoney {
  int key = 0;
  double shareBefore = 0.0;
  double shareAfter = 0.0;
  // Only where both readings have totals.
  std::optional<double> yen;       // the stake's change, after - before
  std::optional<double> boundYen;  // how far the true change can lie from yen
  // Of the pool's new money; the estimates' rounding can put it below 0 or
  // above 1.
  std::optional<double> shareOfNewMoney;
  bool bigBet = false;
};

struct PoolFlow {
  oddsfile::Pool pool = oddsfile::Pool::Win;
  // after - before, when both readings have totals.
  std::optional<std::int64_t> newMoneyYen;
  // Every combination either reading prices, in the later reading's order
  // (then those only the earlier one had).
  std::vector<NewMoney> combinations;
};

// Between two readings of one pool (`before` earlier than `after`), by the
// given rule or the pool's default one. Where the pool's new money is 0 or
// less (a later total smaller than an earlier one is a fault of the data)
// there are no shares of new money and no big bets.
PoolFlow FlowBetween(const PoolReading& before, const PoolReading& after, const BigBetRule& rule);
PoolFlow FlowBetween(const PoolReading& before, const PoolReading& after);
// The same from each reading's stakes, so that a day of readings works each
// one's stakes out once.
PoolFlow FlowBetween(const PoolStakes& before, const PoolStakes& after, const BigBetRule& rule);
PoolFlow FlowBetween(const PoolStakes& before, const PoolStakes& after);

// A set of bets as one: 1 / sum(1/o) over the set, and for each bet the
// stake (of 100 yen in all) that makes every bet return the same.
struct CombinedBets {
  double odds = 0.0;
  std::vector<double> stakesPer100;
};
// Every odds above 0; an empty set or a bet without odds has no combination.
std::optional<CombinedBets> Combine(std::span<const double> odds);

}  // namespace money
