/*
 * Adds the two big-bet options and works out the rule they give for a pool. CLI11 fills the
 * optional fields of BigBetOptions while it parses; an option left out leaves its field empty, and
 * RuleFor later lays what was given over the pool's own default. The validators run during
 * parsing, so RuleFor tests nothing itself.
 */
#include "cli/big_bet_options.h"

#include <cmath>
#include <string>

#include "text/fixed_text.h"

namespace {

// Fifteen significant digits leave out trailing zeros and binary rounding noise: 0.1 prints as
// "0.1", 2.0 as "2".
std::string BigBetNumber(double value) {
  text::FixedText<32> text;
  text.Format("%.15g", value);
  return std::string(text.view());
}

// A finite number above `least`, or at it with `orEqual`.
CLI::Validator FiniteFrom(double least, bool orEqual) {
  return CLI::Validator(
      [least, orEqual](const std::string& given) -> std::string {
        double value = 0.0;
        // isfinite is needed because a NaN compares false with everything and would pass both
        // range tests. With `least` 0, "0" is refused for --big-times and taken for --big-yen.
        if (!CLI::detail::lexical_cast(given, value) || !std::isfinite(value) || value < least ||
            (!orEqual && value == least)) {
          return given + ": not a number " + (orEqual ? "of at least " : "above ") +
                 BigBetNumber(least);
        }
        return {};
      },
      "NUMBER");
}

}  // namespace

money::BigBetRule BigBetOptions::RuleFor(oddsfile::Pool pool) const {
  money::BigBetRule rule = money::DefaultBigBetRule(pool);
  if (shareTimes) rule.shareTimes = *shareTimes;
  if (leastYen) rule.leastYen = *leastYen;
  return rule;
}

CLI::Option* AddBigBetOptions(CLI::App* command, BigBetOptions& options) {
  using oddsfile::Pool;
  CLI::Option* times =
      command
          ->add_option("--big-times", options.shareTimes,
                       "A big bet takes at least K times its share of the pool in the new money "
                       "(default: " +
                           BigBetNumber(money::DefaultBigBetRule(Pool::Win).shareTimes) + ")")
          ->type_name("K")
          ->check(FiniteFrom(0.0, false));
  command
      ->add_option("--big-yen", options.leastYen,
                   "...and at least M yen of it (default: " +
                       BigBetNumber(money::DefaultBigBetRule(Pool::Win).leastYen) +
                       " for a pool of horses, " +
                       BigBetNumber(money::DefaultBigBetRule(Pool::Quinella).leastYen) +
                       " of pairs, " +
                       BigBetNumber(money::DefaultBigBetRule(Pool::Trifecta).leastYen) +
                       " of triples); big bets need the pool's totals")
      ->type_name("M")
      ->check(FiniteFrom(0.0, true));
  return times;
}
