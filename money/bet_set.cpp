/*
 * Reads a bet written as text and works out the combinations it covers. ParseBet returns either a
 * BetSpec or a message that says what is wrong; Expand then puts numbers in place of each '*' and
 * passes the results through CombinationOf, which gives an unordered bet one fixed order.
 * NumbersText and BetText go the other way, from a combination to the notation ParseBet reads. The
 * pool's PoolInfo steers it all: how many numbers, whether their order counts, and whether they
 * are horses or brackets.
 */
#include "money/bet_set.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "oddsfile/odds_file_layout.h"

namespace money {

namespace {

constexpr char kPoolMark = ':';
constexpr char kOrderedMark = '>';
constexpr char kUnorderedMark = '-';
constexpr char kEveryMark = '*';
// A number of a bet is at most two digits: 18 horses, 8 brackets.
constexpr std::size_t kMostDigits = 2;

char Separator(const oddsfile::PoolInfo& info) {
  return info.ordered ? kOrderedMark : kUnorderedMark;
}

int MostNumber(const oddsfile::PoolInfo& info) {
  return info.brackets ? oddsfile::kMostBrackets : oddsfile::kMostHorses;
}

std::string Thing(const oddsfile::PoolInfo& info) {
  return info.brackets ? "bracket" : "horse";
}

std::string Things(const oddsfile::PoolInfo& info) {
  return Thing(info) + "s";
}

// A bet of the pool for a message: "exacta:3>7".
std::string Example(const oddsfile::PoolInfo& info) {
  // Three different numbers, all within the 8 brackets, so the example is a valid bet for horses
  // and brackets alike. A pool of more than three numbers would read past the end.
  static constexpr std::array<int, 3> kNumbers = {3, 7, 1};
  Combination example{info.pool, {}, info.numbers};
  for (int i = 0; i < info.numbers; ++i) {
    example.numbers[static_cast<std::size_t>(i)] = kNumbers[static_cast<std::size_t>(i)];
  }
  return BetText(example);
}

std::string Quoted(std::string_view text) {
  std::string quoted = "'";
  for (const char c : text) {
    // Control bytes would garble a terminal; the rest is the user's own.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
      quoted += '?';
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

std::string Grammar() {
  return "a bet is a pool and its horses, as win:3, quinella:3-7, exacta:3>7 or trifecta:3>7>* "
         "(the pools: " +
         oddsfile::PoolNamesInWords() + ")";
}

}  // namespace

std::string NumbersText(const Combination& combination) {
  const char separator = Separator(oddsfile::InfoOf(combination.pool));
  std::string text;
  for (int i = 0; i < combination.count; ++i) {
    if (i > 0) text += separator;
    const int number = combination.numbers[static_cast<std::size_t>(i)];
    text += number == kEveryNumber ? std::string(1, kEveryMark) : std::to_string(number);
  }
  return text;
}

std::string BetText(const Combination& combination) {
  return std::string(oddsfile::NameOf(combination.pool)) + kPoolMark + NumbersText(combination);
}

// Stops at the first mistake and returns its message, which starts with the quoted bet. The pool
// is settled first, because the count, the separator and the highest number depend on it.
std::variant<BetSpec, std::string> ParseBet(std::string_view text) {
  const std::string shown = Quoted(text);
  const std::size_t colon = text.find(kPoolMark);
  if (colon == std::string_view::npos) return shown + ": " + Grammar();
  const std::string_view poolName = text.substr(0, colon);
  const std::optional<oddsfile::Pool> pool = oddsfile::PoolFromName(poolName);
  if (!pool) {
    return shown + ": " + Quoted(poolName) +
           " is no pool (the pools: " + oddsfile::PoolNamesInWords() + ")";
  }
  const oddsfile::PoolInfo& info = oddsfile::InfoOf(*pool);
  const std::string example = Example(info);
  const std::string many =
      std::to_string(info.numbers) + " " + (info.numbers == 1 ? Thing(info) : Things(info));
  const std::string wrongCount =
      shown + ": a bet of " + std::string(info.name) + " names " + many + ", as " + example;
  BetSpec bet{*pool, {}, 0};
  std::string_view rest = text.substr(colon + 1);
  while (true) {
    // Looks for either separator, so that "exacta:3-7" is cut after the 3 and refused for its '-'
    // below, not for a bad number "3-7".
    const std::size_t end = rest.find_first_of("->");
    const std::string_view part = rest.substr(0, end);
    // Checked before the number is stored, which keeps `count` inside the array: the third part of
    // "exacta:3>7>1" ends here.
    if (bet.count == info.numbers) return wrongCount;
    int number = kEveryNumber;
    if (part != std::string_view(&kEveryMark, 1)) {
      const auto [last, error] = std::from_chars(part.data(), part.data() + part.size(), number);
      // from_chars stops at the first character that is no digit, so "3x" is caught by `last`
      // falling short of the end. "07" passes as 7, while "007" is too long.
      if (part.empty() || part.size() > kMostDigits || error != std::errc() ||
          last != part.data() + part.size() || number < 1 || number > MostNumber(info)) {
        const std::string what = part.empty() ? std::string("a number is missing")
                                              : Quoted(part) + " is no " + Thing(info) + " number";
        return shown + ": " + what + " (" + Things(info) + " are 1 to " +
               std::to_string(MostNumber(info)) + ", or * for every one)";
      }
    }
    bet.numbers[static_cast<std::size_t>(bet.count++)] = number;
    if (end == std::string_view::npos) break;
    if (rest[end] != Separator(info)) {
      const std::string how = info.ordered ? " go in their order, with '>' between them, as "
                                           : " go in any order, with '-' between them, as ";
      return shown + ": " + std::string(info.name) + "'s " + Things(info) + how + example;
    }
    // After a trailing separator, as in "exacta:3>", the rest is empty and the next round reports
    // a missing number.
    rest = rest.substr(end + 1);
  }
  if (bet.count != info.numbers) return wrongCount;
  // The same horse cannot fill two places, but a bracket number may be repeated. Two '*' are no
  // repeat either; Expand sorts those out.
  if (!info.brackets) {
    for (int i = 0; i < bet.count; ++i) {
      for (int j = i + 1; j < bet.count; ++j) {
        const int number = bet.numbers[static_cast<std::size_t>(i)];
        if (number != kEveryNumber && number == bet.numbers[static_cast<std::size_t>(j)]) {
          return shown + ": names horse " + std::to_string(number) + " twice";
        }
      }
    }
  }
  return bet;
}

// The numbers of an unordered pool are put in ascending order, so that 7-3 and 3-7 become the same
// combination; an ordered pool keeps them as written.
Combination CombinationOf(const BetSpec& bet) {
  Combination combination{bet.pool, bet.numbers, bet.count};
  if (!oddsfile::InfoOf(bet.pool).ordered) {
    // At most three numbers: sorted by hand (std::sort over a part of the
    // array draws a false bounds warning from the compiler).
    auto& n = combination.numbers;
    for (int i = 1; i < combination.count; ++i) {
      for (int j = i; j > 0 && n[static_cast<std::size_t>(j - 1)] > n[static_cast<std::size_t>(j)];
           --j) {
        std::swap(n[static_cast<std::size_t>(j - 1)], n[static_cast<std::size_t>(j)]);
      }
    }
  }
  return combination;
}

// Looks only at the first `count` places, as the unused ones after them are not part of the bet.
bool HasEvery(const BetSpec& bet) {
  return std::find(bet.numbers.begin(), bet.numbers.begin() + bet.count, kEveryNumber) !=
         bet.numbers.begin() + bet.count;
}

// `most` is the highest number a '*' stands for; numbers written out are not held to it. The
// result is sorted and has no duplicates, and it is empty when there is a '*' and `most` is below
// 1.
std::vector<Combination> Expand(const BetSpec& bet, int most) {
  const oddsfile::PoolInfo& info = oddsfile::InfoOf(bet.pool);
  std::vector<Combination> found;
  // The working copy takes the numbers, while `bet` keeps its '*' marks and so still tells which
  // places to fill.
  BetSpec one = bet;
  // Fills the places from `place` on, a '*' with every number in turn.
  const auto fill = [&](const auto& self, int place) -> void {
    if (place == bet.count) {
      // Drops a combination that names a horse twice: "exacta:3>*" with `most` 5 gives 3>1, 3>2,
      // 3>4 and 3>5, but not 3>3.
      if (!info.brackets) {
        for (int i = 0; i < one.count; ++i) {
          for (int j = i + 1; j < one.count; ++j) {
            if (one.numbers[static_cast<std::size_t>(i)] ==
                one.numbers[static_cast<std::size_t>(j)]) {
              return;
            }
          }
        }
      }
      found.push_back(CombinationOf(one));
      return;
    }
    const auto at = static_cast<std::size_t>(place);
    if (bet.numbers[at] != kEveryNumber) {
      self(self, place + 1);
      return;
    }
    for (int number = 1; number <= most; ++number) {
      one.numbers[at] = number;
      self(self, place + 1);
    }
    one.numbers[at] = kEveryNumber;
  };
  // The lambda is handed to itself because it cannot name itself in its own body.
  fill(fill, 0);
  // std::unique removes only equal neighbours, so the sort must come first. "quinella:*-*" with
  // `most` 3 arrives as six pairs, each twice over, and leaves as 1-2, 1-3 and 2-3.
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  return found;
}

}  // namespace money
