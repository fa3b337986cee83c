// Import's reading of its input a race at a time: each race is handed on
// before the next is read, a fault stops the reading with every race before
// it handed on, and places stay right however far into the input they are.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "forms/race_csv.h"
#include "forms/race_input.h"
#include "forms/race_json.h"
#include "tests/forms/cli_test_support.h"

namespace {

using cli_test::InputRead;
using cli_test::ReadInput;
using namespace odds_io;

RaceRecord Race(int number) {
  RaceRecord race;
  race.race = "O" + std::to_string(number) + ".QXT";
  const RaceHeader h{2024, 11, 24, "東京", 5, 8, number, 15, 37, {"a", "b", "c"}, 3};
  race.z = ZPart{h, {{1, 3.5, 1.2, 1.5}, {2, 4.5, 1.3, 1.9}, {3, 12.0, 2.0, 3.1}}, {{1, 2, 8.5}}};
  race.u = UPart{h, {{1, 2, 6.5}, {1, 3, 20.0}, {2, 3, 31.5}}};
  return race;
}

std::vector<std::string> Names(const InputRead& read) {
  std::vector<std::string> names;
  for (const InputRace& input : read.races) names.push_back(input.race.race);
  return names;
}

// Three races in each form, then a fault: the three are handed on, in order,
// with their places; the fault names its own.
TEST(InputRaces, AFaultStopsTheReadingAfterTheRacesBeforeIt) {
  const std::string one = RaceJsonLine(Race(1));
  const std::string two = RaceJsonLine(Race(2));
  const std::string three = RaceJsonLine(Race(3));
  struct Case {
    std::string text;
    std::vector<std::string> wheres;
    std::string stop;
  };
  const std::vector<Case> cases = {
      {"[" + one + ",\n" + two + ",\n" + three + ",\n{\"race\": tru}]",
       {"[0]", "[1]", "[2]"},
       "line 4, column 13: malformed JSON"},
      {one + "\n" + two + "\n\n" + three + "\n{\"race\" 1}\n",
       {"line 1", "line 2", "line 4"},
       "line 5, column 9: malformed JSON"},
      {CsvHeaderRow() + RaceCsvRows(Race(1)) + RaceCsvRows(Race(2)) + RaceCsvRows(Race(3)) +
           "O4.QXT,Z,\"2024\n",
       {"line 2", "line 12", "line 22"},
       "line 32: malformed CSV: a quoted field is not closed"},
  };
  for (const Case& c : cases) {
    const InputRead read = ReadInput(c.text);
    EXPECT_EQ(Names(read), (std::vector<std::string>{"O1.QXT", "O2.QXT", "O3.QXT"})) << c.text;
    std::vector<std::string> wheres;
    for (const InputRace& input : read.races) wheres.push_back(input.where);
    EXPECT_EQ(wheres, c.wheres);
    for (std::size_t i = 0; i < read.races.size(); ++i) {
      EXPECT_EQ(read.races[i].race, Race(static_cast<int>(i) + 1)) << c.wheres[i];
    }
    EXPECT_TRUE(read.stop.starts_with(c.stop)) << read.stop;
    EXPECT_EQ(read.messages, "");
  }
}

// A race refused for its form is passed over; those after it are read.
TEST(InputRaces, ARefusedRaceIsPassedOver) {
  std::string bad = RaceJsonLine(Race(2));
  bad.replace(bad.find("\"win\":4.5"), 9, "\"win\":\"4.5\"");
  const InputRead lines =
      ReadInput(RaceJsonLine(Race(1)) + "\n" + bad + "\n" + RaceJsonLine(Race(3)) + "\n");
  EXPECT_EQ(Names(lines), (std::vector<std::string>{"O1.QXT", "O3.QXT"}));
  EXPECT_EQ(lines.messages,
            "tarvex-odds: input: line 2: z.horses[1].win (race O2.QXT): must be a number; "
            "nothing written for this race\n");
  EXPECT_EQ(lines.stop, "");

  std::string csv =
      CsvHeaderRow() + RaceCsvRows(Race(1)) + RaceCsvRows(Race(2)) + RaceCsvRows(Race(3));
  const std::string from = "O2.QXT,Z,2024,11,24,東京,5,8,2,15,37,a,b,c,3,win,2,,4.5";
  ASSERT_NE(csv.find(from), std::string::npos);
  csv.replace(csv.find(from), from.size(),
              "O2.QXT,Z,2024,11,24,東京,5,8,2,15,37,a,b,c,3,win,2,,4.x");
  const InputRead rows = ReadInput(csv);
  EXPECT_EQ(Names(rows), (std::vector<std::string>{"O1.QXT", "O3.QXT"}));
  EXPECT_EQ(rows.messages,
            "tarvex-odds: input: line 13, column odds (race O2.QXT): \"4.x\" is not a number; "
            "nothing written for this race\n");
}

// When the taker wants no more, nothing after is read, not even a fault.
TEST(InputRaces, TheTakerCanStopTheReading) {
  const std::string one = RaceJsonLine(Race(1));
  const std::string two = RaceJsonLine(Race(2));
  for (const std::string& text :
       {"[" + one + "," + two + ", tru]", one + "\n" + two + "\n{tru\n",
        CsvHeaderRow() + RaceCsvRows(Race(1)) + RaceCsvRows(Race(2)) + "\"\n"}) {
    const InputRead read = ReadInput(text, 1);
    EXPECT_EQ(Names(read), std::vector<std::string>{"O1.QXT"}) << text;
    EXPECT_EQ(read.stop, "") << text;
  }
}

// A member given twice refuses the race, naming the member, wherever it is;
// the same names in other objects are no repeat.
TEST(InputRaces, AMemberGivenTwiceRefusesTheRace) {
  const std::string valid = RaceJsonLine(Race(1));
  struct Case {
    std::string from, to, path;
  };
  const std::vector<Case> cases = {
      {"\"format\":\"tarvex-odds/2\"", "\"format\":\"tarvex-odds/2\",\"format\":\"tarvex-odds/2\"",
       "format"},
      {"\"race_number\":1,", "\"race_number\":3,\"race_number\":4,", "z.header.race_number"},
      {"\"win\":4.5", "\"win\":4.5,\"win\":4.5", "z.horses[1].win"},
      {"\"quinella\":[{\"first\":1", "\"quinella\":[{\"first\":1,\"first\":1",
       "u.quinella[0].first"},
      {"\"name\":[\"a\",\"b\"", "\"name\":[\"a\",{\"x\":1,\"x\":2}", "z.header.name[1].x"},
      {"\"u\":{", "\"u\":{\"header\":{},", "u.header"},
  };
  for (const Case& c : cases) {
    std::string text = valid;
    ASSERT_NE(text.find(c.from), std::string::npos) << c.from;
    text.replace(text.find(c.from), c.from.size(), c.to);
    for (const bool inArray : {false, true}) {
      const InputRead read = ReadInput(inArray ? "[" + text + "]" : text);
      EXPECT_TRUE(read.races.empty()) << c.to;
      EXPECT_EQ(read.messages, "tarvex-odds: input: " + std::string(inArray ? "[0]: " : "") +
                                   c.path +
                                   " (race O1.QXT): is given twice; nothing written "
                                   "for this race\n");
    }
  }
}

// Nesting up to the limit is read (and refused by the schema); one level
// more stops the reading where it begins.
TEST(InputRaces, NestingIsReadUpToTheLimit) {
  auto nested = [](int levels) {
    // The race object is the first level.
    const std::string inner(static_cast<std::size_t>(levels - 1), '[');
    return "{\"extra\":" + inner + std::string(static_cast<std::size_t>(levels - 1), ']') + "}";
  };
  const InputRead deepest = ReadInput(nested(kDeepestJson));
  EXPECT_EQ(deepest.stop, "");
  EXPECT_NE(deepest.messages.find("extra: is not a member of the schema"), std::string::npos);
  const InputRead deeper = ReadInput(nested(kDeepestJson + 1));
  EXPECT_EQ(deeper.stop, "line 1, column " + std::to_string(9 + kDeepestJson) +
                             ": JSON nested more than 64 deep");
}

// A race of far more values than the schema has is read to its end but not
// kept, and refused; the next race is read.
TEST(InputRaces, ARaceOfTooManyValuesIsRefusedUnkept) {
  std::string huge = RaceJsonLine(Race(1));
  std::string many = "\"extra\":[";
  for (std::size_t i = 0; i < 3 * kMostJsonValues; ++i) many += i == 0 ? "[0]" : ",[0]";
  huge.insert(huge.size() - 1, "," + many + "]");
  const InputRead read = ReadInput("[" + huge + "," + RaceJsonLine(Race(2)) + "]");
  EXPECT_EQ(Names(read), std::vector<std::string>{"O2.QXT"});
  EXPECT_EQ(read.stop, "");
  EXPECT_TRUE(read.messages.starts_with("tarvex-odds: input: [0]: extra[")) << read.messages;
  EXPECT_NE(read.messages.find("] (race O1.QXT): holds more than " +
                               std::to_string(kMostJsonValues) + " values in its race"),
            std::string::npos)
      << read.messages;
}

// Far into the input, past what is held at once, a fault's line and column
// are right: a line longer than the buffer, and many lines before.
TEST(InputRaces, PlacesStayRightFarIntoTheInput) {
  const std::string race = RaceJsonLine(Race(1));
  const std::string blanks(200000, ' ');
  std::string longLine = race;
  longLine.insert(1, blanks);
  // A long race that is read, then a fault far along a long line.
  const InputRead lines = ReadInput(longLine + "\n" + blanks + "{\"race\": tru}\n");
  EXPECT_EQ(Names(lines), std::vector<std::string>{"O1.QXT"});
  EXPECT_EQ(lines.stop.substr(0, lines.stop.find(": ")),
            "line 2, column " + std::to_string(blanks.size() + 13));

  std::string list = "[";
  for (int i = 0; i < 1000; ++i) list += race + ",\n";
  const InputRead array = ReadInput(list + blanks + "tru]");
  EXPECT_EQ(array.races.size(), 1000u);
  EXPECT_EQ(array.stop.substr(0, array.stop.find(": ")),
            "line 1001, column " + std::to_string(blanks.size() + 4));

  std::string csv = CsvHeaderRow();
  for (int i = 0; i < 1000; ++i) csv += RaceCsvRows(Race(1 + i % 2));
  const std::string row =
      "O3.QXT,Z,2024,11,24,東京,5,8,3,15,37," + blanks + ",b,c,3,win,1,,3\"5,\n";
  const InputRead rows = ReadInput(csv + row);
  EXPECT_EQ(rows.races.size(), 1000u);
  EXPECT_EQ(rows.stop.substr(0, rows.stop.find(": ")),
            "line 10002, column " + std::to_string(row.find('"') + 1));
}

// An object on several lines is the one race of its input, named by no line.
TEST(InputRaces, AnObjectOnSeveralLinesIsTheOnlyRace) {
  const std::string pretty = Json::parse(RaceJsonLine(Race(1))).dump(2);
  const InputRead read = ReadInput(pretty + "\n\n");
  ASSERT_EQ(read.races.size(), 1u) << read.messages << read.stop;
  EXPECT_EQ(read.races[0].where, "");
  EXPECT_EQ(read.races[0].race, Race(1));
  const InputRead alone = ReadInput(RaceJsonLine(Race(1)));
  ASSERT_EQ(alone.races.size(), 1u);
  EXPECT_EQ(alone.races[0].where, "");
}

}  // namespace
