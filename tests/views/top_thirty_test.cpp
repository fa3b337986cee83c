/*
 * Checks the quinella and bracket tables of the top thirty by calling their draw methods directly
 * and comparing the screen's bytes, colours and count of written cells. The tables are drawn in
 * the order their slots are stored, up to the first empty slot, so they show popularity only once
 * SortByOdds has run. The quinella view takes its heads from the race's u texts and the bracket
 * view from its z texts. A test that draws twice resets the screen in between, since old cells
 * would spoil the counts.
 */
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "tests/views/view_test_support.h"
#include "text/sjis_literal.h"

using console::ConsoleScreen;

using text::ToSjis;

namespace {

// Encoded to Shift-JIS while compiling, to match the raw bytes ScreenBytes returns. The message is
// 34 bytes and so 34 cells, the number the tests compare with WrittenCells.
constexpr auto kQuinellaNotLoaded = ToSjis("馬連 オッズ が読み込まれていません");
constexpr auto kBracketNotLoaded = ToSjis("枠連 オッズ が読み込まれていません");
constexpr auto kTitle = ToSjis("人気上位組み合わせ");

class TopThirty : public ViewTest {
 protected:
  void SetUp() override {
    race.zHeadline.Assign("Z HEADLINE");
    race.zRaceName.Assign("Z RACE NAME");
    race.uHeadline.Assign("U HEADLINE");
    race.uRaceName.Assign("U RACE NAME");
  }
};

void ExpectHeads(const char* headline, const char* raceName, std::string_view number,
                 std::string_view odds) {
  // The lengths fit the fixture's texts, 10 bytes for a headline and 11 for a race name; other
  // texts would need other widths here.
  EXPECT_EQ(ScreenBytes(1, 2, 10), headline);
  EXPECT_EQ(ScreenBytes(1, 3, 11), raceName);
  EXPECT_EQ(ScreenBytes(9, 5, 18), kTitle.view());
  EXPECT_EQ(ScreenColors(9, 5, 18), Colors(kOnBlack, 18));
  // The heads repeat 30 columns to the right, the same distance SpotOf puts between the two
  // columns.
  EXPECT_EQ(ScreenBytes(15, 7, 4) + ScreenBytes(45, 7, 4),
            std::string(number) + std::string(number));
  EXPECT_EQ(ScreenBytes(25, 7, 4) + ScreenBytes(55, 7, 4), std::string(odds) + std::string(odds));
  EXPECT_EQ(ScreenColors(15, 7, 4) + ScreenColors(55, 7, 4), Colors(kOnBlack, 8));
}

// Column (10 or 40 for quinella rows) and row of each position 1 to 30.
struct Spot {
  int column, row;
};
// Slots count from 0 and fill the left column, rows 8 to 22, before the right one. Slot 17 with a
// left column of 10 gives column 40, row 10, where position 18 stands.
Spot SpotOf(int slot, int leftColumn) {
  return {leftColumn + (slot < 15 ? 0 : 30), 8 + slot % 15};
}

TEST_F(TopThirty, QuinellaShowsThirtyInTwoColumnsOfFifteen) {
  LoadAllQuinellas(race, 18);
  race.ShowQuinellaTop();

  ExpectHeads("U HEADLINE", "U RACE NAME", ToSjis("馬番").view(), ToSjis("馬連").view());
  EXPECT_EQ(RowText(5), FromColumn(9, "人気上位組み合わせ"));
  EXPECT_EQ(RowText(7), FromColumn(15, "馬番      馬連                馬番      馬連"));
  EXPECT_EQ(RowText(8), FromColumn(10, "  1  1- 2   [  102.5]          16  1-17   [  117.5]"));
  // Unsorted, the positions count reading order: 1-2 ... 1-18, 2-3 ...
  EXPECT_EQ(ScreenBytes(10, 8, 23), "  1  1- 2   [  102.5]  ");
  EXPECT_EQ(ScreenBytes(10, 22, 22), " 15  1-16   [  116.5] ");
  EXPECT_EQ(ScreenBytes(40, 8, 22), " 16  1-17   [  117.5] ");
  EXPECT_EQ(ScreenBytes(40, 9, 22), " 17  1-18   [  118.5] ");
  EXPECT_EQ(ScreenBytes(40, 10, 22), " 18  2- 3   [  203.5] ");
  EXPECT_EQ(ScreenBytes(40, 22, 22), " 30  2-15   [  215.5] ");
  for (int slot = 0; slot < 30; ++slot) {
    SCOPED_TRACE(slot);
    const Spot spot = SpotOf(slot, 10);
    EXPECT_EQ(ScreenBytes(spot.column, spot.row, 3),
              (slot < 9 ? "  " : " ") + std::to_string(slot + 1));
    // The second modulo restarts the stripes in the right column, so slot 15 is grey like slot 0.
    EXPECT_EQ(ScreenColors(spot.column, spot.row, 22),
              Colors(slot % 15 % 2 == 0 ? kOnGrey : kOnBlack, 22));
  }
  EXPECT_TRUE(ScreenRowBlank(23));
  // Headline, race name, title, four heads of 4 cells and 30 entries of 22 make 715; a stray cell
  // anywhere would raise the count.
  EXPECT_EQ(WrittenCells(), 10 + 11 + 18 + 16 + 30 * 22);
}

TEST_F(TopThirty, BracketTableOfSevenBracketsFillsFifteenAndThirteenRows) {
  LoadAllBrackets(race, 7);  // 28 records
  race.ShowBracketTop();

  ExpectHeads("Z HEADLINE", "Z RACE NAME", ToSjis("枠番").view(), ToSjis("枠連").view());
  EXPECT_EQ(RowText(7), FromColumn(15, "枠番      枠連                枠番      枠連"));
  EXPECT_EQ(RowText(22), FromColumn(14, "  3- 4   [  304.5]"));
  EXPECT_EQ(ScreenBytes(14, 8, 19), "  1- 1   [  101.5] ");
  // Brackets 1 and 2 take 7 + 6 places, so 3-3 and 3-4 end the left column and 3-5 opens the
  // right.
  EXPECT_EQ(ScreenBytes(14, 22, 18), "  3- 4   [  304.5]");
  EXPECT_EQ(ScreenBytes(44, 8, 18), "  3- 5   [  305.5]");
  EXPECT_EQ(ScreenBytes(44, 20, 18), "  7- 7   [  707.5]");
  for (int slot = 0; slot < 28; ++slot) {
    SCOPED_TRACE(slot);
    const Spot spot = SpotOf(slot, 14);
    EXPECT_EQ(ScreenColors(spot.column, spot.row, 18),
              Colors(slot % 15 % 2 == 0 ? kOnGrey : kOnBlack, 18));
  }
  EXPECT_TRUE(ScreenRowBlank(21, 7, 0, 41, 80));
  EXPECT_TRUE(ScreenRowBlank(22, 7, 0, 41, 80));
  EXPECT_EQ(WrittenCells(), 10 + 11 + 18 + 16 + 28 * 18);
}

// How many rows each column shows for a table filled up to its first empty
// slot.
TEST_F(TopThirty, ListsEndAtTheFirstEmptySlot) {
  struct Case {
    int filled;  // slots 0 to filled - 1 hold records
    int left, right;
  };
  // The counts sit at the edges: a full left column, the first entry on the right, both columns
  // full, and 36 records, of which six must not show.
  for (const Case& c :
       {Case{1, 1, 0}, Case{15, 15, 0}, Case{16, 15, 1}, Case{30, 15, 15}, Case{36, 15, 15}}) {
    SCOPED_TRACE(c.filled);
    for (const bool quinella : {true, false}) {
      SCOPED_TRACE(quinella ? "quinella" : "bracket");
      ConsoleScreen().Reset();
      cOdds odds;
      using Table = std::span<std::unique_ptr<cOddsType2>>;
      // The span views the race's own slots, so one loop fills either table in place.
      const Table table = quinella ? Table(odds.quinellas) : Table(odds.brackets);
      for (int i = 0; i < c.filled; ++i) SetPair(*table[i], i + 1, 1, 2, 3.0);
      // A record behind the gap is never reached.
      if (c.filled + 1 < static_cast<int>(table.size()))
        SetPair(*table[c.filled + 1], 99, 5, 6, 1.0);
      quinella ? odds.ShowQuinellaTop() : odds.ShowBracketTop();
      const int left = quinella ? 10 : 14;
      int shownLeft = 0, shownRight = 0;
      for (int row = 8; row <= 22; ++row) {
        // A cell in colours other than 70, those of an undrawn cell, counts its row as shown.
        shownLeft += ScreenColors(left + 1, row, 1) != "70";
        shownRight += ScreenColors(left + 31, row, 1) != "70";
      }
      EXPECT_EQ(shownLeft, c.left);
      EXPECT_EQ(shownRight, c.right);
    }
  }
}

TEST_F(TopThirty, AfterSortByOddsEqualOddsKeepTheSortsTieOrder) {
  LoadAllQuinellas(race, 18);
  LoadAllBrackets(race, 8);
  // Reading order 1-2, 1-3, 1-4, 1-5 (brackets 1-1 ... 1-4) at 5.0, 3.2, 5.0, 1.8.
  const double odds[] = {5.0, 3.2, 5.0, 1.8};
  // The other records keep odds above 100 and so stay behind these four.
  for (int i = 0; i < 4; ++i) {
    race.quinellas[i]->odds = odds[i];
    race.brackets[i]->odds = odds[i];
  }
  race.SortByOdds();
  race.ShowQuinellaTop();
  EXPECT_EQ(ScreenBytes(10, 8, 22), "  1  1- 5   [    1.8] ");
  EXPECT_EQ(ScreenBytes(10, 9, 22), "  2  1- 3   [    3.2] ");
  // 1-4 comes before 1-2, the reverse of reading order. The number in front is a position, so
  // equal odds do not share it.
  EXPECT_EQ(ScreenBytes(10, 10, 22), "  3  1- 4   [    5.0] ");
  EXPECT_EQ(ScreenBytes(10, 11, 22), "  4  1- 2   [    5.0] ");

  ConsoleScreen().Reset();
  race.ShowBracketTop();
  EXPECT_EQ(ScreenBytes(14, 8, 18), "  1- 4   [    1.8]");
  EXPECT_EQ(ScreenBytes(14, 9, 18), "  1- 2   [    3.2]");
  EXPECT_EQ(ScreenBytes(14, 10, 18), "  1- 3   [    5.0]");
  EXPECT_EQ(ScreenBytes(14, 11, 18), "  1- 1   [    5.0]");
}

TEST_F(TopThirty, ARaceWithoutAUFileShowsOnlyTheBracketView) {
  LoadAllBrackets(race, 8);
  // With the u texts cleared and no quinellas loaded, the bracket view must still find its heads
  // in the z texts.
  race.uHeadline.Clear();
  race.uRaceName.Clear();
  race.ShowBracketTop();
  EXPECT_EQ(ScreenBytes(1, 2, 10), "Z HEADLINE");
  EXPECT_EQ(ScreenBytes(1, 3, 11), "Z RACE NAME");
  EXPECT_EQ(ScreenBytes(14, 8, 18), "  1- 1   [  101.5]");

  ConsoleScreen().Reset();
  race.ShowQuinellaTop();
  EXPECT_EQ(ScreenBytes(20, 10, 34), kQuinellaNotLoaded.view());
  EXPECT_EQ(WrittenCells(), 34);
}

TEST_F(TopThirty, AnEmptyFirstSlotWritesOnlyTheMessage) {
  LoadAllBrackets(race, 8);
  LoadAllQuinellas(race, 18);
  // Zero and a negative first number both count as an empty slot. In slot 0 that hides the whole
  // table, although the records behind it are filled.
  race.brackets[0]->first = 0;
  race.quinellas[0]->first = -1;
  race.ShowBracketTop();
  EXPECT_EQ(ScreenBytes(20, 10, 34), kBracketNotLoaded.view());
  EXPECT_EQ(ScreenColors(20, 10, 34), Colors(kOnBlack, 34));
  EXPECT_EQ(WrittenCells(), 34);
  ConsoleScreen().Reset();
  race.ShowQuinellaTop();
  EXPECT_EQ(ScreenBytes(20, 10, 34), kQuinellaNotLoaded.view());
  EXPECT_EQ(WrittenCells(), 34);
}

}  // namespace
