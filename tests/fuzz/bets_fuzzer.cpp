// Bets as a command line names them, of any bytes, one a line after a first
// byte that sets the race's horses: never a crash; a refusal says why in
// printable words; a bet read is written back as itself; and a '*' gives
// only combinations the race can have, each once. Then the set's combined
// odds, from odds made of the same bytes, never go below 0 or to NaN.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "money/bet_set.h"
#include "money/pool_money.h"
#include "oddsfile/odds_file_layout.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

bool Printable(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
  }
  return true;
}

void CheckBet(std::string_view text, int horses, std::vector<double>& odds) {
  const auto parsed = money::ParseBet(text);
  if (const auto* error = std::get_if<std::string>(&parsed)) {
    FUZZ_CHECK(!error->empty());
    FUZZ_CHECK(Printable(*error));
    return;
  }
  const money::BetSpec& bet = std::get<money::BetSpec>(parsed);
  const oddsfile::PoolInfo& info = oddsfile::InfoOf(bet.pool);
  FUZZ_CHECK(bet.count == info.numbers);
  const std::string back = money::BetText({bet.pool, bet.numbers, bet.count});
  const auto again = money::ParseBet(back);
  FUZZ_CHECK(std::holds_alternative<money::BetSpec>(again));
  FUZZ_CHECK(std::get<money::BetSpec>(again).numbers == bet.numbers);

  const int most = info.brackets ? oddsfile::kMostBrackets : horses;
  const std::vector<money::Combination> combinations = money::Expand(bet, most);
  bool named = true;
  for (int i = 0; i < bet.count; ++i) {
    if (bet.numbers[static_cast<std::size_t>(i)] > most) named = false;
  }
  // No more than the race has, where every number named is one of its own.
  FUZZ_CHECK(!named || combinations.size() <=
                           static_cast<std::size_t>(oddsfile::CombinationCount(bet.pool, horses)));
  const std::set<money::Combination> once(combinations.begin(), combinations.end());
  FUZZ_CHECK(once.size() == combinations.size());
  for (const money::Combination& combination : combinations) {
    FUZZ_CHECK(combination.pool == bet.pool && combination.count == bet.count);
    for (int i = 0; i < combination.count; ++i) {
      const int number = combination.numbers[static_cast<std::size_t>(i)];
      FUZZ_CHECK(number >= 1);
      // A '*' runs over the race's numbers; a number beyond them is one the
      // bet named (in its place, or anywhere where order does not count).
      const auto given = bet.numbers.begin();
      FUZZ_CHECK(number <= most ||
                 (info.ordered ? bet.numbers[static_cast<std::size_t>(i)] == number
                               : std::find(given, given + bet.count, number) != given + bet.count));
    }
    const auto one = money::ParseBet(money::BetText(combination));
    FUZZ_CHECK(std::holds_alternative<money::BetSpec>(one));
    FUZZ_CHECK(money::CombinationOf(std::get<money::BetSpec>(one)) == combination);
    // Odds made of the combination's numbers, a quarter of them none.
    odds.push_back(combination.numbers[0] % 4 * 1.5);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const int horses = 1 + data[0] % oddsfile::kMostHorses;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::vector<double> odds;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    CheckBet(text.substr(start, end - start), horses, odds);
    start = end + 1;
  }
  if (const auto combined = money::Combine(odds)) {
    FUZZ_CHECK(std::isfinite(combined->odds) && combined->odds > 0.0);
    double stakes = 0.0;
    for (const double stake : combined->stakesPer100) stakes += stake;
    FUZZ_CHECK(std::abs(stakes - 100.0) < 1e-6);
  }
  return 0;
}
