/*
 * Draws the exacta, trio, trifecta, bracket exacta and wide views and reads the screen cells back
 * to check text, colours, ranks and paging. A test loads made-up odds into a race, picks a view
 * and a number, calls ShowView and compares rows or column lists. The race keeps its page,
 * top-list flag and combination order between draws, and the screen keeps its cells, so the order
 * of sorting, paging, resetting and drawing matters. Unless a test overwrites them, the loaders'
 * odds rise in reading order, so a rank is a place in that order.
 */
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "tests/views/view_test_support.h"
#include "text/cp932_text.h"
#include "text/fixed_text.h"
#include "text/sjis_literal.h"

using oddsfile::OddsStatus;
using text::FixedText;

namespace {

// Odds that name their combination, as PairOdds does: 3-7 has 307.5, 3-7-12
// has 30712.5.
double ComboOdds(int first, int second, int third) {
  // A third number of 0 stands for a pair. With numbers below 100 the odds rise in reading order,
  // so a rank is also a place in the loaded pool: among 18 horses 3-1 follows two groups of 17
  // pairs and ranks 35.
  return third == 0 ? first * 100 + second + 0.5 : first * 10000 + second * 100 + third + 0.5;
}

// The order number is the pool's size after the append, so it counts from 1. The status keeps its
// default; tests that need another one overwrite it afterwards.
void AddCombo(cPoolOdds& pool, int first, int second, int third = 0) {
  cComboOdds& combo = pool.combos.emplace_back();
  combo.order = static_cast<std::int16_t>(pool.combos.size());
  combo.numbers = {static_cast<std::int16_t>(first), static_cast<std::int16_t>(second),
                   static_cast<std::int16_t>(third)};
  combo.odds = ComboOdds(first, second, third);
}

// Each pool's combinations as its file lists them: by the first number,
// then the second and the third.
void LoadExacta(cOdds& race, int horses) {
  for (int a = 1; a <= horses; ++a) {
    for (int b = 1; b <= horses; ++b) {
      if (a != b) AddCombo(race.exacta, a, b);
    }
  }
  race.horseCount = static_cast<std::int16_t>(horses);
}

// The inner loops start past the outer number, so a triple appears once, with its numbers
// ascending. 18 horses give 816 triples, of which 17 x 16 / 2 = 136 hold a given horse.
void LoadTrio(cOdds& race, int horses) {
  for (int a = 1; a <= horses; ++a) {
    for (int b = a + 1; b <= horses; ++b) {
      for (int c = b + 1; c <= horses; ++c) AddCombo(race.trio, a, b, c);
    }
  }
  race.horseCount = static_cast<std::int16_t>(horses);
}

// Equal numbers are dropped but order counts, so three horses make six entries. 18 horses give
// 4,896, with 17 x 16 = 272 for each first horse.
void LoadTrifecta(cOdds& race, int horses) {
  for (int a = 1; a <= horses; ++a) {
    for (int b = 1; b <= horses; ++b) {
      for (int c = 1; c <= horses; ++c) {
        if (a != b && b != c && a != c) AddCombo(race.trifecta, a, b, c);
      }
    }
  }
  race.horseCount = static_cast<std::int16_t>(horses);
}

// Equal numbers are kept, since two horses can share a bracket: 8 brackets give 64 pairs. Unlike
// the horse count in the other loaders, the race's bracket count is not set here.
void LoadBracketExacta(cOdds& race, int brackets) {
  for (int a = 1; a <= brackets; ++a) {
    for (int b = 1; b <= brackets; ++b) AddCombo(race.bracketExacta, a, b);
  }
}

class PoolViews : public ViewTest {
 protected:
  void SetUp() override {
    for (cPoolOdds* pool : {&race.exacta, &race.trio, &race.trifecta, &race.bracketExacta}) {
      pool->headline.Assign("POOL HEADLINE");
      pool->raceName.Assign("POOL RACE NAME");
    }
  }
  // Sets the fields directly, because SetMode would go back to the first page and drop the top
  // list; a page or top list chosen beforehand is the one drawn. After the reset, the cells read
  // back come from this draw alone.
  void Show(ViewMode mode, int selected) {
    console::ConsoleScreen().Reset();
    race.mode = mode;
    race.selected = static_cast<std::int16_t>(selected);
    race.ShowView();
  }
};

// The combinations a column lists on a page: the numbers of each row from
// `column` (1-based) down, until a blank one.
std::vector<std::string> Listed(int column, int width = 8) {
  // Rows 6 to 23 are the 18 list rows. Reading starts one cell right of `column`, past a leading
  // blank, so 3-1 comes back as " 3- 1". A width of 5 holds a pair and 8 a triple.
  std::vector<std::string> listed;
  for (int row = 6; row <= 23; ++row) {
    const std::string numbers = ScreenBytes(column + 1, row, width);
    if (numbers.find_first_not_of(' ') == std::string::npos) break;
    listed.push_back(numbers);
  }
  return listed;
}

// The Shift-JIS bytes of a UTF-8 text, as the screen holds them.
std::string Sjis(std::string_view utf8) {
  std::string bytes;
  std::string problem;
  EXPECT_TRUE(text::EncodeCp932(utf8, bytes, problem)) << problem;
  return bytes;
}

// Whether the cells from a column of a row hold a text (UTF-8), blanks
// included.
void ExpectCells(int column, int row, std::string_view utf8) {
  // A kanji takes two bytes and two cells, so the byte count is also the number of cells to read:
  // "頁   1/4" covers eight cells, columns 68 to 75.
  const std::string bytes = Sjis(utf8);
  EXPECT_EQ(ScreenBytes(column, row, static_cast<int>(bytes.size())), bytes)
      << "row " << row << ", column " << column << ": " << utf8;
}

TEST_F(PoolViews, ExactaShowsTheHorseFirstOnTheLeftAndSecondOnTheRight) {
  LoadExacta(race, 18);
  Show(ModeExacta, 3);

  EXPECT_EQ(RowText(2), "POOL HEADLINE");
  EXPECT_EQ(RowText(3), "POOL RACE NAME");
  EXPECT_EQ(RowText(4), FromColumn(6, "1着 3番                               2着 3番"));
  EXPECT_EQ(RowText(5),
            FromColumn(6, "馬番    馬単        人気              馬番    馬単        人気"));
  // Ranks count over the whole pool, not the list shown: 3-1 is 2 x 17 + 1 = 35, while 1-3 is 2.
  EXPECT_EQ(RowText(6),
            FromColumn(5, "  3- 1  [   301.5 ]    35               1- 3  [   103.5 ]     2"));
  EXPECT_EQ(RowText(22),
            FromColumn(5, "  3-18  [   318.5 ]    51              18- 3  [  1803.5 ]   292"));
  const std::vector<std::string> left = Listed(5, 5);
  const std::vector<std::string> right = Listed(43, 5);
  ASSERT_EQ(left.size(), 17u);
  ASSERT_EQ(right.size(), 17u);
  EXPECT_EQ(left[1], " 3- 2");
  // There is no 3-3, so both columns step from 2 to 4 at the third row.
  EXPECT_EQ(left[2], " 3- 4");
  EXPECT_EQ(right[2], " 4- 3");
  EXPECT_TRUE(ScreenRowBlank(23));
  EXPECT_EQ(RowText(24), "0-9 {UP}{DOWN}:馬番  {PgUp}{PgDn}:頁  {F3}:人気30  {F4}:人気順");
  // Rows striped grey and black in both columns, heads on black.
  EXPECT_EQ(ScreenColors(5, 6, 25) + ScreenColors(43, 6, 25), Colors(kOnGrey, 50));
  EXPECT_EQ(ScreenColors(5, 7, 25) + ScreenColors(43, 7, 25), Colors(kOnBlack, 50));
  EXPECT_EQ(ScreenColors(6, 5, 4), Colors(kOnBlack, 4));
  // Nothing on the title bar (which a 24-row terminal does not show) or the
  // key bar.
  EXPECT_EQ(WrittenCells(1, 1) + WrittenCells(25, 25), 0);
  EXPECT_FALSE(race.NextPage());
  EXPECT_FALSE(race.PreviousPage());
  EXPECT_EQ(race.page, 0);
}

TEST_F(PoolViews, TrioListsEveryTripleWithTheHorseDownOneColumnThenTheOther) {
  LoadTrio(race, 18);
  Show(ModeTrio, 18);
  EXPECT_EQ(RowText(4), FromColumn(6, "18番を含む組み合わせ"));
  EXPECT_EQ(RowText(5),
            FromColumn(6, "馬番       3連複       人気           馬番       3連複       人気"));
  const std::vector<std::string> left = Listed(5);
  const std::vector<std::string> right = Listed(43);
  ASSERT_EQ(left.size(), 18u);
  ASSERT_EQ(right.size(), 18u);
  // 1-2-18 ... 1-17-18, then 2-3-18 on.
  EXPECT_EQ(left.front(), " 1- 2-18");
  // Horses 1 and 18 go with sixteen others, 2 to 17, so 2-3-18 takes the 17th row and 2-4-18 the
  // last.
  EXPECT_EQ(left[15], " 1-17-18");
  EXPECT_EQ(left.back(), " 2- 4-18");
  EXPECT_EQ(right.front(), " 2- 5-18");
  // Rank 178 for 2-5-18 counts 136 triples with horse 1, then 15 of 2-3-x, 14 of 2-4-x and 13 of
  // 2-5-x.
  ExpectCells(5, 6, "  1- 2-18  [ 10218.5 ]    16            2- 5-18  [ 20518.5 ]   178");
  ExpectCells(68, 24, "頁   1/4");
}

TEST_F(PoolViews, TrifectaListsTheHorseFirstBySecondThenThird) {
  LoadTrifecta(race, 18);
  Show(ModeTrifecta, 2);
  EXPECT_EQ(RowText(4), FromColumn(6, "1着 2番"));
  EXPECT_EQ(RowText(5),
            FromColumn(6, "馬番       3連単        人気          馬番       3連単        人気"));
  const std::vector<std::string> left = Listed(5);
  ASSERT_EQ(left.size(), 18u);
  EXPECT_EQ(left[0], " 2- 1- 3");
  EXPECT_EQ(left[15], " 2- 1-18");
  EXPECT_EQ(left[16], " 2- 3- 1");
  // The 272 trifectas with horse 1 first come before it, so 2-1-3 ranks 273. Horse 2 has 272 as
  // well, which at 36 a page need eight pages.
  ExpectCells(5, 6, "  2- 1- 3  [  20103.5 ]   273");
  ExpectCells(68, 24, "頁   1/8");
}

TEST_F(PoolViews, BracketExactaSelectsBracketsAndListsItsOwnPairOnBothSides) {
  LoadBracketExacta(race, 8);
  race.SetMode(ModeBracketExacta);
  // No Z file, so no bracket count: the B file's brackets are the limit.
  EXPECT_EQ(race.SelectDigit(8), 8);
  // 9 is over the limit and gives 0, after which 3 is taken as a new number.
  EXPECT_EQ(race.SelectDigit(9), 0);
  EXPECT_EQ(race.SelectDigit(3), 3);
  race.ShowView();
  EXPECT_EQ(RowText(4), FromColumn(6, "1着 3枠                               2着 3枠"));
  EXPECT_EQ(RowText(5),
            FromColumn(6, "枠番    枠単       人気               枠番    枠単       人気"));
  // 3-3 has bracket 3 both first and second, so it stands on the third row of both columns with
  // the same rank, 2 x 8 + 3 = 19.
  EXPECT_EQ(RowText(8),
            FromColumn(5, "  3- 3  [  303.5 ]    19                3- 3  [  303.5 ]    19"));
  EXPECT_EQ(Listed(5, 5).size(), 8u);
  EXPECT_EQ(Listed(43, 5).back(), " 8- 3");
  EXPECT_EQ(RowText(24), "0-9 {UP}{DOWN}:枠番  {PgUp}{PgDn}:頁  {F3}:人気30  {F4}:人気順");
  EXPECT_EQ(race.SelectPrevious(), 2);
  EXPECT_EQ(race.SelectPrevious(), 1);
  EXPECT_EQ(race.SelectPrevious(), 8);

  // A horse beyond the brackets, brought over from another view, gives way
  // to bracket 1; one within them stays.
  for (const auto& [before, after] : {std::pair{12, 1}, std::pair{0, 1}, std::pair{5, 5}}) {
    // The number is planted after entering the quinella view, so that the switch to the bracket
    // exacta is what adjusts it: 12 and 0 become 1, and 5 stays.
    race.SetMode(ModeQuinella);
    race.selected = static_cast<std::int16_t>(before);
    race.SetMode(ModeBracketExacta);
    EXPECT_EQ(race.selected, after) << before;
  }
}

TEST_F(PoolViews, EachStatusShowsItsTextAndTheLargestValueItsMark) {
  struct Case {
    ViewMode mode;
    OddsStatus status;
    double odds;
    std::string_view entry;
  };
  // Three horses (two brackets); the first combination of horse 1's list is
  // given each status in turn. The others' odds keep their ranks after it.
  const Case cases[] = {
      {ModeExacta, OddsStatus::Given, 12.3, "  1- 2  [    12.3 ]     1"},
      {ModeExacta, OddsStatus::NoVotes, 0.0, "  1- 2  [ 発売前  ]      "},
      {ModeExacta, OddsStatus::ScratchedBefore, 0.0, "  1- 2  [  取消   ]      "},
      {ModeExacta, OddsStatus::ScratchedAfter, 0.0, "  1- 2  [  取消   ]      "},
      {ModeExacta, OddsStatus::AtLeast, 99999.9, "  1- 2  [ 99999.9+]     6"},
      // The largest value is the layout's, whatever the record holds.
      {ModeExacta, OddsStatus::AtLeast, 123456.0, "  1- 2  [ 99999.9+]     6"},
      {ModeTrio, OddsStatus::AtLeast, 99999.9, "  1- 2- 3  [ 99999.9+]     1"},
      {ModeTrio, OddsStatus::NoVotes, 0.0, "  1- 2- 3  [ 発売前  ]      "},
      {ModeTrifecta, OddsStatus::AtLeast, 999999.9, "  1- 2- 3  [ 999999.9+]     6"},
      {ModeTrifecta, OddsStatus::ScratchedAfter, 0.0, "  1- 2- 3  [   取消   ]      "},
      {ModeBracketExacta, OddsStatus::AtLeast, 9999.9, "  1- 1  [ 9999.9+]     4"},
      {ModeBracketExacta, OddsStatus::NoVotes, 0.0, "  1- 1  [ 発売前 ]      "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.mode << " " << static_cast<char>(c.status) << " " << c.odds);
    cOdds odds;
    // The largest value puts a combination behind the others: sixth of 6 exactas, fourth of 4
    // bracket pairs, but first in the trio, where three horses make a single triple.
    LoadExacta(odds, 3);
    LoadTrio(odds, 3);
    LoadTrifecta(odds, 3);
    LoadBracketExacta(odds, 2);
    for (cPoolOdds* pool : {&odds.exacta, &odds.trio, &odds.trifecta, &odds.bracketExacta}) {
      pool->combos.front().status = c.status;
      pool->combos.front().odds = c.odds;
    }
    console::ConsoleScreen().Reset();
    odds.mode = c.mode;
    odds.selected = 1;
    odds.ShowView();
    ExpectCells(5, 6, c.entry);
    // A status text stands in the odds' place: the entry keeps its width.
    const int cells = static_cast<int>(Sjis(c.entry).size());
    EXPECT_EQ(ScreenColors(5, 6, cells), Colors(kOnGrey, cells));
  }
}

TEST_F(PoolViews, EqualOddsShareARankAndCombinationsWithoutOddsHaveNone) {
  LoadExacta(race, 3);  // 1-2 1-3 2-1 2-3 3-1 3-2
  // Three combinations at 3.5 follow the favourite at 2.0 and share rank 2, so 8.0 comes fifth.
  // 2-3 also gets a status: it has no rank and sorts last, where its bare 0.0 would come first.
  const double odds[] = {8.0, 3.5, 3.5, 0.0, 2.0, 3.5};
  for (std::size_t i = 0; i < race.exacta.combos.size(); ++i) race.exacta.combos[i].odds = odds[i];
  race.exacta.combos[3].status = OddsStatus::NoVotes;
  Show(ModeExacta, 2);
  // Horse 2 first: 2-1 and 2-3; second: 1-2 and 3-2.
  EXPECT_EQ(RowText(6),
            FromColumn(5, "  2- 1  [     3.5 ]     2               1- 2  [     8.0 ]     5"));
  EXPECT_EQ(RowText(7),
            FromColumn(5, "  2- 3  [ 発売前  ]                     3- 2  [     3.5 ]     2"));

  // F4: the same list in popularity order, ties in reading order, and the
  // reading order back after it.
  std::vector<std::array<std::int16_t, 3>> reading;
  for (const cComboOdds& combo : race.exacta.combos) reading.push_back(combo.numbers);
  race.SortByOdds();
  std::vector<std::array<std::int16_t, 3>> sorted;
  for (const cComboOdds& combo : race.exacta.combos) sorted.push_back(combo.numbers);
  EXPECT_EQ(sorted, (std::vector<std::array<std::int16_t, 3>>{
                        {3, 1, 0}, {1, 3, 0}, {2, 1, 0}, {3, 2, 0}, {1, 2, 0}, {2, 3, 0}}));
  // The lists follow the order in which the pool is stored: on the right, 3-2 at 3.5 now precedes
  // 1-2 at 8.0.
  Show(ModeExacta, 2);
  EXPECT_EQ(Listed(5, 5), (std::vector<std::string>{" 2- 1", " 2- 3"}));
  EXPECT_EQ(Listed(43, 5), (std::vector<std::string>{" 3- 2", " 1- 2"}));
  race.SortByOrder();
  std::vector<std::array<std::int16_t, 3>> again;
  for (const cComboOdds& combo : race.exacta.combos) again.push_back(combo.numbers);
  EXPECT_EQ(again, reading);
}

TEST_F(PoolViews, PagesTurnToEitherEndAndNoFurther) {
  struct Case {
    ViewMode mode;
    int selected;
    int pages;
    // The last page's entries in the left and right columns.
    std::size_t left, right;
    // The last page's first entry, its rank among the whole pool's.
    std::string_view lastFirst;
  };
  // A last page starts at entry 36 x (pages - 1) + 1. For the trio that is 109: 1-2-x to 1-10-x
  // hold 16 + 15 + ... + 8 = 108 triples, so 1-11-12 is next. Horse 18's trifectas follow 17 x 272
  // = 4,624 others, so their entry 253 ranks 4,877.
  const Case cases[] = {
      // 136 triples, 36 a page
      {ModeTrio, 1, 4, 18, 10, "  1-11-12  [ 11112.5 ]   109"},
      // 272, the last page 20
      {ModeTrifecta, 1, 8, 18, 2, "  1-17-14  [  11714.5 ]   253"},
      {ModeTrifecta, 18, 8, 18, 2, " 18-16-13  [ 181613.5 ]  4877"},
      {ModeExacta, 5, 1, 17, 17, "  5- 1  [   501.5 ]    69"},
  };
  LoadExacta(race, 18);
  LoadTrio(race, 18);
  LoadTrifecta(race, 18);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mode << " " << c.selected);
    race.SetMode(c.mode);
    // Set after SetMode, which may replace the selection and goes back to the first page, from
    // which the turns are counted.
    race.selected = static_cast<std::int16_t>(c.selected);
    int turned = 0;
    while (race.NextPage()) ++turned;
    EXPECT_EQ(turned, c.pages - 1);
    EXPECT_EQ(race.page, c.pages - 1);
    EXPECT_FALSE(race.NextPage());
    EXPECT_EQ(race.page, c.pages - 1);
    Show(c.mode, c.selected);
    const int width = c.mode == ModeExacta ? 5 : 8;
    EXPECT_EQ(Listed(5, width).size(), c.left);
    EXPECT_EQ(Listed(43, width).size(), c.right);
    ExpectCells(5, 6, c.lastFirst);
    if (c.pages > 1) {
      FixedText<16> page;
      page.Format("   %d/%d", c.pages, c.pages);
      ExpectCells(68, 24, "頁" + std::string(page.view()));
    } else {
      EXPECT_TRUE(ScreenRowBlank(24, 7, 0, 68, 80));
    }
    int back = 0;
    while (race.PreviousPage()) ++back;
    EXPECT_EQ(back, c.pages - 1);
    EXPECT_EQ(race.page, 0);
    EXPECT_FALSE(race.PreviousPage());
  }
}

TEST_F(PoolViews, SelectingOrAnotherViewStartsFromTheFirstPage) {
  LoadTrifecta(race, 18);
  race.SetMode(ModeTrifecta);
  race.selected = 1;
  using Step = std::int16_t (*)(cOdds&);
  // Lambdas without captures convert to the plain function pointer; the cast gives the SetMode one
  // the return type the pointer needs. SetMode counts as a step even though the mode stays the
  // same.
  const Step steps[] = {
      [](cOdds& r) { return r.SelectDigit(4); }, [](cOdds& r) { return r.SelectNext(); },
      [](cOdds& r) { return r.SelectPrevious(); }, [](cOdds& r) { return r.SelectZero(); },
      [](cOdds& r) { return static_cast<std::int16_t>(r.SetMode(ModeTrifecta)); }};
  for (const Step step : steps) {
    // Moves off the first page and raises the top flag by hand, so that the checks after the step
    // can tell that it cleared both.
    ASSERT_TRUE(race.NextPage());
    race.topShown = true;
    step(race);
    EXPECT_EQ(race.page, 0);
    EXPECT_FALSE(race.topShown);
    race.selected = 1;
  }
}

TEST_F(PoolViews, AShorterListOverALongerOneLeavesNothingOfIt) {
  // Bracket 2 holds one horse: no 2-2 is sold.
  LoadBracketExacta(race, 8);
  std::erase_if(race.bracketExacta.combos,
                [](const cComboOdds& c) { return c.numbers[0] == 2 && c.numbers[1] == 2; });
  LoadTrio(race, 18);
  race.bracketCount = 8;
  Show(ModeBracketExacta, 1);
  ASSERT_EQ(Listed(5, 5).size(), 8u);
  // Down draws without clearing first.
  race.SelectNext();
  race.ShowView();
  EXPECT_EQ(Listed(5, 5).size(), 7u);
  EXPECT_EQ(Listed(43, 5).size(), 7u);
  // Row 13 held the eighth entry of bracket 1; bracket 2 has seven, so the second draw must blank
  // it.
  EXPECT_TRUE(ScreenRowBlank(13));
  // The top's caption and the trio's page over them.
  race.SetTopShown(true);
  race.ShowView();
  race.SetMode(ModeTrio);
  race.selected = 1;
  // The trio list has four pages and so a page mark on row 24; the bracket list has one page and
  // must blank those cells.
  race.NextPage();
  race.ShowView();
  EXPECT_EQ(RowText(4), FromColumn(6, "1番を含む組み合わせ"));
  race.SetMode(ModeBracketExacta);
  race.selected = 2;
  race.ShowView();
  EXPECT_TRUE(ScreenRowBlank(24, 7, 0, 68, 80));
}

class PoolTop : public PoolViews {};

TEST_F(PoolTop, TrifectaShowsThirtyAPageInPopularityOrderTiesInReadingOrder) {
  LoadTrifecta(race, 18);
  // Odds fall along the reading order, so the last read is the favourite;
  // 1-2-3 and 18-17-16 are tied first.
  const int count = static_cast<int>(race.trifecta.combos.size());
  // The odds run from 4,906.0 for 1-2-3 down to 11.0 for 18-17-16, until the first is overwritten
  // to make the tie. From the second place on, the entry at place p has odds of p + 9.
  for (int i = 0; i < count; ++i) race.trifecta.combos[i].odds = 10.0 + count - i;
  race.trifecta.combos.front().odds = 11.0;
  race.SetMode(ModeTrifecta);
  race.selected = 1;
  // SetMode drops the top list, so SetTopShown has to come after it.
  race.SetTopShown(true);
  race.ShowView();
  const std::string unsorted = Snapshot();
  EXPECT_EQ(RowText(4), FromColumn(6, "人気上位組み合わせ"));
  ExpectCells(5, 6, "  1- 2- 3  [     11.0 ]     1");
  ExpectCells(5, 7, " 18-17-16  [     11.0 ]     1");
  ExpectCells(5, 8, " 18-17-15  [     12.0 ]     3");
  // 18-17-x (sixteen) goes on over the right column, then 18-16-17 ...
  ExpectCells(43, 7, " 18-17- 1  [     26.0 ]    17");
  // A column holds fifteen, so place 16 opens the right one and row 8 there is place 18, at 18 + 9
  // = 27.0.
  ExpectCells(43, 8, " 18-16-17  [     27.0 ]    18");
  ExpectCells(43, 20, " 18-16- 4  [     39.0 ]    30");
  ExpectCells(68, 24, "頁   1/164");
  // The same screen from a pool already in popularity order.
  race.topShown = false;
  race.SortByOdds();
  // Makes sure the sort has brought the tied pair to the front; otherwise the comparison below
  // would prove nothing about a sorted pool.
  ASSERT_EQ(race.trifecta.combos.front().numbers[0], 1);
  ASSERT_EQ(race.trifecta.combos[1].numbers[0], 18);
  race.topShown = true;
  console::ConsoleScreen().Reset();
  race.ShowView();
  EXPECT_EQ(Snapshot(), unsorted);
  race.SortByOrder();

  ASSERT_TRUE(race.NextPage());
  race.ShowView();
  ExpectCells(5, 6, " 18-16- 3  [     40.0 ]    31");
  ExpectCells(68, 24, "頁   2/164");
  while (race.NextPage()) {
  }
  EXPECT_EQ(race.page, 163);
  console::ConsoleScreen().Reset();
  race.ShowView();
  // 4,896 = 163 pages of thirty and six.
  EXPECT_EQ(Listed(5).size(), 6u);
  EXPECT_EQ(Listed(43).size(), 0u);
  // 1-2-4 was second in reading order, with 10 + 4,896 - 1 = 4,905.0; now that 1-2-3 has 11.0,
  // these are the longest odds.
  ExpectCells(5, 11, "  1- 2- 4  [   4905.0 ]  4896");
}

TEST_F(PoolTop, OnlyTrifectasTopHasMoreThanOnePage) {
  LoadExacta(race, 18);
  LoadTrio(race, 18);
  LoadBracketExacta(race, 8);
  for (const ViewMode mode : {ModeExacta, ModeTrio, ModeBracketExacta}) {
    SCOPED_TRACE(mode);
    race.SetMode(mode);
    race.selected = 1;
    race.SetTopShown(true);
    // These pools hold 306, 816 and 64 combinations, yet their top list stops at two columns of
    // fifteen and does not turn.
    EXPECT_FALSE(race.NextPage());
    Show(mode, 1);
    EXPECT_EQ(Listed(43, 5).size(), 15u);
    EXPECT_TRUE(ScreenRowBlank(24, 7, 0, 68, 80));
  }
}

TEST_F(PoolTop, WidePairsByTheirLowEndThoseWithoutOddsAfter) {
  const struct {
    int first, second;
    double low, high;
    OddsStatus status;
  } pairs[] = {{1, 2, 4.0, 6.0, OddsStatus::Given},
               {1, 3, 0.0, 0.0, OddsStatus::NoVotes},
               {2, 3, 2.5, 3.0, OddsStatus::Given},
               {1, 4, 9999.9, 9999.9, OddsStatus::AtLeast},
               {2, 4, 4.0, 5.0, OddsStatus::Given}};
  for (const auto& pair : pairs) {
    cWideOdds& wide = race.wides.emplace_back();
    wide.order = static_cast<std::int16_t>(race.wides.size());
    wide.first = static_cast<std::int16_t>(pair.first);
    wide.second = static_cast<std::int16_t>(pair.second);
    wide.low = pair.low;
    wide.high = pair.high;
    wide.status = pair.status;
  }
  race.wHeadline.Assign("W HEADLINE");
  race.horseCount = 4;
  race.SetMode(ModeWide);
  race.selected = 1;
  race.SetTopShown(true);
  race.ShowView();
  EXPECT_EQ(RowText(2), "W HEADLINE");
  EXPECT_EQ(
      RowText(5),
      FromColumn(6, "馬番         ワイド           人気    馬番         ワイド           人気"));
  EXPECT_EQ(RowText(6), FromColumn(5, "  2- 3  [    2.5 ～     3.0 ]     1"));
  // 1-2 and 2-4 share rank 2 on a low end of 4.0. The smaller high end of 2-4 does not put it
  // ahead of 1-2, which was loaded earlier.
  EXPECT_EQ(RowText(7), FromColumn(5, "  1- 2  [    4.0 ～     6.0 ]     2"));
  EXPECT_EQ(RowText(8), FromColumn(5, "  2- 4  [    4.0 ～     5.0 ]     2"));
  // The mark for the largest value follows the high end. Three pairs have a smaller low end, so
  // this one ranks 4.
  EXPECT_EQ(RowText(9), FromColumn(5, "  1- 4  [ 9999.9 ～  9999.9+]     4"));
  EXPECT_EQ(RowText(10), FromColumn(5, "  1- 3  [      発売前       ]"));
  EXPECT_TRUE(ScreenRowBlank(11));
  EXPECT_FALSE(race.NextPage());
  // A number selected again shows its list.
  race.SelectDigit(1);
  console::ConsoleScreen().Reset();
  race.ShowView();
  EXPECT_EQ(RowText(5), FromColumn(17, "馬番      ワイド              人気"));
}

TEST_F(PoolViews, MovedOddsAreMarkedShorterAndLonger) {
  LoadTrifecta(race, 4);
  race.trifecta.combos[0].oddsMove = OddsMove::Shorter;  // 1-2-3
  race.trifecta.combos[1].oddsMove = OddsMove::Longer;   // 1-2-4
  Show(ModeTrifecta, 1);
  // The odds' nine cells of each, in yellow on grey and light cyan on black.
  EXPECT_EQ(ScreenColors(17, 6, 9), Colors("E8", 9));
  EXPECT_EQ(ScreenColors(17, 7, 9), Colors("B0", 9));
  EXPECT_EQ(ScreenColors(17, 8, 9), Colors(kOnGrey, 9));
  // The odds take columns 17 to 25. Down is found at the first of them and Up at the last; column
  // 26, just past the odds, has no mark.
  EXPECT_EQ(console::ConsoleScreen().At(17, 6).mark, console::CellMark::Down);
  EXPECT_EQ(console::ConsoleScreen().At(25, 7).mark, console::CellMark::Up);
  EXPECT_EQ(console::ConsoleScreen().At(26, 7).mark, console::CellMark::None);
}

TEST_F(PoolViews, APoolWithoutItsFileSaysSoAndNoNumberDrawsNothing) {
  const struct {
    ViewMode mode;
    std::string_view message;
  } cases[] = {{ModeExacta, "馬単 オッズ が読み込まれていません"},
               {ModeTrio, "3連複 オッズ が読み込まれていません"},
               {ModeTrifecta, "3連単 オッズ が読み込まれていません"},
               {ModeBracketExacta, "枠単 オッズ が読み込まれていません"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    // SetUp gave the pools headlines but no combinations, and a pool without combinations counts
    // as not loaded.
    Show(c.mode, 1);
    EXPECT_EQ(RowText(10), FromColumn(20, c.message));
    // The total equals the count for row 10, so nothing else was drawn, not even the headlines.
    EXPECT_EQ(WrittenCells(), WrittenCells(10, 10));
    race.SetTopShown(true);
    race.ShowView();
    EXPECT_EQ(RowText(10), FromColumn(20, c.message));
    race.SetTopShown(false);
  }
  LoadTrio(race, 5);
  // Trios are loaded now, but 0 selects no horse, and then neither heads nor message appear.
  Show(ModeTrio, 0);
  EXPECT_EQ(WrittenCells(), 0);
}

}  // namespace
