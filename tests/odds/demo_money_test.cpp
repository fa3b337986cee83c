// The demo day's money as a user's tools see it: each reading of the race
// with the planted big bet read back through the race readers, its stakes
// and new money worked out by the money arithmetic, reading after reading.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "money/pool_money.h"
#include "oddsfile/file_kind.h"
#include "oddsfile/odds_file_parts.h"
#include "oddsfile/pool_table.h"
#include "race/odds_rows.h"
#include "race/race_reading.h"
#include "tools/demo_day.h"

namespace {

using oddsfile::FileKind;
using oddsfile::Pool;

// The least a bet can be, in yen.
constexpr double kOneBet = 100.0;

// A combination's key: its numbers side by side, two digits each.
constexpr int kNumberPlaces = 100;

int KeyOf(const OddsRow& row) {
  return (row.first * kNumberPlaces + row.second.value_or(0)) * kNumberPlaces +
         row.third.value_or(0);
}

// Every pool of one reading of a race, each with its total from the M file.
std::map<Pool, money::PoolReading> ReadingsOf(const std::vector<odds_maker::MadeFile>& files) {
  std::map<Pool, money::PoolReading> readings;
  std::map<Pool, std::int64_t> totals;
  for (const odds_maker::MadeFile& file : files) {
    const std::optional<FileKind> kind = oddsfile::FileKindOfName(file.name);
    EXPECT_TRUE(kind.has_value()) << file.name;
    if (!kind) continue;
    const oddsfile::OddsFileParts parts = oddsfile::OddsFilePartsOf(file.bytes, *kind);
    ReplacedFields replaced;
    std::vector<OddsRow> rows;
    switch (*kind) {
      case FileKind::Z:
        rows = OddsRows(ZPartOf(parts, replaced));
        break;
      case FileKind::U:
        rows = OddsRows(UPartOf(parts, replaced));
        break;
      case FileKind::W:
        rows = OddsRows(WPartOf(parts, replaced));
        break;
      case FileKind::M:
        for (const PoolTotal& total : MPartOf(parts, replaced).totals) {
          totals[total.pool] = total.yen;
        }
        break;
      default:
        rows = OddsRows(*kind, PoolPartOf(parts, replaced));
    }
    for (const OddsRow& row : rows) {
      money::PoolReading& reading = readings[row.pool];
      reading.pool = row.pool;
      reading.combinations.push_back(
          {KeyOf(row), row.odds, row.status == oddsfile::OddsStatus::AtLeast});
    }
  }
  for (auto& [pool, reading] : readings) {
    EXPECT_TRUE(totals.contains(pool)) << oddsfile::NameOf(pool);
    reading.totalYen = totals[pool];
  }
  return readings;
}

struct Mark {
  int minute = 0;
  Pool pool = Pool::Win;
  int key = 0;
  auto operator<=>(const Mark&) const = default;
};

// The planted race through all its readings, from the first to its last:
// every pool's flow from each reading to the next by its default rule.
class PlantedRace : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    const demo_day::PlantedBet bet = demo_day::ThePlantedBet();
    std::string last;
    for (int minute = demo_day::kFirstReadingMinute;; ++minute) {
      const auto files = demo_day::MakeDemoRaceAt(bet.race, minute, demo_day::Pools::Every);
      ASSERT_FALSE(files.empty()) << bet.race;
      // After its last reading a race's files stay as they were.
      if (files.front().bytes == last) break;
      last = files.front().bytes;
      readings_.push_back({minute, ReadingsOf(files), {}});
    }
    for (std::size_t i = 1; i < readings_.size(); ++i) {
      for (const auto& [pool, after] : readings_[i].pools) {
        readings_[i].flows[pool] = money::FlowBetween(readings_[i - 1].pools.at(pool), after);
      }
    }
  }
  static void TearDownTestSuite() { readings_.clear(); }

  struct Reading {
    int minute;
    std::map<Pool, money::PoolReading> pools;
    // From the reading before (none at the first).
    std::map<Pool, money::PoolFlow> flows;
  };
  static std::vector<Reading> readings_;
};
std::vector<PlantedRace::Reading> PlantedRace::readings_;

TEST_F(PlantedRace, TheBigBetIsMarkedAtItsReadingOnItsHorseAndNowhereElse) {
  const demo_day::PlantedBet bet = demo_day::ThePlantedBet();
  ASSERT_GT(readings_.size(), 100u);
  // Not the favourite: the mark shows on a horse the odds did not expect.
  const int horseKey = bet.horse * kNumberPlaces * kNumberPlaces;
  int shorter = 0;
  double horseOdds = 0.0;
  for (const Reading& reading : readings_) {
    if (reading.minute != bet.minute - 1) continue;
    for (const money::PricedCombination& c : reading.pools.at(Pool::Win).combinations) {
      if (c.key == horseKey) horseOdds = c.odds;
    }
    for (const money::PricedCombination& c : reading.pools.at(Pool::Win).combinations) {
      shorter += c.odds < horseOdds ? 1 : 0;
    }
  }
  EXPECT_GE(shorter, 3);

  // The rush is in win and the trifecta alone. A favourite's odds cut to a
  // tenth can look like a big bet in another pool (a place at 1.6 going to
  // 1.5 says 7% more on it): such a mark must be one the rounding alone
  // explains.
  std::set<Mark> marks;
  for (std::size_t i = 1; i < readings_.size(); ++i) {
    for (const auto& [pool, flow] : readings_[i].flows) {
      for (const money::NewMoney& money : flow.combinations) {
        if (!money.bigBet) continue;
        if (pool == Pool::Win || pool == Pool::Trifecta) {
          marks.insert({readings_[i].minute, pool, money.key});
          // No rounding's doing: the horse's new money is a big bet even
          // at the low end of what the odds allow.
          if (pool == Pool::Win) {
            const money::BigBetRule rule = money::DefaultBigBetRule(pool);
            const double least = *money.yen - *money.boundYen;
            EXPECT_GE(least, rule.leastYen);
            EXPECT_GE(least / static_cast<double>(*flow.newMoneyYen),
                      rule.shareTimes * money.shareBefore);
          }
        } else {
          EXPECT_LT(*money.yen - *money.boundYen, money::DefaultBigBetRule(pool).leastYen)
              << oddsfile::NameOf(pool) << " " << money.key << " at " << readings_[i].minute;
        }
      }
    }
  }
  std::size_t trifectas = 0;
  for (const Mark& mark : marks) {
    SCOPED_TRACE(std::to_string(mark.minute) + " " + std::string(oddsfile::NameOf(mark.pool)) +
                 " " + std::to_string(mark.key));
    EXPECT_EQ(mark.minute, bet.minute);
    if (mark.pool == Pool::Win) {
      EXPECT_EQ(mark.key, horseKey);
    } else {
      EXPECT_EQ(mark.key / (kNumberPlaces * kNumberPlaces), bet.horse);
      ++trifectas;
    }
  }
  EXPECT_TRUE(marks.contains({bet.minute, Pool::Win, horseKey}));
  // Several of the horse's trifectas as first, the ones the rush put most on.
  EXPECT_GE(trifectas, 5u);
}

TEST_F(PlantedRace, MoneyOnlyComesInAndMostOfItLate) {
  // From each reading to the next every pool takes new money and no
  // combination's stake falls by more than the rounding of its odds hides
  // (and a bet, 100 yen, more: a long shot's few hundred yen are worked out
  // from a share of the pool, not counted in bets).
  for (std::size_t i = 1; i < readings_.size(); ++i) {
    for (const auto& [pool, flow] : readings_[i].flows) {
      SCOPED_TRACE(std::to_string(readings_[i].minute) + " " + std::string(oddsfile::NameOf(pool)));
      ASSERT_TRUE(flow.newMoneyYen.has_value());
      EXPECT_GT(*flow.newMoneyYen, 0);
      for (const money::NewMoney& money : flow.combinations) {
        EXPECT_GE(*money.yen, -*money.boundYen - kOneBet) << money.key;
      }
    }
  }
  // The odds are the stakes' with the pool's takeout: the true stakes,
  // each somewhere in what its odds cut to a tenth allow, add up to the
  // pool's total.
  for (const std::size_t i : {std::size_t{0}, readings_.size() / 2, readings_.size() - 1}) {
    for (const auto& [pool, reading] : readings_[i].pools) {
      if (oddsfile::InfoOf(pool).range) continue;  // their low ends hold more
      double low = 0.0;
      double high = 0.0;
      for (const money::Stake& stake : money::StakesOf(reading).stakes) {
        low += *stake.lowYen;
        high += *stake.highYen;
      }
      const double total = static_cast<double>(*reading.totalYen);
      EXPECT_LE(low, total) << oddsfile::NameOf(pool) << " at " << readings_[i].minute;
      EXPECT_GE(high, total) << oddsfile::NameOf(pool) << " at " << readings_[i].minute;
    }
  }
  // Most of the money comes in the last half hour: under half of the win
  // pool is in 30 minutes before the last reading, a few per cent at the
  // first.
  constexpr std::size_t kHalfHour = 30;
  const double last = static_cast<double>(*readings_.back().pools.at(Pool::Win).totalYen);
  const double halfHourBefore = static_cast<double>(
      *readings_[readings_.size() - 1 - kHalfHour].pools.at(Pool::Win).totalYen);
  const double first = static_cast<double>(*readings_.front().pools.at(Pool::Win).totalYen);
  EXPECT_LT(halfHourBefore, 0.5 * last);
  EXPECT_LT(first, 0.05 * last);
}

}  // namespace
