// The JSON of every pool and the sales totals: a race of every kind of file
// through both readers and back to the files' very bytes, the members as
// documented, the older schema still read, and what the quick reading must
// leave to the full one.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "forms/race_json.h"
#include "forms/race_json_events.h"
#include "race/race_writing.h"
#include "tests/forms/cli_test_support.h"

namespace {

using namespace odds_io;
using oddsfile::FileKind;
using oddsfile::OddsStatus;

// The race's files by kind, as import writes them.
std::vector<std::pair<FileKind, std::string>> FilesOf(const RaceRecord& race) {
  std::vector<std::pair<FileKind, std::string>> files;
  ForEachPart(race, [&files](FileKind kind, const auto& part) {
    files.emplace_back(kind, FileBytes(kind, part));
  });
  return files;
}

// A full field and a small one: every combination, every status, the
// largest values, the largest sales.
TEST(RaceJsonPools, EveryPoolGoesThroughBothReadersBackToTheSameFiles) {
  for (const int horses : {4, 18}) {
    SCOPED_TRACE(horses);
    const RaceRecord race = cli_test::EveryPoolRace(horses);
    ASSERT_EQ(KindsOf(race).Size(), oddsfile::kEveryFileKind.size());
    const std::string line = RaceJsonLine(race);
    EXPECT_TRUE(line.starts_with(R"({"format":"tarvex-odds/2",)"));
    EXPECT_EQ(line, RaceToJson(race).dump(-1, ' ', false, Json::error_handler_t::replace));
    EXPECT_EQ(RaceFromJson(Json::parse(line)), race);
    EXPECT_EQ(PlainRaceFromJson(line), race);
    // The files written from what JSON gave are the maker's.
    std::vector<std::pair<FileKind, std::string>> made = cli_test::EveryPoolFile(horses);
    for (const auto& [kind, bytes] : FilesOf(*PlainRaceFromJson(line))) {
      if (kind == FileKind::Z || kind == FileKind::U) continue;
      ASSERT_FALSE(made.empty());
      EXPECT_EQ(kind, made.front().first);
      EXPECT_EQ(bytes, made.front().second) << oddsfile::TypeLetter(kind);
      made.erase(made.begin());
    }
    EXPECT_TRUE(made.empty());
  }
}

RaceHeader SmallHeader() {
  return {2024, 11, 24, "東京", 5, 8, 11, 15, 37, {"ジャパンカップ", "", ""}, 3};
}

TEST(RaceJsonPools, TheMembersAreNamedAsDocumented) {
  RaceRecord race;
  race.race = "O0511.QXT";
  const RaceHeader h = SmallHeader();
  race.w = WPart{h, {{1, 2, 1.5, 2.5, OddsStatus::Given}, {1, 3, 0.0, 0.0, OddsStatus::NoVotes}}};
  race.exacta = PoolPart{h, {{2, 1, 0, 0.0, OddsStatus::ScratchedAfter}}};
  race.trio = PoolPart{h, {{1, 2, 3, 99999.9, OddsStatus::AtLeast}}};
  race.trifecta = PoolPart{h, {{3, 1, 2, 0.0, OddsStatus::ScratchedBefore}}};
  race.bracketExacta = PoolPart{h, {{2, 2, 0, 41.5, OddsStatus::Given}}};
  race.m = MPart{h, {{oddsfile::Pool::Win, 123456700}, {oddsfile::Pool::Trifecta, 0}}};
  const std::string header =
      R"({"header":{"year":2024,"month":11,"day":24,"place":"東京","meeting":5,"day_of_meeting":8,)"
      R"("race_number":11,"hour":15,"minute":37,"name":["ジャパンカップ","",""],"horse_count":3},)";
  EXPECT_EQ(RaceJsonLine(race),
            R"({"format":"tarvex-odds/2","race":"O0511.QXT","wide":)" + header +
                R"("odds":[{"first":1,"second":2,"odds_min":1.5,"odds_max":2.5},)"
                R"({"first":1,"second":3,"odds_min":0.0,"odds_max":0.0,"status":"no_votes"}]},)"
                R"("exacta":)" +
                header +
                R"("odds":[{"first":2,"second":1,"odds":0.0,"status":"scratched",)"
                R"("scratched":"after_sale"}]},"trio":)" +
                header +
                R"("odds":[{"first":1,"second":2,"third":3,"odds":99999.9,"status":"at_least"}]},)"
                R"("trifecta":)" +
                header +
                R"("odds":[{"first":3,"second":1,"third":2,"odds":0.0,"status":"scratched",)"
                R"("scratched":"before_sale"}]},"bracket_exacta":)" +
                header + R"("odds":[{"first":2,"second":2,"odds":41.5}]},)" +
                R"("totals":{"win":123456700,"trifecta":0}})");
}

// JSON gives the totals without a header: their file takes the Z file's,
// else the first pool's of the race; a scratched record without its detail
// was scratched before the sale.
TEST(RaceJsonPools, TheTotalsTakeTheirHeaderFromTheRace) {
  RaceRecord race = cli_test::EveryPoolRace(4);
  race.m->header.hour = 9;
  race.z->header.hour = 16;
  race.w->header.hour = 17;
  for (const bool quick : {false, true}) {
    const std::string line = RaceJsonLine(race);
    const std::optional<RaceRecord> back =
        quick ? PlainRaceFromJson(line) : RaceFromJson(Json::parse(line));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->m->header.hour, 16);
    RaceRecord noZ = race;
    noZ.z.reset();
    noZ.u.reset();
    const std::string noZLine = RaceJsonLine(noZ);
    const std::optional<RaceRecord> wide =
        quick ? PlainRaceFromJson(noZLine) : RaceFromJson(Json::parse(noZLine));
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->m->header.hour, 17);
  }
  const std::string plain =
      R"({"format":"tarvex-odds/2","race":"O1.QXT","exacta":{"header":{"year":2024,"month":11,)"
      R"("day":24,"place":"東京","meeting":5,"day_of_meeting":8,"race_number":11,"hour":15,)"
      R"("minute":37,"name":["a","b","c"],"horse_count":3},"odds":[{"first":1,"second":2,)"
      R"("odds":0.0,"status":"scratched"}]}})";
  const std::optional<RaceRecord> quick = PlainRaceFromJson(plain);
  ASSERT_TRUE(quick);
  EXPECT_EQ(quick->exacta->odds.front().status, OddsStatus::ScratchedBefore);
  EXPECT_EQ(*quick, RaceFromJson(Json::parse(plain)));
}

// The older schema, as export --schema 1 still writes it, reads as before;
// and only a race of the Z and U files alone can be written so.
TEST(RaceJsonPools, TheFirstSchemaIsStillRead) {
  RaceRecord race = cli_test::EveryPoolRace(5);
  EXPECT_EQ(BeyondFirstSchema(race), "wide odds");
  race.w.reset();
  EXPECT_EQ(BeyondFirstSchema(race), "exacta odds");
  race.exacta.reset();
  race.trio.reset();
  race.trifecta.reset();
  race.bracketExacta.reset();
  EXPECT_EQ(BeyondFirstSchema(race), "sales totals");
  race.m.reset();
  EXPECT_EQ(BeyondFirstSchema(race), std::nullopt);
  const std::string line = RaceJsonLine(race, OddsSchema::kFirst);
  EXPECT_TRUE(line.starts_with(R"({"format":"tarvex-odds/1",)"));
  EXPECT_EQ(
      line,
      RaceToJson(race, OddsSchema::kFirst).dump(-1, ' ', false, Json::error_handler_t::replace));
  EXPECT_EQ(RaceFromJson(Json::parse(line)), race);
  EXPECT_EQ(PlainRaceFromJson(line), race);
}

// Whatever the quick reading takes of a race of the new pools is what the
// full one gives; what it cannot be sure of, it leaves to the full one.
TEST(RaceJsonPools, TheQuickReadingTakesOnlyWhatTheFullOneGivesAlike) {
  RaceRecord race;
  race.race = "O1.QXT";
  const RaceHeader h = SmallHeader();
  race.w = WPart{h, {{1, 2, 1.5, 2.5, OddsStatus::Given}}};
  race.exacta = PoolPart{h, {{2, 1, 0, 4.5, OddsStatus::Given}}};
  race.trio = PoolPart{h, {{1, 2, 3, 7.5, OddsStatus::Given}}};
  race.m = MPart{h, {{oddsfile::Pool::Quinella, 5000}}};
  const std::string line = RaceJsonLine(race);
  const auto changed = [&line](const std::string& from, const std::string& to) {
    std::string text = line;
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
  };
  struct Case {
    std::string text;
    bool quick;  // whether the quick reading must take it
  };
  const std::vector<Case> cases = {
      {line, true},
      {changed(R"("odds_max":2.5)", R"("odds_max":2.5,"status":"no_votes")"), true},
      {changed(R"("odds":4.5)", R"("scratched":"after_sale","odds":4.5,"status":"scratched")"),
       true},
      {changed(R"("quinella":5000)", R"("quinella":5000,"trifecta":123456789012345)"), true},
      {changed(R"("quinella":5000)", R"("quinella":-5)"), true},  // the writer refuses it
      {changed(R"("odds":4.5)", R"("odds":4.5,"status":"no-votes")"), false},
      {changed(R"("odds":4.5)", R"("odds":4.5,"status":"")"), false},
      {changed(R"("odds":4.5)", R"("odds":4.5,"scratched":"after_sale")"), false},
      {changed(R"("odds":4.5)", R"("odds":4.5,"status":"at_least","scratched":"before_sale")"),
       false},
      {changed(R"("odds":4.5)", R"("odds":4.5,"status":"scratched","scratched":"later")"), false},
      {changed(R"("odds":4.5)", R"("odds":4.5,"status":"scratched","status":"scratched")"), false},
      {changed(R"("odds":4.5)", R"("odds":4.5,"third":3)"), false},
      {changed(R"("odds":4.5)", R"("odds_min":4.5)"), false},
      {changed(R"("odds":7.5)", R"("odds":7.5,"odds_max":8.0)"), false},
      {changed(R"("third":3,)", ""), false},
      {changed(R"("odds_max":2.5)", R"("odds_max":2.5,"odds":2.0)"), false},
      {changed(R"("odds_max":2.5)", R"("oddsmax":2.5)"), false},
      {changed(R"("first":2)", R"("first":2.0)"), false},
      {changed(R"("quinella":5000)", R"("quinella":5000.0)"), false},
      {changed(R"("quinella":5000)", R"("quinella":5000,"quinella":6000)"), false},
      {changed(R"("quinella":5000)", R"("show":5000)"), false},
      {changed(R"("quinella":5000)", R"("quinella":"5000")"), false},
      {changed(R"("quinella":5000)", R"("quinella":1234567890123456789012)"), false},
      {changed(R"("tarvex-odds/2")", R"("tarvex-odds/1")"), false},
      {changed(R"(,"exacta":)", R"(,"exacta":{},"trio_":)"), false},
      {R"({"format":"tarvex-odds/2","race":"O1.QXT","totals":{"win":5}})", false},
      {R"({"format":"tarvex-odds/2","race":"O1.QXT"})", false},
  };
  for (const Case& c : cases) {
    const std::optional<RaceRecord> quick = PlainRaceFromJson(c.text);
    EXPECT_EQ(quick.has_value(), c.quick) << c.text;
    if (!quick) continue;
    std::optional<RaceRecord> full;
    try {
      full = RaceFromJson(Json::parse(c.text));
    } catch (const Refusal& refusal) {
      ADD_FAILURE() << "the quick reading took what the full one refuses: " << c.text << ": "
                    << refusal.what();
      continue;
    }
    EXPECT_EQ(*quick, *full) << c.text;
  }
}

}  // namespace
