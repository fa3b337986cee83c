// Import refuses every race the files cannot hold exactly, naming the field;
// and input that is no JSON or CSV of races, naming the line and column.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "forms/diagnostics.h"
#include "forms/race_csv.h"
#include "forms/race_input.h"
#include "forms/race_json.h"
#include "race/race_writing.h"
#include "tests/forms/cli_test_support.h"

namespace {

using namespace odds_io;

// Eight horses, all brackets of 1 to 4, every quinella pair.
RaceRecord ValidRace() {
  // The braces fill the header in the order the CSV columns have: year, month, day, place,
  // meeting, day of meeting, race number, hour, minute, the three names and last the horse count
  // of 8. Later cases rely on these values, such as "minute":37 and "race_number":11 in the JSON.
  RaceRecord race = cli_test::RaceWithEveryPair(
      "O0511.QXT", {2024, 11, 24, "東京", 5, 8, 11, 15, 37, {"ジャパンカップ", "", ""}, 8}, 4, 20.5,
      30.5);
  // Horse k stands at index k - 1, so a path such as z.horses[2] means horse 3. Its win odds are
  // 10 + 3 = 13.0, a text the JSON test below searches for, so a change to this formula breaks
  // that test. The place range of 1.5 to 2.5 keeps its lower end below its upper.
  for (int k = 1; k <= 8; ++k) race.z->horses.push_back({k, 10.0 + k, 1.5, 2.5});
  return race;
}

// Both files of a race, or the refusal's path and message.
std::string Outcome(const RaceRecord& race) {
  // The name is checked by itself because the two file writers are given just their part, not the
  // race. The first refusal thrown ends the run, so a case that breaks the Z part is reported
  // before the U part is written.
  try {
    CheckRaceName(race.race);
    if (race.z) ZFileBytes(*race.z);
    if (race.u) UFileBytes(*race.u);
    return "written";
  } catch (const Refusal& refusal) {
    // Path and message are joined with a colon, the form in which the cases spell what they
    // expect. A race refused as a whole would have an empty path and start with the colon.
    return FieldPath(refusal.ref()) + ": " + refusal.what();
  }
}

// Each refusal case changes this race in one way, so it must be accepted unchanged. Were it
// refused, the cases would fail on a fault that is not theirs.
TEST(Refusals, TheValidRaceIsWritten) {
  EXPECT_EQ(Outcome(ValidRace()), "written");
}

struct RefusalCase {
  const char* name;
  // Edits the race in place. The test hands it a new valid race each time, so no case sees what
  // another has changed.
  std::function<void(RaceRecord&)> change;
  const char* expected;  // the start of the path and message
};

class Refused : public testing::TestWithParam<RefusalCase> {};

TEST_P(Refused, NamingTheFieldAndTheLimit) {
  RaceRecord race = ValidRace();
  GetParam().change(race);
  // Just the start is compared, so a case may leave off the tail of a long message. The second
  // call to Outcome runs on failure alone, to show the full text.
  EXPECT_TRUE(Outcome(race).starts_with(GetParam().expected)) << Outcome(race);
}

// Every ordered comparison with NaN is false, so neither a test for below zero nor one for above
// the largest value would catch it. Its case demands the message about finite numbers.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Indexes in the expected paths count from 0, while horses and brackets count from 1. The limits
// on text are in bytes of code page 932, where these Japanese characters take two each: 東京競馬 is 4
// characters but 8 bytes, over the 4 of the place, and the long race name is 15 characters and so
// 30 bytes, over 28. The case names become parts of test names, so they must be unique and hold
// just letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, Refused,
    testing::Values(
        RefusalCase{"horse_zero", [](RaceRecord& r) { r.z->horses[0].horse = 0; },
                    "z.horses[0].horse: horse number 0 is outside 1 to 18"},
        RefusalCase{"horse_nineteen", [](RaceRecord& r) { r.z->horses[2].horse = 19; },
                    "z.horses[2].horse: horse number 19 is outside 1 to 18"},
        RefusalCase{"horse_twice", [](RaceRecord& r) { r.z->horses[3].horse = 1; },
                    "z.horses[3].horse: horse 1 is given twice"},
        RefusalCase{"more_horses_than_the_count", [](RaceRecord& r) { r.z->header.horseCount = 7; },
                    "z.horses: 8 horses are more than the horse count of 7"},
        RefusalCase{"count_above", [](RaceRecord& r) { r.u->header.horseCount = 19; },
                    "u.header.horse_count: a horse count of 19 is outside 0 to 18"},
        RefusalCase{"count_below", [](RaceRecord& r) { r.z->header.horseCount = -1; },
                    "z.header.horse_count: a horse count of -1 is outside 0 to 18"},
        RefusalCase{"bracket_zero", [](RaceRecord& r) { r.z->bracketQuinella[0].first = 0; },
                    "z.bracket_quinella[0].first: a number 0 is outside 1 to 8"},
        RefusalCase{"bracket_nine", [](RaceRecord& r) { r.z->bracketQuinella[1].second = 9; },
                    "z.bracket_quinella[1].second: a number 9 is outside 1 to 8"},
        RefusalCase{"bracket_first_above_second",
                    [](RaceRecord& r) {
                      // The first number may equal the second in a bracket pair but may not be
                      // above it. Both numbers here are within 1 to 8, so the order is the one
                      // rule broken.
                      r.z->bracketQuinella[1] = {3, 2, 5.0};
                    },
                    "z.bracket_quinella[1].second: the pair 3-2 has its first number above"},
        RefusalCase{"bracket_twice",
                    [](RaceRecord& r) {
                      // A pair of one bracket with itself is allowed, and record 0 already holds
                      // 1-1. The refusal is therefore for the repeat, and it names the later
                      // record, not the earlier.
                      r.z->bracketQuinella[1] = {1, 1, 5.0};
                    },
                    "z.bracket_quinella[1].second: the pair 1-1 is given twice"},
        RefusalCase{"quinella_same_horse",
                    [](RaceRecord& r) {
                      // Unlike a bracket pair, a quinella pair needs two different horses, so 2-2
                      // is refused for its order and not as a repeat.
                      r.u->quinella[0] = {2, 2, 5.0};
                    },
                    "u.quinella[0].second: the pair 2-2 must have its first number below"},
        RefusalCase{"quinella_twice",
                    [](RaceRecord& r) {
                      // Record 0 is already 1-2. The later record is named, at its second number.
                      r.u->quinella[1] = {1, 2, 5.0};
                    },
                    "u.quinella[1].second: the pair 1-2 is given twice"},
        RefusalCase{"quinella_horse_nineteen",
                    [](RaceRecord& r) {
                      // The race has 8 horses, yet the limit in the message is 18: the numbers of
                      // this pool are held to the most the file can name, not to the header's
                      // count.
                      r.u->quinella[1] = {1, 19, 5.0};
                    },
                    "u.quinella[1].second: a number 19 is outside 1 to 18"},
        RefusalCase{"more_than_36_brackets",
                    [](RaceRecord& r) {
                      r.z->bracketQuinella.clear();
                      for (int a = 1; a <= 8; ++a) {
                        // Starting b at a takes in 1-1 up to 8-8, which gives 8 + 7 + 6 + 5 + 4 +
                        // 3 + 2 + 1 = 36 different pairs, exactly the limit.
                        for (int b = a; b <= 8; ++b) r.z->bracketQuinella.push_back({a, b, 5.0});
                      }
                      // The 37th record also repeats 1-1. The message expected is the one about
                      // the number of records, so that check has to come before the one for
                      // repeated pairs.
                      r.z->bracketQuinella.push_back({1, 1, 5.0});
                    },
                    "z.bracket_quinella: more than 36 bracket records"},
        RefusalCase{"more_quinella_than_the_reader_takes",
                    [](RaceRecord& r) {
                      // Three horses make 3 different pairs, but the limit in the message is what
                      // the viewer's reader takes, so seven records are one too many.
                      r.u->header.horseCount = 3;  // the reader takes 6 records
                      // Cuts the 28 pairs of eight horses down to their first seven.
                      r.u->quinella.resize(7);
                    },
                    "u.quinella: 7 quinella records are more than the 6 the viewer reads"},
        RefusalCase{"more_than_153_quinella",
                    [](RaceRecord& r) {
                      // Eighteen horses make 18 * 17 / 2 = 153 pairs, so 154 records are one more
                      // than there can be. The count has to be raised here, or the lower limit of
                      // eight horses would be reported.
                      r.u->header.horseCount = 18;
                      // The records added after the first 28 are all 1-2. These repeats do not
                      // show in the message, since the number of records is checked first.
                      r.u->quinella.resize(154, {1, 2, 5.0});
                    },
                    "u.quinella: 154 quinella records are more than the 153"},
        RefusalCase{"negative_odds", [](RaceRecord& r) { r.z->horses[0].win = -1.5; },
                    "z.horses[0].win: odds must not be negative"},
        RefusalCase{"not_a_number", [](RaceRecord& r) { r.u->quinella[4].odds = kNaN; },
                    "u.quinella[4].odds: odds must be a finite number"},
        RefusalCase{"infinite", [](RaceRecord& r) { r.z->horses[0].placeMax = kInfinity; },
                    "z.horses[0].place_max: odds must be a finite number"},
        RefusalCase{"win_too_large", [](RaceRecord& r) { r.z->horses[0].win = 10000.0; },
                    "z.horses[0].win: 10000.0 is above 9999.9, the most its 6 columns hold"},
        RefusalCase{"place_too_large", [](RaceRecord& r) { r.z->horses[0].placeMax = 1000.0; },
                    "z.horses[0].place_max: 1000.0 is above 999.9, the most its 5 columns hold"},
        RefusalCase{"quinella_too_large", [](RaceRecord& r) { r.u->quinella[0].odds = 100000.0; },
                    "u.quinella[0].odds: 100000.0 is above 99999.9"},
        RefusalCase{"two_decimals", [](RaceRecord& r) { r.z->horses[0].win = 105.55; },
                    "z.horses[0].win: odds have one decimal in the file: the viewer would read"},
        RefusalCase{"place_upside_down",
                    [](RaceRecord& r) {
                      // The members are horse, win, place_min and place_max, so the range runs
                      // from 3.0 down to 2.0. The horse stays 1, which keeps the rule against
                      // repeated horses out of the case.
                      r.z->horses[0] = {1, 5.0, 3.0, 2.0};
                    },
                    "z.horses[0].place_min: place_min is above place_max"},
        RefusalCase{"name_too_long",
                    [](RaceRecord& r) { r.z->header.name[0] = "ジャパンカップ（国際招待競走）"; },
                    "z.header.name[0]: is 30 bytes in code page 932, more than its 28"},
        RefusalCase{"place_too_long", [](RaceRecord& r) { r.u->header.place = "東京競馬"; },
                    "u.header.place: is 8 bytes in code page 932, more than its 4"},
        RefusalCase{"character_not_in_code_page",
                    [](RaceRecord& r) { r.z->header.name[2] = "Café"; },
                    "z.header.name[2]: holds U+00E9 'é', which code page 932 does not have"},
        RefusalCase{"year_too_wide", [](RaceRecord& r) { r.z->header.year = 12024; },
                    "z.header.year: 12024 does not fit its 4 columns"},
        RefusalCase{"minute_too_wide", [](RaceRecord& r) { r.u->header.minute = 100; },
                    "u.header.minute: 100 does not fit its 2 columns"},
        RefusalCase{"race_name_empty", [](RaceRecord& r) { r.race.clear(); },
                    "race: the race's name is empty"},
        RefusalCase{"race_name_a_path", [](RaceRecord& r) { r.race = "../O1.QXT"; },
                    "race: the race's name holds a slash"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Refusals, ZeroOddsAreNoOddsAndWritten) {
  RaceRecord race = ValidRace();
  // Zero passes the rules that refuse other values: it is not negative, it has no second decimal,
  // and a range of 0.0 to 0.0 is not upside down.
  race.z->horses[0] = {1, 0.0, 0.0, 0.0};
  race.u->quinella[0].odds = 0.0;
  EXPECT_EQ(Outcome(race), "written");
}

// Input that cannot be read on stops the reading at its place; a race that
// breaks the form is refused alone, named by its place and name.
enum class Fault { kStops, kRefusesTheRace };

struct SyntaxCase {
  const char* name;
  // A string and not a literal, because the deeply nested inputs are put together at run time.
  std::string text;
  // The place as the message gives it. A CSV place may name a column by its header and add the
  // race, and some faults have a line but no column.
  const char* where;
  const char* what;  // the start of the message
  // Cases that stop the reading leave this off. The CSV cases whose rows can be split but do not
  // make a race pass kRefuses as their last member.
  Fault fault = Fault::kStops;
};

// GoogleTest finds this function through the type of its argument and shows the case's name in its
// output, in place of the raw bytes of the struct.
void PrintTo(const SyntaxCase& c, std::ostream* out) {
  *out << c.name;
}

class BadInput : public testing::TestWithParam<SyntaxCase> {};

TEST_P(BadInput, NamesTheLineAndColumn) {
  const SyntaxCase& c = GetParam();
  const cli_test::InputRead read = cli_test::ReadInput(c.text);
  EXPECT_TRUE(read.races.empty());
  const std::string expected = std::string(c.where) + ": " + c.what;
  // For a stop, the messages are left unchecked: an earlier line may have been refused as no race
  // before the reading came to the bad one.
  if (c.fault == Fault::kStops) {
    EXPECT_TRUE(read.stop.starts_with(expected)) << read.stop;
  } else {
    // An empty stop shows that the reading went on to the end of the input. The race's fault is
    // then in the messages, whose start and end are both checked, so that no second refusal can
    // follow unseen with another ending.
    EXPECT_EQ(read.stop, "");
    EXPECT_TRUE(read.messages.starts_with("tarvex-odds: input: " + expected)) << read.messages;
    EXPECT_TRUE(read.messages.ends_with("; nothing written for this race\n")) << read.messages;
  }
}

// Macros, so that the compiler joins them with the literals beside them into one text. The header
// has 20 columns, the number the message about too few fields quotes.
#define CSV_HEADER                                                                             \
  "race,file,year,month,day,place,meeting,day_of_meeting,race_number,hour,minute,name1,name2," \
  "name3,horse_count,bet,first,second,odds,odds_max\n"
// Fills the first 15 columns, race to horse_count, and ends in a comma; a case adds bet, first,
// second, odds and odds_max. Columns given as numbers count bytes of UTF-8, not characters: this
// start is 48 bytes long, as 東京 takes 6, so the stray quote in win,1,,3"5 is the 9th byte after it
// and stands at column 57.
#define CSV_ROW_START "O1.QXT,Z,2024,11,24,東京,5,8,11,15,37,a,b,c,8,"

constexpr Fault kRefuses = Fault::kRefusesTheRace;

// Repeats the opening text. With "[" the 65th level opens at column 65, the first beyond the 64
// allowed. With {"a": each level is 5 bytes wide, so the 65th opens at 64 * 5 + 1 = column 321.
std::string Nested(std::string_view open, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += open;
  return text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadInput,
    testing::Values(
        SyntaxCase{"json_cut", "{\"format\": \"tarvex-odds/1\",\n \"race\": ", "line 2, column 10",
                   "malformed JSON"},
        SyntaxCase{"json_array_bad_value", "[\n{\"race\": tru}\n]", "line 2, column 13",
                   "malformed JSON"},
        SyntaxCase{"json_after_a_byte_order_mark", "\xEF\xBB\xBF[tru", "line 1, column 5",
                   "malformed JSON"},
        SyntaxCase{"json_lines_bad_second_line", "{\"a\": 1}\n{\"a\": 1,}\n", "line 2, column 9",
                   "malformed JSON"},
        SyntaxCase{"json_line_cut_though_the_next_would_close_it", "{\"a\": 1}\n{\"a\":\n1}\n",
                   "line 2, column 6",
                   "malformed JSON: syntax error while parsing value - unexpected end of input"},
        SyntaxCase{"json_two_races_on_a_line", "{\"a\": 1} {\"a\": 2}\n", "line 1, column 10",
                   "malformed JSON: more after the race on its line"},
        SyntaxCase{"json_more_after_an_object_of_lines", "{\n\"a\": 1}\n{\"a\": 2}\n",
                   "line 3, column 1", "malformed JSON: more after the race, which is on more"},
        SyntaxCase{"json_number_beyond_a_double", "{\"a\": 1}\n{\"a\": 9e999}\n",
                   "line 2, column 7", "JSON that cannot be read: number overflow parsing '9e999'"},
        SyntaxCase{"json_nested_too_deep", Nested("[", 200000) + Nested("]", 200000),
                   "line 1, column 65", "JSON nested more than 64 deep"},
        SyntaxCase{"json_line_nested_too_deep", "{\"a\": 1}\n" + Nested("{\"a\":", 100),
                   "line 2, column 321", "JSON nested more than 64 deep"},
        SyntaxCase{"neither", "race;file\n", "line 1, column 1", "neither JSON"},
        SyntaxCase{"empty", "  \n", "line 1", "holds no races"},
        SyntaxCase{"csv_open_quote", CSV_HEADER CSV_ROW_START "win,1,,\"3.5,\n", "line 2",
                   "malformed CSV"},
        SyntaxCase{"csv_quote_inside_field", CSV_HEADER CSV_ROW_START "win,1,,3\"5,\n",
                   "line 2, column 57", "malformed CSV"},
        SyntaxCase{"csv_too_few_fields", CSV_HEADER "O1.QXT,Z,2024\n", "line 2 (race O1.QXT)",
                   "3 fields, where the header row has 20", kRefuses},
        SyntaxCase{"csv_not_a_number", CSV_HEADER CSV_ROW_START "win,1,,3.5x,\n",
                   "line 2, column odds (race O1.QXT)", "\"3.5x\" is not a number", kRefuses},
        SyntaxCase{"csv_not_a_whole_number", CSV_HEADER CSV_ROW_START "win,1.5,,3.5,\n",
                   "line 2, column first (race O1.QXT)", "\"1.5\" is not a whole number", kRefuses},
        SyntaxCase{
            "csv_unknown_bet", CSV_HEADER CSV_ROW_START "show,1,,3.5,\n",
            "line 2, column bet (race O1.QXT)",
            "must be win, place, bracket_quinella, quinella, wide, exacta, trio, trifecta or "
            "bracket_exacta",
            kRefuses},
        SyntaxCase{"csv_quinella_in_z", CSV_HEADER CSV_ROW_START "quinella,1,2,3.5,\n",
                   "line 2, column bet (race O1.QXT)", "quinella odds belong in a U file",
                   kRefuses},
        SyntaxCase{"csv_file_of_no_kind",
                   CSV_HEADER "O1.QXT,X,2024,11,24,東京,5,8,11,15,37,a,b,c,8,win,1,,3.5,\n",
                   "line 2, column file (race O1.QXT)", "must be Z or U", kRefuses},
        // The type letters of the files are upper case there, as export writes them.
        SyntaxCase{"csv_file_in_lower_case",
                   CSV_HEADER "O1.QXT,z,2024,11,24,東京,5,8,11,15,37,a,b,c,8,win,1,,3.5,\n",
                   "line 2, column file (race O1.QXT)", "must be Z or U", kRefuses},
        SyntaxCase{"csv_win_with_second", CSV_HEADER CSV_ROW_START "win,1,2,3.5,\n",
                   "line 2, column second (race O1.QXT)", "must be empty for win", kRefuses},
        SyntaxCase{"csv_win_twice",
                   CSV_HEADER CSV_ROW_START "win,1,,3.5,\n" CSV_ROW_START "win,1,,4.5,\n",
                   "line 3, column first (race O1.QXT)",
                   "the win odds of horse 1 are given twice (first on line 2)", kRefuses},
        SyntaxCase{
            "csv_headers_differ",
            CSV_HEADER CSV_ROW_START "win,1,,3.5,\n"
                                     "O1.QXT,Z,2024,11,25,東京,5,8,11,15,37,a,b,c,8,win,2,,3.5,\n",
            "line 3, column file (race O1.QXT)", "the header columns differ from line 2", kRefuses},
        // Each file's rows are held to the header of its own first row.
        SyntaxCase{"csv_u_headers_differ",
                   CSV_HEADER CSV_ROW_START
                   "win,1,,3.5,\n" CSV_ROW_START "place,1,,1.2,1.5\n"
                   "O1.QXT,U,2024,11,24,東京,5,8,11,15,37,a,b,c,8,quinella,1,2,3.5,\n"
                   "O1.QXT,U,2024,11,24,東京,5,8,11,15,38,a,b,c,8,quinella,1,3,3.5,\n",
                   "line 5, column file (race O1.QXT)", "the header columns differ from line 4",
                   kRefuses},
        SyntaxCase{"csv_win_without_place",
                   CSV_HEADER CSV_ROW_START "win,1,,3.5,\n" CSV_ROW_START
                                            "place,1,,1.2,1.5\n" CSV_ROW_START "win,2,,4.5,\n",
                   "line 4, column bet (race O1.QXT)",
                   "horse 2 has a win row and no place row; a horse needs both", kRefuses},
        SyntaxCase{"csv_place_without_win", CSV_HEADER CSV_ROW_START "place,3,,1.2,1.5\n",
                   "line 2, column bet (race O1.QXT)",
                   "horse 3 has a place row and no win row; a horse needs both", kRefuses}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Refusals, JsonThatIsNoRaceNamesTheMember) {
  // The text is written by the exporter and then damaged in one spot, so everything around the
  // damage is known to be good.
  const std::string valid = RaceJsonLine(ValidRace());
  struct Case {
    std::string from, to, expected;
  };
  // The first match in the text is replaced, and the Z part comes before the U part, so changing
  // "minute":37 is reported under z.header. Two kinds of bad number are told apart: 1e99 is
  // written with an exponent and counts as not whole, while 99999999999 is whole but beyond a
  // 32-bit int.
  const std::vector<Case> cases = {
      {"\"format\":\"tarvex-odds/2\"", "\"format\":\"tarvex-odds/3\"",
       "format: must be \"tarvex-odds/1\" or \"tarvex-odds/2\""},
      {"\"horse\":3", "\"horse\":3.5", "z.horses[2].horse: must be a whole number"},
      {"\"horse\":3", "\"hrose\":3", "z.horses[2].hrose: is not a member of the schema"},
      {"\"win\":13.0", "\"win\":\"13\"", "z.horses[2].win: must be a number"},
      {"\"minute\":37", "\"minute\":1e99", "z.header.minute: must be a whole number"},
      {"\"race_number\":11", "\"race_number\":99999999999",
       "z.header.race_number: is far too large"},
      {"\"place\":\"東京\"", "\"place\":1", "z.header.place: must be a string"},
  };
  for (const Case& c : cases) {
    std::string text = valid;
    const std::size_t at = text.find(c.from);
    // If the exporter's spelling changes, the text to damage is no longer found. This stops the
    // test with that text, where replace would throw for a position beyond the end.
    ASSERT_NE(at, std::string::npos) << c.from;
    text.replace(at, c.from.size(), c.to);
    try {
      // The damaged text is still well-formed JSON, so the refusal has to come from RaceFromJson.
      // Reaching the next statement means the damage was accepted.
      RaceFromJson(Json::parse(text));
      ADD_FAILURE() << c.to << " was taken";
    } catch (const Refusal& refusal) {
      // The whole message is compared here, not just its start, so any change of wording has to be
      // made in the cases too.
      EXPECT_EQ(FieldPath(refusal.ref()) + ": " + refusal.what(), c.expected);
    }
  }
  try {
    // Under schema 1 the message offers z and u alone; a race of schema 2 without odds gets a
    // longer list, checked in a later test.
    RaceFromJson(Json::parse(R"({"format":"tarvex-odds/1","race":"O1.QXT"})"));
    ADD_FAILURE() << "a race of no files was taken";
  } catch (const Refusal& refusal) {
    EXPECT_STREQ(refusal.what(), "a race needs \"z\", \"u\" or both");
  }
}

// A value the writer refuses in CSV is named by its line and column.
TEST(Refusals, CsvRefusalsNameTheLineAndColumn) {
  const std::string text =
      CSV_HEADER CSV_ROW_START "win,1,,3.5,\n" CSV_ROW_START "win,2,,10000,\n" CSV_ROW_START
                               "place,2,,1.5,1.2\n" CSV_ROW_START "place,1,,1.5,1.6\n";
  const cli_test::InputRead read = cli_test::ReadInput(text);
  // Reading checks the form of the rows and leaves the limits of the values to the writer, so this
  // race is read although it cannot be written.
  ASSERT_EQ(read.races.size(), 1u) << read.messages << read.stop;
  const InputRace& input = read.races[0];
  RaceRecord race = input.race;
  // The place is looked up in the input as it was read, while the race written may be a changed
  // copy. That works because the refusal refers to a record by its position, which the change
  // leaves as it is.
  auto placeOfRefusal = [&input](const RaceRecord& r) {
    try {
      ZFileBytes(*r.z);
    } catch (const Refusal& refusal) {
      return PlaceOf(input, refusal.ref()) + ": " + refusal.what();
    }
    return std::string("written");
  };
  EXPECT_TRUE(placeOfRefusal(race).starts_with("line 3, column odds: 10000.0 is above 9999.9"));
  // With the win odds put right, the writer gets as far as the place range. Its lower end came
  // from the odds column and its upper from odds_max, so the column named is odds.
  race.z->horses[1].win = 5.0;
  EXPECT_EQ(placeOfRefusal(race), "line 4, column odds: place_min is above place_max");
}

// A header value the writer refuses is named at the first row of its file.
TEST(Refusals, CsvHeaderRefusalsNameTheFirstRowOfTheirFile) {
  const std::string text =
      CSV_HEADER CSV_ROW_START "win,1,,3.5,\n" CSV_ROW_START
                               "place,1,,1.2,1.5\n"
                               "O1.QXT,U,2024,11,24,東京,5,8,11,15,37,a,b,c,8,quinella,1,2,3.5,\n";
  const cli_test::InputRead read = cli_test::ReadInput(text);
  ASSERT_EQ(read.races.size(), 1u) << read.messages << read.stop;
  const InputRace& input = read.races[0];
  auto placeOfRefusal = [&input](const std::function<void(RaceRecord&)>& change) {
    // Works on a copy, so the change made for the Z header is gone when the U header is tried.
    RaceRecord race = input.race;
    change(race);
    try {
      // Both files are written in turn. A fault in the U header is reached because the Z part is
      // still good.
      ZFileBytes(*race.z);
      UFileBytes(*race.u);
    } catch (const Refusal& refusal) {
      return PlaceOf(input, refusal.ref()) + ": " + refusal.what();
    }
    return std::string("written");
  };
  EXPECT_TRUE(placeOfRefusal([](RaceRecord& r) {
                r.z->header.minute = 100;
              }).starts_with("line 2, column minute: "));
  EXPECT_TRUE(placeOfRefusal([](RaceRecord& r) {
                r.u->header.minute = 100;
              }).starts_with("line 4, column minute: "));
}

}  // namespace

namespace {

// The pools beyond the Z and U files, as a JSON line after a good race:
// each rule of their files refused at the record and member the JSON gives,
// after the quick reading took the line.
struct PoolRefusalCase {
  const char* name;
  std::function<void(RaceRecord&)> change;
  const char* expected;  // the place and the message
};

std::string PoolOutcome(const PoolRefusalCase& c) {
  RaceRecord race = cli_test::EveryPoolRace(5);
  c.change(race);
  const cli_test::InputRead read =
      cli_test::ReadInput(RaceJsonLine(cli_test::EveryPoolRace(5)) + "\n" + RaceJsonLine(race));
  // Both lines must be read, since these faults are for the writer to find. If one is not, the
  // reader's own words are returned, and the failed comparison shows them.
  if (read.races.size() != 2) return "not read: " + read.messages + read.stop;
  const InputRace& input = read.races[1];
  try {
    // The bytes are thrown away: what counts is whether writing a part throws. Each part is
    // written as its own kind of file, and the first refusal ends the walk.
    ForEachPart(input.race,
                [](oddsfile::FileKind kind, const auto& part) { FileBytes(kind, part); });
  } catch (const Refusal& refusal) {
    return PlaceOf(input, refusal.ref()) + ": " + refusal.what();
  }
  return "written";
}

TEST(Refusals, TheNewPoolsAreRefusedWhereTheJsonGivesThem) {
  using oddsfile::OddsStatus;
  // The first two cases must be written, which shows that the race is good before the others break
  // it. Limits follow the horse count: five horses give 5 * 4 = 20 exacta records, while a count
  // of 4 allows 4 * 3 = 12.
  const std::vector<PoolRefusalCase> cases = {
      {"nothing changed", [](RaceRecord&) {}, "written"},
      {"records and numbers in any order",
       [](RaceRecord& r) {
         // Numbers are swapped just in wide and trio, where their order has no meaning. The
         // trifecta has its records reversed but not its numbers, since 1-2-3 and 3-2-1 are
         // different bets there.
         std::swap(r.w->wide[0].first, r.w->wide[0].second);
         std::reverse(r.trio->odds.begin(), r.trio->odds.end());
         std::swap(r.trio->odds[2].first, r.trio->odds[2].third);
         std::reverse(r.trifecta->odds.begin(), r.trifecta->odds.end());
       },
       "written"},
      {"a horse beyond the count", [](RaceRecord& r) { r.w->wide[3].first = 6; },
       "line 2: wide.odds[3].first: a number 6 is outside 1 to 5, the horse count"},
      {"a trio horse beyond the count, given first",
       [](RaceRecord& r) {
         // The 6 is the highest number but is given first, so the path must name first, where the
         // input has it, and not the place it would take once sorted.
         r.trio->odds[4] = {6, 1, 2, 5.0, OddsStatus::Given};
       },
       "line 2: trio.odds[4].first: a number 6 is outside 1 to 5, the horse count"},
      {"a bracket beyond eight", [](RaceRecord& r) { r.bracketExacta->odds[1].second = 9; },
       "line 2: bracket_exacta.odds[1].second: a number 9 is outside 1 to 8"},
      {"an unordered pair given twice, in the other order",
       [](RaceRecord& r) {
         // Given as 2-1, the pair is the same as the 1-2 of an earlier record. The message writes
         // it in rising order, while the path names first, where the 2 stands in this record.
         r.w->wide[5] = {2, 1, 3.0, 4.0, OddsStatus::Given};
       },
       "line 2: wide.odds[5].first: the pair 1-2 is given twice"},
      {"an ordered triple given twice",
       [](RaceRecord& r) { r.trifecta->odds[7] = r.trifecta->odds[2]; },
       "line 2: trifecta.odds[7].third: the combination 1-2-5 is given twice"},
      {"an exacta of one horse",
       [](RaceRecord& r) { r.exacta->odds[0].second = r.exacta->odds[0].first; },
       "line 2: exacta.odds[0].second: the pair 1-1 names 1 twice"},
      {"more records than the pool holds", [](RaceRecord& r) { r.exacta->header.horseCount = 4; },
       "line 2: exacta.odds: 20 exacta records are more than the 12 combinations of a horse "
       "count of 4"},
      {"odds beyond the field's largest",
       [](RaceRecord& r) {
         // The members are first, second, third, odds and status; a pair has no third number and
         // holds 0 there.
         r.exacta->odds[0] = {1, 2, 0, 100000.0, OddsStatus::Given};
       },
       "line 2: exacta.odds[0].odds: 100000.0 is above 99999.9, the field's largest: odds at or "
       "above it are written as it, with status +"},
      {"at least without the largest value",
       [](RaceRecord& r) { r.trio->odds[1].status = OddsStatus::AtLeast; },
       "line 2: trio.odds[1].status: status + (at or above the field's largest) needs odds of "
       "99999.9, not 99999.8"},
      {"no money with odds", [](RaceRecord& r) { r.w->wide[0].status = OddsStatus::NoVotes; },
       "line 2: wide.odds[0].status: status 0 (no money yet) needs odds_min of 0.0, not 9999.8"},
      {"a wide range upside down",
       [](RaceRecord& r) { std::swap(r.w->wide[1].low, r.w->wide[1].high); },
       "line 2: wide.odds[1].odds_min: odds_min is above odds_max"},
      {"two decimals", [](RaceRecord& r) { r.trifecta->odds[0].odds = 12.25; },
       "line 2: trifecta.odds[0].odds: odds have one decimal in the file"},
      {"sales below zero", [](RaceRecord& r) { r.m->totals[3].yen = -1; },
       "line 2: totals.quinella: sales of -1 yen are below 0"},
      {"sales too wide", [](RaceRecord& r) { r.m->totals[0].yen = 1000000000000000; },
       "line 2: totals.win: 1000000000000000 does not fit its 15 columns"},
      {"a header text too long", [](RaceRecord& r) { r.trio->header.place = "東京競馬"; },
       "line 2: trio.header.place: is 8 bytes in code page 932, more than its 4"},
  };
  for (const PoolRefusalCase& c : cases) {
    const std::string outcome = PoolOutcome(c);
    EXPECT_TRUE(outcome.starts_with(c.expected)) << c.name << ": " << outcome;
  }
}

// What the schema of the new pools does not have, named by its member.
TEST(Refusals, JsonOfTheNewPoolsThatIsNoRaceNamesTheMember) {
  RaceRecord race;
  race.race = "O1.QXT";
  const RaceHeader h{2024, 11, 24, "東京", 5, 8, 11, 15, 37, {"a", "b", "c"}, 3};
  // The writer would refuse odds beside the status for no money, but this race goes to JSON alone.
  // The odds have to be there, as one case below cuts out "odds_min":1.5.
  race.w = WPart{h, {{1, 2, 1.5, 2.5, oddsfile::OddsStatus::NoVotes}}};
  race.exacta = PoolPart{h, {{2, 1, 0, 4.5, oddsfile::OddsStatus::Given}}};
  // The sales are filled in so that their member names and amounts can be damaged too. They do not
  // make a race without the odds parts beside them.
  race.m = MPart{h, {{oddsfile::Pool::Win, 5000}}};
  const std::string valid = RaceJsonLine(race);
  struct Case {
    std::string from, to, expected;
  };
  // Some cases slip in a further member by replacing a value with that value and more text.
  // "odds":4.5 matches the exacta record alone, as wide has odds_min and odds_max. The amount
  // 9223372036854775808 is 2 to the 63rd, one more than a signed 64-bit number holds. "no_votes "
  // with a space at its end shows that a status must match exactly.
  const std::vector<Case> cases = {
      {R"("no_votes")", R"("none")",
       R"(wide.odds[0].status: must be "no_votes", "scratched" or "at_least")"},
      {R"("no_votes")", R"("no_votes ")",
       R"(wide.odds[0].status: must be "no_votes", "scratched" or "at_least")"},
      {R"("no_votes")", R"("no_votes","scratched":"after_sale")",
       R"(wide.odds[0].scratched: is given only with "status": "scratched")"},
      {R"("no_votes")", R"("scratched","scratched":"soon")",
       R"(wide.odds[0].scratched: must be "before_sale" or "after_sale")"},
      {R"("odds":4.5)", R"("odds":4.5,"scratched":"after_sale")",
       R"(exacta.odds[0].scratched: is given only with "status": "scratched")"},
      {R"("odds":4.5)", R"("odds":4.5,"third":3)",
       "exacta.odds[0].third: is not a member of the schema"},
      {R"("odds":4.5)", R"("odds_min":4.5)", "exacta.odds[0].odds_min: is not a member"},
      {R"("odds_min":1.5,)", "", "wide.odds[0].odds_min: is missing"},
      {R"("win":5000)", R"("show":5000)", "totals.show: is no pool: the pools are win, place, "},
      {R"("win":5000)", R"("win":5000.5)", "totals.win: must be a whole number of yen"},
      {R"("win":5000)", R"("win":9223372036854775808)", "totals.win: is far too large"},
      {R"("tarvex-odds/2")", R"("tarvex-odds/1")",
       "wide: is a member of schema tarvex-odds/2, not of tarvex-odds/1"},
      {R"(,"wide":)", R"(,"show":1,"wide":)", "show: is not a member of the schema"},
  };
  for (const Case& c : cases) {
    std::string text = valid;
    const std::size_t at = text.find(c.from);
    ASSERT_NE(at, std::string::npos) << c.from;
    text.replace(at, c.from.size(), c.to);
    try {
      RaceFromJson(Json::parse(text));
      ADD_FAILURE() << c.to << " was taken";
    } catch (const Refusal& refusal) {
      const std::string said = FieldPath(refusal.ref()) + ": " + refusal.what();
      // Compares the start only, as the message for an unknown pool goes on to list the pools.
      EXPECT_TRUE(said.starts_with(c.expected)) << said;
    }
  }
  for (const auto& [text, expected] : std::vector<std::pair<std::string, std::string>>{
           // Sales are no odds file: their file takes another's header.
           {R"({"format":"tarvex-odds/2","race":"O1.QXT","totals":{"win":5}})",
            R"(: a race needs one or more of "z", "u", "wide", "exacta", "trio", "trifecta" and )"
            R"("bracket_exacta")"},
           {R"({"format":"tarvex-odds/2","race":"O1.QXT"})",
            R"(: a race needs one or more of "z", "u", "wide", "exacta", "trio", "trifecta" and )"
            R"("bracket_exacta")"},
       }) {
    try {
      RaceFromJson(Json::parse(text));
      ADD_FAILURE() << text << " was taken";
    } catch (const Refusal& refusal) {
      // The fault lies in the race as a whole, so the path is empty and the expected text begins
      // with the colon.
      EXPECT_EQ(FieldPath(refusal.ref()) + ": " + refusal.what(), expected);
    }
  }
}

}  // namespace
