// What check flags, and the takeout it works out.

#include "forms/race_check.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "tests/forms/cli_test_support.h"

namespace {

using namespace odds_io;

// Four horses whose odds imply a 20 % takeout in every pool: the sums of
// 1/odds are 4 / 3.2, 10 / 8 and 6 / 4.8, each 1.25.
RaceRecord PlausibleRace() {
  RaceRecord race = cli_test::RaceWithEveryPair(
      "O1.QXT", {2024, 11, 24, "東京", 5, 8, 11, 15, 37, {"", "", ""}, 4}, 4, 8.0, 4.8);
  for (int k = 1; k <= 4; ++k) race.z->horses.push_back({k, 3.2, 1.5, 2.5});
  return race;
}

TEST(RaceCheck, APlausibleRaceIsNotFlagged) {
  const RaceCheck check = CheckRace(PlausibleRace());
  EXPECT_TRUE(check.flags.empty()) << check.flags.front();
  ASSERT_EQ(check.pools.size(), 3u);
  EXPECT_EQ(check.pools[0].pool, oddsfile::Pool::Win);
  EXPECT_EQ(check.pools[0].odds, 4);
  // Place, a range, has no one sum; the others come in the table's order,
  // each held to its own usual takeout.
  const std::vector<std::pair<oddsfile::Pool, double>> summed = {
      {oddsfile::Pool::Win, 0.20},
      {oddsfile::Pool::BracketQuinella, 0.225},
      {oddsfile::Pool::Quinella, 0.225}};
  for (std::size_t i = 0; i < summed.size(); ++i) {
    EXPECT_EQ(check.pools[i].pool, summed[i].first) << i;
    EXPECT_DOUBLE_EQ(check.pools[i].usualTakeout, summed[i].second) << i;
  }
  for (const PoolCheck& pool : check.pools) {
    EXPECT_DOUBLE_EQ(pool.inverseSum, 1.25);
    EXPECT_NEAR(*pool.takeout, 0.2, 1e-12);
  }
}

// Odds of 0 are how the files give a scratched horse and a combination not
// sold: listed with their pool, left out of its sum, never flagged.
TEST(RaceCheck, OddsOfZeroAreListedNotFlagged) {
  // The odds of the rest still imply 20 %: 3 / 2.4, 8 / 6.4 and 5 / 4.0.
  RaceRecord race = PlausibleRace();
  for (HorseOdds& h : race.z->horses) h.win = 2.4;
  for (PairOdds& p : race.z->bracketQuinella) p.odds = 6.4;
  for (PairOdds& p : race.u->quinella) p.odds = 4.0;
  race.z->horses[1] = {2, 0.0, 0.0, 0.0};
  race.z->bracketQuinella[0].odds = 0.0;
  race.z->bracketQuinella[9].odds = 0.0;
  race.u->quinella[0].odds = 0.0;
  const RaceCheck check = CheckRace(race);
  EXPECT_TRUE(check.flags.empty()) << check.flags.front();
  ASSERT_EQ(check.pools.size(), 3u);
  for (const PoolCheck& pool : check.pools) EXPECT_NEAR(*pool.takeout, 0.2, 1e-12);
  EXPECT_EQ(check.pools[0].withoutOdds, std::vector<std::string>{"horse 2"});
  EXPECT_EQ(check.pools[0].odds, 3);
  EXPECT_EQ(check.pools[1].withoutOdds, (std::vector<std::string>{"1-1", "4-4"}));
  EXPECT_EQ(check.pools[2].withoutOdds, std::vector<std::string>{"1-2"});
}

// A file that is not whole gets that one flag: the odds read from it are
// neither summed nor checked, so it shows no takeout made of half a pool.
TEST(RaceCheck, AFileCutShortIsFlaggedAloneAndNotSummed) {
  RaceRecord race = PlausibleRace();
  race.z->bracketQuinella.resize(3);
  race.z->shape = OddsFileShape::CutShort;
  const RaceCheck check = CheckRace(race);
  ASSERT_EQ(check.flags.size(), 1u);
  EXPECT_TRUE(check.flags[0].starts_with("the Z file is cut short")) << check.flags[0];
  ASSERT_EQ(check.pools.size(), 1u);
  EXPECT_EQ(check.pools[0].pool, oddsfile::Pool::Quinella);
}

struct FlagCase {
  const char* name;
  std::function<void(RaceRecord&)> change;
  const char* flag;
};

class Flags : public testing::TestWithParam<FlagCase> {};

TEST_P(Flags, SayWhatLooksWrong) {
  RaceRecord race = PlausibleRace();
  GetParam().change(race);
  const RaceCheck check = CheckRace(race);
  bool found = false;
  for (const std::string& flag : check.flags) found = found || flag.starts_with(GetParam().flag);
  EXPECT_TRUE(found) << (check.flags.empty() ? "no flags" : check.flags.front());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Flags,
    testing::Values(
        FlagCase{"horse_missing", [](RaceRecord& r) { r.z->horses.pop_back(); },
                 "horses missing: 4"},
        FlagCase{"horse_repeated", [](RaceRecord& r) { r.z->horses[1].horse = 1; },
                 "horse 1 is given 2 times"},
        FlagCase{"quinella_pair_missing",
                 [](RaceRecord& r) { r.u->quinella.erase(r.u->quinella.begin() + 1); },
                 "1 quinella pairs missing: 1-3"},
        FlagCase{"place_upside_down", [](RaceRecord& r) { r.z->horses[2].placeMin = 3.0; },
                 "horse 3 has place_min above place_max"},
        FlagCase{"negative_odds", [](RaceRecord& r) { r.u->quinella[0].odds = -2.0; },
                 "quinella odds of 1-2 are below zero"},
        FlagCase{
            "infinite_odds",
            [](RaceRecord& r) { r.z->horses[0].win = std::numeric_limits<double>::infinity(); },
            "win odds of horse 1 are not a finite number"},
        FlagCase{"z_cut_short", [](RaceRecord& r) { r.z->shape = OddsFileShape::CutShort; },
                 "the Z file is cut short: it ends before every record its header promises"},
        FlagCase{"u_too_large", [](RaceRecord& r) { r.u->shape = OddsFileShape::TooLarge; },
                 "the U file is not an odds file"},
        FlagCase{"takeout_too_high",
                 [](RaceRecord& r) {
                   for (auto& h : r.z->horses) h.win = 2.0;
                 },
                 "win odds imply a takeout of 50.0 %, outside 10.0 % to 35.0 %"},
        FlagCase{"dates_disagree", [](RaceRecord& r) { r.u->header.day = 25; },
                 "the Z and U headers disagree on the date"},
        FlagCase{"places_disagree", [](RaceRecord& r) { r.u->header.place = "京都"; },
                 "the Z and U headers disagree on the place"},
        FlagCase{"race_numbers_disagree", [](RaceRecord& r) { r.u->header.raceNumber = 12; },
                 "the Z and U headers disagree on the race number"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
