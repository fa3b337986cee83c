// The long form of a race's odds and the names its bets go by.

#include "race/odds_rows.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

TEST(OddsRows, EveryBetHasOneNameAndOneFile) {
  struct Case {
    Bet bet;
    std::string_view name;
    oddsfile::FileKind file;
  };
  for (const Case& c : {Case{Bet::Win, "win", oddsfile::FileKind::Z},
                        Case{Bet::Place, "place", oddsfile::FileKind::Z},
                        Case{Bet::BracketQuinella, "bracket_quinella", oddsfile::FileKind::Z},
                        Case{Bet::Quinella, "quinella", oddsfile::FileKind::U}}) {
    EXPECT_EQ(BetName(c.bet), c.name);
    EXPECT_EQ(BetFromName(c.name), c.bet) << c.name;
    EXPECT_EQ(FileOfBet(c.bet), c.file) << c.name;
  }
  EXPECT_EQ(BetFromName("Win"), std::nullopt);
  EXPECT_EQ(BetFromName(""), std::nullopt);
  EXPECT_EQ(oddsfile::TypeLetter(oddsfile::FileKind::Z), 'Z');
  EXPECT_EQ(oddsfile::TypeLetter(oddsfile::FileKind::U), 'U');
}

TEST(OddsRows, WinThenPlaceThenBracketQuinellaThenQuinella) {
  RaceRecord race;
  race.z = ZPart{{}, {{3, 5.5, 1.2, 1.8}, {7, 12.0, 2.5, 4.0}}, {{1, 2, 30.5}}};
  race.u = UPart{{}, {{3, 7, 44.4}}};
  const std::vector<OddsRow> expected = {
      {Bet::Win, 3, {}, 5.5, {}},
      {Bet::Win, 7, {}, 12.0, {}},
      {Bet::Place, 3, {}, 1.2, 1.8},
      {Bet::Place, 7, {}, 2.5, 4.0},
      {Bet::BracketQuinella, 1, 2, 30.5, {}},
      {Bet::Quinella, 3, 7, 44.4, {}},
  };
  EXPECT_EQ(OddsRows(race), expected);

  race.z.reset();
  EXPECT_EQ(OddsRows(race), std::vector<OddsRow>(expected.end() - 1, expected.end()));
  EXPECT_TRUE(OddsRows(RaceRecord{}).empty());
}

}  // namespace
