// The demo day's other pools: the ordering model's odds with each pool's
// takeout, read back from the files by their documented layout, and held to
// the win and quinella odds of the same reading.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "tools/demo_day.h"

namespace {

using demo_day::Pools;
using odds_maker::Combination;
using odds_maker::Status;

constexpr std::size_t kHeader = 143;
constexpr double kWinReturn = 0.80;
constexpr double kQuinellaReturn = 0.775;
constexpr double kWideReturn = 0.775;
constexpr double kExactaReturn = 0.75;
constexpr double kTrioReturn = 0.75;
constexpr double kTrifectaReturn = 0.725;
constexpr double kBracketExactaReturn = 0.75;

int Number(std::string_view bytes, std::size_t at, std::size_t width) {
  return std::atoi(std::string(bytes.substr(at, width)).c_str());
}

double Value(std::string_view bytes, std::size_t at, std::size_t width) {
  return std::atof(std::string(bytes.substr(at, width)).c_str());
}

// One record as the file gives it.
struct Read {
  std::vector<int> numbers;
  double odds = 0.0;
  double high = 0.0;
  char status = ' ';
};

struct Layout {
  int numbers;
  std::size_t oddsWidth;
  bool range;
  std::size_t size;
  double largest;
};

const std::map<char, Layout> kLayouts = {
    {'W', {2, 7, true, 20, 9999.9}},   {'E', {2, 8, false, 14, 99999.9}},
    {'T', {3, 8, false, 17, 99999.9}}, {'S', {3, 9, false, 18, 999999.9}},
    {'B', {2, 7, false, 13, 9999.9}},
};

std::vector<Read> Records(const odds_maker::MadeFile& file) {
  const Layout& layout = kLayouts.at(file.name[0]);
  const std::string_view body = std::string_view(file.bytes).substr(kHeader);
  EXPECT_EQ(body.size() % layout.size, 0u) << file.name;
  std::vector<Read> records;
  for (std::size_t at = 0; at + layout.size <= body.size(); at += layout.size) {
    const std::string_view r = body.substr(at, layout.size);
    Read read;
    for (int i = 0; i < layout.numbers; ++i) {
      read.numbers.push_back(Number(r, 3 * static_cast<std::size_t>(i), 2));
      if (i > 0) {
        EXPECT_EQ(r[3 * static_cast<std::size_t>(i) - 1], '-') << file.name;
      }
    }
    const std::size_t oddsAt = 3 * static_cast<std::size_t>(layout.numbers) - 1;
    read.odds = Value(r, oddsAt, layout.oddsWidth);
    if (layout.range) read.high = Value(r, oddsAt + layout.oddsWidth, layout.oddsWidth);
    read.status = r.back();
    records.push_back(read);
  }
  return records;
}

// A race's reading: every file of its base name.
struct RaceFiles {
  int horses = 0;
  std::vector<double> win;                         // by horse - 1
  std::map<std::pair<int, int>, double> quinella;  // first < second
  std::map<char, std::vector<Read>> pools;
  std::vector<long long> totals;  // by pool code - 1
};

std::map<std::string, RaceFiles> Races(const std::vector<odds_maker::MadeFile>& files) {
  std::map<std::string, RaceFiles> races;
  for (const auto& file : files) {
    RaceFiles& race = races[file.name.substr(1)];
    std::string bytes = file.bytes;
    std::erase(bytes, '\r');
    race.horses = Number(bytes, 140, 2);
    const std::string_view body = std::string_view(bytes).substr(kHeader);
    switch (file.name[0]) {
      case 'Z':
        for (int i = 0; i < race.horses; ++i) race.win.push_back(Value(body, 18 * i + 2, 6));
        break;
      case 'U':
        for (std::size_t at = 0; at + 12 <= body.size(); at += 12) {
          race.quinella[{Number(body, at, 2), Number(body, at + 3, 2)}] = Value(body, at + 5, 7);
        }
        break;
      case 'M':
        EXPECT_EQ(body.size(), 9u * 17) << file.name;
        for (std::size_t at = 0; at + 17 <= body.size(); at += 17) {
          EXPECT_EQ(Number(body, at, 2), static_cast<int>(at / 17 + 1)) << file.name;
          race.totals.push_back(std::atoll(std::string(body.substr(at + 2, 15)).c_str()));
        }
        break;
      default:
        race.pools[file.name[0]] = Records(file);
    }
  }
  return races;
}

long long Choose(int n, int k) {
  long long c = 1;
  for (int i = 0; i < k; ++i) c = c * (n - i) / (i + 1);
  return c;
}

TEST(DemoPools, OddsOfFourEqualHorses) {
  // Exacta: 1/4 * 1/3 = 1/12, so 0.75 * 12 = 9.0; trio: one set in four,
  // 3.0; trifecta 0.725 * 24 = 17.4; wide: each pair is in the first three
  // half the time and every pair is backed alike, so it pays
  // 1 + (0.775 - 3/6) / (3/6) = 1.55, cut to 1.5, whichever horse is third.
  const demo_day::PoolOdds odds = demo_day::PoolOddsFromProbabilities({0.25, 0.25, 0.25, 0.25});
  ASSERT_EQ(odds.exacta.size(), 12u);
  ASSERT_EQ(odds.trio.size(), 4u);
  ASSERT_EQ(odds.trifecta.size(), 24u);
  ASSERT_EQ(odds.wide.size(), 6u);
  ASSERT_EQ(odds.bracketExacta.size(), 12u);  // four brackets of one horse
  for (const Combination& c : odds.exacta) EXPECT_DOUBLE_EQ(c.odds, 9.0);
  for (const Combination& c : odds.trio) EXPECT_DOUBLE_EQ(c.odds, 3.0);
  for (const Combination& c : odds.trifecta) EXPECT_DOUBLE_EQ(c.odds, 17.4);
  for (const Combination& c : odds.bracketExacta) EXPECT_DOUBLE_EQ(c.odds, 9.0);
  for (const Combination& c : odds.wide) {
    EXPECT_DOUBLE_EQ(c.odds, 1.5);
    EXPECT_DOUBLE_EQ(c.high, 1.5);
    EXPECT_EQ(c.status, Status::Given);
  }
  EXPECT_EQ(std::tie(odds.trio[3].first, odds.trio[3].second, odds.trio[3].third),
            std::make_tuple(2, 3, 4));
  EXPECT_EQ(std::tie(odds.trifecta[1].first, odds.trifecta[1].second, odds.trifecta[1].third),
            std::make_tuple(1, 2, 4));
}

TEST(DemoPools, LongShotsAreMarkedAtTheFieldsLargest) {
  // One horse takes 91.5%; three of the other seventeen in order are worth
  // some 5.7 million: the trifecta field's largest, marked.
  std::vector<double> p(18, 0.005);
  p[0] = 1.0 - 17 * 0.005;
  const demo_day::PoolOdds odds = demo_day::PoolOddsFromProbabilities(p);
  const auto longest = std::find_if(
      odds.trifecta.begin(), odds.trifecta.end(),
      [](const Combination& c) { return c.first == 18 && c.second == 17 && c.third == 16; });
  ASSERT_NE(longest, odds.trifecta.end());
  EXPECT_DOUBLE_EQ(longest->odds, 999999.9);
  EXPECT_EQ(longest->status, Status::AtLeast);
  // Only those at the largest are marked, and nothing pays below 1.0.
  const std::pair<const std::vector<Combination>*, double> pools[] = {
      {&odds.exacta, 99999.9}, {&odds.trio, 99999.9}, {&odds.trifecta, 999999.9}};
  for (const auto& [pool, largest] : pools) {
    for (const Combination& c : *pool) {
      EXPECT_EQ(c.status == Status::AtLeast, c.odds == largest);
      EXPECT_GE(c.odds, 1.0);
    }
  }
  for (const Combination& c : odds.wide) {
    EXPECT_EQ(c.status == Status::AtLeast, c.high == 9999.9);
    EXPECT_GE(c.odds, 1.0);
  }
}

TEST(DemoPools, EveryCombinationOfEachFieldOnceInTheFilesOrder) {
  for (const int n : {8, 9, 12, 16, 17, 18}) {
    SCOPED_TRACE(std::to_string(n) + " horses");
    const demo_day::PoolOdds odds = demo_day::PoolOddsFromProbabilities(
        std::vector<double>(static_cast<std::size_t>(n), 1.0 / n));
    EXPECT_EQ(odds.wide.size(), static_cast<std::size_t>(Choose(n, 2)));
    EXPECT_EQ(odds.exacta.size(), static_cast<std::size_t>(n * (n - 1)));
    EXPECT_EQ(odds.trio.size(), static_cast<std::size_t>(Choose(n, 3)));
    EXPECT_EQ(odds.trifecta.size(), static_cast<std::size_t>(n * (n - 1) * (n - 2)));
    auto key = [](const Combination& c) { return std::make_tuple(c.first, c.second, c.third); };
    for (const auto* pool :
         {&odds.wide, &odds.exacta, &odds.trio, &odds.trifecta, &odds.bracketExacta}) {
      EXPECT_TRUE(std::is_sorted(
          pool->begin(), pool->end(),
          [&](const Combination& a, const Combination& b) { return key(a) < key(b); }));
      std::set<std::tuple<int, int, int>> seen;
      for (const Combination& c : *pool) EXPECT_TRUE(seen.insert(key(c)).second);
    }
    for (const Combination& c : odds.wide) EXPECT_LT(c.first, c.second);
    for (const Combination& c : odds.trio) {
      EXPECT_LT(c.first, c.second);
      EXPECT_LT(c.second, c.third);
    }
    for (const Combination& c : odds.trifecta) {
      EXPECT_TRUE(c.first != c.second && c.second != c.third && c.first != c.third);
    }
    // Brackets: every ordered pair but a bracket of one horse with itself.
    const std::vector<int> brackets = demo_day::BracketsOf(n);
    std::size_t sameBracket = 0;
    for (int b = 1; b <= 8; ++b) {
      sameBracket += std::count(brackets.begin(), brackets.end(), b) >= 2 ? 1 : 0;
    }
    EXPECT_EQ(odds.bracketExacta.size(), 56 + sameBracket);
  }
  EXPECT_EQ(
      demo_day::PoolOddsFromProbabilities(std::vector<double>(18, 1.0 / 18)).bracketExacta.size(),
      64u);
}

// Every race of a reading: each pool's odds imply its takeout, and the
// pools agree with one another and with the win and quinella odds.
void ExpectConsistent(const std::vector<odds_maker::MadeFile>& files) {
  for (const auto& [base, race] : Races(files)) {
    SCOPED_TRACE(base);
    const int n = race.horses;
    ASSERT_EQ(race.pools.size(), 5u);
    ASSERT_EQ(race.pools.at('W').size(), static_cast<std::size_t>(Choose(n, 2)));
    ASSERT_EQ(race.pools.at('E').size(), static_cast<std::size_t>(n * (n - 1)));
    ASSERT_EQ(race.pools.at('T').size(), static_cast<std::size_t>(Choose(n, 3)));
    ASSERT_EQ(race.pools.at('S').size(), static_cast<std::size_t>(n * (n - 1) * (n - 2)));

    // Odds cut to a tenth add a little to the sum of 1/odds, the cap at the
    // largest value a little more: within 1% of what the takeout gives.
    const std::pair<char, double> returns[] = {{'E', kExactaReturn},
                                               {'T', kTrioReturn},
                                               {'S', kTrifectaReturn},
                                               {'B', kBracketExactaReturn}};
    for (const auto& [letter, back] : returns) {
      double implied = 0.0;
      for (const Read& r : race.pools.at(letter)) {
        EXPECT_GE(r.odds, 1.0);
        EXPECT_LE(r.odds, kLayouts.at(letter).largest);
        EXPECT_EQ(r.status == '+', r.odds == kLayouts.at(letter).largest) << letter;
        if (r.status != '+') {
          EXPECT_EQ(r.status, ' ');
        }
        implied += 1.0 / r.odds;
      }
      EXPECT_GT(implied * back, 0.999) << letter;
      EXPECT_LT(implied * back, 1.01) << letter;
    }
    // Wide pays on three pairs; the odds between its low and high ends
    // imply its takeout, the low ends more, the high ends less.
    double low = 0.0;
    double high = 0.0;
    double between = 0.0;
    for (const Read& r : race.pools.at('W')) {
      EXPECT_GE(r.odds, 1.0);
      EXPECT_LE(r.odds, r.high);
      EXPECT_EQ(r.status == '+', r.high == 9999.9);
      low += 1.0 / r.odds;
      high += 1.0 / r.high;
      between += 1.0 / std::sqrt(r.odds * r.high);
    }
    EXPECT_GT(low * kWideReturn / 3, 1.0);
    EXPECT_LT(high * kWideReturn / 3, 1.0);
    EXPECT_NEAR(between * kWideReturn / 3, 1.0, 0.05);

    // By the model: a pair's two exactas make its quinella, a horse's
    // exactas as first its win, and each trifecta pays more than its
    // exacta and its trio. Each odds is cut to a tenth, so chances agree
    // within what that cut allows.
    std::map<std::pair<int, int>, double> exacta;
    for (const Read& r : race.pools.at('E')) exacta[{r.numbers[0], r.numbers[1]}] = r.odds;
    auto near = [](double chance, double expected, double odds) {
      return std::abs(chance - expected) <= expected * (0.1 / odds + 0.002);
    };
    for (const auto& [pair, odds] : race.quinella) {
      // Capped odds are a bound, not a chance.
      if (std::max(exacta.at(pair), exacta.at({pair.second, pair.first})) == 99999.9) continue;
      const double chance =
          kExactaReturn / exacta.at(pair) + kExactaReturn / exacta.at({pair.second, pair.first});
      EXPECT_TRUE(near(chance, kQuinellaReturn / odds,
                       std::min({odds, exacta.at(pair), exacta.at({pair.second, pair.first})})))
          << pair.first << "-" << pair.second;
    }
    for (int i = 1; i <= n && !race.win.empty(); ++i) {
      double first = 0.0;
      for (int j = 1; j <= n; ++j) {
        if (j != i) first += kExactaReturn / exacta.at({i, j});
      }
      const double win = race.win[static_cast<std::size_t>(i - 1)];
      EXPECT_TRUE(near(first, kWinReturn / win, win)) << "horse " << i;
    }
    std::map<std::set<int>, double> trio;
    for (const Read& r : race.pools.at('T')) {
      trio[{r.numbers.begin(), r.numbers.end()}] = r.odds;
    }
    for (const Read& r : race.pools.at('S')) {
      EXPECT_GE(r.odds, exacta.at({r.numbers[0], r.numbers[1]}));
      EXPECT_GE(r.odds, trio.at({r.numbers.begin(), r.numbers.end()}));
    }
  }
}

TEST(DemoPools, EveryReadingsPoolsHangTogether) {
  ExpectConsistent(demo_day::MakeDemoDay(Pools::Every));
  ExpectConsistent(demo_day::MakeDemoDayAt(12 * 60, Pools::Every));
  // The Japan Cup has trifectas past the field's largest.
  const auto races = Races(demo_day::MakeDemoDay(Pools::Every));
  const auto& trifecta = races.at("O0511.QXT").pools.at('S');
  EXPECT_TRUE(
      std::any_of(trifecta.begin(), trifecta.end(), [](const Read& r) { return r.status == '+'; }));
}

TEST(DemoPools, OnlyTheOptionAddsFilesAndTheZAndUFilesStayAsTheyAre) {
  for (const int minute : {9 * 60 + 30, 13 * 60, demo_day::LastReadingMinute()}) {
    SCOPED_TRACE(minute);
    const auto plain = demo_day::MakeDemoDayAt(minute);
    const auto every = demo_day::MakeDemoDayAt(minute, Pools::Every);
    std::vector<odds_maker::MadeFile> zAndU;
    std::set<std::string> bases;
    for (const auto& file : every) {
      if (file.name[0] == 'Z' || file.name[0] == 'U') zAndU.push_back(file);
      bases.insert(file.name.substr(1));
    }
    ASSERT_EQ(zAndU.size(), plain.size());
    for (std::size_t i = 0; i < plain.size(); ++i) {
      EXPECT_EQ(zAndU[i].name, plain[i].name);
      EXPECT_EQ(zAndU[i].bytes, plain[i].bytes);
    }
    // Every race has the six other kinds, headed as its U file is.
    EXPECT_EQ(every.size(), plain.size() + 6 * bases.size());
    for (const auto& file : every) {
      if (file.name[0] == 'Z' || file.name[0] == 'U') continue;
      const auto u = std::find_if(every.begin(), every.end(), [&](const auto& other) {
        return other.name == "U" + file.name.substr(1) || other.name == "Z" + file.name.substr(1);
      });
      ASSERT_NE(u, every.end()) << file.name;
      EXPECT_EQ(file.bytes.substr(0, 140), u->bytes.substr(0, 140)) << file.name;
      EXPECT_EQ(file.bytes[142], '\n') << file.name;
    }
  }
  const auto last = demo_day::MakeDemoDay(Pools::Every);
  const auto atTheEnd = demo_day::MakeDemoDayAt(demo_day::LastReadingMinute(), Pools::Every);
  ASSERT_EQ(last.size(), atTheEnd.size());
  for (std::size_t i = 0; i < last.size(); ++i) EXPECT_EQ(last[i].bytes, atTheEnd[i].bytes);
}

TEST(DemoPools, SalesGrowThroughTheDayInJrasOrder) {
  std::map<std::string, std::vector<long long>> before;
  for (int minute = demo_day::kFirstReadingMinute; minute <= demo_day::LastReadingMinute();
       minute += 37) {
    for (const auto& [base, race] : Races(demo_day::MakeDemoDayAt(minute, Pools::Every))) {
      ASSERT_EQ(race.totals.size(), 9u);
      for (std::size_t i = 0; i < race.totals.size(); ++i) {
        EXPECT_EQ(race.totals[i] % 100, 0) << base;  // the feed counts in 100 yen
        if (before.contains(base)) {
          EXPECT_GE(race.totals[i], before[base][i]) << base;
        }
      }
      before[base] = race.totals;
    }
  }
  // Pool codes: 1 win, 2 place, 3 bracket quinella, 4 quinella, 5 wide,
  // 6 exacta, 7 trio, 8 trifecta, 9 bracket exacta.
  const int largestFirst[] = {8, 7, 4, 2, 5, 6, 1, 3};
  const auto races = Races(demo_day::MakeDemoDay(Pools::Every));
  for (const auto& [base, race] : races) {
    for (std::size_t i = 1; i < std::size(largestFirst); ++i) {
      EXPECT_GT(race.totals[static_cast<std::size_t>(largestFirst[i - 1] - 1)],
                race.totals[static_cast<std::size_t>(largestFirst[i] - 1)])
          << base;
    }
  }
  // The Japan Cup sells most, in the tens of billions of yen; early in the
  // day its pools held a few per cent of that.
  long long japanCup = 0;
  for (const long long yen : races.at("O0511.QXT").totals) japanCup += yen;
  EXPECT_GT(japanCup, 10'000'000'000);
  const auto first = Races(demo_day::MakeDemoDayAt(demo_day::kFirstReadingMinute, Pools::Every));
  long long early = 0;
  for (const long long yen : first.at("O0511.QXT").totals) early += yen;
  EXPECT_LT(early, japanCup / 10);
}

}  // namespace
