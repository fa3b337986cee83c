/*
 * Checks one race's odds for faults and inconsistencies, and gathers them as sentences in
 * RaceCheck's flags. CheckRace first settles which files are whole, then hands each whole part to
 * the CheckPart overload for its type. There the pools are summed through PoolSum, which derives
 * the takeout their odds imply, and the combinations are compared with those the horse count calls
 * for. Pools of horses are also collected on the way, because scratched horses can be judged only
 * once every pool is in. The headers are compared last.
 */
#include "forms/race_check.h"

#include <algorithm>
#include <cmath>
#include <concepts>
#include <map>
#include <set>
#include <utility>

#include "text/fixed_text.h"

namespace odds_io {

namespace {

constexpr double kPercent = 100.0;
// Missing pairs are listed up to this many, then counted.
constexpr std::size_t kPairsListed = 10;

// Takes a fraction, not a percentage: 0.2 becomes "20.0 %".
std::string Percent(double fraction) {
  text::FixedText<32> text;
  text.Format("%.1f %%", fraction * kPercent);
  return std::string(text.view());
}

// For the distance between two rates, which is in percentage points: 0.02 becomes "2.0 points".
std::string Points(double fraction) {
  text::FixedText<32> text;
  text.Format("%.1f points", fraction * kPercent);
  return std::string(text.view());
}

// Works out a pool's takeout from its odds alone. If a combination holds the share p of the money,
// its odds are (1 - takeout) / p, so the inverses of all the odds add up to 1 / (1 - takeout).
// Three horses at 2.4 each give 3 / 2.4 = 1.25, and 1 - 1 / 1.25 is a takeout of 20 %. Call Add or
// AddRange for each combination, then Done once.
class PoolSum {
 public:
  PoolSum(const oddsfile::PoolInfo& info, const TakeoutRates& rates)
      : given_(rates[static_cast<std::size_t>(info.pool)]),
        heldToRate_(given_ || !info.takeoutByOrganiser) {
    pool_.pool = info.pool;
    pool_.usualTakeout = given_ ? *given_ : info.takeout;
  }

  void Add(double odds, const std::string& what, std::vector<std::string>& flags,
           oddsfile::OddsStatus status = oddsfile::OddsStatus::Given) {
    // Zero means that there are no odds, which is recorded but is no fault. It must be caught
    // before Usable, which would flag it as not finite.
    if (odds == 0) {
      NoOdds(what, status);
      return;
    }
    if (!Usable(odds, what, flags)) return;
    ++pool_.odds;
    pool_.inverseSum += 1.0 / odds;
  }

  // A range's ends, each summed on its own; a range of 0 at both ends has no
  // odds.
  void AddRange(double low, double high, const std::string& what, std::vector<std::string>& flags,
                oddsfile::OddsStatus status) {
    if (low == 0 && high == 0) {
      NoOdds(what, status);
      return;
    }
    if (low == 0 || high == 0) {
      // With one end missing the range can go into neither sum, since lowSum_ and highSum_ must
      // cover the same combinations to be averaged.
      flags.push_back(std::string(oddsfile::NameOf(pool_.pool)) + " odds of " + what +
                      " are 0 at one end only");
      return;
    }
    // Both ends are tested before either is added, so a bad high end does not leave its low end in
    // the sum.
    if (!Usable(low, what, flags) || !Usable(high, what, flags)) return;
    ++pool_.odds;
    lowSum_ += 1.0 / low;
    highSum_ += 1.0 / high;
  }

  // Turns the sums into a takeout and flags it when it is out of line. With several winning
  // combinations the inverses add up to winners / (1 - takeout), hence the division of winners by
  // the sum. A pool with no usable odds has a sum of 0 and gets neither a takeout nor a flag.
  PoolCheck Done(std::vector<std::string>& flags, int winners = 1) {
    // Only AddRange fills lowSum_. The real odds lie somewhere between the ends, so the two sums
    // are averaged: 4.0 from the low ends and 3.5 from the high ends give 3.75, which with 3
    // winners is a takeout of 20 %.
    if (lowSum_ > 0) pool_.inverseSum = (lowSum_ + highSum_) / 2;
    if (pool_.inverseSum > 0) {
      pool_.takeout = 1.0 - winners / pool_.inverseSum;
      const std::string implied = std::string(oddsfile::NameOf(pool_.pool)) +
                                  " odds imply a takeout of " + Percent(*pool_.takeout);
      const bool plausible =
          *pool_.takeout >= kLeastPlausibleTakeout && *pool_.takeout <= kMostPlausibleTakeout;
      // The branches exclude each other, so a pool gets at most one takeout flag. The wide bounds
      // apply only when the caller gave no rate; the narrow tolerance is dropped when money is
      // known to be left out.
      if (!given_ && !plausible) {
        flags.push_back(implied + ", outside " + Percent(kLeastPlausibleTakeout) + " to " +
                        Percent(kMostPlausibleTakeout));
      } else if (heldToRate_ && !moneyLeftOut_ &&
                 std::abs(*pool_.takeout - pool_.usualTakeout) > kTakeoutTolerance) {
        flags.push_back(implied + ", more than " + Points(kTakeoutTolerance) + " from " +
                        (given_ ? "the " : "its usual ") + Percent(pool_.usualTakeout));
      }
    }
    return pool_;
  }

 private:
  // Odds of 0 are left out of the sum. Where they may be a horse scratched
  // after the odds were made (any but a combination known to have no money
  // on it), the sum lacks that money and is held only to the bounds.
  void NoOdds(const std::string& what, oddsfile::OddsStatus status) {
    pool_.withoutOdds.push_back(what);
    // A combination without votes would add nothing to the sum anyway, so the sum is still
    // complete and can be held to the rate.
    if (status != oddsfile::OddsStatus::NoVotes) moneyLeftOut_ = true;
  }

  bool Usable(double odds, const std::string& what, std::vector<std::string>& flags) const {
    // NaN fails the first comparison and infinity the second, so neither can spoil the sum.
    if (odds > 0 && std::isfinite(odds)) return true;
    flags.push_back(std::string(oddsfile::NameOf(pool_.pool)) + " odds of " + what +
                    (odds < 0 ? " are below zero" : " are not a finite number"));
    return false;
  }

  PoolCheck pool_;
  // Must stay declared before heldToRate_, whose initializer reads it: members are initialized in
  // the order of their declaration.
  std::optional<double> given_;
  bool heldToRate_;
  bool moneyLeftOut_ = false;
  double lowSum_ = 0.0;
  double highSum_ = 0.0;
};

std::string PairName(int first, int second) {
  return std::to_string(first) + "-" + std::to_string(second);
}

// Sums each pool of the file's rows, in the table's order.
void SumPools(const std::vector<OddsRow>& rows, oddsfile::FileKind file, const TakeoutRates& rates,
              RaceCheck& check) {
  for (const oddsfile::PoolInfo& info : oddsfile::EveryPool()) {
    if (info.file != file || !IsSummed(info)) continue;
    PoolSum sum(info, rates);
    for (const OddsRow& row : rows) {
      if (row.pool != info.pool) continue;
      sum.Add(row.odds,
              row.second ? PairName(row.first, *row.second) : "horse " + std::to_string(row.first),
              check.flags);
    }
    // Pushed even when no row belonged to the pool; its sum is then 0 and its takeout unset.
    check.pools.push_back(sum.Done(check.flags));
  }
}

// Compares the horses listed with 1 to the header's count. With a count of 5 and horses 1, 2, 2, 4
// and 7, it flags 2 as given 2 times, 7 as outside the count, and 3 and 5 as missing. The map
// keeps the flags in the order of the horse numbers, whatever the order of the records.
void CheckHorses(const ZPart& z, std::vector<std::string>& flags) {
  std::map<int, int> seen;
  for (const HorseOdds& h : z.horses) {
    ++seen[h.horse];
    if (h.placeMin > h.placeMax) {
      flags.push_back("horse " + std::to_string(h.horse) + " has place_min above place_max");
    }
  }
  for (const auto& [horse, times] : seen) {
    if (times > 1)
      flags.push_back("horse " + std::to_string(horse) + " is given " + std::to_string(times) +
                      " times");
    if (horse < 1 || horse > z.header.horseCount) {
      flags.push_back("horse " + std::to_string(horse) + " is outside the horse count of " +
                      std::to_string(z.header.horseCount));
    }
  }
  std::string missing;
  for (int horse = 1; horse <= z.header.horseCount; ++horse) {
    if (!seen.contains(horse)) missing += (missing.empty() ? "" : ", ") + std::to_string(horse);
  }
  if (!missing.empty()) flags.push_back("horses missing: " + missing);
}

// Needs race.u to be set. Looks for repeated pairs and for pairs of the race's horses that have no
// record.
void CheckQuinellaPairs(const RaceRecord& race, std::vector<std::string>& flags) {
  std::set<int> horses;
  // The horses that a whole Z file lists are the better guide, since a number absent there is then
  // not reported again in each of its pairs. Without one, every number up to the U header's count
  // is expected.
  if (race.z && race.z->shape == OddsFileShape::Whole) {
    for (const HorseOdds& h : race.z->horses) horses.insert(h.horse);
  } else {
    for (int horse = 1; horse <= race.u->header.horseCount; ++horse) horses.insert(horse);
  }
  std::map<std::pair<int, int>, int> given;
  for (const PairOdds& p : race.u->quinella) ++given[{p.first, p.second}];
  for (const auto& [pair, times] : given) {
    if (times > 1) {
      flags.push_back("quinella pair " + PairName(pair.first, pair.second) + " is given " +
                      std::to_string(times) + " times");
    }
  }
  std::vector<std::string> missing;
  for (auto i = horses.begin(); i != horses.end(); ++i) {
    // The set is in ascending order, so each pair comes up once and smaller number first: horses
    // 1, 2 and 4 give 1-2, 1-4 and 2-4. A record matches only in that same form.
    for (auto j = std::next(i); j != horses.end(); ++j) {
      if (!given.contains({*i, *j})) missing.push_back(PairName(*i, *j));
    }
  }
  if (missing.empty()) return;
  std::string list;
  for (std::size_t k = 0; k < missing.size() && k < kPairsListed; ++k) {
    list += (k == 0 ? "" : ", ") + missing[k];
  }
  // With 12 pairs missing, ten are named and "and 2 more" follows.
  if (missing.size() > kPairsListed) {
    list += " and " + std::to_string(missing.size() - kPairsListed) + " more";
  }
  flags.push_back(std::to_string(missing.size()) + " quinella pairs missing: " + list);
}

// A list in a flag: up to kPairsListed names, then how many more.
std::string Listed(const std::vector<std::string>& names) {
  std::string list;
  for (std::size_t k = 0; k < names.size() && k < kPairsListed; ++k) {
    list += (k == 0 ? "" : ", ") + names[k];
  }
  if (names.size() > kPairsListed) {
    list += " and " + std::to_string(names.size() - kPairsListed) + " more";
  }
  return list;
}

bool IsScratched(oddsfile::OddsStatus status) {
  return status == oddsfile::OddsStatus::ScratchedBefore ||
         status == oddsfile::OddsStatus::ScratchedAfter;
}

// One combination of a pool of the files that carry a status, as the checks
// of its numbers see it.
struct Entry {
  // Always three places; a pool of pairs uses the first two, so readers must stop at the pool's
  // own count of numbers.
  std::array<int, 3> numbers{};
  oddsfile::OddsStatus status = oddsfile::OddsStatus::Given;
  bool hasOdds = false;
};

// The count comes from the pool, so that the unused third place of a pair is not printed: 3, 7, 0
// with a count of 2 is "3-7".
std::string EntryName(const Entry& e, int count) {
  std::string name = std::to_string(e.numbers[0]);
  for (int i = 1; i < count; ++i)
    name += "-" + std::to_string(e.numbers[static_cast<std::size_t>(i)]);
  return name;
}

std::vector<Entry> EntriesOf(const WPart& w) {
  std::vector<Entry> entries;
  entries.reserve(w.wide.size());
  for (const WideOdds& p : w.wide) {
    // One end above zero is enough to say that the pair has odds, though AddRange would not sum
    // such a range.
    entries.push_back({{p.first, p.second, 0}, p.status, p.low > 0 || p.high > 0});
  }
  return entries;
}

std::vector<Entry> EntriesOf(const PoolPart& part) {
  std::vector<Entry> entries;
  entries.reserve(part.odds.size());
  for (const ComboOdds& c : part.odds) {
    entries.push_back({{c.first, c.second, c.third}, c.status, c.odds > 0});
  }
  return entries;
}

// A combination as a number, its numbers in their order (or, for a pool
// whose order does not count, smallest first), for lookups.
constexpr int kNumberBase = oddsfile::kMostHorses + 1;
// Reads the numbers as digits in base kNumberBase, so that different combinations get different
// keys. If the base were 19, the pair 3-7 would be 3 * 19 + 7 = 64, and 7-3 would be the same in
// an unordered pool but 7 * 19 + 3 = 136 in an ordered one.
int KeyOf(std::array<int, 3> numbers, const oddsfile::PoolInfo& info) {
  const auto count = static_cast<std::size_t>(info.numbers);
  // A pair is swapped rather than sorted with the whole array, as the unused 0 in the third place
  // would then move to the front.
  if (!info.ordered && count == 2 && numbers[0] > numbers[1]) std::swap(numbers[0], numbers[1]);
  if (!info.ordered && count == 3) std::sort(numbers.begin(), numbers.end());
  int key = 0;
  for (std::size_t i = 0; i < count; ++i) {
    // The clamp keeps each digit below the base, and so the key within CheckCombinationSet's
    // table, whatever a record holds.
    key = key * kNumberBase + std::clamp(numbers[i], 0, oddsfile::kMostHorses);
  }
  return key;
}

// Every combination the pool sells for the horse count: of horses, every
// one; of brackets, every two different brackets in either order (a bracket
// with itself only where it has two horses, which the check does not know).
std::vector<std::array<int, 3>> ExpectedCombinations(const oddsfile::PoolInfo& info,
                                                     int horseCount) {
  // A race with fewer horses than there are brackets fills only as many brackets as it has horses.
  const int n = info.brackets ? std::min(horseCount, oddsfile::kMostBrackets) : horseCount;
  std::vector<std::array<int, 3>> expected;
  for (int a = 1; a <= n; ++a) {
    // Unordered pools start above a, so each combination comes once, smallest first; ordered pools
    // start at 1 and need the test for b == a. For 4 horses that makes 6 unordered pairs or 12
    // ordered ones, and 4 unordered triples or 24 ordered ones.
    for (int b = info.ordered ? 1 : a + 1; b <= n; ++b) {
      if (b == a) continue;
      if (info.numbers == 2) {
        expected.push_back({a, b, 0});
        continue;
      }
      for (int c = info.ordered ? 1 : b + 1; c <= n; ++c) {
        if (c != a && c != b) expected.push_back({a, b, c});
      }
    }
  }
  return expected;
}

// Combinations of a horse outside the count, given more than once, or
// missing.
void CheckCombinationSet(const oddsfile::PoolInfo& info, int horseCount,
                         const std::vector<Entry>& entries, std::vector<std::string>& flags) {
  const std::string name(info.name);
  const int highest = info.brackets ? std::min(horseCount, oddsfile::kMostBrackets) : horseCount;
  const std::string noun = info.brackets ? "bracket" : "horse";
  // One counter for every key KeyOf can return, used both to spot repeats and to find what was
  // never given.
  std::vector<int> times(static_cast<std::size_t>(kNumberBase * kNumberBase * kNumberBase), 0);
  std::vector<std::string> outside;
  std::vector<std::string> repeated;
  for (const Entry& e : entries) {
    const bool within = std::all_of(e.numbers.begin(), e.numbers.begin() + info.numbers,
                                    [highest](int k) { return k >= 1 && k <= highest; });
    // Combinations outside the range are reported here and not counted, so they show up neither as
    // repeats nor as present.
    if (!within) {
      outside.push_back(EntryName(e, info.numbers));
      continue;
    }
    // Testing for exactly 2 names a repeated combination once, even when it is given three times
    // or more.
    if (++times[static_cast<std::size_t>(KeyOf(e.numbers, info))] == 2) {
      repeated.push_back(EntryName(e, info.numbers));
    }
  }
  if (!outside.empty()) {
    flags.push_back(std::to_string(outside.size()) + " " + name + " combinations name a " + noun +
                    " outside 1 to " + std::to_string(highest) + ": " + Listed(outside));
  }
  if (!repeated.empty()) {
    flags.push_back(std::to_string(repeated.size()) + " " + name +
                    " combinations are given more than once: " + Listed(repeated));
  }
  std::vector<std::string> missing;
  for (const std::array<int, 3>& numbers : ExpectedCombinations(info, horseCount)) {
    // Only expected combinations are looked up, so a bracket paired with itself may be given or
    // not without a flag.
    if (times[static_cast<std::size_t>(KeyOf(numbers, info))] == 0) {
      missing.push_back(EntryName({numbers, {}, false}, info.numbers));
    }
  }
  if (!missing.empty()) {
    flags.push_back(std::to_string(missing.size()) + " " + name +
                    " combinations missing: " + Listed(missing));
  }
}

// A pool of horses and what it says of scratched horses: a horse every
// combination of which is marked scratched is scratched.
struct PoolEntries {
  const oddsfile::PoolInfo* info = nullptr;
  std::vector<Entry> entries;
};

// Works in two passes over all the pools: the first finds the scratched horses, the second holds
// every combination to them. They cannot be merged, because a horse that only a later pool shows
// as scratched must be known when the earlier pools are judged.
void CheckScratched(const std::vector<PoolEntries>& pools, std::vector<std::string>& flags) {
  // The pool that first shows each horse scratched.
  std::map<int, std::string_view> scratched;
  for (const PoolEntries& pool : pools) {
    std::map<int, std::pair<int, int>> marks;  // horse: its combinations, those marked
    for (const Entry& e : pool.entries) {
      for (int i = 0; i < pool.info->numbers; ++i) {
        auto& [all, marked] = marks[e.numbers[static_cast<std::size_t>(i)]];
        ++all;
        if (IsScratched(e.status)) ++marked;
      }
    }
    for (const auto& [horse, counts] : marks) {
      // Every combination has to be marked. If a horse has 7 in a pool and 6 are marked, the pool
      // does not show it as scratched; the marks may be due to its partners. try_emplace keeps the
      // first pool that shows it, which the flag then names.
      if (counts.first == counts.second) scratched.try_emplace(horse, pool.info->name);
    }
  }
  for (const PoolEntries& pool : pools) {
    const std::string name(pool.info->name);
    std::map<int, std::vector<std::string>> withOdds;
    std::vector<std::string> markedAlone;
    for (const Entry& e : pool.entries) {
      bool namesScratched = false;
      for (int i = 0; i < pool.info->numbers; ++i) {
        const int horse = e.numbers[static_cast<std::size_t>(i)];
        if (!scratched.contains(horse)) continue;
        namesScratched = true;
        // A combination of two scratched horses is listed under each of them.
        if (e.hasOdds) withOdds[horse].push_back(EntryName(e, pool.info->numbers));
      }
      // Such a mark has no horse to explain it: in no pool is any horse of the combination marked
      // throughout.
      if (IsScratched(e.status) && !namesScratched) {
        markedAlone.push_back(EntryName(e, pool.info->numbers));
      }
    }
    for (const auto& [horse, names] : withOdds) {
      flags.push_back("horse " + std::to_string(horse) + " is scratched (every " +
                      std::string(scratched.at(horse)) + " combination of it says so), yet " +
                      std::to_string(names.size()) + " " + name +
                      " combinations of it have odds: " + Listed(names));
    }
    if (!markedAlone.empty()) {
      flags.push_back(std::to_string(markedAlone.size()) + " " + name +
                      " combinations are marked scratched, though none of their horses is: " +
                      Listed(markedAlone));
    }
  }
}

void SumPool(const oddsfile::PoolInfo& info, const WPart& w, const TakeoutRates& rates,
             RaceCheck& check) {
  PoolSum sum(info, rates);
  for (const WideOdds& p : w.wide) {
    // A pair with its ends the wrong way round is still summed, as the average of the two sums
    // does not depend on which end is which.
    sum.AddRange(p.low, p.high, PairName(p.first, p.second), check.flags, p.status);
    if (p.low > p.high) {
      check.flags.push_back("wide pair " + PairName(p.first, p.second) +
                            " has odds_min above odds_max");
    }
  }
  // More than one pair wins in this pool, so the inverses add up to that many times 1 / (1 -
  // takeout). Leaving the number out would make the implied takeout far too high.
  check.pools.push_back(sum.Done(check.flags, kWideWinningPairs));
}

void SumPool(const oddsfile::PoolInfo& info, const PoolPart& part, const TakeoutRates& rates,
             RaceCheck& check) {
  PoolSum sum(info, rates);
  for (const ComboOdds& c : part.odds) {
    // Built only for the name, so that a combination reads the same here as in the other flags.
    const Entry e{{c.first, c.second, c.third}, c.status, c.odds > 0};
    sum.Add(c.odds, EntryName(e, info.numbers), check.flags, c.status);
  }
  check.pools.push_back(sum.Done(check.flags));
}

// The combinations each kind's part must hold.
void CheckCombinations(const RaceRecord&, const ZPart& z, std::vector<std::string>& flags) {
  CheckHorses(z, flags);
}
// Takes the whole race because the pairs to expect depend on the Z part too; the UPart parameter
// only selects the overload.
void CheckCombinations(const RaceRecord& race, const UPart&, std::vector<std::string>& flags) {
  CheckQuinellaPairs(race, flags);
}

// Each pool's sales: none below zero.
void CheckTotals(const MPart& m, std::vector<std::string>& flags) {
  for (const PoolTotal& total : m.totals) {
    if (total.yen < 0) {
      flags.push_back("the " + std::string(oddsfile::NameOf(total.pool)) +
                      " sales are below zero: " + std::to_string(total.yen) + " yen");
    }
  }
}

// What the check does with each kind's part: the pools of the Z and U files
// summed from their rows, the others' from their records.
void CheckPart(const RaceRecord& race, oddsfile::FileKind kind, const ZPart& z,
               const TakeoutRates& rates, RaceCheck& check, std::vector<PoolEntries>&) {
  SumPools(OddsRows(z), kind, rates, check);
  CheckCombinations(race, z, check.flags);
}
void CheckPart(const RaceRecord& race, oddsfile::FileKind kind, const UPart& u,
               const TakeoutRates& rates, RaceCheck& check, std::vector<PoolEntries>&) {
  SumPools(OddsRows(u), kind, rates, check);
  CheckCombinations(race, u, check.flags);
}
// Serves the kinds with a single pool, whose records carry a status. The constraint keeps the Z, U
// and M parts on their own overloads.
template <typename Part>
requires std::same_as<Part, WPart> || std::same_as<Part, PoolPart>
void CheckPart(const RaceRecord&, oddsfile::FileKind kind, const Part& part,
               const TakeoutRates& rates, RaceCheck& check, std::vector<PoolEntries>& horsePools) {
  // A kind for which OnlyPoolOf names no pool is treated as Wide.
  const oddsfile::PoolInfo& info =
      oddsfile::InfoOf(OnlyPoolOf(kind).value_or(oddsfile::Pool::Wide));
  SumPool(info, part, rates, check);
  std::vector<Entry> entries = EntriesOf(part);
  CheckCombinationSet(info, part.header.horseCount, entries, check.flags);
  // Bracket pools stay out, since CheckScratched reads every number as a horse. The entries are
  // moved, so this must remain the last use of them.
  if (!info.brackets) horsePools.push_back({&info, std::move(entries)});
}
void CheckPart(const RaceRecord&, oddsfile::FileKind, const MPart& m, const TakeoutRates&,
               RaceCheck& check, std::vector<PoolEntries>&) {
  CheckTotals(m, check.flags);
}

// The whole files of a race name one race: each header is held to the first
// one's date, place and race number.
void CheckHeadersAgree(const RaceRecord& race, const oddsfile::FileKindSet& whole,
                       std::vector<std::string>& flags) {
  // Every later header is compared with this one and not with its neighbour. If the first is the
  // odd one out, each of the others therefore gets a flag, and the letters in the flags show what
  // they share.
  const RaceHeader* first = nullptr;
  char firstLetter = ' ';
  ForEachPart(race, [&](oddsfile::FileKind kind, const auto& part) {
    if (!whole.Has(kind)) return;
    const RaceHeader& h = part.header;
    if (first == nullptr) {
      first = &h;
      firstLetter = oddsfile::TypeLetter(kind);
      return;
    }
    const std::string disagree = std::string("the ") + firstLetter + " and " +
                                 oddsfile::TypeLetter(kind) + " headers disagree on the ";
    if (first->year != h.year || first->month != h.month || first->day != h.day) {
      flags.push_back(disagree + "date");
    }
    if (first->place != h.place) flags.push_back(disagree + "place");
    if (first->raceNumber != h.raceNumber) flags.push_back(disagree + "race number");
  });
}

// True when the part is there and its file whole; otherwise flags why not.
template <typename Part>
bool WholeOrFlagged(const std::optional<Part>& part, char letter, std::vector<std::string>& flags) {
  // A part that the race does not have is no fault and gets no flag.
  if (!part) return false;
  const std::string file = std::string("the ") + letter + " file";
  switch (part->shape) {
    case OddsFileShape::Whole:
      return true;
    case OddsFileShape::CutShort:
      flags.push_back(file +
                      " is cut short: it ends before every record its header promises (caught "
                      "while being written, or cut); its odds are not checked");
      return false;
    case OddsFileShape::TooLarge:
      flags.push_back(file + " is not an odds file: larger than any " + letter +
                      " file can be; its odds are not checked");
      return false;
  }
  return false;
}

}  // namespace

// The order of the steps matters. Shapes come first, as both later walks skip whatever is not in
// whole; CheckScratched needs horsePools filled by every CheckPart call. The flags come out in
// this same order, with those about file shapes at the front.
RaceCheck CheckRace(const RaceRecord& race, const TakeoutRates& rates) {
  RaceCheck check;
  check.race = race.race;
  // The odds of a file that is not whole would only mislead: its shape is
  // the one flag it gets.
  oddsfile::FileKindSet whole;
  // Walks the optional slots, including empty ones, where ForEachPart below hands over the parts
  // themselves.
  ForEachPartSlot(race, [&](oddsfile::FileKind kind, const auto& part) {
    if (WholeOrFlagged(part, oddsfile::TypeLetter(kind), check.flags)) whole.Add(kind);
  });
  std::vector<PoolEntries> horsePools;
  ForEachPart(race, [&](oddsfile::FileKind kind, const auto& part) {
    if (!whole.Has(kind)) return;
    CheckPart(race, kind, part, rates, check, horsePools);
  });
  CheckScratched(horsePools, check.flags);
  CheckHeadersAgree(race, whole, check.flags);
  return check;
}

}  // namespace odds_io
