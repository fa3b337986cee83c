// What check flags, and the takeout it works out.

#include "forms/race_check.h"

#include <gtest/gtest.h>

#include <algorithm>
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
  // Brackets pair with themselves too, so four of them give 10 pairs at 8.0, while four horses
  // give 6 quinella pairs at 4.8. The cases below index into these lists, so their order matters:
  // 1-1, 1-2 up to 4-4 for brackets, 1-2, 1-3 up to 3-4 for horses.
  RaceRecord race = cli_test::RaceWithEveryPair(
      "O1.QXT", {2024, 11, 24, "東京", 5, 8, 11, 15, 37, {"", "", ""}, 4}, 4, 8.0, 4.8);
  for (int k = 1; k <= 4; ++k) race.z->horses.push_back({k, 3.2, 1.5, 2.5});
  return race;
}

TEST(RaceCheck, APlausibleRaceIsNotFlagged) {
  const RaceCheck check = CheckRace(PlausibleRace());
  // The message after the check is evaluated only when it fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(check.flags.empty()) << check.flags.front();
  // An ASSERT, because the lines below index the pools.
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
    // 1 - 1 / 1.25 = 0.2. That is 2.5 points from the 22.5 % usual for the two pair pools, near
    // enough to raise no flag.
    EXPECT_NEAR(*pool.takeout, 0.2, 1e-12);
  }
}

// Odds of 0 are how the files give a scratched horse and a combination not
// sold: listed with their pool, left out of its sum, never flagged.
TEST(RaceCheck, OddsOfZeroAreListedNotFlagged) {
  // The odds of the rest still imply 20 %: 3 / 2.4, 8 / 6.4 and 5 / 4.0.
  RaceRecord race = PlausibleRace();
  // The odds of whole pools are lowered first and single entries set to 0 afterwards; the other
  // way round these loops would overwrite the zeros.
  for (HorseOdds& h : race.z->horses) h.win = 2.4;
  for (PairOdds& p : race.z->bracketQuinella) p.odds = 6.4;
  for (PairOdds& p : race.u->quinella) p.odds = 4.0;
  // The place range becomes 0 at both ends as well, so its low end is not above its high end.
  race.z->horses[1] = {2, 0.0, 0.0, 0.0};
  race.z->bracketQuinella[0].odds = 0.0;
  // The last of the ten bracket pairs, 4-4; index 0 above is 1-1.
  race.z->bracketQuinella[9].odds = 0.0;
  race.u->quinella[0].odds = 0.0;
  const RaceCheck check = CheckRace(race);
  EXPECT_TRUE(check.flags.empty()) << check.flags.front();
  ASSERT_EQ(check.pools.size(), 3u);
  for (const PoolCheck& pool : check.pools) EXPECT_NEAR(*pool.takeout, 0.2, 1e-12);
  EXPECT_EQ(check.pools[0].withoutOdds, std::vector<std::string>{"horse 2"});
  // Counts the entries that have odds: four horses less horse 2.
  EXPECT_EQ(check.pools[0].odds, 3);
  EXPECT_EQ(check.pools[1].withoutOdds, (std::vector<std::string>{"1-1", "4-4"}));
  EXPECT_EQ(check.pools[2].withoutOdds, std::vector<std::string>{"1-2"});
}

// A file that is not whole gets that one flag: the odds read from it are
// neither summed nor checked, so it shows no takeout made of half a pool.
TEST(RaceCheck, AFileCutShortIsFlaggedAloneAndNotSummed) {
  RaceRecord race = PlausibleRace();
  // Seven of the ten bracket pairs are gone, and still no flag for missing pairs may join the one
  // for the cut file.
  race.z->bracketQuinella.resize(3);
  race.z->shape = OddsFileShape::CutShort;
  const RaceCheck check = CheckRace(race);
  ASSERT_EQ(check.flags.size(), 1u);
  EXPECT_TRUE(check.flags[0].starts_with("the Z file is cut short")) << check.flags[0];
  // Win and bracket quinella both come from the Z file and drop out together; quinella, from the
  // whole U file, is still summed.
  ASSERT_EQ(check.pools.size(), 1u);
  EXPECT_EQ(check.pools[0].pool, oddsfile::Pool::Quinella);
}

// The name becomes part of the test's name, so it has to be unique in its suite and made of
// letters, digits and underscores. The flag is the beginning of the expected text and need not be
// all of it.
struct FlagCase {
  const char* name;
  std::function<void(RaceRecord&)> change;
  const char* flag;
};

// Holds nothing of its own. It gives these cases a suite separate from EveryPoolFlags, which takes
// the same kind of case but starts from a race of every pool.
class Flags : public testing::TestWithParam<FlagCase> {};

TEST_P(Flags, SayWhatLooksWrong) {
  RaceRecord race = PlausibleRace();
  GetParam().change(race);
  const RaceCheck check = CheckRace(race);
  // One matching flag is enough, since a single change can upset more than one rule: renaming
  // horse 2 to 1 repeats horse 1 and also leaves horse 2 out.
  bool found = false;
  for (const std::string& flag : check.flags) found = found || flag.starts_with(GetParam().flag);
  EXPECT_TRUE(found) << (check.flags.empty() ? "no flags" : check.flags.front());
}

// Each change is made to a fresh PlausibleRace, and the expected text depends on the order of its
// lists: erasing the second quinella pair takes out 1-3, and horses[2] is horse 3. The header
// cases alter the U header alone, so it no longer matches the Z header.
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
                   // 4 / 2.0 sums to 2, and 1 - 1 / 2 is 50 %.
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

// Four horses and every pool, each at the odds its usual takeout gives when
// every combination is backed alike: exacta 12 / 9.0 and trio 4 / 3.0 sum
// to 1 / 0.75, trifecta 24 / 17.4 to 1 / 0.725, bracket exacta (four
// brackets of one horse, so no bracket with itself) 12 / 9.0; wide's ends
// 6 / 1.5 and 6 / 1.6 have the middle 3.875, three pairs paying: 22.6 %.
RaceRecord EveryPoolRace() {
  // Win, bracket quinella and quinella are kept from here, so these three still imply 20 %.
  RaceRecord race = PlausibleRace();
  // Every added part gets this same header; a differing one would be flagged as a disagreement.
  const RaceHeader h = race.z->header;
  race.w = WPart{h, {}};
  race.exacta = PoolPart{h, {}};
  race.trio = PoolPart{h, {}};
  race.trifecta = PoolPart{h, {}};
  race.bracketExacta = PoolPart{h, {}};
  // Sales totals only, with no odds, so this part adds nothing to the pools summed. The trifecta
  // total has to stay second, as the case of sales below zero changes totals[1].
  race.m = MPart{h, {{oddsfile::Pool::Win, 1000}, {oddsfile::Pool::Trifecta, 5000}}};
  for (int a = 1; a <= 4; ++a) {
    for (int b = 1; b <= 4; ++b) {
      if (b == a) continue;
      // Wide pays whatever the order, so each pair is given once, lower number first. That makes
      // wide[1] the pair 1-3 and wide[2] the pair 1-4, which the flag cases rely on.
      if (a < b) race.w->wide.push_back({a, b, 1.5, 1.6});
      // Pools of two numbers give 0 as the third. Both orders of a pair are pushed, hence 4 * 3 =
      // 12 combinations.
      race.exacta->odds.push_back({a, b, 0, 9.0});
      race.bracketExacta->odds.push_back({a, b, 0, 9.0});
      for (int c = 1; c <= 4; ++c) {
        if (c == a || c == b) continue;
        // Each order of three different horses: 4 * 3 * 2 = 24. The trio line below keeps only the
        // ascending ones, which leaves 4.
        race.trifecta->odds.push_back({a, b, c, 17.4});
        if (a < b && b < c) race.trio->odds.push_back({a, b, c, 3.0});
      }
    }
  }
  return race;
}

TEST(RaceCheck, EveryPoolIsSummedAndHeldToItsRate) {
  const RaceCheck check = CheckRace(EveryPoolRace());
  EXPECT_TRUE(check.flags.empty()) << check.flags.front();
  // Also the order in which the pools have to come back. Place has no entry, and neither has the
  // part with the sales totals.
  const std::vector<std::pair<oddsfile::Pool, double>> expected = {
      {oddsfile::Pool::Win, 0.2},        {oddsfile::Pool::BracketQuinella, 0.2},
      {oddsfile::Pool::Quinella, 0.2},   {oddsfile::Pool::Wide, 1.0 - 3.0 / 3.875},
      {oddsfile::Pool::Exacta, 0.25},    {oddsfile::Pool::Trio, 0.25},
      {oddsfile::Pool::Trifecta, 0.275}, {oddsfile::Pool::BracketExacta, 0.25}};
  ASSERT_EQ(check.pools.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(check.pools[i].pool, expected[i].first) << i;
    ASSERT_TRUE(check.pools[i].takeout) << i;
    EXPECT_NEAR(*check.pools[i].takeout, expected[i].second, 1e-9) << i;
    EXPECT_DOUBLE_EQ(check.pools[i].usualTakeout, oddsfile::InfoOf(expected[i].first).takeout);
  }
  // The mean of the sums of the two ends, 6 / 1.5 = 4 and 6 / 1.6 = 3.75. It is not divided by the
  // three paying pairs; those enter only in the takeout, 1 - 3 / 3.875.
  EXPECT_DOUBLE_EQ(check.pools[3].inverseSum, 3.875);
}

// A rate its organiser sets is held only to the broad bounds, unless the
// rate is given; a pool of a known rate is held to it.
TEST(RaceCheck, TakeoutsAreHeldToTheirRates) {
  // Both pools have 12 combinations at one price, so the takeout is 1 - odds / 12: 9.0 gives 25 %,
  // 8.1 gives 32.5 %, 7.2 gives 40 % and 6.0 gives 50 %. The whole list of flags is returned, so a
  // flag on any other pool fails the comparison too.
  auto flagsOf = [](double exactaOdds, double bracketOdds, const TakeoutRates& rates) {
    RaceRecord race = EveryPoolRace();
    for (ComboOdds& c : race.exacta->odds) c.odds = exactaOdds;
    for (ComboOdds& c : race.bracketExacta->odds) c.odds = bracketOdds;
    return CheckRace(race, rates).flags;
  };
  // 12 / 8.1: 32.5 %, inside the bounds and 7.5 points from the usual 25 %.
  EXPECT_EQ(
      flagsOf(8.1, 8.1, {}),
      std::vector<std::string>{
          "exacta odds imply a takeout of 32.5 %, more than 5.0 points from its usual 25.0 %"});
  // Indexed by pool. The 40 % given for bracket exacta lies outside the broad bounds of 10 % to 35
  // %, which is what shows that a given rate takes their place.
  TakeoutRates rates;
  rates[static_cast<std::size_t>(oddsfile::Pool::BracketExacta)] = 0.40;
  rates[static_cast<std::size_t>(oddsfile::Pool::Exacta)] = 0.325;
  // Given rates are held whatever the bounds: 12 / 7.2 is 40 %.
  EXPECT_TRUE(flagsOf(8.1, 7.2, rates).empty());
  // Each pool is now 7.5 points below its given rate, 25.0 against 32.5 and 32.5 against 40.0.
  // Bracket exacta at 8.1 raised no flag above, where it had no rate to be held to.
  EXPECT_EQ(flagsOf(9.0, 8.1, rates),
            (std::vector<std::string>{
                "exacta odds imply a takeout of 25.0 %, more than 5.0 points from the 32.5 %",
                "bracket_exacta odds imply a takeout of 32.5 %, more than 5.0 points from the "
                "40.0 %"}));
  // Odds of 0 that may be a horse scratched after the odds were made leave
  // its money out of the sum: the pool is then held to the bounds alone;
  // a combination with no money yet leaves nothing out.
  for (const auto& [status, flagged] : {std::pair{oddsfile::OddsStatus::ScratchedAfter, false},
                                        std::pair{oddsfile::OddsStatus::Given, false},
                                        std::pair{oddsfile::OddsStatus::NoVotes, true}}) {
    // 31.8 % lies inside the broad bounds but 6.8 points from exacta's usual 25 %, so whether it
    // is flagged shows which of the two checks was used.
    RaceRecord race = EveryPoolRace();
    // 11 / 7.5: 31.8 %.
    for (ComboOdds& c : race.exacta->odds) c.odds = 7.5;
    // Replaces 1-2, the first combination, after the loop has priced all twelve; eleven are left
    // in the sum.
    race.exacta->odds[0] = {1, 2, 0, 0.0, status};
    const std::vector<std::string> flags = CheckRace(race).flags;
    // Counts just the takeout flag, because a single combination marked scratched can bring a flag
    // of its own.
    EXPECT_EQ(std::ranges::count_if(flags,
                                    [](const std::string& f) {
                                      return f.starts_with("exacta odds imply a takeout of 31.8 %");
                                    }),
              flagged ? 1 : 0)
        << static_cast<char>(status);
  }
  // Beyond the bounds any pool is flagged, as ever: 12 / 6.0 is 50 %.
  EXPECT_EQ(flagsOf(9.0, 6.0, {}),
            std::vector<std::string>{
                "bracket_exacta odds imply a takeout of 50.0 %, outside 10.0 % to 35.0 %"});
}

// A horse scratched keeps its number and its combinations, each marked:
// listed, left out of the sums, not flagged.
TEST(RaceCheck, AHorseScratchedInEveryPoolIsListedNotFlagged) {
  RaceRecord race = EveryPoolRace();
  const auto scratched = oddsfile::OddsStatus::ScratchedAfter;
  for (WideOdds& p : race.w->wide) {
    // The pairs are stored lower number first, so horse 4 can only be the second.
    if (p.second == 4) p = {p.first, p.second, 0.0, 0.0, scratched};
  }
  // These three parts have one type and hold horse numbers. Bracket exacta holds bracket numbers
  // and is left as it was.
  for (auto* part : {&race.exacta, &race.trio, &race.trifecta}) {
    for (ComboOdds& c : (*part)->odds) {
      if (c.first == 4 || c.second == 4 || c.third == 4)
        c = {c.first, c.second, c.third, 0.0, scratched};
    }
  }
  const RaceCheck check = CheckRace(race);
  // The remaining odds are not adjusted, so exacta now sums to 6 / 9.0, which is below 1, and
  // flags about takeouts may well appear. That is why the list is not required to be empty and
  // only these two words are ruled out.
  for (const std::string& flag : check.flags) {
    EXPECT_EQ(flag.find("scratched"), std::string::npos) << flag;
    EXPECT_EQ(flag.find("missing"), std::string::npos) << flag;
  }
  EXPECT_EQ(check.pools[4].pool, oddsfile::Pool::Exacta);
  // Of the 12 ordered pairs, six contain horse 4 and six do not.
  EXPECT_EQ(check.pools[4].odds, 6);
  EXPECT_EQ(check.pools[4].withoutOdds,
            (std::vector<std::string>{"1-4", "2-4", "3-4", "4-1", "4-2", "4-3"}));
  // Combinations without odds are listed in the order the race gives them, and wide has each pair
  // once.
  EXPECT_EQ(check.pools[3].withoutOdds, (std::vector<std::string>{"1-4", "2-4", "3-4"}));
}

// A suite of its own because its cases change parts that PlausibleRace does not have.
class EveryPoolFlags : public testing::TestWithParam<FlagCase> {};

TEST_P(EveryPoolFlags, SayWhatLooksWrong) {
  RaceRecord race = EveryPoolRace();
  GetParam().change(race);
  const RaceCheck check = CheckRace(race);
  bool found = false;
  // Matches beginnings, as a case may raise further flags besides the one it is about.
  for (const std::string& flag : check.flags) found = found || flag.starts_with(GetParam().flag);
  EXPECT_TRUE(found) << (check.flags.empty() ? "no flags" : check.flags.front());
}

// The expected texts follow the order in which EveryPoolRace fills the lists. Cutting trifecta to
// 10 keeps 1-2-3 up to 2-3-4, so 14 are missing from 2-4-1 on; ten are named and the rest counted
// as "4 more". The last bracket exacta combination is 4-3, the one that pop_back takes away.
INSTANTIATE_TEST_SUITE_P(
    Cases, EveryPoolFlags,
    testing::Values(
        FlagCase{"exacta_missing",
                 [](RaceRecord& r) { r.exacta->odds.erase(r.exacta->odds.begin() + 1); },
                 "1 exacta combinations missing: 1-3"},
        FlagCase{"trifecta_missing_many", [](RaceRecord& r) { r.trifecta->odds.resize(10); },
                 "14 trifecta combinations missing: 2-4-1, 2-4-3, 3-1-2, 3-1-4, 3-2-1, 3-2-4, "
                 "3-4-1, 3-4-2, 4-1-2, 4-1-3 and 4 more"},
        // Unordered, a triple given in another order is the same one.
        FlagCase{"trio_repeated",
                 [](RaceRecord& r) {
                   // The race already holds 1-2-3. The flag names the triple as this second entry
                   // writes it.
                   r.trio->odds.push_back({3, 1, 2, 3.0});
                 },
                 "1 trio combinations are given more than once: 3-1-2"},
        FlagCase{"wide_repeated",
                 [](RaceRecord& r) {
                   // The same pair as 1-2, already in the list, and again named in the order given
                   // here.
                   r.w->wide.push_back({2, 1, 1.5, 1.6});
                 },
                 "1 wide combinations are given more than once: 2-1"},
        FlagCase{"exacta_outside_the_horse_count",
                 [](RaceRecord& r) {
                   // Horse 5 in a race of four.
                   r.exacta->odds.push_back({5, 1, 0, 9.0});
                 },
                 "1 exacta combinations name a horse outside 1 to 4: 5-1"},
        FlagCase{"bracket_outside_the_brackets",
                 [](RaceRecord& r) {
                   // Brackets have a range of their own; with four horses it is also 1 to 4.
                   r.bracketExacta->odds.push_back({1, 5, 0, 9.0});
                 },
                 "1 bracket_exacta combinations name a bracket outside 1 to 4: 1-5"},
        FlagCase{"bracket_exacta_missing", [](RaceRecord& r) { r.bracketExacta->odds.pop_back(); },
                 "1 bracket_exacta combinations missing: 4-3"},
        FlagCase{"wide_upside_down", [](RaceRecord& r) { r.w->wide[2].low = 1.7; },
                 "wide pair 1-4 has odds_min above odds_max"},
        FlagCase{"wide_without_its_high_end", [](RaceRecord& r) { r.w->wide[1].high = 0.0; },
                 "wide odds of 1-3 are 0 at one end only"},
        FlagCase{"trifecta_below_zero", [](RaceRecord& r) { r.trifecta->odds[0].odds = -1.0; },
                 "trifecta odds of 1-2-3 are below zero"},
        FlagCase{"sales_below_zero", [](RaceRecord& r) { r.m->totals[1].yen = -1; },
                 "the trifecta sales are below zero: -1 yen"},
        FlagCase{"wide_takeout_off",
                 [](RaceRecord& r) {
                   // The ends sum to 6 / 1.2 = 5 and 6 / 1.3 = 4.615, with the middle 4.808; 1 - 3
                   // / 4.808 is 37.6 %.
                   for (WideOdds& p : r.w->wide) p = {p.first, p.second, 1.2, 1.3};
                 },
                 "wide odds imply a takeout of 37.6 %, outside 10.0 % to 35.0 %"},
        FlagCase{"scratched_in_one_pool_with_odds_in_another",
                 [](RaceRecord& r) {
                   // Marks all six exacta combinations of horse 4, since the flag calls a horse
                   // scratched when every one of them says so. The trifecta keeps its odds: 24
                   // combinations less the 6 without horse 4 leave the 18 reported, the first
                   // three of them by name.
                   for (ComboOdds& c : r.exacta->odds) {
                     if (c.first == 4 || c.second == 4) {
                       c = {c.first, c.second, 0, 0.0, oddsfile::OddsStatus::ScratchedBefore};
                     }
                   }
                 },
                 "horse 4 is scratched (every exacta combination of it says so), yet 18 "
                 "trifecta combinations of it have odds: 1-2-4, 1-3-4, 1-4-2"},
        FlagCase{"marked_scratched_alone",
                 [](RaceRecord& r) {
                   // Horses 1, 2 and 3 each still have odds in other trio combinations, so none of
                   // them counts as scratched and the mark stands alone.
                   r.trio->odds[0] = {1, 2, 3, 0.0, oddsfile::OddsStatus::ScratchedAfter};
                 },
                 "1 trio combinations are marked scratched, though none of their horses is: "
                 "1-2-3"},
        FlagCase{"w_cut_short", [](RaceRecord& r) { r.w->shape = OddsFileShape::CutShort; },
                 "the W file is cut short"},
        FlagCase{"s_header_disagrees", [](RaceRecord& r) { r.trifecta->header.day = 25; },
                 "the Z and S headers disagree on the date"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
