#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "odds/odds.h"
#include "odds/odds_moves.h"
#include "tests/support/odds_fixtures.h"
#include "tests/support/temp_dir.h"
#include "tools/odds_maker.h"

namespace {

using odds_maker::Combination;
using odds_maker::CombinationFile;
using odds_maker::Status;
using oddsfile::Pool;

// Every combination of a pool of `horses` horses (8 brackets for bracket
// exacta) in the files' order, the k-th at 10 + k, but the second to fifth
// with each status other than a blank, the fifth at the field's largest.
CombinationFile EveryCombination(oddsfile::Pool pool, int horses) {
  CombinationFile file;
  file.pool = pool;
  file.header.horseCount = horses;
  const int numbers = pool == oddsfile::Pool::BracketExacta ? 8 : horses;
  auto add = [&](int a, int b, int c) {
    const double odds = 10.0 + static_cast<double>(file.records.size());
    file.records.push_back(Combination{a, b, c, odds, 0.0, Status::Given});
  };
  for (int a = 1; a <= numbers; ++a) {
    for (int b = 1; b <= numbers; ++b) {
      switch (pool) {
        case oddsfile::Pool::Exacta:
          if (a != b) add(a, b, 0);
          break;
        case oddsfile::Pool::BracketExacta:
          add(a, b, 0);
          break;
        case oddsfile::Pool::Trio:
          for (int c = b + 1; c <= numbers && a < b; ++c) add(a, b, c);
          break;
        case oddsfile::Pool::Trifecta:
          for (int c = 1; c <= numbers; ++c) {
            if (a != b && b != c && a != c) add(a, b, c);
          }
          break;
        default:
          // Wide is read by the W reader, and the other pools are not in files of these kinds.
          break;
      }
    }
  }
  const Status statuses[] = {Status::NoVotes, Status::ScratchedBefore, Status::ScratchedAfter};
  for (std::size_t i = 0; i < std::size(statuses); ++i) {
    file.records[1 + i].odds = 0.0;
    file.records[1 + i].status = statuses[i];
  }
  file.records[4].odds = odds_maker::LayoutOf(pool).largest;
  file.records[4].status = Status::AtLeast;
  return file;
}

struct PoolCase {
  oddsfile::Pool pool;
  std::int16_t (cOdds::*read)(const DosPathIn&);
  cPoolOdds cOdds::*odds;
  std::size_t combinations;  // of 18 horses
};

const PoolCase kPools[] = {
    {oddsfile::Pool::Exacta, &cOdds::ReadEFile, &cOdds::exacta, 306},
    {oddsfile::Pool::Trio, &cOdds::ReadTFile, &cOdds::trio, 816},
    {oddsfile::Pool::Trifecta, &cOdds::ReadSFile, &cOdds::trifecta, 4896},
    {oddsfile::Pool::BracketExacta, &cOdds::ReadBFile, &cOdds::bracketExacta, 64},
};

std::string FileNameOf(oddsfile::Pool pool) {
  return std::string(1, odds_maker::LayoutOf(pool).letter) + "O0511.QXT";
}

class PoolFileTest : public ::testing::Test {
 protected:
  std::int16_t Read(const PoolCase& c, const std::string& bytes) {
    dir_.Write(FileNameOf(c.pool), bytes);
    return (odds_.*c.read)(dir_.str() + "\\" + FileNameOf(c.pool));
  }

  TempDir dir_;
  cOdds odds_;
};

// Each pool's file, whole, then cut inside its records, then ended by a
// Ctrl-Z there: every record read in order with its numbers, odds and
// status, never part of one.
TEST_F(PoolFileTest, ReadsEveryRecordInOrder) {
  for (const PoolCase& c : kPools) {
    const CombinationFile file = EveryCombination(c.pool, 18);
    ASSERT_EQ(file.records.size(), c.combinations);
    const std::string whole = odds_maker::CombinationFileBytes(file);
    const std::size_t recordSize = odds_maker::LayoutOf(c.pool).recordSize;
    const std::size_t at40 = odds_maker::kHeaderSize + 40 * recordSize;
    struct Shape {
      const char* name;
      std::string bytes;
      std::size_t kept;
    };
    const Shape shapes[] = {
        {"whole", whole, c.combinations},
        {"CR LF", odds_maker::WithCrLfLineEnds(whole), c.combinations},
        {"cut in the 41st record", odds_maker::CutAt(whole, at40 + recordSize / 2), 40},
        {"Ctrl-Z before the 41st record", odds_maker::WithCtrlZAt(whole, at40), 40},
    };
    for (const Shape& shape : shapes) {
      SCOPED_TRACE(std::string(odds_maker::LayoutOf(c.pool).name) + ", " + shape.name);
      odds_ = cOdds();
      ASSERT_EQ(Read(c, shape.bytes), 1);
      const cPoolOdds& pool = odds_.*c.odds;
      EXPECT_TRUE(pool.loaded);
      EXPECT_FALSE(pool.headline.empty());
      EXPECT_FALSE(pool.raceName.empty());
      EXPECT_EQ(pool.header.horseCount, 18);
      ASSERT_EQ(pool.combos.size(), shape.kept);
      for (std::size_t k = 0; k < shape.kept; ++k) {
        const cComboOdds& combo = pool.combos[k];
        const Combination& made = file.records[k];
        ASSERT_EQ(combo.order, static_cast<int>(k) + 1);
        ASSERT_EQ(combo.numbers,
                  (std::array<std::int16_t, 3>{static_cast<std::int16_t>(made.first),
                                               static_cast<std::int16_t>(made.second),
                                               static_cast<std::int16_t>(made.third)}))
            << k;
        ASSERT_DOUBLE_EQ(combo.odds, made.odds) << k;
        ASSERT_EQ(static_cast<char>(combo.status), static_cast<char>(made.status)) << k;
        EXPECT_EQ(combo.oddsMove, OddsMove::Same);
      }
    }
  }
}

// A race of these files alone takes its horse count, and its brackets, from
// the first one read; a Z or U file's counts, read before, stand.
TEST_F(PoolFileTest, CountsOfARaceWithoutZOrUFiles) {
  struct Case {
    oddsfile::Pool pool;
    int horses;
    bool afterU;  // a U file of 18 horses read first
    std::int16_t horseCount, bracketCount;
  };
  const Case cases[] = {
      {oddsfile::Pool::Trifecta, 7, false, 7, 7},
      {oddsfile::Pool::Exacta, 12, false, 12, 8},
      {oddsfile::Pool::Trio, 12, true, 18, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(odds_maker::LayoutOf(c.pool).name);
    odds_ = cOdds();
    if (c.afterU) {
      dir_.Write("UO0511.QXT", odds_maker::UFileBytes(odds_fixtures::SampleUFile(18, 153)));
      ASSERT_EQ(odds_.ReadUFile(dir_.str() + "\\UO0511.QXT"), 1);
    }
    const PoolCase* read = nullptr;
    for (const PoolCase& p : kPools) {
      if (p.pool == c.pool) read = &p;
    }
    ASSERT_EQ(Read(*read, odds_maker::CombinationFileBytes(EveryCombination(c.pool, c.horses))), 1);
    EXPECT_EQ(odds_.horseCount, c.horseCount);
    if (!c.afterU) {
      EXPECT_EQ(odds_.bracketCount, c.bracketCount);
    }
  }
}

// The totals file gives each pool's sales by its code; a pool without a
// record has none, and so has every pool without a file.
TEST_F(PoolFileTest, TotalsByPool) {
  odds_maker::TotalsFile file;
  file.header.horseCount = 16;
  file.totals = {{1, 123456700}, {4, 0}, {8, 999999999999900LL}, {9, 5000}};
  dir_.Write("MO0511.QXT", odds_maker::TotalsFileBytes(file));
  ASSERT_EQ(odds_.ReadMFile(dir_.str() + "\\MO0511.QXT"), 1);
  std::array<std::optional<std::int64_t>, oddsfile::kPoolCount> expected{};
  expected[static_cast<std::size_t>(oddsfile::Pool::Win)] = 123456700;
  expected[static_cast<std::size_t>(oddsfile::Pool::Quinella)] = 0;
  expected[static_cast<std::size_t>(oddsfile::Pool::Trifecta)] = 999999999999900LL;
  expected[static_cast<std::size_t>(oddsfile::Pool::BracketExacta)] = 5000;
  EXPECT_EQ(odds_.totals, expected);
  EXPECT_EQ(odds_.horseCount, 16);

  cOdds none;
  EXPECT_EQ(none.ReadMFile(dir_.str() + "\\MO0599.QXT"), 0);
  for (const PoolCase& c : kPools) {
    EXPECT_EQ((none.*c.read)(dir_.str() + "\\" + FileNameOf(c.pool)), 0);
    EXPECT_FALSE((none.*c.odds).loaded);
  }
  EXPECT_EQ(none.totals, decltype(none.totals){});
}

cComboOdds Combo(int a, int b, int c, double odds) {
  cComboOdds combo;
  combo.numbers = {static_cast<std::int16_t>(a), static_cast<std::int16_t>(b),
                   static_cast<std::int16_t>(c)};
  combo.odds = odds;
  return combo;
}

// A new reading of a pool marks each combination against the same one of
// the reading before, wherever it stands in either; one that was not there,
// or has no odds on either side, stays unmarked. A reading of another pool
// keeps the marks.
TEST(PoolMoves, EachCombinationAgainstTheSameOneBefore) {
  struct Case {
    const char* name;
    bool reordered;  // the fresh reading lists the combinations backwards
  };
  for (const Case c : {Case{"same order", false}, Case{"another order", true}}) {
    SCOPED_TRACE(c.name);
    cOdds before;
    before.trifecta.combos = {Combo(1, 2, 3, 50.0), Combo(1, 2, 4, 60.0), Combo(1, 3, 2, 70.0),
                              Combo(2, 1, 3, 80.0), Combo(3, 2, 1, 0.0)};
    cOdds fresh;
    fresh.trifecta.combos = {Combo(1, 2, 3, 45.0), Combo(1, 2, 4, 65.0), Combo(1, 3, 2, 70.0),
                             Combo(2, 1, 4, 80.0), Combo(3, 2, 1, 20.0)};
    const std::vector<OddsMove> expected = {OddsMove::Shorter, OddsMove::Longer, OddsMove::Same,
                                            OddsMove::Same, OddsMove::Same};
    std::vector<OddsMove> moves(expected.size());
    if (c.reordered) {
      std::reverse(fresh.trifecta.combos.begin(), fresh.trifecta.combos.end());
    }
    const ChangedFiles changed = CompareReadings(fresh, before);
    EXPECT_TRUE(changed.s);
    EXPECT_FALSE(changed.z || changed.u || changed.w || changed.e || changed.t || changed.b ||
                 changed.m);
    SetOddsMoves(fresh, before, changed);
    for (std::size_t i = 0; i < moves.size(); ++i) {
      moves[c.reordered ? moves.size() - 1 - i : i] = fresh.trifecta.combos[i].oddsMove;
    }
    EXPECT_EQ(moves, expected);

    cOdds third;
    third.trifecta = fresh.trifecta;
    for (cComboOdds& combo : third.trifecta.combos) combo.oddsMove = OddsMove::Same;
    third.exacta.combos = {Combo(1, 2, 0, 9.0)};
    const ChangedFiles exactaOnly = CompareReadings(third, fresh);
    EXPECT_TRUE(exactaOnly.e);
    EXPECT_FALSE(exactaOnly.s);
    SetOddsMoves(third, fresh, exactaOnly);
    for (std::size_t i = 0; i < third.trifecta.combos.size(); ++i) {
      EXPECT_EQ(third.trifecta.combos[i].oddsMove, fresh.trifecta.combos[i].oddsMove) << i;
    }
  }
}

// Numbers no race has (a damaged file) are matched with nothing and never
// read outside the index.
TEST(PoolMoves, NumbersBeyondTheRaceAreNotMatched) {
  cOdds before;
  before.exacta.combos = {Combo(1, 2, 0, 5.0), Combo(99, 2, 0, 5.0), Combo(1, -3, 0, 5.0)};
  cOdds fresh;
  fresh.exacta.combos = {Combo(1, -3, 0, 4.0), Combo(2, 1, 0, 4.0), Combo(99, 2, 0, 4.0),
                         Combo(1, 2, 0, 4.0)};
  SetOddsMoves(fresh, before, CompareReadings(fresh, before));
  std::vector<OddsMove> moves;
  for (const cComboOdds& combo : fresh.exacta.combos) moves.push_back(combo.oddsMove);
  EXPECT_EQ(moves, (std::vector<OddsMove>{OddsMove::Same, OddsMove::Same, OddsMove::Same,
                                          OddsMove::Shorter}));
}

}  // namespace
