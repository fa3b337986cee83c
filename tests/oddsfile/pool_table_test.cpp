// The pool table: what each pool is called, where its odds are, and how the
// names are offered and listed.

#include "oddsfile/pool_table.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

using oddsfile::FileKind;
using oddsfile::Pool;

TEST(PoolTable, EveryPoolHasOneNameOneLabelAndOneFile) {
  struct Case {
    Pool pool;
    std::string_view name;
    std::string_view label;
    FileKind file;
    int numbers;
    bool range;
  };
  // Win, place and bracket quinella share the Z file, while the other pools have a file each.
  // `numbers` is how many horses or brackets a bet names, and `range` marks the pools whose odds
  // have a low and a high end, place and wide.
  const Case cases[] = {
      {Pool::Win, "win", "単勝", FileKind::Z, 1, false},
      {Pool::Place, "place", "複勝", FileKind::Z, 1, true},
      {Pool::BracketQuinella, "bracket_quinella", "枠連", FileKind::Z, 2, false},
      {Pool::Quinella, "quinella", "馬連", FileKind::U, 2, false},
      {Pool::Wide, "wide", "ワイド", FileKind::W, 2, true},
      {Pool::Exacta, "exacta", "馬単", FileKind::E, 2, false},
      {Pool::Trio, "trio", "3連複", FileKind::T, 3, false},
      {Pool::Trifecta, "trifecta", "3連単", FileKind::S, 3, false},
      {Pool::BracketExacta, "bracket_exacta", "枠単", FileKind::B, 2, false},
  };
  // Stops the test on a different size, because the loop indexes EveryPool() by the position in
  // `cases`.
  ASSERT_EQ(oddsfile::EveryPool().size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    // The forms and the history list the pools in this order.
    EXPECT_EQ(oddsfile::EveryPool()[i].pool, c.pool);
    // Looks the pool up by value as well as by position, and the name is checked in both
    // directions, so a row out of step with its pool shows up here.
    const oddsfile::PoolInfo& info = oddsfile::InfoOf(c.pool);
    EXPECT_EQ(info.pool, c.pool);
    EXPECT_EQ(oddsfile::NameOf(c.pool), c.name);
    EXPECT_EQ(oddsfile::PoolFromName(c.name), c.pool);
    EXPECT_EQ(info.label, c.label);
    EXPECT_EQ(info.file, c.file);
    EXPECT_EQ(info.numbers, c.numbers);
    EXPECT_EQ(info.range, c.range);
  }
}

// A name is taken only as the table spells it.
TEST(PoolTable, NamesNotInTheTableNameNoPool) {
  // Case, outer spaces, separators and plurals all count, and a label such as 3連単 is not accepted
  // as a name.
  for (const std::string_view name : {"", "Win", "WIN", " win", "win ", "bracket quinella",
                                      "bracket-quinella", "quinellas", "exactas", "3連単"}) {
    EXPECT_EQ(oddsfile::PoolFromName(name), std::nullopt) << '"' << name << '"';
  }
}

TEST(PoolTable, TheNamesAsOfferedAndAsListed) {
  EXPECT_EQ(oddsfile::EveryPoolName(),
            (std::vector<std::string>{"win", "place", "bracket_quinella", "quinella", "wide",
                                      "exacta", "trio", "trifecta", "bracket_exacta"}));
  // The last name is joined by "or" with no comma before it.
  EXPECT_EQ(oddsfile::PoolNamesInWords(),
            "win, place, bracket_quinella, quinella, wide, exacta, trio, trifecta or "
            "bracket_exacta");
}

// A totals file names each pool by its place in the table, from 1.
TEST(PoolTable, TotalsCodesGoBothWays) {
  // The round trip alone would also pass if the codes started from 0, so the first and last codes
  // are pinned to 1 and 9 after it.
  for (const oddsfile::PoolInfo& info : oddsfile::EveryPool()) {
    EXPECT_EQ(oddsfile::PoolFromTotalsCode(oddsfile::TotalsCodeOf(info.pool)), info.pool);
  }
  EXPECT_EQ(oddsfile::TotalsCodeOf(Pool::Win), 1);
  EXPECT_EQ(oddsfile::TotalsCodeOf(Pool::BracketExacta), 9);
  // 0 and 10 lie just outside the valid codes 1 to 9 and must give no pool, not a neighbouring
  // one.
  for (const int code : {-1, 0, 10, 99}) {
    EXPECT_EQ(oddsfile::PoolFromTotalsCode(code), std::nullopt) << code;
  }
}

TEST(PoolTable, CombinationsForAHorseCount) {
  struct Case {
    Pool pool;
    int horses;
    int combinations;
  };
  // Bracket pools ignore the horse count: 8 * 8 = 64 for the exacta, with 5 horses as with 18, and
  // 28 + 8 = 36 for the quinella. The others follow it: 18 * 17 / 2 = 153 pairs and 18 * 17 * 16 /
  // 6 = 816 triples. Too few horses give 0. The count of -4 needs its own guard, since the plain
  // product -4 * -5 * -6 would be -120.
  const Case cases[] = {
      {Pool::Win, 18, 18},           {Pool::Quinella, 18, 153},
      {Pool::Wide, 18, 153},         {Pool::Exacta, 18, 306},
      {Pool::Trio, 18, 816},         {Pool::Trifecta, 18, 4896},
      {Pool::BracketExacta, 18, 64}, {Pool::BracketQuinella, 18, 36},
      {Pool::BracketExacta, 5, 64},  {Pool::Trio, 2, 0},
      {Pool::Trifecta, 3, 6},        {Pool::Exacta, 1, 0},
      {Pool::Exacta, 0, 0},          {Pool::Trifecta, -4, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(oddsfile::CombinationCount(c.pool, c.horses), c.combinations)
        << oddsfile::NameOf(c.pool) << " of " << c.horses;
  }
}

}  // namespace
