#include <gtest/gtest.h>

#include <string>

#include "odds/odds_moves.h"

namespace {

cOdds Race(double win1, double win2, double quinella12) {
  cOdds race;
  race.horses[0]->number = 1;
  race.horses[0]->win = win1;
  race.horses[1]->number = 2;
  race.horses[1]->win = win2;
  race.quinellas[0]->first = 1;
  race.quinellas[0]->second = 2;
  race.quinellas[0]->odds = quinella12;
  race.horseCount = 2;
  return race;
}

// Moves are found by horse and pair, wherever sorting has put the records,
// and a value of 0 (none) on either side is no move.
TEST(OddsMoves, ByHorseAndPairAndNeverFromNothing) {
  struct Case {
    const char* name;
    double beforeWin1, nowWin1;
    OddsMove expected;
  } cases[] = {
      {"shorter", 5.0, 4.5, OddsMove::Shorter}, {"longer", 5.0, 5.1, OddsMove::Longer},
      {"same", 5.0, 5.0, OddsMove::Same},       {"none before", 0.0, 4.0, OddsMove::Same},
      {"none now", 4.0, 0.0, OddsMove::Same},
  };
  for (const Case& c : cases) {
    cOdds before = Race(c.beforeWin1, 2.0, 8.0);
    before.SortByOdds();  // horse 2 first: records are matched by number
    cOdds now = Race(c.nowWin1, 2.0, 8.0);
    SetOddsMoves(now, before, CompareReadings(now, before));
    EXPECT_EQ(now.horses[0]->winMove, c.expected) << c.name;
    EXPECT_EQ(now.horses[1]->winMove, OddsMove::Same) << c.name;
  }
}

TEST(OddsMoves, AFileReadAgainAsItWasKeepsItsMarks) {
  cOdds first = Race(5.0, 2.0, 8.0);
  cOdds second = Race(4.0, 2.0, 9.0);
  SetOddsMoves(second, first, CompareReadings(second, first));
  cOdds third = Race(4.0, 2.0, 7.0);  // only the quinella moved
  const ChangedFiles changed = CompareReadings(third, second);
  EXPECT_FALSE(changed.z);
  EXPECT_TRUE(changed.u);
  SetOddsMoves(third, second, changed);
  EXPECT_EQ(third.horses[0]->winMove, OddsMove::Shorter);
  EXPECT_EQ(third.quinellas[0]->oddsMove, OddsMove::Shorter);

  cOdds sameOddsNewHeadline = Race(4.0, 2.0, 7.0);
  sameOddsNewHeadline.zHeadline.Assign("a new headline");  // a new reading with the same odds
  SetOddsMoves(sameOddsNewHeadline, third, CompareReadings(sameOddsNewHeadline, third));
  EXPECT_EQ(sameOddsNewHeadline.horses[0]->winMove, OddsMove::Same);
  EXPECT_EQ(sameOddsNewHeadline.quinellas[0]->oddsMove, OddsMove::Shorter);
}

}  // namespace
