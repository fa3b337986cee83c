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
  const Case cases[] = {
      {Pool::Win, "win", "単勝", FileKind::Z, 1, false},
      {Pool::Place, "place", "複勝", FileKind::Z, 1, true},
      {Pool::BracketQuinella, "bracket_quinella", "枠連", FileKind::Z, 2, false},
      {Pool::Quinella, "quinella", "馬連", FileKind::U, 2, false},
  };
  ASSERT_EQ(oddsfile::EveryPool().size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    // The forms and the history list the pools in this order.
    EXPECT_EQ(oddsfile::EveryPool()[i].pool, c.pool);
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
  for (const std::string_view name : {"", "Win", "WIN", " win", "win ", "bracket quinella",
                                      "bracket-quinella", "quinellas", "exacta"}) {
    EXPECT_EQ(oddsfile::PoolFromName(name), std::nullopt) << '"' << name << '"';
  }
}

TEST(PoolTable, TheNamesAsOfferedAndAsListed) {
  EXPECT_EQ(oddsfile::EveryPoolName(),
            (std::vector<std::string>{"win", "place", "bracket_quinella", "quinella"}));
  EXPECT_EQ(oddsfile::PoolNamesInWords(), "win, place, bracket_quinella or quinella");
}

}  // namespace
