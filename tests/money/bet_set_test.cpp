// Bets as a command line names them: what each form gives, what each wrong
// one is told, and what a '*' runs over.

#include "money/bet_set.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace {

using money::Combination;
using oddsfile::Pool;

// Folds both outcomes of ParseBet into one string, so the tables below can hold plain text for
// good and bad bets alike. The "error: " prefix is what tells the two apart.
std::string Parsed(std::string_view text) {
  const auto parsed = money::ParseBet(text);
  // get_if gives null when the variant holds the other alternative, so past this return std::get
  // cannot throw.
  if (const auto* error = std::get_if<std::string>(&parsed)) return "error: " + *error;
  const money::BetSpec& bet = std::get<money::BetSpec>(parsed);
  // Written back through the combination, a '*' kept as it is.
  return money::BetText({bet.pool, bet.numbers, bet.count});
}

TEST(MoneyBets, EveryPoolsFormReadsAsItsCombination) {
  // The horses stay in the order they were typed: "wide:07-3" loses its leading zero but is not
  // turned into 3-7. A bracket may be named twice, as in 1-1 and 8>8.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"win:3", "win:3"},
      {"place:18", "place:18"},
      {"bracket_quinella:1-1", "bracket_quinella:1-1"},
      {"quinella:3-7", "quinella:3-7"},
      {"wide:07-3", "wide:7-3"},
      {"exacta:3>7", "exacta:3>7"},
      {"trio:1-2-3", "trio:1-2-3"},
      {"trifecta:3>7>*", "trifecta:3>7>*"},
      {"trifecta:*>*>*", "trifecta:*>*>*"},
      {"bracket_exacta:8>8", "bracket_exacta:8>8"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(Parsed(text), expected) << text;
  // Where order does not count the combination is the pool's own order.
  const auto quinella = std::get<money::BetSpec>(money::ParseBet("quinella:7-3"));
  EXPECT_EQ(money::BetText(money::CombinationOf(quinella)), "quinella:3-7");
  // The counterpart where order counts: 7 stays first, since 7>3 and 3>7 are different bets.
  const auto exacta = std::get<money::BetSpec>(money::ParseBet("exacta:7>3"));
  EXPECT_EQ(money::BetText(money::CombinationOf(exacta)), "exacta:7>3");
}

TEST(MoneyBets, WrongBetsAreToldWhatIsWrong) {
  // Several cases sit just past a limit: 0 and 19 either side of 1 to 18, bracket 9 after 8, and
  // "003" where "07" is accepted above. The last one holds an escape byte, which the message must
  // show as '?'.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"", "a bet is a pool and its horses"},
      {"win3", "a bet is a pool and its horses, as win:3"},
      {"Win:3", "'Win' is no pool (the pools: win, place,"},
      {"tierce:1>2>3", "'tierce' is no pool"},
      {"win:", "a number is missing (horses are 1 to 18"},
      {"win:0", "'0' is no horse number"},
      {"win:19", "'19' is no horse number (horses are 1 to 18, or * for every one)"},
      {"bracket_quinella:1-9", "'9' is no bracket number (brackets are 1 to 8"},
      {"win:+3", "'+3' is no horse number"},
      {"win:003", "'003' is no horse number"},
      {"win:3-7", "a bet of win names 1 horse, as win:3"},
      {"quinella:3", "a bet of quinella names 2 horses, as quinella:3-7"},
      {"trio:1-2-3-4", "a bet of trio names 3 horses"},
      {"exacta:3-7", "exacta's horses go in their order, with '>' between them, as exacta:3>7"},
      {"quinella:3>7", "quinella's horses go in any order, with '-' between them"},
      {"trifecta:3>7-1", "trifecta's horses go in their order"},
      {"trio:1-2-", "a number is missing"},
      {"trifecta:3>3>1", "names horse 3 twice"},
      {"quinella:5-5", "names horse 5 twice"},
      {"win:3\x1b[2J", "'win:3?[2J': '3?[2J' is no horse number"},
  };
  for (const auto& [text, expected] : cases) {
    const std::string parsed = Parsed(text);
    EXPECT_TRUE(parsed.starts_with("error: ")) << text << ": " << parsed;
    // Searched for rather than compared whole, so a case need only give the part of the message
    // that matters to it.
    EXPECT_NE(parsed.find(expected), std::string::npos) << text << ": " << parsed;
  }
}

// The text must be a valid bet, or std::get throws and the test fails. The highest number a '*'
// may take is given by most.
std::vector<std::string> Expanded(std::string_view text, int most) {
  std::vector<std::string> bets;
  // Before C++23 the parsed bet is gone once the loop's range is set up, so what Expand returns
  // must not refer back to it.
  for (const Combination& combination :
       money::Expand(std::get<money::BetSpec>(money::ParseBet(text)), most)) {
    bets.push_back(money::BetText(combination));
  }
  return bets;
}

TEST(MoneyBets, AStarRunsOverEveryHorseInItsPlace) {
  using Bets = std::vector<std::string>;
  // Of 1 to 8, the 3 and 7 already named are skipped, which leaves six bets.
  EXPECT_EQ(Expanded("trifecta:3>7>*", 8),
            (Bets{"trifecta:3>7>1", "trifecta:3>7>2", "trifecta:3>7>4", "trifecta:3>7>5",
                  "trifecta:3>7>6", "trifecta:3>7>8"}));
  EXPECT_EQ(Expanded("exacta:*>2", 3), (Bets{"exacta:1>2", "exacta:3>2"}));
  // Each combination once, whichever '*' reached it.
  EXPECT_EQ(Expanded("trio:1-*-*", 4), (Bets{"trio:1-2-3", "trio:1-2-4", "trio:1-3-4"}));
  // The '*' as 3 gives 3-2, which comes out as 2-3.
  EXPECT_EQ(Expanded("quinella:*-2", 3), (Bets{"quinella:1-2", "quinella:2-3"}));
  // A bracket may pair with itself.
  EXPECT_EQ(Expanded("bracket_quinella:2-*", 3),
            (Bets{"bracket_quinella:1-2", "bracket_quinella:2-2", "bracket_quinella:2-3"}));
  // The limit binds only a '*': horse 5 stands although most is 3.
  EXPECT_EQ(Expanded("win:5", 3), (Bets{"win:5"}));
  // Every combination of the pool, as the pool table counts them.
  for (const auto& [text, pool] : {std::pair{"trifecta:*>*>*", Pool::Trifecta},
                                   {"trio:*-*-*", Pool::Trio},
                                   {"bracket_exacta:*>*", Pool::BracketExacta},
                                   {"bracket_quinella:*-*", Pool::BracketQuinella}}) {
    // Brackets stop at 8 even with 10 horses. The sizes are 10 * 9 * 8 = 720 for the trifecta, 120
    // for the trio, 8 * 8 = 64 for the bracket exacta and 36 for the bracket quinella.
    EXPECT_EQ(Expanded(text, oddsfile::InfoOf(pool).brackets ? 8 : 10).size(),
              static_cast<std::size_t>(oddsfile::CombinationCount(pool, 10)))
        << text;
  }
}

}  // namespace
