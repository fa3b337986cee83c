// The W, E, T, S, B and M files as a race's plain data, both ways: read
// from files the odds maker (an independent writer) made, and written back
// byte for byte; cut files; the canonical order the writer puts a part's
// records in, and its refusals naming the record as given.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "oddsfile/odds_file_parts.h"
#include "race/odds_rows.h"
#include "race/race_reading.h"
#include "race/race_writing.h"
#include "tests/oddsfile/pool_files.h"
#include "tools/odds_maker.h"

namespace {

using oddsfile::FileKind;
using oddsfile::OddsStatus;
using oddsfile::Pool;

constexpr int kFullField = 18;

OddsStatus StatusOf(odds_maker::Status status) {
  return static_cast<OddsStatus>(static_cast<char>(status));
}

// The part the reader gives for the parts of a file, whatever its kind.
RaceRecord RaceOf(const oddsfile::OddsFileParts& parts) {
  RaceRecord race;
  ReplacedFields replaced;
  ForEachPartSlot(race, [&](FileKind kind, auto& slot) {
    if (kind != parts.kind) return;
    slot.emplace();
    PartOf(parts, replaced, *slot);
  });
  EXPECT_TRUE(replaced.empty());
  return race;
}

// Every combination of a full field (every status, the largest values), as
// the maker wrote them, is what the race's part holds, and the race's
// writer gives back the maker's bytes.
TEST(RacePoolParts, EachNewPoolReadsAsMadeAndWritesBackTheSameBytes) {
  for (const pool_files::PoolKind& each : pool_files::kPoolKinds) {
    const odds_maker::CombinationFile made = pool_files::FullFile(each.pool, kFullField);
    SCOPED_TRACE(odds_maker::LayoutOf(each.pool).name);
    const std::string bytes = odds_maker::CombinationFileBytes(made);
    const RaceRecord race = RaceOf(oddsfile::OddsFilePartsOf(bytes, each.kind));
    EXPECT_EQ(KindsOf(race).Size(), 1u);
    EXPECT_TRUE(KindsOf(race).Has(each.kind));
    const std::vector<OddsRow> rows = OddsRows(race);
    ASSERT_EQ(rows.size(), made.records.size());
    const oddsfile::PoolInfo& info = oddsfile::InfoOf(PoolOfPart(each.kind));
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const odds_maker::Combination& c = made.records[i];
      const OddsRow& row = rows[i];
      EXPECT_EQ(row.pool, info.pool);
      EXPECT_EQ(row.first, c.first);
      EXPECT_EQ(row.second, c.second);
      EXPECT_EQ(row.third, info.numbers == 3 ? std::optional<int>(c.third) : std::nullopt);
      EXPECT_EQ(row.odds, c.odds);
      EXPECT_EQ(row.oddsMax, info.range ? std::optional<double>(c.high) : std::nullopt);
      EXPECT_EQ(row.status, StatusOf(c.status)) << i;
    }
    ForEachPart(race, [&](FileKind kind, const auto& part) {
      EXPECT_EQ(part.shape, OddsFileShape::Whole);
      EXPECT_EQ(part.header.horseCount, kFullField);
      EXPECT_EQ(part.header.name[0], "ジャパンカップ");
      EXPECT_EQ(odds_io::FileBytes(kind, part), bytes);
    });
  }
}

TEST(RacePoolParts, TheTotalsReadAsMadeAndWriteBackTheSameBytes) {
  const odds_maker::TotalsFile made = pool_files::FullTotals();
  const std::string bytes = odds_maker::TotalsFileBytes(made);
  const RaceRecord race = RaceOf(oddsfile::OddsFilePartsOf(bytes, FileKind::M));
  ASSERT_TRUE(race.m);
  ASSERT_EQ(race.m->totals.size(), made.totals.size());
  for (std::size_t i = 0; i < made.totals.size(); ++i) {
    EXPECT_EQ(oddsfile::TotalsCodeOf(race.m->totals[i].pool), made.totals[i].poolCode);
    EXPECT_EQ(race.m->totals[i].yen, made.totals[i].yen);
  }
  EXPECT_TRUE(OddsRows(race).empty());  // sales are no odds
  EXPECT_EQ(odds_io::MFileBytes(*race.m), bytes);

  // A code no pool has is passed over, as the readers never refuse a file.
  odds_maker::TotalsFile odd = made;
  odd.totals = {{2, 500}, {4, 700}};
  std::string oddBytes = odds_maker::TotalsFileBytes(odd);
  constexpr std::size_t kHeaderBytes = 143;
  oddBytes = odds_maker::PutBytes(oddBytes, kHeaderBytes, "12");
  const RaceRecord read = RaceOf(oddsfile::OddsFilePartsOf(oddBytes, FileKind::M));
  ASSERT_TRUE(read.m);
  EXPECT_EQ(read.m->totals, (std::vector<PoolTotal>{{Pool::Quinella, 700}}));
}

// A file cut inside its last record gives the records before it, and says
// it is cut short; one cut inside its header gives none.
TEST(RacePoolParts, ACutFileGivesTheRecordsBeforeTheCutAndSaysSo) {
  constexpr int kHorses = 5;
  for (const pool_files::PoolKind& each : pool_files::kPoolKinds) {
    const odds_maker::CombinationFile made = pool_files::FullFile(each.pool, kHorses);
    SCOPED_TRACE(odds_maker::LayoutOf(each.pool).name);
    const std::string bytes = odds_maker::CombinationFileBytes(made);
    const RaceRecord cut =
        RaceOf(oddsfile::OddsFilePartsOf(odds_maker::CutAt(bytes, bytes.size() - 1), each.kind));
    ForEachPart(cut, [&](FileKind kind, const auto& part) {
      EXPECT_EQ(part.shape, OddsFileShape::CutShort);
      EXPECT_EQ(OddsRows(kind, part).size(), made.records.size() - 1);
    });
    const RaceRecord header = RaceOf(oddsfile::OddsFilePartsOf(bytes.substr(0, 100), each.kind));
    ForEachPart(header, [&](FileKind kind, const auto& part) {
      EXPECT_EQ(part.shape, OddsFileShape::CutShort);
      EXPECT_TRUE(OddsRows(kind, part).empty());
    });
  }
}

RaceHeader HeaderOf(int horses) {
  RaceHeader h;
  h.year = 2026;
  h.month = 11;
  h.day = 29;
  h.place = "東京";
  h.raceNumber = 12;
  h.horseCount = horses;
  return h;
}

// Records in any order, and an unordered pool's numbers in any order, are
// written in the file's own order, as a file of the same records in order.
TEST(RacePoolParts, AnyOrderGivenIsWrittenInTheCanonicalOrder) {
  const RaceHeader h = HeaderOf(3);
  const WPart shuffled{h,
                       {{3, 2, 5.0, 6.0, OddsStatus::Given},
                        {2, 1, 1.5, 2.0, OddsStatus::Given},
                        {1, 3, 0.0, 0.0, OddsStatus::ScratchedAfter}}};
  const WPart inOrder{h,
                      {{1, 2, 1.5, 2.0, OddsStatus::Given},
                       {1, 3, 0.0, 0.0, OddsStatus::ScratchedAfter},
                       {2, 3, 5.0, 6.0, OddsStatus::Given}}};
  EXPECT_EQ(odds_io::WFileBytes(shuffled), odds_io::WFileBytes(inOrder));

  const PoolPart trioShuffled{h, {{3, 1, 2, 4.5, OddsStatus::Given}}};
  const PoolPart trioInOrder{h, {{1, 2, 3, 4.5, OddsStatus::Given}}};
  EXPECT_EQ(odds_io::PoolFileBytes(FileKind::T, trioShuffled),
            odds_io::PoolFileBytes(FileKind::T, trioInOrder));

  // An ordered pool keeps each combination's order: 2-1 is not 1-2.
  const PoolPart exacta{h, {{2, 1, 0, 8.0, OddsStatus::Given}, {1, 2, 0, 3.0, OddsStatus::Given}}};
  const RaceRecord read =
      RaceOf(oddsfile::OddsFilePartsOf(odds_io::PoolFileBytes(FileKind::E, exacta), FileKind::E));
  ASSERT_TRUE(read.exacta);
  EXPECT_EQ(read.exacta->odds, (std::vector<ComboOdds>{{1, 2, 0, 3.0, OddsStatus::Given},
                                                       {2, 1, 0, 8.0, OddsStatus::Given}}));

  const MPart totals{h, {{Pool::Trifecta, 900}, {Pool::Win, 100}}};
  const RaceRecord back =
      RaceOf(oddsfile::OddsFilePartsOf(odds_io::MFileBytes(totals), FileKind::M));
  ASSERT_TRUE(back.m);
  EXPECT_EQ(back.m->totals, (std::vector<PoolTotal>{{Pool::Win, 100}, {Pool::Trifecta, 900}}));
}

struct RefusalCase {
  const char* name;
  FileKind kind;
  std::vector<ComboOdds> odds;  // the wide's low and high are odds and odds + 1
  int horses;
  std::string path;  // of the refused value, as given
  std::string what;
};

std::string RefusedPath(const RefusalCase& c) {
  const RaceHeader h = HeaderOf(c.horses);
  try {
    if (c.kind == FileKind::W) {
      WPart w{h, {}};
      for (const ComboOdds& o : c.odds) {
        w.wide.push_back({o.first, o.second, o.odds, o.odds > 0 ? o.odds + 1 : 0.0, o.status});
      }
      odds_io::WFileBytes(w);
    } else {
      odds_io::PoolFileBytes(c.kind, PoolPart{h, c.odds});
    }
  } catch (const odds_io::Refusal& refusal) {
    return odds_io::FieldPath(refusal.ref()) + ": " + refusal.what();
  }
  return "(written)";
}

// Each rule of the files, refused at the record and field as given, before
// any sorting moved them.
TEST(RacePoolParts, ARefusalNamesTheRecordAndFieldAsGiven) {
  const OddsStatus g = OddsStatus::Given;
  const std::vector<RefusalCase> cases = {
      {"a number beyond the horse count, given first",
       FileKind::W,
       {{1, 2, 0, 2.0, g}, {19, 1, 0, 3.0, g}},
       kFullField,
       "w.wide[1].first",
       "a number 19 is outside 1 to 18, the horse count"},
      {"a trio number beyond a small field",
       FileKind::T,
       {{1, 2, 3, 2.0, g}, {2, 5, 1, 3.0, g}},
       4,
       "t.trio[1].second",
       "a number 5 is outside 1 to 4, the horse count"},
      {"an unordered pair given twice in either order",
       FileKind::W,
       {{1, 2, 0, 2.0, g}, {3, 4, 0, 3.0, g}, {2, 1, 0, 4.0, g}},
       4,
       // The refusal names the pair's last number, here given first.
       "w.wide[2].first",
       "the pair 1-2 is given twice"},
      {"an ordered pair given twice",
       FileKind::E,
       {{2, 1, 0, 2.0, g}, {1, 3, 0, 3.0, g}, {2, 1, 0, 4.0, g}},
       4,
       "e.exacta[2].second",
       "the pair 2-1 is given twice"},
      {"an ordered triple naming a horse twice",
       FileKind::S,
       {{1, 2, 3, 2.0, g}, {3, 1, 3, 9.0, g}},
       4,
       "s.trifecta[1].third",
       "the combination 3-1-3 names 3 twice"},
      {"an unordered pair of one horse",
       FileKind::W,
       {{2, 2, 0, 2.0, g}},
       4,
       "w.wide[0].second",
       "the pair 2-2 must have its first number below its second"},
      {"odds beyond the field's largest",
       FileKind::S,
       {{1, 2, 3, 2.0, g}, {1, 3, 2, 1000000.0, g}},
       4,
       "s.trifecta[1].odds",
       "1000000.0 is above 999999.9, the field's largest: odds at or above it are written as it, "
       "with status +"},
      {"at least without the largest value",
       FileKind::B,
       {{8, 8, 0, 2.0, g}, {1, 1, 0, 50.0, OddsStatus::AtLeast}},
       4,
       "b.bracket_exacta[1].status",
       "status + (at or above the field's largest) needs odds of 9999.9, not 50.0"},
      {"more records than the pool holds",
       FileKind::E,
       {{1, 2, 0, 2.0, g}, {2, 1, 0, 2.0, g}, {1, 3, 0, 2.0, g}},
       2,
       "e.exacta",
       "3 exacta records are more than the 2 combinations of a horse count of 2"},
  };
  for (const RefusalCase& c : cases) {
    EXPECT_EQ(RefusedPath(c), c.path + ": " + c.what) << c.name;
  }
}

}  // namespace
