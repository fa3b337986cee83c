#include "forms/race_check.h"

#include <cmath>
#include <map>
#include <set>
#include <utility>

#include "text/fixed_text.h"

namespace odds_io {

namespace {

constexpr double kPercent = 100.0;
// Missing pairs are listed up to this many, then counted.
constexpr std::size_t kPairsListed = 10;

std::string Percent(double fraction) {
  text::FixedText<32> text;
  text.Format("%.1f %%", fraction * kPercent);
  return std::string(text.view());
}

class PoolSum {
 public:
  explicit PoolSum(const oddsfile::PoolInfo& info) {
    pool_.pool = info.pool;
    pool_.usualTakeout = info.takeout;
  }

  void Add(double odds, const std::string& what, std::vector<std::string>& flags) {
    if (odds == 0) {
      pool_.withoutOdds.push_back(what);
      return;
    }
    if (!(odds > 0) || !std::isfinite(odds)) {
      flags.push_back(std::string(oddsfile::NameOf(pool_.pool)) + " odds of " + what +
                      (odds < 0 ? " are below zero" : " are not a finite number"));
      return;
    }
    ++pool_.odds;
    pool_.inverseSum += 1.0 / odds;
  }

  PoolCheck Done(std::vector<std::string>& flags) {
    if (pool_.inverseSum > 0) {
      pool_.takeout = 1.0 - 1.0 / pool_.inverseSum;
      if (*pool_.takeout < kLeastPlausibleTakeout || *pool_.takeout > kMostPlausibleTakeout) {
        flags.push_back(std::string(oddsfile::NameOf(pool_.pool)) + " odds imply a takeout of " +
                        Percent(*pool_.takeout) + ", outside " + Percent(kLeastPlausibleTakeout) +
                        " to " + Percent(kMostPlausibleTakeout));
      }
    }
    return pool_;
  }

 private:
  PoolCheck pool_;
};

std::string PairName(int first, int second) {
  return std::to_string(first) + "-" + std::to_string(second);
}

// Sums each pool of the file's rows, in the table's order.
void SumPools(const std::vector<OddsRow>& rows, oddsfile::FileKind file, RaceCheck& check) {
  for (const oddsfile::PoolInfo& info : oddsfile::EveryPool()) {
    if (info.file != file || !IsSummed(info)) continue;
    PoolSum sum(info);
    for (const OddsRow& row : rows) {
      if (row.pool != info.pool) continue;
      sum.Add(row.odds,
              row.second ? PairName(row.first, *row.second) : "horse " + std::to_string(row.first),
              check.flags);
    }
    check.pools.push_back(sum.Done(check.flags));
  }
}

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

void CheckQuinellaPairs(const RaceRecord& race, std::vector<std::string>& flags) {
  std::set<int> horses;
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
    for (auto j = std::next(i); j != horses.end(); ++j) {
      if (!given.contains({*i, *j})) missing.push_back(PairName(*i, *j));
    }
  }
  if (missing.empty()) return;
  std::string list;
  for (std::size_t k = 0; k < missing.size() && k < kPairsListed; ++k) {
    list += (k == 0 ? "" : ", ") + missing[k];
  }
  if (missing.size() > kPairsListed) {
    list += " and " + std::to_string(missing.size() - kPairsListed) + " more";
  }
  flags.push_back(std::to_string(missing.size()) + " quinella pairs missing: " + list);
}

// The combinations each kind's part must hold.
void CheckCombinations(const RaceRecord&, const ZPart& z, std::vector<std::string>& flags) {
  CheckHorses(z, flags);
}
void CheckCombinations(const RaceRecord& race, const UPart&, std::vector<std::string>& flags) {
  CheckQuinellaPairs(race, flags);
}
// The other kinds' combinations are not held to a count here.
template <typename Part>
void CheckCombinations(const RaceRecord&, const Part&, std::vector<std::string>&) {}

// The whole files of a race name one race: each header is held to the first
// one's date, place and race number.
void CheckHeadersAgree(const RaceRecord& race, const oddsfile::FileKindSet& whole,
                       std::vector<std::string>& flags) {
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

RaceCheck CheckRace(const RaceRecord& race) {
  RaceCheck check;
  check.race = race.race;
  // The odds of a file that is not whole would only mislead: its shape is
  // the one flag it gets.
  oddsfile::FileKindSet whole;
  ForEachPartSlot(race, [&](oddsfile::FileKind kind, const auto& part) {
    if (WholeOrFlagged(part, oddsfile::TypeLetter(kind), check.flags)) whole.Add(kind);
  });
  ForEachPart(race, [&](oddsfile::FileKind kind, const auto& part) {
    if (!whole.Has(kind)) return;
    SumPools(OddsRows(kind, part), kind, check);
    CheckCombinations(race, part, check.flags);
  });
  CheckHeadersAgree(race, whole, check.flags);
  return check;
}

}  // namespace odds_io
