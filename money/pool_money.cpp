#include "money/pool_money.h"

namespace money {

// To be filled in by the arithmetic's own change; these keep the interface
// linkable meanwhile.
PoolStakes StakesOf(const PoolReading& reading) {
  return {reading.pool, reading.totalYen, false, {}};
}

BigBetRule DefaultBigBetRule() {
  return {};
}

PoolFlow FlowBetween(const PoolReading&, const PoolReading& after, const BigBetRule&) {
  return {after.pool, std::nullopt, {}};
}

std::optional<CombinedBets> Combine(std::span<const double>) {
  return std::nullopt;
}

}  // namespace money
