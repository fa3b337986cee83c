// The CSV form of every pool: the second schema's columns both ways, the
// first still read and written, and every refusal named by its line and
// column.

#include "forms/race_csv.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "forms/race_input.h"
#include "race/race_writing.h"
#include "tests/forms/cli_test_support.h"

namespace {

using namespace odds_io;
using oddsfile::OddsStatus;
using oddsfile::Pool;

// Runs races both ways between RaceRecord values and CSV text, then checks the exact rows, the
// race read back, the file bytes or the words of a refusal. EveryPoolRace supplies the race for
// the writing and round-trip tests, and ReadBackOne turns text into the single race it should
// hold. The refusal cases start from hand-written rows and pass through ImportOutcome in two
// stages: reading the CSV, then making each file's bytes, because some rules are enforced only
// when the bytes are made. Both stages report in the form "place: message", so one table of
// expected openings serves for both.
const RaceHeader kHeader{2024, 11, 24, "東京", 5, 8, 11, 15, 37, {"ジャパンカップ", "", ""}, 3};

// Three horses and every pool, with each status and each pool's largest
// value somewhere.
RaceRecord EveryPoolRace() {
  // The helper has to leave z set, since the next line reaches through it. Its last argument, 2.5,
  // comes out as the odds of the quinella 1-2 row looked for below.
  RaceRecord race = cli_test::RaceWithEveryPair("O0511.QXT", kHeader, 3, 4.5, 2.5);
  // Win odds are 3, 4 and 5 for horses 1 to 3. Whole values matter here: horse 1's must be written
  // as "3", not "3.0".
  for (int k = 1; k <= 3; ++k) race.z->horses.push_back({k, 2.0 + k, 1.1, 1.4});
  // A part has to hold a value before its odds can be reached through the arrow, so each starts as
  // a header with no records.
  race.w = WPart{kHeader, {}};
  race.exacta = PoolPart{kHeader, {}};
  race.trio = PoolPart{kHeader, {}};
  race.trifecta = PoolPart{kHeader, {}};
  race.bracketExacta = PoolPart{kHeader, {}};
  // Wide is the pool here with a lower and an upper odds value. For at_least it is the upper one
  // that holds the largest value, 9999.9, while the lower may be less.
  race.w->wide = {{1, 2, 1.2, 1.5},
                  {1, 3, 0.0, 0.0, OddsStatus::NoVotes},
                  {2, 3, 9000.5, 9999.9, OddsStatus::AtLeast}};
  // An ordered pool of three horses has 3 x 2 = 6 pairs, so 1-2 and 2-1 are separate records. The
  // third number is 0 in a pair's record and becomes an empty column in CSV, not "0".
  race.exacta->odds = {{1, 2, 0, 5.5},
                       {1, 3, 0, 0.0, OddsStatus::ScratchedBefore},
                       {2, 1, 0, 99999.9, OddsStatus::AtLeast},
                       {2, 3, 0, 12.5},
                       {3, 1, 0, 0.0, OddsStatus::ScratchedAfter},
                       {3, 2, 0, 7.5}};
  race.trio->odds = {{1, 2, 3, 1.9}};
  // All 3 x 2 x 1 = 6 orders of the three horses are given, where the unordered trio above has
  // just the one combination.
  race.trifecta->odds = {{1, 2, 3, 999999.9, OddsStatus::AtLeast},
                         {1, 3, 2, 8.5},
                         {2, 1, 3, 0.0, OddsStatus::NoVotes},
                         {2, 3, 1, 14.5},
                         {3, 1, 2, 20.5},
                         {3, 2, 1, 30.5}};
  // A bracket may be paired with itself, as in 1-1, which a pair of horses may not.
  race.bracketExacta->odds = {{1, 1, 0, 9999.9, OddsStatus::AtLeast}, {2, 3, 0, 6.5}};
  // The first total is too large for 32 bits and must keep all 15 digits in CSV. The second shows
  // that sales of 0 still get a row with "0" in it.
  race.m = MPart{kHeader, {{Pool::Win, 123456789012345}, {Pool::Trifecta, 0}}};
  return race;
}

// EXPECT_EQ lets the function go on after a failure, so the empty case is guarded again before
// races[0] is used. The caller then compares against an empty race and fails there too, instead of
// indexing an empty vector.
RaceRecord ReadBackOne(const std::string& text) {
  const cli_test::InputRead read = cli_test::ReadInput(text);
  EXPECT_EQ(read.races.size(), 1u) << read.messages << read.stop;
  return read.races.empty() ? RaceRecord{} : read.races[0].race;
}

TEST(RaceCsv, TheSecondSchemaHasAThirdAndAStatusColumnAndASalesRowPerPool) {
  EXPECT_EQ(CsvHeaderRow(OddsSchema::kSecond),
            "race,file,year,month,day,place,meeting,day_of_meeting,race_number,hour,minute,name1,"
            "name2,name3,horse_count,bet,first,second,third,odds,odds_max,status\r\n");
  const std::string rows = RaceCsvRows(EveryPoolRace(), OddsSchema::kSecond);
  // The 13 columns from year to horse_count, which are the same in each row of this race. The two
  // empty names still take their commas.
  const std::string head = ",2024,11,24,東京,5,8,11,15,37,ジャパンカップ,,,3,";
  // Each expected row ends in \r\n, so the number of empty columns at its end is checked as well.
  // Sales use the odds column for yen and leave first, second and third empty.
  for (const std::string& row : {
           "O0511.QXT,Z" + head + "win,1,,,3,,\r\n",
           "O0511.QXT,Z" + head + "place,1,,,1.1,1.4,\r\n",
           "O0511.QXT,U" + head + "quinella,1,2,,2.5,,\r\n",
           "O0511.QXT,W" + head + "wide,2,3,,9000.5,9999.9,at_least\r\n",
           "O0511.QXT,W" + head + "wide,1,3,,0,0,no_votes\r\n",
           "O0511.QXT,E" + head + "exacta,1,3,,0,,scratched\r\n",
           "O0511.QXT,E" + head + "exacta,3,1,,0,,scratched after_sale\r\n",
           "O0511.QXT,T" + head + "trio,1,2,3,1.9,,\r\n",
           "O0511.QXT,S" + head + "trifecta,1,2,3,999999.9,,at_least\r\n",
           "O0511.QXT,B" + head + "bracket_exacta,1,1,,9999.9,,at_least\r\n",
           "O0511.QXT,M" + head + "total_win,,,,123456789012345,,\r\n",
           "O0511.QXT,M" + head + "total_trifecta,,,,0,,\r\n",
       }) {
    // Searching the whole text leaves the order of the rows unchecked.
    EXPECT_NE(rows.find(row), std::string::npos) << row;
  }
  // The first schema's form is as it was.
  EXPECT_EQ(CsvHeaderRow(OddsSchema::kFirst),
            "race,file,year,month,day,place,meeting,day_of_meeting,race_number,hour,minute,name1,"
            "name2,name3,horse_count,bet,first,second,odds,odds_max\r\n");
  RaceRecord old = EveryPoolRace();
  old.w.reset();
  old.exacta.reset();
  old.trio.reset();
  old.trifecta.reset();
  old.bracketExacta.reset();
  old.m.reset();
  // The same win row as above without the third and status columns: two empty fields fewer.
  EXPECT_NE(RaceCsvRows(old, OddsSchema::kFirst).find("O0511.QXT,Z" + head + "win,1,,3,\r\n"),
            std::string::npos);
}

TEST(RaceCsv, BothSchemasGiveTheRaceBack) {
  RaceRecord race = EveryPoolRace();
  EXPECT_EQ(ReadBackOne(CsvHeaderRow(OddsSchema::kSecond) + RaceCsvRows(race, OddsSchema::kSecond)),
            race);
  // Files of no odds keep their headers, the M file's too.
  RaceRecord empty = race;
  // Clearing the records keeps the part itself, unlike reset() further down. The CSV must
  // therefore tell a file with a header and no odds from a file that isn't there.
  empty.trifecta->odds.clear();
  empty.m->totals.clear();
  EXPECT_EQ(
      ReadBackOne(CsvHeaderRow(OddsSchema::kSecond) + RaceCsvRows(empty, OddsSchema::kSecond)),
      empty);
  // A race of the Z and U files alone reads back from either schema, and
  // the first schema's CSV of LF line ends too.
  race.w.reset();
  race.exacta.reset();
  race.trio.reset();
  race.trifecta.reset();
  race.bracketExacta.reset();
  race.m.reset();
  EXPECT_EQ(ReadBackOne(CsvHeaderRow(OddsSchema::kSecond) + RaceCsvRows(race, OddsSchema::kSecond)),
            race);
  std::string first = CsvHeaderRow(OddsSchema::kFirst) + RaceCsvRows(race, OddsSchema::kFirst);
  EXPECT_EQ(ReadBackOne(first), race);
  // Each pass removes the \r of the first \r\n left, so the loop ends once no pair remains.
  for (std::size_t at = first.find("\r\n"); at != std::string::npos; at = first.find("\r\n")) {
    first.erase(at, 1);
  }
  EXPECT_EQ(ReadBackOne(first), race);
  // The first schema has no place for the other files.
  const cli_test::InputRead wide =
      cli_test::ReadInput(CsvHeaderRow(OddsSchema::kFirst) +
                          "O1.QXT,W,2024,11,24,東京,5,8,11,15,37,a,b,c,4,wide,1,2,1.5,2.5\r\n");
  // The row has 20 fields, as many as the first schema's header row, so it is the file column that
  // gets it refused and not the field count.
  EXPECT_TRUE(wide.races.empty());
  EXPECT_NE(wide.messages.find("line 2, column file (race O1.QXT): must be Z or U in CSV of "
                               "tarvex-odds/1, whose header row has no third and no status column"),
            std::string::npos)
      << wide.messages;
}

// Rows may come in any order, and an unordered pool's numbers too: the
// files get their records in their own order, as from rows in that order.
TEST(RaceCsv, RowsInAnyOrderMakeTheSameFiles) {
  // Reads the rows as one race, since all share the name O1.QXT, and joins the bytes of its files
  // in the order ForEachPart visits them. Equal strings therefore mean equal files. The rows end
  // in \n after a header row ending in \r\n, so mixed line ends have to be accepted.
  auto filesOf = [](const std::vector<std::string>& rows) {
    std::string text = CsvHeaderRow(OddsSchema::kSecond);
    for (const std::string& row : rows) text += "O1.QXT," + row + "\n";
    const RaceRecord race = ReadBackOne(text);
    std::string bytes;
    ForEachPart(race, [&bytes](oddsfile::FileKind kind, const auto& part) {
      bytes += FileBytes(kind, part);
    });
    return bytes;
  };
  const std::string t = "T,2024,11,24,東京,5,8,11,15,37,a,b,c,4,";
  const std::string w = "W,2024,11,24,東京,5,8,11,15,37,a,b,c,4,";
  const std::string m = "M,2024,11,24,東京,5,8,11,15,37,a,b,c,4,";
  const std::string inOrder =
      filesOf({t + "trio,1,2,3,3.5,,", t + "trio,1,2,4,0,,scratched", t + "trio,2,3,4,5.5,,",
               w + "wide,1,3,,1.5,2.5,", m + "total_win,,,,20,,", m + "total_trio,,,,10,,"});
  // Trio 4-3-2 must be stored as 2-3-4, 2-1-3 as 1-2-3 and 1-4-2 as 1-2-4, each keeping its own
  // odds or status, and then be sorted. Wide 3-1 becomes 1-3, and the two sales rows change
  // places.
  EXPECT_EQ(filesOf({t + "trio,4,3,2,5.5,,", t + "trio,2,1,3,3.5,,", t + "trio,1,4,2,0,,scratched",
                     w + "wide,3,1,,1.5,2.5,", m + "total_trio,,,,10,,", m + "total_win,,,,20,,"}),
            inOrder);
}

#define CSV2_HEADER                                                                            \
  "race,file,year,month,day,place,meeting,day_of_meeting,race_number,hour,minute,name1,name2," \
  "name3,horse_count,bet,first,second,third,odds,odds_max,status\n"
// A macro, so that the literal joins those next to it into one string; the argument must be a
// literal too. It ends after horse_count, which is 4, so a case goes on from the bet column and
// horse 5 is out of range.
#define CSV2_ROW(file) "O1.QXT," file ",2024,11,24,東京,5,8,11,15,37,a,b,c,4,"

struct CsvCase {
  const char* name;
  std::string rows;      // after the header row
  const char* expected;  // "line N, column C: " and the start of the message
};

// GoogleTest finds this by argument lookup and prints the case's name in place of the struct's
// bytes.
void PrintTo(const CsvCase& c, std::ostream* out) {
  *out << c.name;
}

// The race's files as import writes them, or where in the CSV text the
// first refusal is and what it says.
std::string ImportOutcome(const std::string& rows) {
  const cli_test::InputRead read = cli_test::ReadInput(CSV2_HEADER + rows);
  // A stop means the text could not be read further, so it comes before any look at the races.
  if (!read.stop.empty()) return read.stop;
  if (read.races.empty()) {
    // "tarvex-odds: input: WHERE (race O1.QXT): WHAT; nothing written for
    // this race", as the writer's refusals below.
    std::string message = read.messages;
    for (const std::string_view part : {"tarvex-odds: input: ", " (race O1.QXT)"}) {
      if (const std::size_t at = message.find(part); at != std::string::npos) {
        message.erase(at, part.size());
      }
    }
    return message;
  }
  const InputRace& input = read.races[0];
  try {
    // The bytes are thrown away; the call is made for the Refusal it may throw.
    ForEachPart(input.race,
                [](oddsfile::FileKind kind, const auto& part) { FileBytes(kind, part); });
  } catch (const Refusal& refusal) {
    // The refusal refers to a record of the race, and PlaceOf uses what the input kept to turn
    // that into a line and column of the CSV.
    return PlaceOf(input, refusal.ref()) + ": " + refusal.what();
  }
  return "written";
}

class CsvRefusals : public testing::TestWithParam<CsvCase> {};

TEST_P(CsvRefusals, NameTheLineAndColumn) {
  const std::string outcome = ImportOutcome(GetParam().rows);
  EXPECT_TRUE(outcome.starts_with(GetParam().expected)) << outcome << " / " << GetParam().expected;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CsvRefusals,
    testing::Values(
        CsvCase{"every_pool_written",
                CSV2_ROW("W") "wide,1,2,,1.5,2.5,\n" CSV2_ROW("E") "exacta,2,1,,5.5,,\n" CSV2_ROW(
                    "T") "trio,1,2,3,3.5,,\n" CSV2_ROW("S") "trifecta,3,2,1,0,,no_votes\n",
                "written"},
        CsvCase{"status_unknown", CSV2_ROW("E") "exacta,1,2,,5.5,,withdrawn\n",
                "line 2, column status: must be empty, no_votes, scratched, scratched after_sale "
                "or at_least"},
        CsvCase{"status_for_win", CSV2_ROW("Z") "win,1,,,5.5,,no_votes\n",
                "line 2, column status: must be empty for win"},
        CsvCase{"third_for_a_pair", CSV2_ROW("E") "exacta,1,2,3,5.5,,\n",
                "line 2, column third: must be empty for exacta"},
        CsvCase{"third_for_quinella", CSV2_ROW("U") "quinella,1,2,3,5.5,,\n",
                "line 2, column third: must be empty for quinella"},
        CsvCase{"no_third_for_a_triple", CSV2_ROW("T") "trio,1,2,,5.5,,\n",
                "line 2, column third: \"\" is not a whole number"},
        CsvCase{"odds_max_for_exacta", CSV2_ROW("E") "exacta,1,2,,5.5,6.5,\n",
                "line 2, column odds_max: must be empty for exacta"},
        CsvCase{"pool_in_another_file", CSV2_ROW("E") "trio,1,2,3,5.5,,\n",
                "line 2, column bet: trio odds belong in a T file"},
        CsvCase{"sales_in_another_file", CSV2_ROW("Z") "total_win,,,,100,,\n",
                "line 2, column bet: total_win belongs in an M file"},
        CsvCase{"sales_of_no_pool", CSV2_ROW("M") "total_show,,,,100,,\n",
                "line 2, column bet: must be win, place"},
        CsvCase{"sales_with_a_horse", CSV2_ROW("M") "total_win,1,,,100,,\n",
                "line 2, column first: must be empty for a pool's sales"},
        CsvCase{"sales_not_whole", CSV2_ROW("M") "total_win,,,,100.5,,\n",
                "line 2, column odds: \"100.5\" is not a whole number of yen"},
        CsvCase{"sales_below_zero",
                CSV2_ROW("M") "total_win,,,,100,,\n" CSV2_ROW("M") "total_trio,,,,-5,,\n",
                "line 3, column odds: sales of -5 yen are below 0"},
        CsvCase{"first_schema_row_in_the_second", CSV2_ROW("Z") "win,1,,5.5,\n",
                "line 2: 20 fields, where the header row has 22"},
        // The files' own rules, each at the row it comes from.
        CsvCase{"horse_outside_the_count",
                CSV2_ROW("E") "exacta,1,2,,5.5,,\n" CSV2_ROW("E") "exacta,1,5,,5.5,,\n",
                "line 3, column second: "},
        CsvCase{"unordered_pair_given_twice",
                CSV2_ROW("W") "wide,1,2,,1.5,2.5,\n" CSV2_ROW("W") "wide,3,4,,1.5,2.5,\n" CSV2_ROW(
                    "W") "wide,2,1,,1.5,2.5,\n",
                "line 4, column first: the pair 1-2 is given twice"},
        CsvCase{"ordered_triple_of_a_horse_twice", CSV2_ROW("S") "trifecta,1,2,1,5.5,,\n",
                "line 2, column third: the combination 1-2-1 names 1 twice"},
        CsvCase{"trio_of_a_horse_twice", CSV2_ROW("T") "trio,2,1,2,5.5,,\n", "line 2, column "},
        CsvCase{"beyond_the_field", CSV2_ROW("S") "trifecta,1,2,3,1000000,,\n",
                "line 2, column odds: 1000000.0 is above 999999.9"},
        CsvCase{"at_least_not_the_largest", CSV2_ROW("E") "exacta,1,2,,5.5,,at_least\n",
                "line 2, column status: status + (at or above the field's largest) needs odds of "
                "99999.9, not 5.5"},
        CsvCase{"scratched_with_odds", CSV2_ROW("W") "wide,1,2,,1.5,2.5,scratched\n",
                "line 2, column status: status - (scratched before the sale opened) needs "
                "odds_min of 0.0, not 1.5"},
        CsvCase{"wide_upside_down", CSV2_ROW("W") "wide,1,2,,2.5,1.5,\n",
                "line 2, column odds: odds_min is above odds_max"},
        CsvCase{"more_brackets_than_the_pool_holds",
                [] {
                  // The 8 x 8 = 64 pairs fill the pool exactly.
                  std::string rows;
                  for (int a = 1; a <= 8; ++a) {
                    for (int b = 1; b <= 8; ++b) {
                      rows += CSV2_ROW("B") "bracket_exacta," + std::to_string(a) + "," +
                              std::to_string(b) + ",,5.5,,\n";
                    }
                  }
                  return rows + CSV2_ROW("B") "bracket_exacta,8,9,,5.5,,\n";
                }(),
                "line 2, column bet: more than 64 bracket exacta records"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
