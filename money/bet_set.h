#pragma once

// Bets as a command line names them: a pool's name as the pool table spells
// it, a colon, and the horses (or brackets) of the combination, with '-'
// between them where their order does not count and '>' where it does:
// "win:3", "quinella:3-7", "exacta:3>7", "trio:1-2-3". A '*' stands for
// every horse in its place ("trifecta:3>7>*").

#include <array>
#include <compare>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "oddsfile/pool_table.h"

namespace money {

// What a '*' stands for in a bet.
inline constexpr int kEveryNumber = 0;

struct BetSpec {
  oddsfile::Pool pool = oddsfile::Pool::Win;
  // As many as the pool's combinations name, in the order given;
  // kEveryNumber for a '*'.
  std::array<int, 3> numbers{};
  int count = 0;
};

// A bet, or what is wrong with it in words ("exacta:3-7: exacta's horses go
// in their order, with '>' between them, as exacta:3>7").
std::variant<BetSpec, std::string> ParseBet(std::string_view text);

// One combination of a pool: its numbers in the pool's order, smallest first
// where the order does not count.
struct Combination {
  oddsfile::Pool pool = oddsfile::Pool::Win;
  std::array<int, 3> numbers{};
  int count = 0;
  friend auto operator<=>(const Combination&, const Combination&) = default;
};

// "3", "3-7", "3>7>1": the combination as a bet names it, without its pool.
std::string NumbersText(const Combination& combination);
// "trifecta:3>7>1".
std::string BetText(const Combination& combination);
// The combination a bet names without a '*'; where numbers of a pool whose
// order does not count come in any order, in the pool's.
Combination CombinationOf(const BetSpec& bet);

// Every combination a bet names, each once, in order, where each '*' runs
// over the numbers 1 to `most` (a race's horses, or its brackets), leaving
// out any that would name a horse twice. Numbers beyond `most` are the
// caller's to refuse first.
std::vector<Combination> Expand(const BetSpec& bet, int most);

// Whether a bet holds a '*'.
bool HasEvery(const BetSpec& bet);

}  // namespace money
