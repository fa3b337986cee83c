/*
 * Checks, cell by cell, what ShowBracketMatrix writes to the console: eight blocks of bracket
 * pairs with their odds, or a single message. Tests fill bracket records of a cOdds, draw, and
 * read bytes and colours back from the screen. kBlocks holds the layout from which ExpectFrame and
 * the full-table test work out their rows, and kMatrixCells is the total that exposes a stray or
 * missing write. A test that draws more than once resets the console in between, since old cells
 * would count as written.
 */
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "tests/views/view_test_support.h"
#include "text/sjis_literal.h"

using console::ConsoleScreen;

namespace {

// Sixteen full-width characters of two bytes and two columns each, plus two spaces, make the 34
// cells that the message test counts.
constexpr auto kNotLoaded = text::ToSjis("枠連 オッズ が読み込まれていません");

// Where each bracket's block stands: its head, the column of its cells (the
// label is three columns left of it) and the row of its first pair.
struct Block {
  int bracket;
  int cellColumn;
  int headRow;
  int firstRow;
};
// Brackets b and 9 - b share a column. Bracket b has 9 - b pairs; upper blocks start at row 10 and
// lower ones end at row 21, so bracket 6 has its head on row 18 and its pairs on rows 19 to 21.
constexpr Block kBlocks[] = {
    {1, 13, 9, 10}, {8, 13, 20, 21}, {2, 28, 9, 10}, {7, 28, 19, 20},
    {3, 43, 9, 10}, {6, 43, 18, 19}, {4, 58, 9, 10}, {5, 58, 17, 18},
};

// Seven columns, as wide as a cell, as long as the bracket is one digit.
std::string Head(int bracket) {
  return "  -" + std::to_string(bracket) + "-  ";
}

class BracketMatrix : public ViewTest {
 protected:
  void SetUp() override {
    // The lengths of these texts, 10 and 11, are terms of kMatrixCells; change them together.
    race.zHeadline.Assign("Z HEADLINE");
    race.zRaceName.Assign("Z RACE NAME");
  }
};

// Heads, labels and the empty column between label and cell, for every block.
void ExpectFrame() {
  for (const Block& block : kBlocks) {
    SCOPED_TRACE(block.bracket);
    EXPECT_EQ(ScreenBytes(block.cellColumn, block.headRow, 7), Head(block.bracket));
    EXPECT_EQ(ScreenColors(block.cellColumn, block.headRow, 7), Colors(kOnGrey, 7));
    for (int second = block.bracket; second <= 8; ++second) {
      // Pair 4-8 stands on row 10 + 8 - 4 = 14.
      const int row = block.firstRow + second - block.bracket;
      EXPECT_EQ(ScreenBytes(block.cellColumn - 3, row, 2), std::to_string(second) + "-");
      EXPECT_EQ(ScreenColors(block.cellColumn - 3, row, 2), Colors(kOnGrey, 2));
      EXPECT_EQ(ScreenColors(block.cellColumn - 1, row, 1), "70") << "untouched";
      // Only the colour is checked here, so that the same check serves full and nearly empty
      // tables.
      EXPECT_EQ(ScreenColors(block.cellColumn, row, 7), Colors(kOnGrey, 7));
    }
  }
}

// Heads 8 x 7, labels 36 x 2, cells 36 x 7, the title and the two Z texts.
constexpr int kMatrixCells = 8 * 7 + 36 * 2 + 36 * 7 + 4 + 10 + 11;

TEST_F(BracketMatrix, AFullTablePutsEveryPairInItsBlock) {
  LoadAllBrackets(race, 8);
  race.ShowBracketMatrix();

  EXPECT_EQ(ScreenBytes(1, 2, 10), "Z HEADLINE");
  EXPECT_EQ(ScreenBytes(1, 3, 11), "Z RACE NAME");
  EXPECT_EQ(ScreenBytes(37, 7, 4), text::ToSjis("枠連").view());
  EXPECT_EQ(ScreenColors(37, 7, 4), Colors(kOnBlack, 4));
  EXPECT_EQ(RowText(7), FromColumn(37, "枠連"));
  EXPECT_EQ(RowText(9), FromColumn(13, "  -1-            -2-            -3-            -4-"));
  EXPECT_EQ(RowText(10), FromColumn(10, "1-  101.5      2-  202.5      3-  303.5      4-  404.5"));
  // Row 17: the last line of bracket 1, and the head of bracket 5 in group 4.
  EXPECT_EQ(RowText(17), FromColumn(10, "8-  108.5") + std::string(41, ' ') + "-5-");
  // All lower blocks end on this row; from left to right it holds pairs 8-8, 7-8, 6-8 and 5-8.
  EXPECT_EQ(RowText(21), FromColumn(10, "8-  808.5      8-  708.5      8-  608.5      8-  508.5"));
  ExpectFrame();
  for (const Block& block : kBlocks) {
    for (int second = block.bracket; second <= 8; ++second) {
      SCOPED_TRACE(std::to_string(block.bracket) + "-" + std::to_string(second));
      const int row = block.firstRow + second - block.bracket;
      // PairOdds: pair 4-8 holds 408.5.
      EXPECT_EQ(ScreenBytes(block.cellColumn, row, 7),
                " " + std::to_string(block.bracket) + "0" + std::to_string(second) + ".5 ");
    }
  }
  // Rows between a top block and the head of the bottom block stay untouched.
  EXPECT_TRUE(ScreenRowBlank(18, 7, 0, 10, 20));
  EXPECT_TRUE(ScreenRowBlank(19, 7, 0, 10, 20));
  // Bracket 4 ends on row 14 and the head of bracket 5 stands on row 17.
  EXPECT_TRUE(ScreenRowBlank(15, 7, 0, 55, 65));
  EXPECT_TRUE(ScreenRowBlank(16, 7, 0, 55, 65));
  EXPECT_TRUE(ScreenRowBlank(22));
  EXPECT_EQ(WrittenCells(), kMatrixCells);
}

TEST_F(BracketMatrix, NamedPairsStandWhereTheyBelong) {
  struct Case {
    int first, second, column, row;
  };
  for (const Case& c :
       {Case{1, 1, 13, 10}, Case{4, 8, 58, 14}, Case{5, 5, 58, 18}, Case{8, 8, 13, 21}}) {
    SCOPED_TRACE(std::to_string(c.first) + "-" + std::to_string(c.second));
    ConsoleScreen().Reset();
    cOdds odds;
    // The pair goes into slot 0 whatever its numbers, because an empty first slot means "not
    // loaded". Its place must therefore come from the numbers, not the slot.
    SetPair(*odds.brackets[0], 1, c.first, c.second, 7.7);
    odds.ShowBracketMatrix();
    EXPECT_EQ(ScreenBytes(c.column - 3, c.row, 10), std::to_string(c.second) + "-    7.7 ");
  }
}

TEST_F(BracketMatrix, PairsMissingReversedOrNotPositiveShowBlankGreyCells) {
  // A valid first record keeps the view from showing its message instead of the matrix.
  SetPair(*race.brackets[0], 1, 1, 1, 3.5);
  SetPair(*race.brackets[1], 2, 5, 2, 8.0);  // larger bracket first: not pair 2-5
  SetPair(*race.brackets[2], 3, 3, 3, 0.0);
  SetPair(*race.brackets[3], 4, 4, 6, -2.5);
  // NaN fails every ordered comparison, so a test for odds <= 0 would not catch it.
  SetPair(*race.brackets[4], 5, 6, 7, std::numeric_limits<double>::quiet_NaN());
  race.ShowBracketMatrix();

  EXPECT_EQ(ScreenBytes(13, 10, 7), "   3.5 ");
  struct Blank {
    const char* pair;
    int column, row;
  };
  // The first four have a record that must not be shown; 1-2 and 8-8 have no record at all.
  for (const Blank& cell : {Blank{"2-5", 28, 13}, Blank{"3-3", 43, 10}, Blank{"4-6", 58, 12},
                            Blank{"6-7", 43, 20}, Blank{"1-2", 13, 11}, Blank{"8-8", 13, 21}}) {
    SCOPED_TRACE(cell.pair);
    EXPECT_EQ(ScreenBytes(cell.column, cell.row, 7), "       ");
    EXPECT_EQ(ScreenColors(cell.column, cell.row, 7), Colors(kOnGrey, 7));
  }
  ExpectFrame();
  // Same total as for a full table: blank cells are written, not skipped.
  EXPECT_EQ(WrittenCells(), kMatrixCells);
}

TEST_F(BracketMatrix, CellsShowOneDecimalInSevenColumns) {
  struct Case {
    double odds;
    std::string_view cell;  // with the column after it
  };
  // 1.25 is exact in binary, a true tie, and goes to the even digit: 1.2. The number is set right
  // in six columns with a blank after it, so 9999.9 is the widest that fits.
  for (const Case& c : {Case{12.34, "  12.3  "}, Case{1.25, "   1.2  "}, Case{0.06, "   0.1  "},
                        Case{9999.94, "9999.9  "},
                        // From 10000 on the text runs a column past the cell.
                        Case{10000, "10000.0 "}, Case{123456.7, "123456.7 "}}) {
    SCOPED_TRACE(c.odds);
    ConsoleScreen().Reset();
    cOdds odds;
    SetPair(*odds.brackets[0], 1, 2, 3, c.odds);
    odds.ShowBracketMatrix();
    EXPECT_EQ(ScreenBytes(28, 11, static_cast<int>(c.cell.size())), c.cell);
  }
}

TEST_F(BracketMatrix, AnEmptyFirstSlotWritesOnlyTheMessage) {
  LoadAllBrackets(race, 8);
  // The other 35 records stay filled: the first slot alone decides.
  race.brackets[0]->first = 0;
  race.ShowBracketMatrix();
  EXPECT_EQ(ScreenBytes(20, 10, 34), kNotLoaded.view());
  EXPECT_EQ(ScreenColors(20, 10, 34), Colors(kOnBlack, 34));
  EXPECT_EQ(WrittenCells(), 34);
}

TEST_F(BracketMatrix, SortingByOddsDoesNotChangeTheMatrix) {
  LoadAllBrackets(race, 8);
  // The later a pair comes in reading order, the lower its odds, so sorting turns the table round
  // and brings 8-8 to the front.
  for (const auto& record : race.brackets) record->odds = 100.0 - record->order;
  race.ShowBracketMatrix();
  const std::string readingOrder = Snapshot();
  // Without this a second drawing that wrote nothing would still match.
  ConsoleScreen().Reset();
  race.SortByOdds();
  ASSERT_EQ(race.brackets[0]->first, 8);  // the table did change order
  race.ShowBracketMatrix();
  EXPECT_EQ(Snapshot(), readingOrder);
}

}  // namespace
