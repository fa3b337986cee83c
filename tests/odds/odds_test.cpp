/*
 * Checks cOdds on tables filled directly in memory, so no odds file is read. LoadHorses and
 * LoadPairs write records into the leading slots and give each an `order` counted from 1. The
 * tests then select, look up or sort, and HorseNumbers and Orders turn the leading slots back into
 * plain lists to compare. Tests that run a table of cases build a new cOdds for each case, because
 * selection, pending tens and slot order carry over from call to call.
 */
#include "odds/odds.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

// Fills the first horse slots as a reader would: numbers 1, 2, ... in
// reading order with these win odds.
void LoadHorses(cOdds& odds, const std::vector<double>& win) {
  // `win` must not hold more values than there are horse slots, since the index is not checked.
  for (std::size_t i = 0; i < win.size(); ++i) {
    odds.horses[i]->order = static_cast<std::int16_t>(i + 1);
    odds.horses[i]->number = static_cast<std::int16_t>(i + 1);
    odds.horses[i]->win = win[i];
  }
}

std::vector<int> HorseNumbers(const cOdds& odds, std::size_t count) {
  std::vector<int> numbers;
  for (std::size_t i = 0; i < count; ++i) numbers.push_back(odds.horses[i]->number);
  return numbers;
}

// N is deduced from the array, so the same helper fills the bracket and the quinella tables, which
// differ in size. `pairs` must fit in N slots.
template <std::size_t N>
void LoadPairs(std::array<std::unique_ptr<cOddsType2>, N>& slots,
               const std::vector<std::tuple<int, int, double>>& pairs) {
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    slots[i]->order = static_cast<std::int16_t>(i + 1);
    slots[i]->first = static_cast<std::int16_t>(std::get<0>(pairs[i]));
    slots[i]->second = static_cast<std::int16_t>(std::get<1>(pairs[i]));
    slots[i]->odds = std::get<2>(pairs[i]);
  }
}

// Since LoadPairs numbers records by position, the list shows which loaded record now stands in
// each slot: {4, 3, 2, 1} means the table was reversed.
template <std::size_t N>
std::vector<int> Orders(const std::array<std::unique_ptr<cOddsType2>, N>& slots,
                        std::size_t count) {
  std::vector<int> orders;
  for (std::size_t i = 0; i < count; ++i) orders.push_back(slots[i]->order);
  return orders;
}

TEST(cOdds, StartsEmptyWithItsOwnRecordInEverySlot) {
  cOdds odds;
  EXPECT_EQ(odds.horseCount, 0);
  EXPECT_EQ(odds.bracketCount, 0);
  EXPECT_EQ(odds.selected, 1);
  EXPECT_EQ(odds.tensPending, 0);
  EXPECT_EQ(odds.GetMode(), ModeQuinella);
  EXPECT_TRUE(odds.zHeadline.empty() && odds.zRaceName.empty());
  EXPECT_TRUE(odds.uHeadline.empty() && odds.uRaceName.empty());
  std::set<const void*> records;
  for (const auto& h : odds.horses) {
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->order, 0);
    EXPECT_EQ(h->number, 0);
    EXPECT_EQ(h->win, 0.0);
    EXPECT_EQ(h->placeMin, 0.0);
    EXPECT_EQ(h->placeMax, 0.0);
    records.insert(h.get());
  }
  for (const auto& c : odds.brackets) records.insert(c.get());
  for (const auto& c : odds.quinellas) {
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->first, 0);
    EXPECT_EQ(c->odds, 0.0);
    EXPECT_EQ(c->wideMin, 0.0);
    EXPECT_EQ(c->wideMax, 0.0);
    records.insert(c.get());
  }
  // The set keeps distinct addresses, so a record shared by two slots would lower the count. The
  // sum is 18 horses, 36 bracket pairs (28 mixed and 8 of one bracket twice) and 153 pairs of 18
  // horses.
  EXPECT_EQ(records.size(), 207u);
}

// The mode is stored without a range check: 9 comes back both from the call and from GetMode.
TEST(cOdds, SetModeStoresAnyValue) {
  cOdds odds;
  EXPECT_EQ(odds.SetMode(ModeWin), ModeWin);
  EXPECT_EQ(odds.GetMode(), ModeWin);
  EXPECT_EQ(odds.SetMode(static_cast<ViewMode>(9)), 9);
  EXPECT_EQ(odds.GetMode(), 9);
}

// One selection step: the key and the `selected` it gives.
struct Step {
  char key;  // '0'..'9', '+' next, '-' previous
  int expected;
};

// `selected` is the starting value, written straight into the object, so it may lie above the
// limit of the mode, as 15 does with 8 brackets.
struct SelectionCase {
  const char* what;
  ViewMode mode;
  int horseCount;
  int bracketCount;
  int selected;
  std::vector<Step> steps;
};

std::int16_t Press(cOdds& odds, char key) {
  if (key == '+') return odds.SelectNext();
  if (key == '-') return odds.SelectPrevious();
  if (key == '0') return odds.SelectZero();
  return odds.SelectDigit(static_cast<std::int16_t>(key - '0'));
}

// The limit is the horse count in quinella mode and the bracket count in the win, place and
// bracket modes. A zero leaves tens pending, and the next digit adds 10 and ends that: with 16
// horses 0 then 6 gives 16, while 0 then 7 makes 17 and gives 0. Stepping down from above the
// limit goes one at a time, 15 to 14, and only stepping up wraps such a value to 1.
TEST(cOdds, SelectionOperations) {
  const SelectionCase cases[] = {
      {"a new table selects nothing by digit", ModeQuinella, 0, 0, 1, {{'1', 0}, {'5', 0}}},
      {"no brackets: digits give 0", ModeWin, 16, 0, 1, {{'1', 0}, {'3', 0}}},
      {"no brackets: next always 1", ModeBracket, 16, 0, 1, {{'+', 1}, {'+', 1}, {'-', 0}}},
      {"no brackets: previous from 1", ModePlace, 16, 0, 1, {{'-', 0}}},
      {"16 horses: 0 7 is 17, above", ModeQuinella, 16, 8, 1, {{'0', 0}, {'7', 0}}},
      {"16 horses: 0 6 is 16", ModeQuinella, 16, 8, 1, {{'0', 0}, {'6', 16}}},
      {"16 horses: 0 0 is 10", ModeQuinella, 16, 8, 1, {{'0', 0}, {'0', 10}}},
      {"16 horses: 0 0 3 is 13", ModeQuinella, 16, 8, 1, {{'0', 0}, {'0', 10}, {'3', 13}}},
      {"the tens flag ends with a digit", ModeQuinella, 16, 8, 1, {{'0', 0}, {'2', 12}, {'2', 2}}},
      {"0 0 0 stays at 10", ModeQuinella, 16, 8, 1, {{'0', 0}, {'0', 10}, {'0', 10}, {'5', 15}}},
      {"16 horses: wrap up and down", ModeQuinella, 16, 8, 16, {{'+', 1}, {'-', 16}, {'-', 15}}},
      {"the limit follows the mode", ModeWin, 16, 8, 1, {{'9', 0}, {'8', 8}, {'0', 0}, {'0', 0}}},
      {"bracket modes from 15",
       ModeBracket,
       16,
       8,
       15,
       {{'-', 14}, {'-', 13}, {'-', 12}, {'-', 11}, {'-', 10}, {'-', 9}, {'-', 8}}},
      {"bracket modes wrap at 1", ModeBracket, 16, 8, 2, {{'-', 1}, {'-', 8}, {'+', 1}}},
      {"next from 15 in bracket mode", ModePlace, 16, 8, 15, {{'+', 1}}},
      {"stepping leaves the tens flag", ModeQuinella, 16, 8, 3, {{'0', 0}, {'+', 1}, {'4', 14}}},
      {"five brackets", ModeBracket, 5, 5, 5, {{'+', 1}, {'6', 0}, {'5', 5}}},
      {"a digit of 18 horses", ModeQuinella, 18, 8, 1, {{'0', 0}, {'8', 18}, {'0', 0}, {'9', 0}}},
  };
  for (const auto& c : cases) {
    cOdds odds;
    odds.SetMode(c.mode);
    odds.horseCount = static_cast<std::int16_t>(c.horseCount);
    odds.bracketCount = static_cast<std::int16_t>(c.bracketCount);
    odds.selected = static_cast<std::int16_t>(c.selected);
    for (std::size_t k = 0; k < c.steps.size(); ++k) {
      // Steps share one object, so each result depends on the keys before it.
      const std::int16_t result = Press(odds, c.steps[k].key);
      EXPECT_EQ(result, c.steps[k].expected) << c.what << ", step " << k;
      EXPECT_EQ(odds.selected, result) << c.what << ", step " << k;
    }
  }
}

TEST(cOdds, SteppingAtTheEdgesOf16Bits) {
  cOdds odds;
  odds.horseCount = 18;
  odds.selected = 32767;
  // The sum is cut to 16 bits before the limit is applied; testing 32768 against 18 first would
  // give 1.
  EXPECT_EQ(odds.SelectNext(), -32768);  // wraps as 16-bit arithmetic does, no overflow
  odds.selected = -32768;
  EXPECT_EQ(odds.SelectPrevious(), 32767);
}

TEST(cOdds, BracketOddsIsAnExactOrderedMatchOfTheFirstRecord) {
  cOdds odds;
  EXPECT_EQ(odds.BracketOdds(1, 1), -1.0);
  // The pair 2, 5 is loaded twice, so getting 7.0 and not 1.0 shows that the search stops at the
  // first match. -1.0 means no match.
  LoadPairs(odds.brackets, {{1, 3, 12.5}, {2, 5, 7.0}, {8, 8, 99.9}, {2, 5, 1.0}});
  EXPECT_EQ(odds.BracketOdds(1, 3), 12.5);
  EXPECT_EQ(odds.BracketOdds(3, 1), -1.0);
  EXPECT_EQ(odds.BracketOdds(2, 5), 7.0);
  EXPECT_EQ(odds.BracketOdds(5, 2), -1.0);
  EXPECT_EQ(odds.BracketOdds(8, 8), 99.9);
  EXPECT_EQ(odds.BracketOdds(4, 4), -1.0);
}

// `byOdds` lists the horse numbers expected slot by slot after SortByOdds; a horse's number is its
// position in `win` plus 1.
struct SortCase {
  std::vector<double> win;
  std::vector<int> byOdds;
};

// The sort is not stable, and the expected lists fix how ties fall. Comparing each slot with every
// later one and swapping on strictly lower odds takes 5.0, 3.2, 5.0, 1.8 through 2 1 3 4 and 4 1 3
// 2 to 4 2 3 1, so horse 3 ends before horse 1.
TEST(cOdds, SortByOddsKeepsTheTieOrderOfTheExchangeSteps) {
  const SortCase cases[] = {
      {{5.0, 3.2, 5.0, 1.8}, {4, 2, 3, 1}},
      {{4.0, 2.0, 4.0, 2.0}, {2, 4, 3, 1}},
      {{3.0, 3.0, 3.0}, {1, 2, 3}},
      {{2.0, 0.0, 1.0}, {2, 3, 1}},  // odds 0.0 of a valid record come first
      {{9.0, 8.0, 7.0, 6.0, 5.0}, {5, 4, 3, 2, 1}},
      {{1.5, 7.0, 1.5, 7.0, 1.5}, {1, 3, 5, 4, 2}},
  };
  for (const auto& c : cases) {
    cOdds odds;
    LoadHorses(odds, c.win);
    odds.SortByOdds();
    EXPECT_EQ(HorseNumbers(odds, c.win.size()), c.byOdds)
        << "win " << ::testing::PrintToString(c.win);
    // Empty slots hold odds of 0.0, lower than any real price, so a sort by value alone would
    // bring them to the front.
    for (std::size_t i = c.win.size(); i < kHorseSlots; ++i) {
      EXPECT_EQ(odds.horses[i]->number, 0) << "an empty slot moved forward";
    }
    odds.SortByOrder();
    std::vector<int> reading;
    for (std::size_t i = 0; i < c.win.size(); ++i) reading.push_back(static_cast<int>(i + 1));
    EXPECT_EQ(HorseNumbers(odds, c.win.size()), reading);
  }
}

// A raw pointer taken before a sort still names the same horse afterwards; only its slot changes,
// here from 3 to 0 and back.
TEST(cOdds, SortsMovePointersNotRecords) {
  cOdds odds;
  LoadHorses(odds, {5.0, 3.2, 5.0, 1.8});
  const cOddsType1* fourth = odds.horses[3].get();
  odds.SortByOdds();
  EXPECT_EQ(odds.horses[0].get(), fourth);
  odds.SortByOrder();
  EXPECT_EQ(odds.horses[3].get(), fourth);
}

TEST(cOdds, SortByOddsSortsEveryTableAndNeverMovesAnEmptyRecordForward) {
  cOdds odds;
  // The two brackets at 5.0 swap places; the empty slot between the
  // quinellas, with its lower odds, is never taken to the front.
  LoadPairs(odds.brackets, {{1, 2, 30.0}, {1, 3, 5.0}, {2, 2, 5.0}, {2, 3, 1.5}});
  LoadPairs(odds.quinellas, {{1, 2, 10.0}, {1, 3, 2.0}, {2, 3, 10.0}});
  odds.quinellas[1]->first = 0;  // a slot a reader left empty between data
  odds.SortByOdds();
  // By orders, the slots go 1 2 3 4, 2 1 3 4, 4 1 3 2, 4 3 1 2, 4 3 2 1.
  EXPECT_EQ(Orders(odds.brackets, 4), (std::vector<int>{4, 3, 2, 1}));
  EXPECT_EQ(Orders(odds.quinellas, 3), (std::vector<int>{1, 2, 3}));
  odds.SortByOrder();
  EXPECT_EQ(Orders(odds.brackets, 4), (std::vector<int>{1, 2, 3, 4}));
}

TEST(cOdds, SortByOrderLeavesATableWithAnEmptySlotZero) {
  cOdds odds;
  LoadPairs(odds.quinellas, {{1, 2, 3.0}, {1, 3, 2.0}});
  std::swap(odds.quinellas[0], odds.quinellas[1]);
  odds.quinellas[0]->first = 0;
  odds.SortByOrder();
  // The orders stay 2, 1 because `first` is 0 in slot 0; once it is 1 again, the same call sorts
  // them.
  EXPECT_EQ(Orders(odds.quinellas, 2), (std::vector<int>{2, 1}));
  odds.quinellas[0]->first = 1;
  odds.SortByOrder();
  EXPECT_EQ(Orders(odds.quinellas, 2), (std::vector<int>{1, 2}));
}

TEST(cOdds, SortsOnEmptyTablesChangeNothing) {
  cOdds odds;
  std::vector<const void*> before;
  // Empty records all hold equal values, so only their addresses can reveal a swap.
  for (const auto& h : odds.horses) before.push_back(h.get());
  odds.SortByOdds();
  odds.SortByOrder();
  for (std::size_t i = 0; i < kHorseSlots; ++i) EXPECT_EQ(odds.horses[i].get(), before[i]);
}

}  // namespace
