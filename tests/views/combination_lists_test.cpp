/*
 * Checks the lists that show every pair of one selected number with its odds, ShowQuinellaList and
 * ShowBracketList, and how ShowView picks a view by mode. The fixtures load full tables whose odds
 * spell out the pair (2-9 holds 209.5), so a row with another record's odds shows up. A test sets
 * race.selected before it draws, because a selection of zero or less leaves the screen blank. The
 * plain TESTs at the end build their own keys, console and race for each case.
 */
#include <string>
#include <string_view>
#include <vector>

#include "tests/views/view_test_support.h"
#include "text/sjis_literal.h"

using text::ToSjis;

namespace {

constexpr auto kQuinellaNotLoaded = ToSjis("馬連 オッズ が読み込まれていません");
// Same length as the quinella text, so only the comparison of bytes tells which of the two was
// drawn.
constexpr auto kBracketNotLoaded = ToSjis("枠連 オッズ が読み込まれていません");

// The pairs a list shows, read from the pair columns of its rows.
std::vector<std::string> ListedPairs(int pairColumn, int firstRow) {
  std::vector<std::string> pairs;
  // Stops at the first blank row, so a gap in the list cuts the result short and the callers' size
  // check fails.
  for (int row = firstRow; row <= 24 && !ScreenRowBlank(row); ++row) {
    pairs.push_back(ScreenBytes(pairColumn, row, 5));
  }
  return pairs;
}

class QuinellaList : public ViewTest {
 protected:
  void SetUp() override {
    LoadAllQuinellas(race, 18);
    race.uHeadline.Assign("U HEADLINE");
    race.uRaceName.Assign("U RACE NAME");
    // Set beside the U text so that a quinella list with the wrong headline is noticed.
    race.zHeadline.Assign("Z HEADLINE");
    race.mode = ModeQuinella;
  }
};

TEST_F(QuinellaList, HorseOneOfEighteenFillsRowsSixToTwentyTwo) {
  race.selected = 1;
  race.ShowQuinellaList();

  EXPECT_EQ(ScreenBytes(1, 2, 10), "U HEADLINE");
  EXPECT_EQ(ScreenBytes(1, 3, 11), "U RACE NAME");
  EXPECT_EQ(ScreenBytes(17, 5, 4), ToSjis("馬番").view());
  EXPECT_EQ(ScreenBytes(27, 5, 4), ToSjis("馬連").view());
  EXPECT_EQ(ScreenBytes(45, 5, 6), ToSjis("ワイド").view());
  // The three heads are 4 + 4 + 6 = 14 columns wide.
  EXPECT_EQ(ScreenColors(17, 5, 4) + ScreenColors(27, 5, 4) + ScreenColors(45, 5, 6),
            Colors(kOnBlack, 14));
  EXPECT_EQ(RowText(5), FromColumn(17, "馬番      馬連              ワイド"));
  EXPECT_EQ(RowText(6), FromColumn(15, "  1- 2   [  102.5]     [    0.0 ～     0.0]"));

  const std::vector<std::string> pairs = ListedPairs(16, 6);
  // Eighteen horses give each horse 17 partners. The assertion ends the test before the loop could
  // index past the end.
  ASSERT_EQ(pairs.size(), 17u);
  for (int i = 0; i < 17; ++i) {
    SCOPED_TRACE(i);
    const int second = i + 2;
    EXPECT_EQ(pairs[i], (second < 10 ? " 1- " : " 1-") + std::to_string(second));
    // Stripes start with grey on row 6 and alternate.
    EXPECT_EQ(ScreenColors(15, 6 + i, 43), Colors(i % 2 == 0 ? kOnGrey : kOnBlack, 43));
  }
  // Reads one column more than the 43 of a row, to show that the row ends there.
  EXPECT_EQ(ScreenBytes(15, 6, 44), ToSjis("  1- 2   [  102.5]     [    0.0 ～     0.0] ").view());
  EXPECT_EQ(ScreenBytes(15, 22, 43), ToSjis("  1-18   [  118.5]     [    0.0 ～     0.0]").view());
  EXPECT_TRUE(ScreenRowBlank(23));
  EXPECT_EQ(WrittenCells(), 10 + 11 + 14 + 17 * 43);
}

TEST_F(QuinellaList, PairsAreListedAsStoredWhicheverNumberIsSelected) {
  // Horse 9 is the second number in eight pairs and the first in nine, so both sides of a record
  // have to be searched, and neither is swapped to the front.
  race.selected = 9;
  race.ShowQuinellaList();
  const std::vector<std::string> expected = {
      "  1- 9", "  2- 9", "  3- 9", "  4- 9", "  5- 9", "  6- 9", "  7- 9", "  8- 9", "  9-10",
      "  9-11", "  9-12", "  9-13", "  9-14", "  9-15", "  9-16", "  9-17", "  9-18"};
  std::vector<std::string> listed;
  for (int row = 6; row < 6 + 17; ++row) listed.push_back(ScreenBytes(15, row, 6));
  EXPECT_EQ(listed, expected);
  EXPECT_EQ(ScreenBytes(15, 7, 43), ToSjis("  2- 9   [  209.5]     [    0.0 ～     0.0]").view());
  // Row 16 is the eleventh of the list: eight pairs ending in 9, then 9-10, 9-11 and 9-12.
  EXPECT_EQ(ScreenBytes(15, 16, 43), ToSjis("  9-12   [  912.5]     [    0.0 ～     0.0]").view());
  EXPECT_TRUE(ScreenRowBlank(23));
}

TEST_F(QuinellaList, RowsShowTheQuinellaAndWideOddsOfTheirRecord) {
  struct Case {
    double odds, wideMin, wideMax;
    std::string_view row;
  };
  static constexpr auto kPlain = ToSjis("  3- 7   [   12.3]     [    0.0 ～     0.0]");
  static constexpr auto kWide = ToSjis("  3- 7   [    5.6]     [    1.5 ～     2.5]");
  static constexpr auto kLarge = ToSjis("  3- 7   [99999.9]     [ 1234.5 ～ 12345.7]");
  static constexpr auto kWider = ToSjis("  3- 7   [123456.0]     [   -1.0 ～     0.0]");
  // 12345.66 rounds to 12345.7. 123456.0 has eight characters for a field of seven, so it pushes
  // the rest of the row one column right instead of being cut. A negative wide figure is printed
  // as it is.
  for (const Case& c :
       {Case{12.3, 0, 0, kPlain.view()}, Case{5.6, 1.5, 2.5, kWide.view()},
        Case{99999.9, 1234.5, 12345.66, kLarge.view()}, Case{123456, -1, 0, kWider.view()}}) {
    SCOPED_TRACE(c.odds);
    console::ConsoleScreen().Reset();
    cOdds odds;
    SetPair(*odds.quinellas[0], 1, 3, 7, c.odds);
    odds.quinellas[0]->wideMin = c.wideMin;
    odds.quinellas[0]->wideMax = c.wideMax;
    // Selects the pair by its second number.
    odds.selected = 7;
    odds.ShowQuinellaList();
    // The extra column must be blank, so a row longer than expected fails too.
    EXPECT_EQ(ScreenBytes(15, 6, static_cast<int>(c.row.size()) + 1), std::string(c.row) + " ");
  }
}

TEST_F(QuinellaList, ANumberInNoRecordShowsTheHeadsAlone) {
  // One above the highest horse loaded. Unlike zero, it counts as a selection, so the headlines
  // and column heads are drawn.
  race.selected = 19;
  race.ShowQuinellaList();
  EXPECT_EQ(ScreenBytes(1, 2, 10), "U HEADLINE");
  EXPECT_EQ(ScreenBytes(45, 5, 6), ToSjis("ワイド").view());
  EXPECT_EQ(WrittenCells(6, 25), 0);
}

TEST_F(QuinellaList, AfterSortByOddsTheHorsesPairsComeInOddsOrder) {
  // Horse 2's pairs get odds that fall with the other horse's number.
  for (const auto& record : race.quinellas) {
    // With orders counted from 1 in reading order, 1-2 gets 99, 2-3 gets 82 and 2-18 gets 67, so
    // the lowest odds belong to the pair that was last.
    if (record->first == 2 || record->second == 2) record->odds = 100.0 - record->order;
  }
  race.selected = 2;
  race.SortByOdds();
  race.ShowQuinellaList();
  const std::vector<std::string> pairs = ListedPairs(16, 6);
  ASSERT_EQ(pairs.size(), 17u);
  EXPECT_EQ(pairs.front(), " 2-18");
  EXPECT_EQ(pairs[15], " 2- 3");
  EXPECT_EQ(pairs.back(), " 1- 2");
}

class BracketList : public ViewTest {
 protected:
  void SetUp() override {
    LoadAllBrackets(race, 8);
    race.zHeadline.Assign("Z HEADLINE");
    race.zRaceName.Assign("Z RACE NAME");
    race.mode = ModeBracket;
  }
};

TEST_F(BracketList, BracketFourListsItsEightPairsInReadingOrder) {
  // Bracket 4 is second in three pairs and first in four; 4-4 matches on both sides but must be
  // listed once, which makes eight.
  race.selected = 4;
  race.ShowBracketList();

  EXPECT_EQ(ScreenBytes(1, 2, 10), "Z HEADLINE");
  EXPECT_EQ(ScreenBytes(1, 3, 11), "Z RACE NAME");
  EXPECT_EQ(ScreenBytes(27, 10, 4), ToSjis("枠番").view());
  EXPECT_EQ(ScreenBytes(37, 10, 4), ToSjis("枠連").view());
  EXPECT_EQ(ScreenColors(27, 10, 4) + ScreenColors(37, 10, 4), Colors(kOnBlack, 8));
  EXPECT_EQ(RowText(10), FromColumn(27, "枠番      枠連"));
  EXPECT_EQ(RowText(11), FromColumn(25, "  1- 4   [  104.5]"));

  const std::vector<std::string> expected = {
      "  1- 4   [  104.5]", "  2- 4   [  204.5]", "  3- 4   [  304.5]", "  4- 4   [  404.5]",
      "  4- 5   [  405.5]", "  4- 6   [  406.5]", "  4- 7   [  407.5]", "  4- 8   [  408.5]"};
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(ScreenBytes(25, 11 + i, 18), expected[i]);
    EXPECT_EQ(ScreenColors(25, 11 + i, 18), Colors(i % 2 == 0 ? kOnGrey : kOnBlack, 18));
  }
  EXPECT_TRUE(ScreenRowBlank(19));
  // Two headlines, two heads of four columns and eight rows of 18.
  EXPECT_EQ(WrittenCells(), 10 + 11 + 8 + 8 * 18);
}

TEST_F(BracketList, ARaceWithoutAUFileStillHasItsHeadline) {
  // The fixture's race has no quinella table and no U texts.
  race.selected = 1;
  race.ShowBracketList();
  EXPECT_EQ(ScreenBytes(1, 2, 10), "Z HEADLINE");
  EXPECT_EQ(ScreenBytes(1, 3, 11), "Z RACE NAME");
  EXPECT_EQ(ScreenBytes(25, 11, 18), "  1- 1   [  101.5]");
}

// Nothing selected draws nothing at all; an empty table draws only its
// message, whatever the selection.
TEST(CombinationLists, NoSelectionDrawsNothingAndAnEmptyTableItsMessage) {
  struct Case {
    const char* name;
    bool loaded;
    std::int16_t selected;
    // A pointer to member lets one loop run both lists.
    void (cOdds::*show)() const;
    // Empty when the screen has to stay blank.
    std::string_view message;
  };
  // With nothing selected even an empty table draws no message, so the selection is tested before
  // the table.
  for (const Case& c : {
           Case{"quinella, none selected", true, 0, &cOdds::ShowQuinellaList, {}},
           Case{"quinella, negative", true, -1, &cOdds::ShowQuinellaList, {}},
           Case{"quinella, empty, none selected", false, 0, &cOdds::ShowQuinellaList, {}},
           Case{"quinella, empty", false, 3, &cOdds::ShowQuinellaList, kQuinellaNotLoaded.view()},
           Case{"bracket, none selected", true, 0, &cOdds::ShowBracketList, {}},
           Case{"bracket, empty, none selected", false, 0, &cOdds::ShowBracketList, {}},
           Case{"bracket, empty", false, 3, &cOdds::ShowBracketList, kBracketNotLoaded.view()},
       }) {
    SCOPED_TRACE(c.name);
    // Declared before the presenter that is built on it, and so destroyed after it.
    ScriptedKeys keys;
    ScopedTestPresenter console{keys};
    cOdds race;
    // With headlines present, a view that drew them before giving up would raise the count of
    // written cells.
    race.zHeadline.Assign("Z HEADLINE");
    race.uHeadline.Assign("U HEADLINE");
    if (c.loaded) {
      LoadAllQuinellas(race, 18);
      LoadAllBrackets(race, 8);
    }
    race.selected = c.selected;
    (race.*c.show)();
    if (c.message.empty()) {
      EXPECT_EQ(WrittenCells(), 0);
    } else {
      EXPECT_EQ(ScreenBytes(20, 10, static_cast<int>(c.message.size())), c.message);
      EXPECT_EQ(ScreenColors(20, 10, 1), kOnBlack);
      EXPECT_EQ(WrittenCells(), static_cast<int>(c.message.size()));
    }
  }
}

// Fuller race for the dispatch: every table loaded, each view distinct.
void LoadRace(cOdds& race) {
  LoadHorses(race, 18);
  LoadAllBrackets(race, 8);
  LoadAllQuinellas(race, 18);
  race.zHeadline.Assign("Z HEADLINE");
  race.uHeadline.Assign("U HEADLINE");
  // The lists draw nothing without a selection, and their modes could then not be told from an
  // unknown one.
  race.selected = 3;
}

TEST(ShowView, DrawsTheViewOfTheMode) {
  struct Case {
    // A plain integer, so that values which name no view, such as 5 and -1, can be cast to
    // ViewMode below.
    std::int16_t mode;
    void (cOdds::*view)() const;  // null: nothing is drawn
  };
  // Win and place share one view.
  for (const Case& c :
       {Case{ModeWin, &cOdds::ShowWinPlace}, Case{ModePlace, &cOdds::ShowWinPlace},
        Case{ModeBracket, &cOdds::ShowBracketList}, Case{ModeQuinella, &cOdds::ShowQuinellaList},
        Case{0, nullptr}, Case{5, nullptr}, Case{-1, nullptr}}) {
    SCOPED_TRACE(c.mode);
    ScriptedKeys keys;
    ScopedTestPresenter console{keys};
    cOdds race;
    LoadRace(race);
    race.SetMode(static_cast<ViewMode>(c.mode));
    std::string expected = Snapshot();  // the blank screen
    if (c.view != nullptr) {
      (race.*c.view)();
      expected = Snapshot();
      // Clears the directly drawn view, so that what is compared below comes from ShowView alone.
      console::ConsoleScreen().Reset();
    }
    race.ShowView();
    if (c.view != nullptr) {
      // Two blank screens would be equal as well, so the view must have written something.
      EXPECT_GT(WrittenCells(), 0);
    }
    EXPECT_EQ(Snapshot(), expected);
  }
}

}  // namespace
