/*
 * Draws the win and place table into the in-memory console screen and reads the cells back as code
 * page 932 bytes and colour pairs. A test fills race records, calls ShowWinPlace and checks the
 * result at fixed columns. The view never clears what was there, so tests that draw several times
 * reset the screen in between. Where a loop needs untouched records, it builds a local cOdds
 * instead of using the fixture's race.
 */
#include <string>
#include <string_view>

#include "console/print_at.h"
#include "tests/views/view_test_support.h"
#include "text/sjis_literal.h"

using console::ConsoleScreen;

using text::ToSjis;

namespace {

// 40 bytes in code page 932: 19 double-byte characters and 2 spaces. That is the width the message
// test reads from column 20.
constexpr auto kNotLoaded = ToSjis("単勝・複勝 オッズ が読み込まれていません");

using WinPlace = ViewTest;

// Slot 0's number alone decides between table and message: with 18 loaded horses and a count of
// 18, a first number of 0 or -3 still gives the message. The total of 40 written cells also proves
// that the headline stays off the screen.
TEST_F(WinPlace, AnEmptyFirstSlotWritesOnlyTheMessage) {
  struct Case {
    std::int16_t firstNumber;
    std::int16_t horseCount;
  };
  for (const Case c : {Case{0, 0}, Case{0, 18}, Case{-3, 18}}) {
    SCOPED_TRACE(c.firstNumber);
    ConsoleScreen().Reset();
    cOdds odds;
    LoadHorses(odds, 18);
    odds.horses[0]->number = c.firstNumber;
    odds.horseCount = c.horseCount;
    odds.zHeadline.Assign("Z HEADLINE");
    odds.ShowWinPlace();
    EXPECT_EQ(ScreenBytes(20, 10, 40), kNotLoaded.view());
    EXPECT_EQ(ScreenColors(20, 10, 40), Colors(kOnBlack, 40));
    EXPECT_EQ(WrittenCells(), 40);
    EXPECT_EQ(RowText(10), FromColumn(20, "単勝・複勝 オッズ が読み込まれていません"));
  }
}

TEST_F(WinPlace, EighteenHorsesFillRowsSixToTwentyThreeGreyFirst) {
  LoadHorses(race, 18);
  race.zHeadline.Assign("Z HEADLINE");
  race.zRaceName.Assign("Z RACE NAME");
  race.uHeadline.Assign("U HEADLINE");
  race.ShowWinPlace();

  EXPECT_EQ(ScreenBytes(1, 2, 10), "Z HEADLINE");
  EXPECT_EQ(ScreenColors(1, 2, 10), Colors(kOnBlack, 10));
  EXPECT_EQ(ScreenBytes(1, 3, 11), "Z RACE NAME");
  EXPECT_EQ(ScreenBytes(20, 5, 4), ToSjis("馬番").view());
  EXPECT_EQ(ScreenBytes(27, 5, 4), ToSjis("単勝").view());
  EXPECT_EQ(ScreenBytes(39, 5, 4), ToSjis("複勝").view());
  EXPECT_EQ(RowText(5), FromColumn(20, "馬番   単勝        複勝"));
  EXPECT_EQ(RowText(6), FromColumn(20, "  1  [  1.50]  [ 1.10 ～  1.90]"));
  EXPECT_EQ(ScreenColors(20, 5, 4) + ScreenColors(27, 5, 4) + ScreenColors(39, 5, 4),
            Colors(kOnBlack, 12));

  for (int i = 0; i < 18; ++i) {
    SCOPED_TRACE(i);
    const int row = 6 + i;
    EXPECT_EQ(ScreenBytes(20, row, 3), (i + 1 < 10 ? "  " : " ") + std::to_string(i + 1));
    EXPECT_EQ(ScreenColors(20, row, 31), Colors(i % 2 == 0 ? kOnGrey : kOnBlack, 31));
  }
  EXPECT_EQ(ScreenBytes(20, 6, 31), ToSjis("  1  [  1.50]  [ 1.10 ～  1.90]").view());
  EXPECT_EQ(ScreenBytes(20, 23, 31), ToSjis(" 18  [ 18.50]  [ 1.10 ～  1.90]").view());
  EXPECT_TRUE(ScreenRowBlank(24));
  EXPECT_TRUE(ScreenRowBlank(4));
  // 10 + 11 + 12 + 558 = 591 cells. The sum leaves no room for the U headline, so this also checks
  // that the view shows only the Z texts.
  EXPECT_EQ(WrittenCells(), 10 + 11 + 3 * 4 + 18 * 31);
}

TEST_F(WinPlace, RowsAreFormattedUnderTheirHeads) {
  struct Case {
    int number;
    double win, placeMin, placeMax;
    std::string_view row;
  };
  static constexpr auto k5 = ToSjis("  5  [  3.40]  [ 1.20 ～  1.50]");
  static constexpr auto k12 = ToSjis(" 12  [999.99]  [99.99 ～ 99.99]");
  static constexpr auto k3 = ToSjis("  3  [  0.00]  [-1.25 ～  0.00]");
  // Wider odds push the rest of the row to the right.
  static constexpr auto k7 = ToSjis("  7  [1234.50]  [100.00 ～ 250.25]");
  static constexpr auto kRounded = ToSjis("  9  [  2.35]  [ 1.00 ～  1.01]");
  for (const Case& c :
       {Case{5, 3.4, 1.2, 1.5, k5.view()}, Case{12, 999.99, 99.99, 99.99, k12.view()},
        Case{3, 0.0, -1.25, 0.0, k3.view()}, Case{7, 1234.5, 100.0, 250.25, k7.view()},
        Case{9, 2.349, 0.999, 1.006, kRounded.view()}}) {
    SCOPED_TRACE(c.number);
    ConsoleScreen().Reset();
    cOdds odds;
    SetHorse(odds, 0, c.number, c.win, c.placeMin, c.placeMax);
    odds.horseCount = 1;
    odds.ShowWinPlace();
    // One byte more than the row is read, to show that nothing follows the closing bracket.
    EXPECT_EQ(ScreenBytes(20, 6, static_cast<int>(c.row.size()) + 1), std::string(c.row) + " ");
  }
}

// Only a missing number in slot 0 brings up the message. Slots 3 and 4 were never filled, yet they
// are drawn as zeros in rows 9 and 10, with the shading still alternating.
TEST_F(WinPlace, ACountAboveTheRecordsReadShowsEmptyRecords) {
  LoadHorses(race, 3);
  race.horseCount = 5;  // the U header, read last, may name more horses
  race.ShowWinPlace();
  const auto empty = ToSjis("  0  [  0.00]  [ 0.00 ～  0.00]");
  EXPECT_EQ(ScreenBytes(20, 9, 31), empty.view());
  EXPECT_EQ(ScreenBytes(20, 10, 31), empty.view());
  EXPECT_EQ(ScreenColors(20, 10, 31), Colors(kOnGrey, 31));
  EXPECT_TRUE(ScreenRowBlank(11));
}

TEST_F(WinPlace, ACountOutsideTheSlotsStaysWithinThem) {
  LoadHorses(race, 18);
  race.horseCount = 40;
  race.ShowWinPlace();
  EXPECT_EQ(ScreenBytes(20, 23, 3), " 18");
  EXPECT_TRUE(ScreenRowBlank(24));

  // Without this the 18 rows of the first drawing would remain and row 6 could not be blank.
  ConsoleScreen().Reset();
  race.horseCount = -2;
  race.ShowWinPlace();
  EXPECT_EQ(ScreenBytes(20, 5, 4), ToSjis("馬番").view());
  EXPECT_TRUE(ScreenRowBlank(6));
}

TEST_F(WinPlace, DrawsOverTheScreenWithoutClearingIt) {
  console::PrintAt(60, 12, "KEEP", 7, 1);
  LoadHorses(race, 2);
  race.ShowWinPlace();
  EXPECT_EQ(ScreenBytes(60, 12, 4), "KEEP");
  EXPECT_EQ(ScreenColors(60, 12, 1), "71");
}

// Horse numbers of rows 6 on, read from columns 20 to 22.
std::string RowNumbers(int count) {
  std::string numbers;
  for (int i = 0; i < count; ++i) numbers += ScreenBytes(20, 6 + i, 3);
  return numbers;
}

// Lower odds come first, and 0.0 counts as the lowest. Ties don't simply keep reading order: with
// wins 4, 2, 4, 2 horse 2 stays before 4, but 3 comes before 1. Swapping the smallest remaining
// record into place gives just this, so a stable sort would fail here.
TEST_F(WinPlace, AfterSortByOddsRowsFollowTheWinOddsWithTheirTieOrder) {
  struct Case {
    double wins[4];
    const char* sorted;
  };
  for (const Case& c :
       {Case{{5.0, 3.2, 5.0, 1.8}, "  4  2  3  1"}, Case{{4.0, 2.0, 4.0, 2.0}, "  2  4  3  1"},
        Case{{0.0, 3.0, 2.0, 1.0}, "  1  4  3  2"}}) {
    SCOPED_TRACE(c.sorted);
    ConsoleScreen().Reset();
    cOdds odds;
    for (int i = 0; i < 4; ++i) SetHorse(odds, i, i + 1, c.wins[i], 1.0, 2.0);
    odds.horseCount = 4;
    odds.SortByOdds();
    odds.ShowWinPlace();
    EXPECT_EQ(RowNumbers(4), c.sorted);
    // Shading belongs to the row, not the horse: row 6 is grey whichever horse the sort puts
    // there.
    EXPECT_EQ(ScreenColors(20, 6, 1) + ScreenColors(20, 7, 1), "F8F0");

    ConsoleScreen().Reset();
    odds.SortByOrder();
    odds.ShowWinPlace();
    EXPECT_EQ(RowNumbers(4), "  1  2  3  4");
  }
}

}  // namespace
