#include <limits>
#include <string>

#include "app/main_screen.h"
#include "tests/views/view_test_support.h"

namespace {

// Odds that no sound file holds still draw inside the content area: texts are
// cut at the 127 bytes of their buffer, rows past row 24 are dropped, and a
// text that would wrap onto the function-key bar is cut at the end of row 24.

std::string Bars() {
  return ScreenRow(1) + ScreenColors(1, 1, 80) + ScreenRow(25) + ScreenColors(1, 25, 80);
}

// Every record holds the same odds, and every combination names number 1, as
// a damaged file might: the lists get more rows than the content area holds.
void LoadDamagedRace(cOdds& race, double odds) {
  for (int i = 0; i < kHorseSlots; ++i) SetHorse(race, i, i + 1, odds, odds, odds);
  race.horseCount = kHorseSlots;
  for (int i = 0; i < kBracketSlots; ++i) SetPair(*race.brackets[i], i + 1, 1, 1, odds);
  for (int i = 0; i < kQuinellaSlots; ++i) {
    SetPair(*race.quinellas[i], i + 1, 1, 1, odds);
    race.quinellas[i]->wideMin = odds;
    race.quinellas[i]->wideMax = odds;
  }
  race.bracketCount = 8;
  race.selected = 1;
}

TEST_F(ViewTest, NoOddsMakeAViewWriteOutsideTheContentArea) {
  using View = void (cOdds::*)() const;
  const View views[] = {&cOdds::ShowWinPlace,     &cOdds::ShowBracketMatrix,
                        &cOdds::ShowQuinellaList, &cOdds::ShowBracketList,
                        &cOdds::ShowQuinellaTop,  &cOdds::ShowBracketTop};
  const double values[] = {1e308,
                           -1e308,
                           std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN(),
                           std::numeric_limits<double>::denorm_min(),
                           123456789012345.0};
  for (const double value : values) {
    for (const View view : views) {
      SCOPED_TRACE(value);
      console::ConsoleScreen().Reset();
      DrawMainScreen();
      const std::string bars = Bars();
      cOdds odds;
      LoadDamagedRace(odds, value);
      (odds.*view)();
      EXPECT_EQ(Bars(), bars);
    }
  }
}

TEST_F(ViewTest, AWinPlaceRowWiderThanTheScreenWrapsAndIsCutAt127Bytes) {
  LoadDamagedRace(race, 1e308);
  race.ShowWinPlace();
  // The last row starts at column 20 of row 23: 61 bytes there, 66 on row 24.
  EXPECT_EQ(ScreenBytes(20, 23, 8), " 18  [10");
  EXPECT_EQ(ScreenColors(1, 24, 66), Colors(kOnBlack, 66));
  EXPECT_TRUE(ScreenRowBlank(24, 7, 0, 67, 80));
}

TEST_F(ViewTest, ListsStopAtTheLastRowOfTheContentArea) {
  struct Case {
    const char* name;
    ViewMode mode;
    int firstRow;
    int column;
  };
  for (const Case& c :
       {Case{"quinella", ModeQuinella, 6, 15}, Case{"bracket", ModeBracket, 11, 25}}) {
    for (const double odds : {2.5, 1e308}) {
      SCOPED_TRACE(std::string(c.name) + " " + std::to_string(odds));
      console::ConsoleScreen().Reset();
      DrawMainScreen();
      const std::string bars = Bars();
      cOdds damaged;
      LoadDamagedRace(damaged, odds);
      damaged.mode = c.mode;
      damaged.ShowView();
      for (int row = c.firstRow; row <= 24; ++row) {
        EXPECT_EQ(ScreenBytes(c.column, row, 6), "  1- 1") << row;
        EXPECT_EQ(ScreenColors(c.column, row, 1), (row - c.firstRow) % 2 == 0 ? kOnGrey : kOnBlack);
      }
      EXPECT_EQ(Bars(), bars);
    }
  }
}

}  // namespace
