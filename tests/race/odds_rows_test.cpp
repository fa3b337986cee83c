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
  race.z = ZPart{{}, {{3, 5.5, 1.2, 1.8}, {7, 12.0, 2.5, 4.0}}, {{1, 2, 30.5}}};
  race.u = UPart{{}, {{3, 7, 44.4}}};
  const std::vector<OddsRow> expected = {
      {oddsfile::Pool::Win, 3, {}, 5.5, {}},
      {oddsfile::Pool::Win, 7, {}, 12.0, {}},
      {oddsfile::Pool::Place, 3, {}, 1.2, 1.8},
      {oddsfile::Pool::Place, 7, {}, 2.5, 4.0},
      {oddsfile::Pool::BracketQuinella, 1, 2, 30.5, {}},
      {oddsfile::Pool::Quinella, 3, 7, 44.4, {}},
  };
  EXPECT_EQ(OddsRows(race), expected);

  race.z.reset();
  EXPECT_EQ(OddsRows(race), std::vector<OddsRow>(expected.end() - 1, expected.end()));
  EXPECT_TRUE(OddsRows(RaceRecord{}).empty());
}

}  // namespace
