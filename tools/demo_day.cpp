#include "tools/demo_day.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>

namespace demo_day {

namespace {

constexpr double kWinReturn = 0.80;        // 20% takeout
constexpr double kPlaceReturn = 0.80;      // 20% takeout
constexpr double kQuinellaReturn = 0.775;  // 22.5% takeout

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
     {{1, 16, "", "2歳未勝利 ダート1600m", "天候：晴　ダート：良"},
      {2, 14, "2歳未勝利", "芝1600m", "天候：晴　芝：良"},
      {3, 12, "2歳新馬", "芝1800m", "天候：晴　芝：良"},
      {4, 10, "3歳以上1勝クラス", "ダート1400m", "天候：晴　ダート：良"},
      {5, 18, "2歳新馬", "芝1400m", "天候：晴　芝：良"},
      {6, 15, "3歳以上1勝クラス", "芝2000m", "天候：晴　芝：良"},
      {7, 13, "3歳以上1勝クラス", "ダート2100m", "天候：晴　ダート：良"},
      {8, 11, "3歳以上2勝クラス", "芝1600m", "天候：晴　芝：良"},
      {9, 9, "ベゴニア賞", "2歳1勝クラス 芝1600m", "天候：晴　芝：良"},
      {10, 16, "ウェルカムステークス", "3歳以上3勝クラス 芝2000m", "天候：晴　芝：良"},
      {11, 18, "ジャパンカップ（Ｇ１）", "3歳以上オープン 芝2400m", "天候：晴　芝：良"},
      {12, 17, "3歳以上2勝クラス", "ダート1600m", "天候：晴　ダート：良"}}},
    {"京都",
     8,
     10 * 60 + 1,
     {{1, 18, "2歳未勝利", "ダート1200m", "天候：曇　ダート：稍重"},
      {2, 12, "2歳未勝利", "芝1600m", "天候：曇　芝：良"},
      {3, 8, "2歳新馬", "芝2000m", "天候：曇　芝：良"},
      {4, 14, "3歳以上1勝クラス", "ダート1800m", "天候：曇　ダート：稍重"},
      {5, 16, "2歳新馬", "芝1400m", "天候：曇　芝：良"},
      {6, 10, "3歳以上1勝クラス", "芝2200m", "天候：曇　芝：良"},
      {7, 13, "3歳以上1勝クラス", "ダート1400m", "天候：曇　ダート：稍重"},
      {8, 11, "3歳以上2勝クラス", "芝1800m", "天候：曇　芝：良"},
      {9, 9, "白菊賞", "2歳1勝クラス 芝1600m", "天候：曇　芝：良"},
      {10, 15, "醍醐ステークス", "3歳以上3勝クラス ダート1400m", "天候：曇　ダート：稍重"},
      {11, 17, "京阪杯（Ｇ３）", "3歳以上オープン 芝1200m", "天候：曇　芝：良"},
      {12, 12, "3歳以上2勝クラス", "ダート1900m", "天候：曇　ダート：稍重"}}},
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
      return 1.0 + (kPlaceReturn - stake[i] - companions) / (3.0 * stake[i]);
    };
    const double win = Tenths(kWinReturn / p[i], 9999.9);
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
                                Tenths(kQuinellaReturn / TopTwo(p, i, j), 99999.9)});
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
      if (chance > 0.0) odds.brackets.push_back({a, b, Tenths(kQuinellaReturn / chance, 9999.9)});
    }
  }
  return odds;
}

std::vector<odds_maker::MadeFile> MakeDemoDay() {
  std::mt19937 random(20241124);
  std::vector<odds_maker::MadeFile> files;
  for (const Course& course : kCourses) {
    for (const Race& race : course.races) {
      const RaceOdds odds = OddsFromProbabilities(Probabilities(random, race.runners));
      odds_maker::Header header;
      header.year = 2024;
      header.month = 11;
      header.day = 24;
      header.place = course.place;
      header.meeting = 5;
      header.meetingDay = 8;
      header.race = race.number;
      // Odds taken three minutes before the post, races 35 minutes apart.
      const int taken = course.firstPostMinute + 35 * (race.number - 1) - 3;
      header.hour = taken / 60;
      header.minute = taken % 60;
      header.name1 = race.name1;
      header.name2 = race.name2;
      header.rest = race.rest;

      char base[16];
      std::snprintf(base, sizeof base, "O%02d%02d.QXT", course.code, race.number);
      const bool tokyo = course.code == 5;
      // Tokyo's last race has only its Z file, Kyoto's only its U file.
      if (!(race.number == 12 && !tokyo)) {
        odds_maker::ZFile z{header, odds.horses, odds.brackets};
        std::string bytes = odds_maker::ZFileBytes(z);
        if (!tokyo && race.number == 11) bytes = odds_maker::WithCrLfLineEnds(bytes);
        files.push_back({std::string("Z") + base, bytes});
      }
      if (!(race.number == 12 && tokyo)) {
        odds_maker::UFile u{header, odds.quinellas};
        u.header.horseCount = race.runners;
        files.push_back({std::string("U") + base, odds_maker::UFileBytes(u)});
      }
    }
  }
  return files;
}

}  // namespace demo_day
