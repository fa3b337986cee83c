#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "history/packed_odds.h"
#include "history/sha256.h"
#include "history/sqlite_db.h"

namespace history {

namespace {

using oddsfile::OddsStatus;
using oddsfile::Pool;

// A trifecta's largest value, in tenths: 999,999.9.
constexpr std::int64_t kTrifectaLargest = 9'999'999;
constexpr std::int64_t kHugeUnits = 1'000'000'000'000'000;

PackedReading Blank(const CombinationOrder& order) {
  PackedReading reading;
  reading.units.assign(order.size() * order.valuesPer(), 0);
  reading.status.assign(order.size(), OddsStatus::Given);
  reading.present.assign(order.size(), 1);
  return reading;
}

// Odds of each combination as a market of `horses` makes them: each horse's
// chance fixed by `strength`, a combination's the product of its places'
// (the horses before it taken out), its odds what is left of the pool after
// `takeout` over that chance, in tenths.
PackedReading Market(const CombinationOrder& order, const std::vector<double>& strength,
                     double takeout) {
  constexpr double kTenths = 10.0;
  double total = 0;
  for (const double s : strength) total += s;
  PackedReading reading = Blank(order);
  for (std::size_t c = 0; c < order.size(); ++c) {
    const CombinationOrder::Numbers& n = order.At(c);
    double chance = 1.0;
    double left = 1.0;
    for (const int horse : n) {
      if (horse == 0) break;
      const double p = strength[static_cast<std::size_t>(horse - 1)] / total;
      chance *= p / left;
      left -= p;
    }
    const auto units = static_cast<std::int64_t>(std::llround((1.0 - takeout) / chance * kTenths));
    for (std::size_t v = 0; v < order.valuesPer(); ++v) {
      // A wide pair's high a little above its low.
      reading.units[c * order.valuesPer() + v] = units + static_cast<std::int64_t>(v) * units / 3;
    }
    if (units >= kTrifectaLargest) {
      reading.units[c * order.valuesPer()] = kTrifectaLargest;
      reading.status[c] = OddsStatus::AtLeast;
    }
  }
  return reading;
}

std::vector<double> Strengths(int horses, unsigned seed, double spread) {
  std::mt19937 random(seed);
  std::normal_distribution<double> normal(0.0, 1.0);
  std::vector<double> strength(static_cast<std::size_t>(horses));
  for (double& s : strength) s = std::exp(spread * normal(random));
  return strength;
}

// Each strength moved a little, as between two readings of a market.
std::vector<double> Wandered(std::vector<double> strength, unsigned seed) {
  constexpr double kWander = 0.05;
  std::mt19937 random(seed);
  std::normal_distribution<double> normal(0.0, 1.0);
  for (double& s : strength) s *= std::exp(kWander * normal(random));
  return strength;
}

constexpr double kTrifectaTakeout = 0.275;
constexpr unsigned kSeed = 7;

// The bytes of packed readings as the databases already stored hold them:
// the same readings must always give the same blobs, whole and as a change,
// or a database's readings would no longer decode. The readings are made
// with integers alone, so that every platform makes the same ones.
TEST(PackedReading, TheBytesAreThoseStoredDatabasesHold) {
  // A horse's (or bracket's) strength, and the odds of a combination in
  // units: inversely as the product of its numbers' strengths.
  const auto reading = [](const CombinationOrder& order, int wander) {
    constexpr std::int64_t kScale = 40'000;
    constexpr std::int64_t kLargest = 9'999'999;
    PackedReading r = Blank(order);
    for (std::size_t c = 0; c < order.size(); ++c) {
      std::int64_t product = 1;
      for (const int n : order.At(c)) {
        if (n > 0) product *= 3 + (n * 37 + wander * (n % 3)) % 17;
      }
      const std::int64_t units = std::min(kScale * 10 / product + 11, kLargest);
      for (std::size_t v = 0; v < order.valuesPer(); ++v) {
        r.units[c * order.valuesPer() + v] = units + static_cast<std::int64_t>(v) * (units / 4);
      }
      if (units == kLargest) r.status[c] = OddsStatus::AtLeast;
    }
    r.status[order.size() / 3] = OddsStatus::NoVotes;
    r.status[order.size() / 2] = OddsStatus::ScratchedBefore;
    r.present[order.size() - 2] = 0;
    return r;
  };
  std::string blobs;
  for (const auto& [pool, horses] :
       {std::pair{Pool::Trifecta, 18}, std::pair{Pool::Wide, 18}, std::pair{Pool::Trio, 7},
        std::pair{Pool::Exacta, 12}, std::pair{Pool::BracketExacta, 8}}) {
    const CombinationOrder& order = CombinationOrder::Of(pool, horses);
    const PackedReading first = reading(order, 0);
    const PackedReading next = reading(order, 1);
    blobs += EncodeReading(order, first, nullptr);
    blobs += EncodeReading(order, next, &first);
  }
  EXPECT_EQ(Sha256Hex(blobs), "8942014dad6e81466d3e27f321da27611677f8eebd26628efbb718a88977fe86");
}

struct Awkward {
  const char* what;
  Pool pool;
  int horses;
  // Made from the market's reading (whole or the next).
  std::function<void(PackedReading&)> edit;
};

// Readings that foretelling must not get wrong: every value, status and
// absence comes back exactly, stored whole and as a change on the reading
// before.
TEST(PackedReading, AwkwardReadingsComeBackExactlyWholeAndAsAChange) {
  const auto every = [](std::size_t step, auto change) {
    return [step, change](PackedReading& r) {
      for (std::size_t c = 0; c < r.status.size(); c += step) change(r, c);
    };
  };
  const Awkward cases[] = {
      {"a market as it is", Pool::Trifecta, 18, [](PackedReading&) {}},
      {"every status", Pool::Trifecta, 18,
       every(7,
             [](PackedReading& r, std::size_t c) {
               constexpr OddsStatus kStatuses[] = {OddsStatus::NoVotes, OddsStatus::ScratchedBefore,
                                                   OddsStatus::ScratchedAfter, OddsStatus::AtLeast};
               r.status[c] = kStatuses[c % 4];
             })},
      {"statuses with no odds", Pool::Exacta, 18,
       every(3,
             [](PackedReading& r, std::size_t c) {
               r.status[c] = OddsStatus::ScratchedAfter;
               r.units[c] = 0;
             })},
      {"every value the largest", Pool::Trifecta, 18,
       [](PackedReading& r) {
         for (std::size_t c = 0; c < r.status.size(); ++c) {
           r.units[c] = kTrifectaLargest;
           r.status[c] = OddsStatus::AtLeast;
         }
       }},
      {"zeros among odds", Pool::Trio, 18,
       every(2, [](PackedReading& r, std::size_t c) { r.units[c] = 0; })},
      {"every value zero", Pool::Exacta, 12,
       [](PackedReading& r) { r.units.assign(r.units.size(), 0); }},
      {"combinations absent", Pool::BracketExacta, 8,
       every(5,
             [](PackedReading& r, std::size_t c) {
               r.present[c] = 0;
               r.units[c] = 0;
             })},
      {"huge and negative values", Pool::Trifecta, 6,
       every(3,
             [](PackedReading& r, std::size_t c) {
               r.units[c] = (c % 2 == 0 ? kHugeUnits : -kHugeUnits) + static_cast<std::int64_t>(c);
             })},
      {"a value far from the plane", Pool::Trifecta, 18,
       [](PackedReading& r) { r.units[4000] = 1; }},
      {"wide lows above highs", Pool::Wide, 18,
       every(4, [](PackedReading& r,
                   std::size_t c) { std::swap(r.units[2 * c], r.units[2 * c + 1]); })},
      {"a few horses", Pool::Trifecta, 3, [](PackedReading&) {}},
      {"no combination at all", Pool::Trio, 2, [](PackedReading&) {}},
  };
  for (const Awkward& awkward : cases) {
    SCOPED_TRACE(awkward.what);
    const CombinationOrder& order = CombinationOrder::Of(awkward.pool, awkward.horses);
    const std::vector<double> strength = Strengths(awkward.horses, kSeed, 1.0);
    PackedReading first = Market(order, strength, kTrifectaTakeout);
    PackedReading next = Market(order, Wandered(strength, kSeed), kTrifectaTakeout);
    awkward.edit(first);
    awkward.edit(next);
    const PackedReading plain = Market(order, strength, kTrifectaTakeout);
    // Each as a change on the market as it is, on itself, and on the other.
    const std::pair<const PackedReading*, const PackedReading*> pairs[] = {
        {&first, nullptr}, {&next, nullptr}, {&next, &first},  {&first, &next},
        {&first, &plain},  {&plain, &first}, {&first, &first},
    };
    for (const auto& [reading, base] : pairs) {
      const std::string blob = EncodeReading(order, *reading, base);
      EXPECT_EQ(IsChangeBlob(blob), base != nullptr);
      EXPECT_EQ(DecodeReading(order, blob, base), *reading);
    }
  }
}

TEST(PackedReading, ABaseOfAnotherHorseCountGivesAWholeReading) {
  const CombinationOrder& order = CombinationOrder::Of(Pool::Exacta, 10);
  const CombinationOrder& before = CombinationOrder::Of(Pool::Exacta, 11);
  const PackedReading reading = Market(order, Strengths(10, kSeed, 1.0), kTrifectaTakeout);
  const PackedReading base = Market(before, Strengths(11, kSeed, 1.0), kTrifectaTakeout);
  const std::string blob = EncodeReading(order, reading, &base);
  EXPECT_FALSE(IsChangeBlob(blob));
  EXPECT_EQ(DecodeReading(order, blob, nullptr), reading);
  EXPECT_THROW(EncodeReading(before, reading, nullptr), HistoryError);
}

// The values of a market are foretold from one another: a trifecta of 18
// takes well under a byte a value whole and as a change (a value's change on
// its own took some 2.4 bytes).
TEST(PackedReading, AMarketsOddsTakeLessThanAByteAValue) {
  const CombinationOrder& order = CombinationOrder::Of(Pool::Trifecta, 18);
  const std::vector<double> strength = Strengths(18, kSeed, 0.9);
  const PackedReading first = Market(order, strength, kTrifectaTakeout);
  const PackedReading next = Market(order, Wandered(strength, kSeed + 1), kTrifectaTakeout);
  EXPECT_LT(EncodeReading(order, first, nullptr).size(), order.size());
  EXPECT_LT(EncodeReading(order, next, &first).size(), order.size());
}

// Whatever a damaged blob holds, reading it gives a reading or HistoryError:
// every blob cut short, every byte changed, random bytes.
TEST(PackedReading, NoDamagedBlobCrashesTheReader) {
  const CombinationOrder& order = CombinationOrder::Of(Pool::Wide, 7);
  const std::vector<double> strength = Strengths(7, kSeed, 1.0);
  PackedReading first = Market(order, strength, kTrifectaTakeout);
  first.status[3] = OddsStatus::NoVotes;
  first.present[5] = 0;
  const PackedReading next = Market(order, Wandered(strength, kSeed), kTrifectaTakeout);
  const auto tryRead = [&](std::string_view blob) {
    try {
      const PackedReading read = DecodeReading(order, blob, &first);
      EXPECT_EQ(read.units.size(), order.size() * order.valuesPer());
      EXPECT_EQ(read.status.size(), order.size());
    } catch (const HistoryError&) {
    }
  };
  constexpr std::uint8_t kFlips[] = {0x01, 0x10, 0x80, 0xff};
  for (const std::string& blob :
       {EncodeReading(order, first, nullptr), EncodeReading(order, next, &first)}) {
    for (std::size_t size = 0; size < blob.size(); ++size) {
      EXPECT_THROW(DecodeReading(order, blob.substr(0, size), &first), HistoryError) << size;
    }
    for (std::size_t at = 0; at < blob.size(); ++at) {
      for (const std::uint8_t flip : kFlips) {
        std::string damaged = blob;
        damaged[at] = static_cast<char>(static_cast<std::uint8_t>(damaged[at]) ^ flip);
        tryRead(damaged);
      }
    }
  }
  std::mt19937 random(kSeed);
  std::uniform_int_distribution<int> byte(0, 0xff);
  constexpr int kRandomBlobs = 300;
  constexpr int kLongestRandom = 64;
  for (int i = 0; i < kRandomBlobs; ++i) {
    std::string blob(static_cast<std::size_t>(i % kLongestRandom), '\0');
    for (char& b : blob) b = static_cast<char>(byte(random));
    // The second byte the right count, so that the values are read.
    if (blob.size() > 1) blob[1] = static_cast<char>(order.size() * order.valuesPer());
    tryRead(blob);
  }
}

}  // namespace

}  // namespace history
