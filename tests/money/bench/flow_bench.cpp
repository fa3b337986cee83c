// FlowBetween over a day of every pool: 80 readings of an 18-horse race,
// each pool's every combination priced, the totals growing.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "money/pool_money.h"

namespace {

constexpr int kReadings = 80;
constexpr int kHorses = 18;
constexpr std::int64_t kFirstTotal = 10'000'000;
constexpr std::int64_t kTotalStep = 2'000'000;

// Odds that wander from reading to reading, every combination priced.
std::vector<money::PoolReading> Day(oddsfile::Pool pool) {
  const int count = oddsfile::CombinationCount(pool, kHorses);
  std::vector<money::PoolReading> day;
  for (int r = 0; r < kReadings; ++r) {
    money::PoolReading reading;
    reading.pool = pool;
    reading.totalYen = kFirstTotal + kTotalStep * r;
    for (int c = 0; c < count; ++c) {
      reading.combinations.push_back({c, 1.0 + (c * 7 + r * 3) % 997 / 10.0 + c / 10.0, false});
    }
    day.push_back(std::move(reading));
  }
  return day;
}

void EveryPoolOfADay(benchmark::State& state) {
  std::vector<std::vector<money::PoolReading>> days;
  for (const oddsfile::PoolInfo& info : oddsfile::EveryPool()) days.push_back(Day(info.pool));
  for (auto _ : state) {
    std::size_t flagged = 0;
    for (const auto& day : days) {
      for (std::size_t r = 1; r < day.size(); ++r) {
        const money::PoolFlow flow = money::FlowBetween(day[r - 1], day[r]);
        for (const money::NewMoney& money : flow.combinations) flagged += money.bigBet ? 1 : 0;
      }
    }
    benchmark::DoNotOptimize(flagged);
  }
}
BENCHMARK(EveryPoolOfADay)->Unit(benchmark::kMillisecond);

// The same with each reading's stakes worked out once, as a flow of a day
// can.
void EveryPoolOfADayStakesOnce(benchmark::State& state) {
  std::vector<std::vector<money::PoolReading>> days;
  for (const oddsfile::PoolInfo& info : oddsfile::EveryPool()) days.push_back(Day(info.pool));
  for (auto _ : state) {
    std::size_t flagged = 0;
    for (const auto& day : days) {
      money::PoolStakes was = money::StakesOf(day[0]);
      for (std::size_t r = 1; r < day.size(); ++r) {
        money::PoolStakes is = money::StakesOf(day[r]);
        const money::PoolFlow flow = money::FlowBetween(was, is);
        for (const money::NewMoney& money : flow.combinations) flagged += money.bigBet ? 1 : 0;
        was = std::move(is);
      }
    }
    benchmark::DoNotOptimize(flagged);
  }
}
BENCHMARK(EveryPoolOfADayStakesOnce)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
