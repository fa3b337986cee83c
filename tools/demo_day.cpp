#include "tools/demo_day.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <utility>

#include "oddsfile/file_kind.h"
#include "oddsfile/pool_table.h"

namespace demo_day {

namespace {

using oddsfile::Pool;

// What a pool pays back of its money: all but its takeout.
double ReturnOf(Pool pool) {
  return 1.0 - oddsfile::InfoOf(pool).takeout;
}

// Odds are cut to a tenth, never below 1.0 and never wider than their field.
double Tenths(double odds, double widest) {
  const double cut = std::floor(odds * 10.0 + 1e-9) / 10.0;
  return std::clamp(cut, 1.0, widest);
}

// The chance that horses i and j take the first two places, in either order.
double TopTwo(const std::vector<double>& p, std::size_t i, std::size_t j) {
  return p[i] * p[j] / (1.0 - p[i]) + p[j] * p[i] / (1.0 - p[j]);
}

// The chance that horse i ends in the first three.
double TopThree(const std::vector<double>& p, std::size_t i) {
  double chance = p[i];
  for (std::size_t j = 0; j < p.size(); ++j) {
    if (j == i) continue;
    chance += p[j] * p[i] / (1.0 - p[j]);
    for (std::size_t k = 0; k < p.size(); ++k) {
      if (k == i || k == j) continue;
      chance += p[j] * p[k] / (1.0 - p[j]) * p[i] / (1.0 - p[j] - p[k]);
    }
  }
  return chance;
}

struct Race {
  int number;
  int runners;
  const char* name1;
  const char* name2;
  const char* rest;
};

struct Course {
  const char* place;
  int code;
  int firstPostMinute;  // minutes after midnight of race 1
  Race races[12];
};

// The day's programme. Tokyo's first race has its name in the second name
// part only, as some files have it.
const Course kCourses[] = {
    {"東京",
     5,
     9 * 60 + 50,
     {{1, 16, "", "2歳未勝利 ダート1600m", "晴　馬場：良"},
      {2, 14, "2歳未勝利", "芝1600m", "晴　馬場：良"},
      {3, 12, "2歳新馬", "芝1800m", "晴　馬場：良"},
      {4, 10, "3歳以上1勝クラス", "ダート1400m", "晴　馬場：良"},
      {5, 18, "2歳新馬", "芝1400m", "晴　馬場：良"},
      {6, 15, "3歳以上1勝クラス", "芝2000m", "晴　馬場：良"},
      {7, 13, "3歳以上1勝クラス", "ダート2100m", "晴　馬場：良"},
      {8, 11, "3歳以上2勝クラス", "芝1600m", "晴　馬場：良"},
      {9, 9, "ベゴニア賞", "2歳1勝クラス 芝1600m", "晴　馬場：良"},
      {10, 16, "ウェルカムステークス", "3歳以上3勝クラス 芝2000m", "晴　馬場：良"},
      {11, 18, "ジャパンカップ（Ｇ１）", "3歳以上オープン 芝2400m", "晴　馬場：良"},
      {12, 17, "3歳以上2勝クラス", "ダート1600m", "晴　馬場：良"}}},
    {"京都",
     8,
     10 * 60 + 1,
     {{1, 18, "2歳未勝利", "ダート1200m", "曇　馬場：稍重"},
      {2, 12, "2歳未勝利", "芝1600m", "曇　馬場：良"},
      {3, 8, "2歳新馬", "芝2000m", "曇　馬場：良"},
      {4, 14, "3歳以上1勝クラス", "ダート1800m", "曇　馬場：稍重"},
      {5, 16, "2歳新馬", "芝1400m", "曇　馬場：良"},
      {6, 10, "3歳以上1勝クラス", "芝2200m", "曇　馬場：良"},
      {7, 13, "3歳以上1勝クラス", "ダート1400m", "曇　馬場：稍重"},
      {8, 11, "3歳以上2勝クラス", "芝1800m", "曇　馬場：良"},
      {9, 9, "白菊賞", "2歳1勝クラス 芝1600m", "曇　馬場：良"},
      {10, 15, "醍醐ステークス", "3歳以上3勝クラス ダート1400m", "曇　馬場：稍重"},
      {11, 17, "京阪杯（Ｇ３）", "3歳以上オープン 芝1200m", "曇　馬場：良"},
      {12, 12, "3歳以上2勝クラス", "ダート1900m", "曇　馬場：稍重"}}},
};

// Win probabilities of a field: strengths spread over about a factor of 90,
// so a race has favourites near 3 and outsiders above 100.
std::vector<double> Probabilities(std::mt19937& random, int runners) {
  std::vector<double> strength;
  double total = 0.0;
  for (int i = 0; i < runners; ++i) {
    const double u = (static_cast<double>(random()) + 0.5) / 4294967296.0;
    strength.push_back(std::exp(4.5 * u));
    total += strength.back();
  }
  for (double& s : strength) s /= total;
  return strength;
}

}  // namespace

std::vector<int> BracketsOf(int runners) {
  std::vector<int> brackets;
  if (runners <= 8) {
    for (int horse = 1; horse <= runners; ++horse) brackets.push_back(horse);
    return brackets;
  }
  for (int bracket = 1; bracket <= 8; ++bracket) {
    int size = 2;
    if (runners <= 16 && bracket <= 16 - runners) size = 1;
    if (runners == 17 && bracket == 8) size = 3;
    if (runners == 18 && bracket >= 7) size = 3;
    brackets.insert(brackets.end(), static_cast<std::size_t>(size), bracket);
  }
  return brackets;
}

RaceOdds OddsFromProbabilities(const std::vector<double>& p) {
  RaceOdds odds;
  const std::size_t n = p.size();
  const std::vector<int> bracketOf = BracketsOf(static_cast<int>(n));

  // Place: bets on each horse in proportion to its chance of the first
  // three; what is left of the pool after the three placed horses' stakes
  // is shared in three. The range runs from the strongest to the weakest
  // two companions.
  std::vector<double> stake(n);
  for (std::size_t i = 0; i < n; ++i) stake[i] = TopThree(p, i) / 3.0;
  for (std::size_t i = 0; i < n; ++i) {
    std::vector<double> others;
    for (std::size_t j = 0; j < n; ++j) {
      if (j != i) others.push_back(stake[j]);
    }
    std::sort(others.begin(), others.end());
    auto pays = [&](double companions) {
      return 1.0 + (ReturnOf(Pool::Place) - stake[i] - companions) / (3.0 * stake[i]);
    };
    const double win = Tenths(ReturnOf(Pool::Win) / p[i], 9999.9);
    double high = Tenths(pays(others.size() >= 2 ? others[0] + others[1] : 0.0), 999.9);
    double low = Tenths(
        pays(others.size() >= 2 ? others[others.size() - 1] + others[others.size() - 2] : 0.0),
        999.9);
    high = std::min(high, std::max(1.0, win - 0.1));
    low = std::min(low, high);
    odds.horses.push_back({static_cast<int>(i + 1), win, low, high});
  }

  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = i + 1; j < n; ++j) {
      odds.quinellas.push_back({static_cast<int>(i + 1), static_cast<int>(j + 1),
                                Tenths(ReturnOf(Pool::Quinella) / TopTwo(p, i, j), 99999.9)});
    }
  }

  const int bracketCount = n <= 8 ? static_cast<int>(n) : 8;
  for (int a = 1; a <= bracketCount; ++a) {
    for (int b = a; b <= bracketCount; ++b) {
      double chance = 0.0;
      for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = i + 1; j < n; ++j) {
          const int x = bracketOf[i];
          const int y = bracketOf[j];
          if ((x == a && y == b) || (x == b && y == a)) chance += TopTwo(p, i, j);
        }
      }
      if (chance > 0.0)
        odds.brackets.push_back({a, b, Tenths(ReturnOf(Pool::BracketQuinella) / chance, 9999.9)});
    }
  }
  return odds;
}

namespace {

constexpr int kPlaces = 3;  // a wide pair pays on any of three

using odds_maker::Status;

// Odds cut to a tenth and at least 1.0; at or above the field's largest,
// that value, marked.
odds_maker::Combination Priced(int first, int second, int third, double odds, Pool pool) {
  const double largest = odds_maker::LayoutOf(pool).largest;
  odds_maker::Combination c{first, second, third, Tenths(odds, largest)};
  if (c.odds >= largest) c.status = Status::AtLeast;
  return c;
}

// The chance that i, j and k come first, second and third in that order.
double InOrder(const std::vector<double>& p, std::size_t i, std::size_t j, std::size_t k) {
  return p[i] * p[j] / (1.0 - p[i]) * p[k] / (1.0 - p[i] - p[j]);
}

}  // namespace

PoolOdds PoolOddsFromProbabilities(const std::vector<double>& p) {
  PoolOdds odds;
  const std::size_t n = p.size();
  auto horse = [](std::size_t i) { return static_cast<int>(i + 1); };

  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) {
      if (j == i) continue;
      const double chance = p[i] * p[j] / (1.0 - p[i]);
      odds.exacta.push_back(
          Priced(horse(i), horse(j), 0, ReturnOf(Pool::Exacta) / chance, Pool::Exacta));
    }
  }

  // The chance of each set of three in the first three places, any order,
  // and of each pair among them.
  std::vector<double> topThree(n * n * n, 0.0);
  std::vector<double> pairInThree(n * n, 0.0);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) {
      if (j == i) continue;
      for (std::size_t k = 0; k < n; ++k) {
        if (k == i || k == j) continue;
        const double chance = InOrder(p, i, j, k);
        odds.trifecta.push_back(Priced(horse(i), horse(j), horse(k),
                                       ReturnOf(Pool::Trifecta) / chance, Pool::Trifecta));
        std::array<std::size_t, 3> set = {i, j, k};
        std::sort(set.begin(), set.end());
        topThree[(set[0] * n + set[1]) * n + set[2]] += chance;
      }
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = i + 1; j < n; ++j) {
      for (std::size_t k = j + 1; k < n; ++k) {
        const double chance = topThree[(i * n + j) * n + k];
        odds.trio.push_back(
            Priced(horse(i), horse(j), horse(k), ReturnOf(Pool::Trio) / chance, Pool::Trio));
        pairInThree[i * n + j] += chance;
        pairInThree[i * n + k] += chance;
        pairInThree[j * n + k] += chance;
      }
    }
  }

  // Wide: bets on each pair in proportion to its chance of the first three
  // (three pairs win, so the stakes are a third of it); what is left of the
  // pool after the three winning pairs' stakes is shared in three. The range
  // runs from the third horse whose pairs are backed most to the least.
  auto stake = [&](std::size_t a, std::size_t b) {
    return pairInThree[std::min(a, b) * n + std::max(a, b)] / kPlaces;
  };
  const double wideLargest = odds_maker::LayoutOf(Pool::Wide).largest;
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = i + 1; j < n; ++j) {
      double most = 0.0;
      double least = 1.0;
      for (std::size_t k = 0; k < n; ++k) {
        if (k == i || k == j) continue;
        most = std::max(most, stake(i, k) + stake(j, k));
        least = std::min(least, stake(i, k) + stake(j, k));
      }
      const double own = stake(i, j);
      auto pays = [&](double companions) {
        return 1.0 + (ReturnOf(Pool::Wide) - own - companions) / (kPlaces * own);
      };
      odds_maker::Combination c{horse(i), horse(j), 0, Tenths(pays(most), wideLargest),
                                Tenths(pays(least), wideLargest)};
      c.odds = std::min(c.odds, c.high);
      if (c.high >= wideLargest) c.status = Status::AtLeast;
      odds.wide.push_back(c);
    }
  }

  const std::vector<int> bracketOf = BracketsOf(static_cast<int>(n));
  const int bracketCount = n <= 8 ? static_cast<int>(n) : 8;
  for (int a = 1; a <= bracketCount; ++a) {
    for (int b = 1; b <= bracketCount; ++b) {
      double chance = 0.0;
      for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j < n; ++j) {
          if (j != i && bracketOf[i] == a && bracketOf[j] == b) {
            chance += p[i] * p[j] / (1.0 - p[i]);
          }
        }
      }
      if (chance > 0.0) {
        odds.bracketExacta.push_back(
            Priced(a, b, 0, ReturnOf(Pool::BracketExacta) / chance, Pool::BracketExacta));
      }
    }
  }
  return odds;
}

namespace {

constexpr int kMinutesPerHour = 60;
constexpr int kMinutesBetweenRaces = 35;
constexpr int kMinutesBeforePost = 3;
constexpr std::uint32_t kSeed = 20241124;

// A race of the day with the win chances of its last reading.
struct DayRace {
  const Course* course;
  const Race* race;
  std::vector<double> finalChances;
  int lastReadingMinute;
};

std::vector<DayRace> DayRaces() {
  std::mt19937 random(kSeed);
  std::vector<DayRace> races;
  for (const Course& course : kCourses) {
    for (const Race& race : course.races) {
      // Odds taken three minutes before the post, races 35 minutes apart.
      const int taken =
          course.firstPostMinute + kMinutesBetweenRaces * (race.number - 1) - kMinutesBeforePost;
      races.push_back({&course, &race, Probabilities(random, race.runners), taken});
    }
  }
  return races;
}

// How much of a race's sales is in at `minute`, from 0 to 1 at its last
// reading: a little by the first reading, then a steady trickle through the
// day, and most of it in the last quarter of an hour, as bettors wait for
// the paddock and the last odds.
double MoneyIn(const DayRace& race, int minute) {
  if (minute >= race.lastReadingMinute) return 1.0;
  constexpr double kEarlyMoney = 0.01;   // in before the first reading
  constexpr double kSteadyMoney = 0.4;   // of the rest, spread evenly over the day
  constexpr double kLateMinutes = 15.0;  // the late money's time scale
  const double span = std::max(1, race.lastReadingMinute - kFirstReadingMinute);
  const double toGo = std::min(static_cast<double>(race.lastReadingMinute - minute), span);
  const double steady = kSteadyMoney * (1.0 - toGo / span);
  const double late = (1.0 - kSteadyMoney) * std::exp(-toGo / kLateMinutes);
  return kEarlyMoney + (1.0 - kEarlyMoney) * (steady + late);
}

// A smooth wander between -1 and 1 for one horse of one race along `at`,
// a position in knots: random values at whole knots, eased between them.
double Wander(const DayRace& race, std::size_t horse, double at) {
  constexpr std::uint32_t kRaceFactor = 7919;
  constexpr std::uint32_t kHorseFactor = 104729;
  constexpr int kRaceCode = 100;
  auto knot = [&](int index) {
    std::mt19937 random(
        kSeed +
        static_cast<std::uint32_t>(race.course->code * kRaceCode + race.race->number) *
            kRaceFactor +
        static_cast<std::uint32_t>(horse) * kHorseFactor + static_cast<std::uint32_t>(index));
    return 2.0 * (static_cast<double>(random()) + 0.5) / 4294967296.0 - 1.0;
  };
  const int index = static_cast<int>(std::floor(at));
  const double t = at - index;
  const double eased = t * t * (3.0 - 2.0 * t);
  return knot(index) + (knot(index + 1) - knot(index)) * eased;
}

// The chances as the pool stood at `minute`: early money spreads wider than
// the last, so the favourites shorten as the post nears, and the odds
// wander. Both go by the money, not the clock (the log of the share of the
// sales in), so the odds move only as fast as new money can move them: a
// combination's stake grows by the pool's new money times its share times
// one plus how fast its share moves per unit of log money, so that rate
// stays well above -1.
// The last reading is the final chances exactly.
std::vector<double> ChancesAt(const DayRace& race, int minute) {
  if (minute >= race.lastReadingMinute) return race.finalChances;
  // How fast the flattening goes per unit of log money: from kEarlySlope
  // at kMorningMoney down to kLateSlope at the last, where the late rush's
  // money has to melt away too. A trifecta of three outsiders feels it
  // three times over and still gains.
  constexpr double kEarlySlope = 0.11;
  constexpr double kLateSlope = 0.08;
  constexpr double kMorningMoney = -4.6;  // the log of the money in at 9:30
  constexpr double kWanderSize = 0.03;
  constexpr double kKnotsPerLogMoney = 0.5;
  const double money = std::log(MoneyIn(race, minute));  // below 0, 0 at the last
  const double flattening =
      kLateSlope * money - (kEarlySlope - kLateSlope) * money * money / (2.0 * -kMorningMoney);
  const double exponent = 1.0 + flattening;
  std::vector<double> chances;
  double total = 0.0;
  for (std::size_t i = 0; i < race.finalChances.size(); ++i) {
    const double wander = Wander(race, i, -money * kKnotsPerLogMoney) - Wander(race, i, 0.0);
    chances.push_back(std::pow(race.finalChances[i], exponent) * std::exp(kWanderSize * wander));
    total += chances.back();
  }
  for (double& c : chances) c /= total;
  return chances;
}

// A race's sales at its last reading, in yen: the Japan Cup's as a G1's,
// Kyoto's 11th as a G3's, the others by field and race number.
long long FinalSales(const DayRace& day) {
  constexpr long long kJapanCup = 27'300'000'000;
  constexpr long long kGradeThree = 3'900'000'000;
  constexpr long long kBase = 400'000'000;
  constexpr long long kPerRunner = 60'000'000;
  constexpr long long kPerRaceNumber = 40'000'000;
  constexpr int kMainRace = 11;
  if (day.race->number == kMainRace) return day.course->code == 5 ? kJapanCup : kGradeThree;
  return kBase + kPerRunner * day.race->runners + kPerRaceNumber * day.race->number;
}

// Each pool's share of a race's sales, by the pool code of the totals file:
// JRA's order (trifecta, trio, quinella, place, wide, exacta, win, bracket
// quinella), and a little bracket exacta, as local racing sells it.
constexpr double kSalesShares[] = {0.065, 0.085, 0.02, 0.125, 0.075, 0.07, 0.205, 0.355, 0.015};

// The planted big bet: at its minute a late rush puts kRushShare of the
// horse's own stake again on it, in win and in the trifectas with it first
// (each in proportion to what it held), on top of the minute's usual money.
// The last reading stays as the final chances have it: after the rush the
// crowd backs the horse less than its chance, and the pools' lead over the
// day's curve melts into the money still to come.
constexpr int kRushCourse = 5;
constexpr int kRushRace = 10;
constexpr int kRushHorse = 12;
constexpr int kRushMinutesBeforeLast = 15;
constexpr double kRushShare = 0.3;

bool IsRushRace(const DayRace& day) {
  return day.course->code == kRushCourse && day.race->number == kRushRace;
}

int RushMinute(const DayRace& day) {
  return day.lastReadingMinute - kRushMinutesBeforeLast;
}

// The rush's excess at `minute` as a share of the crowd's money in its
// pools (0 before the rush and at the last reading). It shrinks as the rest
// of the money comes in, slower than the horse's own stake grows
// (kRushShare below (1 - money in) / money in at the rush), so neither the
// horse's stakes nor the pools' totals fall.
double RushExcess(const DayRace& day, int minute) {
  const int rush = RushMinute(day);
  if (!IsRushRace(day) || minute < rush || minute >= day.lastReadingMinute) return 0.0;
  const std::size_t horse = kRushHorse - 1;
  const double chance = ChancesAt(day, rush)[horse];
  const double atRush = MoneyIn(day, rush);
  const double now = MoneyIn(day, minute);
  return kRushShare * chance * atRush * (1.0 - now) / ((1.0 - atRush) * now);
}

// The sales at `minute`, as MoneyIn has them come in, the rush's excess
// in its pools; in units of 100 yen, as the feed gives them.
std::vector<odds_maker::Total> SalesAt(const DayRace& day, int minute) {
  constexpr long long kUnit = 100;
  const double share = MoneyIn(day, minute);
  const double rush = RushExcess(day, minute);
  std::vector<odds_maker::Total> totals;
  int code = 1;
  for (const double poolShare : kSalesShares) {
    const bool rushed =
        code == oddsfile::TotalsCodeOf(Pool::Win) || code == oddsfile::TotalsCodeOf(Pool::Trifecta);
    const double yen =
        static_cast<double>(FinalSales(day)) * poolShare * share * (rushed ? 1.0 + rush : 1.0);
    totals.push_back({code++, static_cast<long long>(yen / kUnit) * kUnit});
  }
  return totals;
}

// The rush race's win odds with the excess on the horse, the others' stakes
// the crowd's share of the rest.
void RushWin(const std::vector<double>& chances, double excess,
             std::vector<odds_maker::Horse>& horses) {
  const std::size_t rushed = kRushHorse - 1;
  for (std::size_t i = 0; i < horses.size(); ++i) {
    odds_maker::Horse& h = horses[i];
    const double share = (chances[i] + (i == rushed ? excess : 0.0)) / (1.0 + excess);
    h.win = Tenths(ReturnOf(Pool::Win) / share, 9999.9);
    h.placeMax = std::min(h.placeMax, std::max(1.0, h.win - 0.1));
    h.placeMin = std::min(h.placeMin, h.placeMax);
  }
}

// The same in the trifecta: the excess shared over the horse's trifectas as
// first in proportion to their own stakes.
void RushTrifecta(const std::vector<double>& chances, double excess,
                  std::vector<odds_maker::Combination>& trifecta) {
  const std::size_t rushed = kRushHorse - 1;
  for (odds_maker::Combination& c : trifecta) {
    const auto i = static_cast<std::size_t>(c.first - 1);
    const double chance = InOrder(chances, i, static_cast<std::size_t>(c.second - 1),
                                  static_cast<std::size_t>(c.third - 1));
    const double share =
        (chance + (i == rushed ? excess * chance / chances[rushed] : 0.0)) / (1.0 + excess);
    c = Priced(c.first, c.second, c.third, ReturnOf(Pool::Trifecta) / share, Pool::Trifecta);
  }
}

// A race's files' name after their type letter.
std::string BaseName(const DayRace& day) {
  char base[16];
  std::snprintf(base, sizeof base, "O%02d%02d.QXT", day.course->code, day.race->number);
  return base;
}

void AddFiles(const DayRace& day, int minute, Pools pools,
              std::vector<odds_maker::MadeFile>& files) {
  const Course& course = *day.course;
  const Race& race = *day.race;
  const std::vector<double> chances = ChancesAt(day, minute);
  const double rush = RushExcess(day, minute);
  RaceOdds odds = OddsFromProbabilities(chances);
  if (rush > 0.0) RushWin(chances, rush, odds.horses);
  odds_maker::Header header;
  header.year = 2024;
  header.month = 11;
  header.day = 24;
  header.place = course.place;
  header.meeting = 5;
  header.meetingDay = 8;
  header.race = race.number;
  header.hour = minute / kMinutesPerHour;
  header.minute = minute % kMinutesPerHour;
  header.name1 = race.name1;
  header.name2 = race.name2;
  header.rest = race.rest;

  const std::string base = BaseName(day);
  const bool tokyo = course.code == 5;
  // Tokyo's last race has only its Z file, Kyoto's only its U file.
  if (!(race.number == 12 && !tokyo)) {
    odds_maker::ZFile z{header, odds.horses, odds.brackets};
    std::string bytes = odds_maker::ZFileBytes(z);
    if (!tokyo && race.number == 11) bytes = odds_maker::WithCrLfLineEnds(bytes);
    files.push_back({"Z" + base, bytes});
  }
  if (!(race.number == 12 && tokyo)) {
    odds_maker::UFile u{header, odds.quinellas};
    u.header.horseCount = race.runners;
    files.push_back({"U" + base, odds_maker::UFileBytes(u)});
  }
  if (pools != Pools::Every) return;

  header.horseCount = race.runners;
  PoolOdds more = PoolOddsFromProbabilities(chances);
  if (rush > 0.0) RushTrifecta(chances, rush, more.trifecta);
  const std::pair<Pool, const std::vector<odds_maker::Combination>*> kinds[] = {
      {Pool::Wide, &more.wide},
      {Pool::Exacta, &more.exacta},
      {Pool::Trio, &more.trio},
      {Pool::Trifecta, &more.trifecta},
      {Pool::BracketExacta, &more.bracketExacta},
  };
  for (const auto& [pool, records] : kinds) {
    const odds_maker::CombinationFile file{pool, header, *records};
    files.push_back(
        {odds_maker::LayoutOf(pool).letter + base, odds_maker::CombinationFileBytes(file)});
  }
  const odds_maker::TotalsFile totals{header, SalesAt(day, minute)};
  files.push_back(
      {oddsfile::TypeLetter(oddsfile::FileKind::M) + base, odds_maker::TotalsFileBytes(totals)});
}

}  // namespace

int LastReadingMinute() {
  int last = kFirstReadingMinute;
  for (const DayRace& race : DayRaces()) last = std::max(last, race.lastReadingMinute);
  return last;
}

std::vector<odds_maker::MadeFile> MakeDemoDayAt(int minute, Pools pools) {
  std::vector<odds_maker::MadeFile> files;
  for (const DayRace& race : DayRaces()) {
    AddFiles(race, std::clamp(minute, kFirstReadingMinute, race.lastReadingMinute), pools, files);
  }
  return files;
}

std::vector<odds_maker::MadeFile> MakeDemoRaceAt(std::string_view race, int minute, Pools pools) {
  std::vector<odds_maker::MadeFile> files;
  for (const DayRace& day : DayRaces()) {
    if (BaseName(day) != race) continue;
    AddFiles(day, std::clamp(minute, kFirstReadingMinute, day.lastReadingMinute), pools, files);
  }
  return files;
}

PlantedBet ThePlantedBet() {
  for (const DayRace& race : DayRaces()) {
    if (!IsRushRace(race)) continue;
    return {BaseName(race), kRushHorse, RushMinute(race)};
  }
  return {};
}

std::vector<odds_maker::MadeFile> MakeDemoDay(Pools pools) {
  std::vector<odds_maker::MadeFile> files;
  for (const DayRace& race : DayRaces()) AddFiles(race, race.lastReadingMinute, pools, files);
  return files;
}

void ReplaceChangedFiles(const std::string& directory,
                         const std::vector<odds_maker::MadeFile>& files) {
  std::error_code ignored;
  std::filesystem::create_directories(directory, ignored);
  for (const odds_maker::MadeFile& file : files) {
    const std::filesystem::path path = std::filesystem::path(directory) / file.name;
    {
      std::ifstream in(path, std::ios::binary);
      const std::string old{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
      if (in && old == file.bytes) continue;
    }
    odds_maker::WriteWhole(directory, file);
  }
}

}  // namespace demo_day
