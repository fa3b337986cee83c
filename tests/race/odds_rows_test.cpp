// The long form of a race's odds.

#include "race/odds_rows.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

TEST(OddsRows, FileLetters) {
  EXPECT_EQ(oddsfile::TypeLetter(oddsfile::FileKind::Z), 'Z');
  EXPECT_EQ(oddsfile::TypeLetter(oddsfile::FileKind::U), 'U');
}

TEST(OddsRows, WinThenPlaceThenBracketQuinellaThenQuinella) {
  RaceRecord race;
  // Each horse entry holds its number, win odds, and the low and high place odds, so one entry
  // feeds two rows. The rows are grouped by pool and not by horse: both win rows come before the
  // first place row.
  race.z = ZPart{{}, {{3, 5.5, 1.2, 1.8}, {7, 12.0, 2.5, 4.0}}, {{1, 2, 30.5}}};
  race.u = UPart{{}, {{3, 7, 44.4}}};
  const std::vector<OddsRow> expected = {
      {oddsfile::Pool::Win, 3, {}, 5.5, {}, {}, {}},
      {oddsfile::Pool::Win, 7, {}, 12.0, {}, {}, {}},
      {oddsfile::Pool::Place, 3, {}, 1.2, 1.8, {}, {}},
      {oddsfile::Pool::Place, 7, {}, 2.5, 4.0, {}, {}},
      {oddsfile::Pool::BracketQuinella, 1, 2, 30.5, {}, {}, {}},
      {oddsfile::Pool::Quinella, 3, 7, 44.4, {}, {}, {}},
  };
  EXPECT_EQ(OddsRows(race), expected);

  race.z.reset();
  // Without the Z part only the quinella row is left, the last of `expected`. A missing part adds
  // no rows and is not an error.
  EXPECT_EQ(OddsRows(race), std::vector<OddsRow>(expected.end() - 1, expected.end()));
  EXPECT_TRUE(OddsRows(RaceRecord{}).empty());
}

// The new pools' parts: a wide range with its status, a triple's third
// number, a pair's none.
TEST(OddsRows, TheNewPoolsKeepTheirThirdNumberAndStatus) {
  using oddsfile::OddsStatus;
  // The pair without votes must still give a row, with 0.0 at both ends and its status, so that it
  // can be told from a pair that is absent.
  const WPart wide{{},
                   {{1, 2, 3.5, 4.5, OddsStatus::Given}, {1, 3, 0.0, 0.0, OddsStatus::NoVotes}}};
  EXPECT_EQ(OddsRows(wide), (std::vector<OddsRow>{
                                {oddsfile::Pool::Wide, 1, 2, 3.5, 4.5, {}, OddsStatus::Given},
                                {oddsfile::Pool::Wide, 1, 3, 0.0, 0.0, {}, OddsStatus::NoVotes},
                            }));
  // The third number follows the odds and the high end in a row, so 4-2-9 keeps its order but the
  // 9 stands after the empty high end.
  const PoolPart triples{{}, {{4, 2, 9, 999999.9, OddsStatus::AtLeast}}};
  EXPECT_EQ(OddsRows(oddsfile::Pool::Trifecta, triples),
            (std::vector<OddsRow>{
                {oddsfile::Pool::Trifecta, 4, 2, 999999.9, {}, 9, OddsStatus::AtLeast}}));
  // A pair is stored with 0 as its third number, and the row must show it as {}, the same as for a
  // pool that has no third number.
  const PoolPart pairs{{}, {{2, 4, 0, 0.0, OddsStatus::ScratchedAfter}}};
  EXPECT_EQ(OddsRows(oddsfile::Pool::Exacta, pairs),
            (std::vector<OddsRow>{
                {oddsfile::Pool::Exacta, 2, 4, 0.0, {}, {}, OddsStatus::ScratchedAfter}}));
}

}  // namespace
