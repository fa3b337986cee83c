#pragma once

// Readings of races as a market makes them, for the benchmarks that record
// a day: the win chances wander between readings, and each reading is a
// file of every pool, worked out from the chances as the demo day's are.

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "tools/odds_maker.h"

namespace market_readings {

// Each horse's strength starts at exp(spread N(0, 1)) and is multiplied by
// exp(wander N(0, 1)) at every reading; a horse's chance is its share of
// the strengths. Races started one after another draw on the same numbers.
class WanderingMarket {
 public:
  WanderingMarket(unsigned seed, double spread, double wander);

  // A new race of this many horses.
  void StartRace(int horses);
  // The race's next reading: every horse's chance, summing to 1.
  std::vector<double> NextReading();

 private:
  std::mt19937 random_;
  std::normal_distribution<double> normal_{0.0, 1.0};
  double spread_;
  double wander_;
  std::vector<double> strength_;
};

// One race's reading of every pool, as its files: Z (its header as given),
// U, W, E, T, S, B and M, these with the header's horse count the chances'.
// M holds yenOfPool(code) for every pool code.
std::vector<odds_maker::MadeFile> EveryPoolReading(
    const std::string& baseName, const odds_maker::Header& header,
    const std::vector<double>& chances, const std::function<long long(int code)>& yenOfPool);

}  // namespace market_readings
