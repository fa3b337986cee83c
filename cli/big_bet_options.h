#pragma once

#include <CLI/CLI.hpp>
#include <optional>

#include "money/pool_money.h"
#include "oddsfile/pool_table.h"

// The big-bet rule as flow and chart --money take it: --big-times K and
// --big-yen M, each by default the pool's own.
struct BigBetOptions {
  std::optional<double> shareTimes;
  std::optional<double> leastYen;

  // The rule for `pool`: the pool's default, with what was given.
  money::BigBetRule RuleFor(oddsfile::Pool pool) const;
};

// Adds both options; each refuses what is no finite number in its range
// ("nan" too, which CLI11's own checks let through). Gives the first.
CLI::Option* AddBigBetOptions(CLI::App* command, BigBetOptions& options);
