#include "money/pool_money.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace money {

namespace {

// Odds are shown in tenths, the payout rounded down: shown odds o mean a true
// payout in [o, o + kOddsStep).
constexpr double kOddsStep = 0.1;
// No payout is shown below this: the organiser makes up the difference, so
// odds at it may stand for a true payout anywhere under it.
constexpr double kLeastOdds = 1.0;
// How many entries place and wide pay when the caller does not say.
constexpr int kUsualPayingEntries = 3;

// The big-bet rule's parts (docs/money.md gives the reasons).
constexpr double kBigBetShareTimes = 3.0;
constexpr double kBigBetLeastYenOneHorse = 1'000'000.0;
constexpr double kBigBetLeastYenTwoNumbers = 300'000.0;
constexpr double kBigBetLeastYenThreeNumbers = 100'000.0;

// Estimates come out of doubles: a case exactly at the rule's line, as a
// bettor would work it out, is not to be lost to a double's last bit.
constexpr double kRelativeSlack = 1e-9;
constexpr double kYenSlack = 1e-6;

bool Priced(const PricedCombination& combination) {
  return std::isfinite(combination.odds) && combination.odds > 0.0;
}

int PayingEntries(const PoolReading& reading) {
  if (!oddsfile::InfoOf(reading.pool).range) return 1;
  return reading.payingEntries > 0 ? reading.payingEntries : kUsualPayingEntries;
}

// A total below 0 is a fault of the data: it tells no yen.
std::optional<std::int64_t> UsableTotal(const PoolReading& reading) {
  if (reading.totalYen && *reading.totalYen >= 0) return reading.totalYen;
  return std::nullopt;
}

}  // namespace

PoolStakes StakesOf(const PoolReading& reading) {
  PoolStakes result{reading.pool, reading.totalYen, false, {}};
  const double paidBack = 1.0 - oddsfile::InfoOf(reading.pool).takeout;
  const double entries = PayingEntries(reading);
  const std::optional<std::int64_t> total = UsableTotal(reading);
  result.normalised = !total.has_value();
  result.stakes.reserve(reading.combinations.size());

  // Without a total the shares come from the odds alone, and R/o summed
  // over a pool is not 1: the odds are rounded down (so the sum runs over),
  // and a capped or floored value says little. Normalising keeps the shares
  // a whole.
  double inverseSum = 0.0;
  for (const PricedCombination& combination : reading.combinations) {
    if (Priced(combination)) inverseSum += 1.0 / combination.odds;
  }

  for (const PricedCombination& combination : reading.combinations) {
    if (!Priced(combination)) continue;
    const double o = combination.odds;
    Stake stake;
    stake.key = combination.key;
    if (!total) {
      stake.share = (1.0 / o) / inverseSum;
      result.stakes.push_back(stake);
      continue;
    }
    const double totalYen = static_cast<double>(*total);
    // Each of the pool's winning entries shares T*R/P, and odds o pay it out
    // over the entry's stake.
    const double payout = totalYen * paidBack / entries;
    stake.share = paidBack / (entries * o);
    stake.yen = payout / o;
    stake.lowYen = combination.atLeast ? 0.0 : payout / (o + kOddsStep);
    // At the floor the true payout may lie below it, the stake above T*R/P:
    // no more than the pool.
    stake.highYen = o <= kLeastOdds ? std::max(*stake.yen, totalYen) : *stake.yen;
    stake.boundYen = std::max(*stake.yen - *stake.lowYen, *stake.highYen - *stake.yen);
    result.stakes.push_back(stake);
  }
  return result;
}

BigBetRule DefaultBigBetRule() {
  return DefaultBigBetRule(oddsfile::Pool::Win);
}

BigBetRule DefaultBigBetRule(oddsfile::Pool pool) {
  switch (oddsfile::InfoOf(pool).numbers) {
    case 1:
      return {kBigBetShareTimes, kBigBetLeastYenOneHorse};
    case 2:
      return {kBigBetShareTimes, kBigBetLeastYenTwoNumbers};
    default:
      return {kBigBetShareTimes, kBigBetLeastYenThreeNumbers};
  }
}

PoolFlow FlowBetween(const PoolReading& before, const PoolReading& after) {
  return FlowBetween(before, after, DefaultBigBetRule(after.pool));
}

PoolFlow FlowBetween(const PoolReading& before, const PoolReading& after, const BigBetRule& rule) {
  return FlowBetween(StakesOf(before), StakesOf(after), rule);
}

PoolFlow FlowBetween(const PoolStakes& was, const PoolStakes& is) {
  return FlowBetween(was, is, DefaultBigBetRule(is.pool));
}

PoolFlow FlowBetween(const PoolStakes& was, const PoolStakes& is, const BigBetRule& rule) {
  PoolFlow flow{is.pool, std::nullopt, {}};
  // Stakes that were not normalised had a usable total, and yen.
  const bool withYen =
      !was.normalised && !is.normalised && was.totalYen.has_value() && is.totalYen.has_value();
  if (withYen) flow.newMoneyYen = *is.totalYen - *was.totalYen;
  const bool withShares = withYen && *flow.newMoneyYen > 0;

  // Two readings of a pool list its combinations in the same order, so the
  // earlier stake of a combination is most often the next one there; the
  // earlier stakes are looked up by key only when it is not.
  std::vector<bool> paired(was.stakes.size(), false);
  std::unordered_map<int, std::size_t> byKey;
  std::size_t next = 0;
  const auto earlierOf = [&](int key) -> const Stake* {
    if (next < was.stakes.size() && !paired[next] && was.stakes[next].key == key) {
      paired[next] = true;
      return &was.stakes[next++];
    }
    if (byKey.empty()) {
      byKey.reserve(was.stakes.size());
      for (std::size_t i = 0; i < was.stakes.size(); ++i) byKey.emplace(was.stakes[i].key, i);
    }
    const auto found = byKey.find(key);
    if (found == byKey.end() || paired[found->second]) return nullptr;
    paired[found->second] = true;
    next = found->second + 1;
    return &was.stakes[found->second];
  };

  // A combination one reading does not price holds nothing in it.
  const auto record = [&](int key, const Stake* then, const Stake* now) {
    NewMoney money;
    money.key = key;
    money.shareBefore = then != nullptr ? then->share : 0.0;
    money.shareAfter = now != nullptr ? now->share : 0.0;
    if (withYen) {
      const double yenThen = then != nullptr ? *then->yen : 0.0;
      const double yenNow = now != nullptr ? *now->yen : 0.0;
      money.yen = yenNow - yenThen;
      // The change can be off by as much as both readings' bounds together.
      money.boundYen =
          (then != nullptr ? *then->boundYen : 0.0) + (now != nullptr ? *now->boundYen : 0.0);
    }
    if (withShares) {
      const double share = *money.yen / static_cast<double>(*flow.newMoneyYen);
      money.shareOfNewMoney = share;
      const double line = rule.shareTimes * money.shareBefore;
      money.bigBet = share >= line - std::abs(line) * kRelativeSlack &&
                     *money.yen >= rule.leastYen - kYenSlack;
    }
    flow.combinations.push_back(money);
  };

  // Those only the earlier reading priced are few: scratched since.
  flow.combinations.reserve(std::max(is.stakes.size(), was.stakes.size()));
  for (const Stake& stake : is.stakes) record(stake.key, earlierOf(stake.key), &stake);
  for (std::size_t i = 0; i < was.stakes.size(); ++i) {
    if (!paired[i]) record(was.stakes[i].key, &was.stakes[i], nullptr);
  }
  return flow;
}

std::optional<CombinedBets> Combine(std::span<const double> odds) {
  if (odds.empty()) return std::nullopt;
  double inverseSum = 0.0;
  for (const double o : odds) {
    if (!std::isfinite(o) || o <= 0.0) return std::nullopt;
    inverseSum += 1.0 / o;
  }
  CombinedBets combined;
  combined.odds = 1.0 / inverseSum;
  constexpr double kPut = 100.0;
  // Stake o_i's bet kPut*C/o_i and every bet returns kPut*C.
  combined.stakesPer100.reserve(odds.size());
  for (const double o : odds) combined.stakesPer100.push_back(kPut * combined.odds / o);
  return combined;
}

}  // namespace money
