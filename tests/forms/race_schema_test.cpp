// Races read from odds files into the schema's data, and the schema's JSON
// and CSV forms both ways.

#include <gtest/gtest.h>

#include <limits>
#include <sstream>
#include <string>

#include "forms/race_csv.h"
#include "forms/race_json.h"
#include "oddsfile/odds_file_reader.h"
#include "race/race_writing.h"
#include "tests/forms/cli_test_support.h"
#include "tests/support/odds_fixtures.h"

namespace {

using cli_test::ReadFiles;
using cli_test::ReadRaceOf;
using odds_fixtures::SampleUFile;
using odds_fixtures::SampleZFile;
using namespace odds_io;

// What the reader makes of a value the maker wrote with one decimal.
double AsRead(double value) {
  // Expected odds take the same path as a file's: text with one decimal, then the odds file
  // library's own conversion. The result can then be compared with EXPECT_EQ, with no tolerance
  // for a double that came about another way.
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return oddsfile::ConvertOddsReal(text);
}

// The horse count is left unset here. Tests that put this header on a U file set the count
// themselves; for a Z file the first test below expects 3 from three listed horses without setting
// it.
odds_maker::Header FullHeader() {
  odds_maker::Header h;
  h.year = 2024;
  h.month = 5;
  h.day = 26;
  h.place = "東京";
  h.meeting = 2;
  h.meetingDay = 12;
  h.race = 11;
  h.hour = 15;
  h.minute = 7;
  h.name1 = "東京優駿（Ｇ１）";
  // The blank in front is deliberate: the header test checks that it survives reading.
  h.name2 = " 3歳オープン 芝2400m";
  h.rest = "天候：晴　芝：良";
  return h;
}

TEST(RaceSchema, EveryHeaderFieldAndTheThreeNameParts) {
  // Three horses and two bracket pairs, so the expected lists below stay short enough to write
  // out.
  odds_maker::ZFile z = SampleZFile(3, 2);
  z.header = FullHeader();
  odds_maker::UFile u = SampleUFile(3, 3);
  u.header = FullHeader();
  u.header.horseCount = 3;
  const RaceRecord race = ReadRaceOf(odds_maker::ZFileBytes(z), odds_maker::UFileBytes(u));
  EXPECT_EQ(race.race, "O1.QXT");
  // Both parts are optional, and the loop below dereferences them, so a missing one must end the
  // test here.
  ASSERT_TRUE(race.z && race.u);
  for (const RaceHeader* h : {&race.z->header, &race.u->header}) {
    EXPECT_EQ(h->year, 2024);
    EXPECT_EQ(h->month, 5);
    EXPECT_EQ(h->day, 26);
    EXPECT_EQ(h->place, "東京");
    EXPECT_EQ(h->meeting, 2);
    EXPECT_EQ(h->dayOfMeeting, 12);
    EXPECT_EQ(h->raceNumber, 11);
    EXPECT_EQ(h->hour, 15);
    EXPECT_EQ(h->minute, 7);
    // Leading blanks stay, trailing ones go.
    EXPECT_EQ(h->name[0], "東京優駿（Ｇ１）");
    EXPECT_EQ(h->name[1], " 3歳オープン 芝2400m");
    EXPECT_EQ(h->name[2], "天候：晴　芝：良");
    EXPECT_EQ(h->horseCount, 3);
  }
  ASSERT_EQ(race.z->horses.size(), 3u);
  EXPECT_EQ(race.z->horses[1].horse, 2);
  // The fixture's value goes through AsRead because the file holds only its one-decimal text.
  EXPECT_EQ(race.z->horses[1].win, AsRead(odds_fixtures::WinOf(2)));
  EXPECT_EQ(race.z->horses[1].placeMin, AsRead(odds_fixtures::PlaceMinOf(2)));
  EXPECT_EQ(race.z->horses[1].placeMax, AsRead(odds_fixtures::PlaceMaxOf(2)));
  EXPECT_EQ(race.z->bracketQuinella, (std::vector<PairOdds>{{1, 1, 10.0}, {1, 2, 11.0}}));
  // The third pair names horse 4 although the header counts three horses: the fixture simply
  // numbers pairs onward, and the reader is expected to keep such a pair.
  EXPECT_EQ(race.u->quinella, (std::vector<PairOdds>{{1, 2, 10.0}, {1, 3, 11.0}, {1, 4, 12.0}}));
}

// One file pair to build and what must be read from it. The stated count and the number of horses
// listed are separate, so that a header can disagree with its file.
struct CountCase {
  const char* name;
  int stated;  // the header's horse count
  int horses;  // horses in the Z file
  int expectedCount;
  std::size_t expectedHorses;
  std::size_t expectedQuinella;
};

class HorseCounts : public testing::TestWithParam<CountCase> {};

TEST_P(HorseCounts, AsTheReadersLimitThem) {
  const CountCase& c = GetParam();
  odds_maker::ZFile z = SampleZFile(c.horses);
  z.header.horseCount = c.stated;
  // The number of pairs follows the horses listed, not the count stated: 5 horses give 5 * 4 / 2 =
  // 10, 18 give 153, and 0 give 0.
  const int pairs = c.horses * (c.horses - 1) / 2;
  const RaceRecord race =
      ReadRaceOf(odds_maker::ZFileBytes(z), odds_maker::UFileBytes(SampleUFile(c.stated, pairs)));
  ASSERT_TRUE(race.z && race.u);
  // Both files state the same count, so both must come back limited alike: 25 becomes 18 and -3
  // becomes 0.
  EXPECT_EQ(race.z->header.horseCount, c.expectedCount);
  EXPECT_EQ(race.u->header.horseCount, c.expectedCount);
  EXPECT_EQ(race.z->horses.size(), c.expectedHorses);
  // Eight brackets, each also paired with itself, make 8 * 9 / 2 = 36 pairs. They must be found
  // whole in each case, even where no horse is read before them.
  EXPECT_EQ(race.z->bracketQuinella.size(), 36u);
  EXPECT_EQ(race.u->quinella.size(), c.expectedQuinella);
}

// The last argument turns each case's name into part of the test's name, where GoogleTest takes
// only letters, digits and underscores. A new case needs a name of that form that no other case
// has.
INSTANTIATE_TEST_SUITE_P(
    Cases, HorseCounts,
    testing::Values(CountCase{"none", 0, 0, 0, 0, 0}, CountCase{"five", 5, 5, 5, 5, 10},
                    CountCase{"eight", 8, 8, 8, 8, 28}, CountCase{"nine", 9, 9, 9, 9, 36},
                    CountCase{"eighteen", 18, 18, 18, 18, 153},
                    // Beyond the format: the readers take 18, or none below 0.
                    CountCase{"above", 25, 18, 18, 18, 153}, CountCase{"below", -3, 4, 0, 0, 6},
                    // Horses the count leaves out are not read.
                    CountCase{"fewer_than_listed", 3, 5, 3, 3, 6}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RaceSchema, ZOnlyAndUOnlyRaces) {
  // A file that was not given must leave its part unset, which is different from a part that is
  // there but empty.
  const RaceRecord zOnly = ReadRaceOf(odds_maker::ZFileBytes(SampleZFile(4)), std::nullopt);
  EXPECT_TRUE(zOnly.z);
  EXPECT_FALSE(zOnly.u);
  const RaceRecord uOnly = ReadRaceOf(std::nullopt, odds_maker::UFileBytes(SampleUFile(4, 6)));
  EXPECT_FALSE(uOnly.z);
  ASSERT_TRUE(uOnly.u);
  EXPECT_EQ(uOnly.u->quinella.size(), 6u);
}

TEST(RaceSchema, OddFilesReadAsTheViewerReadsThem) {
  const std::string z = odds_maker::ZFileBytes(SampleZFile(6));
  const std::string u = odds_maker::UFileBytes(SampleUFile(6, 15));
  // The undamaged race, against which the variant with other line ends is compared as a whole.
  const RaceRecord plain = ReadRaceOf(z, u);

  // CR LF: the same race.
  EXPECT_EQ(ReadRaceOf(odds_maker::WithCrLfLineEnds(z), odds_maker::WithCrLfLineEnds(u)), plain);

  // A Ctrl-Z after the second horse ends the data there.
  const RaceRecord stopped =
      ReadRaceOf(odds_maker::WithCtrlZAt(z, odds_maker::kHeaderSize + 2 * 18), std::nullopt);
  // A horse record takes 18 bytes, so the mark stands where the third record would begin. The
  // bracket odds come after the horses and are lost with them.
  ASSERT_TRUE(stopped.z);
  EXPECT_EQ(stopped.z->horses.size(), 2u);
  EXPECT_TRUE(stopped.z->bracketQuinella.empty());

  // Cut inside the second horse's place field: its number and win survive.
  const RaceRecord cut =
      ReadRaceOf(odds_maker::CutAt(z, odds_maker::kHeaderSize + 18 + 9), std::nullopt);
  // The cut falls 9 bytes into the second 18-byte record, so the file ends partway through that
  // horse.
  ASSERT_TRUE(cut.z);
  ASSERT_EQ(cut.z->horses.size(), 2u);
  EXPECT_EQ(cut.z->horses[1].horse, 2);
  EXPECT_EQ(cut.z->horses[1].win, AsRead(odds_fixtures::WinOf(2)));
  // A field the file no longer holds reads as 0.0; the horse itself is kept.
  EXPECT_EQ(cut.z->horses[1].placeMin, 0.0);
  EXPECT_TRUE(cut.z->bracketQuinella.empty());

  // Cut inside the third quinella record: two records.
  const RaceRecord cutU =
      ReadRaceOf(std::nullopt, odds_maker::CutAt(u, odds_maker::kHeaderSize + 2 * 12 + 4));
  ASSERT_TRUE(cutU.u);
  // Quinella records take 12 bytes, and 4 bytes of the third are left. Like the half-cut horse
  // above, it still counts as a record, with odds of 0.0 because that field is gone.
  EXPECT_EQ(cutU.u->quinella.size(), 3u);
  EXPECT_EQ(cutU.u->quinella[2].odds, 0.0);
}

TEST(RaceSchema, BytesThatAreNoCharacterBecomeReplacementsWithAWarning) {
  // 0x85 0x40 is a pair code page 932 leaves unassigned.
  const std::string z =
      odds_maker::PutBytes(odds_maker::ZFileBytes(SampleZFile(2)), 76, "\x85\x40");
  // ReadFiles is used here because it also returns the messages, which the warning is looked up
  // in.
  const auto back = ReadFiles(z, std::nullopt);
  ASSERT_TRUE(back.race.z);
  // EF BF BD is U+FFFD in UTF-8. The bytes put at offset 76 show up at the very start of the
  // second name part.
  EXPECT_TRUE(back.race.z->header.name[1].starts_with("\xEF\xBF\xBD"));
  EXPECT_NE(back.messages.find("ZO1.QXT: header.name[1]: warning:"), std::string::npos)
      << back.messages;
}

// The race behind the literal JSON and CSV texts below, so a change here must be made in those
// too. It holds an empty name part, a horse whose odds are all zero, and a bracket paired with
// itself.
RaceRecord SmallRace() {
  RaceRecord race;
  race.race = "O0511.QXT";
  RaceHeader h{2024, 11, 24, "東京", 5, 8, 11, 15, 37, {"ジャパンカップ", "", "芝：良"}, 2};
  race.z = ZPart{h, {{1, 105.5, 19.2, 31.1}, {2, 0.0, 0.0, 0.0}}, {{1, 1, 8640.5}}};
  race.u = UPart{h, {{1, 2, 123.4}}};
  return race;
}

TEST(RaceSchema, JsonNamesEveryMemberAsDocumented) {
  // The whole line is compared, so the order of the members and the form of the numbers count as
  // well: a zero must appear as 0.0.
  EXPECT_EQ(RaceJsonLine(SmallRace(), OddsSchema::kFirst),
            R"({"format":"tarvex-odds/1","race":"O0511.QXT","z":{"header":{"year":2024,"month":11,)"
            R"("day":24,"place":"東京","meeting":5,"day_of_meeting":8,"race_number":11,"hour":15,)"
            R"("minute":37,"name":["ジャパンカップ","","芝：良"],"horse_count":2},"horses":[)"
            R"({"horse":1,"win":105.5,"place_min":19.2,"place_max":31.1},)"
            R"({"horse":2,"win":0.0,"place_min":0.0,"place_max":0.0}],)"
            R"("bracket_quinella":[{"first":1,"second":1,"odds":8640.5}]},"u":{"header":{)"
            R"("year":2024,"month":11,"day":24,"place":"東京","meeting":5,"day_of_meeting":8,)"
            R"("race_number":11,"hour":15,"minute":37,"name":["ジャパンカップ","","芝：良"],)"
            R"("horse_count":2},"quinella":[{"first":1,"second":2,"odds":123.4}]}})");
}

TEST(RaceSchema, CsvIsLongFormWithTheHeaderRepeated) {
  EXPECT_EQ(CsvHeaderRow(),
            "race,file,year,month,day,place,meeting,day_of_meeting,race_number,hour,minute,name1,"
            "name2,name3,horse_count,bet,first,second,odds,odds_max\r\n");
  // The fifteen columns that repeat on each row of one file, up to horse_count. Only the five from
  // bet onward differ between its rows.
  const std::string head = "O0511.QXT,Z,2024,11,24,東京,5,8,11,15,37,ジャパンカップ,,芝：良,2,";
  const std::string headU = "O0511.QXT,U,2024,11,24,東京,5,8,11,15,37,ジャパンカップ,,芝：良,2,";
  // All win rows come before the place rows. A win leaves second and odds_max empty, a place puts
  // its lower odds in odds and its upper in odds_max, and a zero is written as 0 and still gets
  // its row.
  EXPECT_EQ(RaceCsvRows(SmallRace()), head + "win,1,,105.5,\r\n" + head + "win,2,,0,\r\n" + head +
                                          "place,1,,19.2,31.1\r\n" + head + "place,2,,0,0\r\n" +
                                          head + "bracket_quinella,1,1,8640.5,\r\n" + headU +
                                          "quinella,1,2,123.4,\r\n");
}

TEST(RaceSchema, CsvFieldsAreQuotedOnlyWhenTheyMustBe) {
  EXPECT_EQ(CsvField("plain text"), "plain text");
  EXPECT_EQ(CsvField("a,b"), "\"a,b\"");
  // A quote inside a field is doubled, and the field is then wrapped in quotes of its own.
  EXPECT_EQ(CsvField("say \"hi\""), "\"say \"\"hi\"\"\"");
  EXPECT_EQ(CsvField("two\nlines"), "\"two\nlines\"");
}

// Every race above, through JSON and through CSV, comes back the same.
TEST(RaceSchema, BothFormsGiveTheRaceBack) {
  std::vector<RaceRecord> races = {SmallRace()};
  for (const int horses : {0, 5, 8, 9, 18}) {
    odds_maker::ZFile z = SampleZFile(horses);
    z.header = FullHeader();
    races.push_back(ReadRaceOf(odds_maker::ZFileBytes(z), odds_maker::UFileBytes(SampleUFile(
                                                              horses, horses * (horses - 1) / 2))));
  }
  races.push_back(ReadRaceOf(odds_maker::ZFileBytes(SampleZFile(4)), std::nullopt));
  races.push_back(ReadRaceOf(std::nullopt, odds_maker::UFileBytes(SampleUFile(4, 6))));
  RaceRecord awkward = SmallRace();
  awkward.race = "O9.QXT";
  // A comma and quotes that CSV has to quote, and a leading blank that neither form may trim.
  awkward.z->header.name = {"a,b", "\"quoted\"", " lead"};
  awkward.z->horses.clear();
  // CSV has a row for each bet, so a part with no bets is the hard case: it must still come back
  // as a Z part with its header, not as an absent one.
  awkward.z->bracketQuinella.clear();  // a file of no odds at all
  races.push_back(awkward);

  for (const RaceRecord& race : races) {
    EXPECT_EQ(RaceFromJson(Json::parse(RaceJsonLine(race))), race) << race.race;
  }
  // Races of one name merge in CSV; give each its own.
  std::string renamed = CsvHeaderRow();
  // The names become R0, R1 and so on, and all rows go under a single header row, so one reading
  // has to separate the races again.
  for (std::size_t i = 0; i < races.size(); ++i) {
    races[i].race = "R" + std::to_string(i);
    renamed += RaceCsvRows(races[i]);
  }
  const cli_test::InputRead back = cli_test::ReadInput(renamed);
  // Stops before the loop below could index past the races that were read.
  ASSERT_EQ(back.races.size(), races.size()) << back.messages << back.stop;
  for (std::size_t i = 0; i < races.size(); ++i) EXPECT_EQ(back.races[i].race, races[i]) << i;
}

// The writer lays out the files byte for byte as the odds file maker does,
// and the readers give back what was written.
TEST(RaceSchema, WrittenFilesAreTheMakersBytesAndReadBack) {
  // No horses and a single horse both give a U file without pairs, the smallest files the writer
  // must lay out.
  for (const int horses : {0, 1, 5, 8, 9, 18}) {
    odds_maker::ZFile z = SampleZFile(horses);
    z.header = FullHeader();
    odds_maker::UFile u = SampleUFile(horses, horses * (horses - 1) / 2);
    u.header = FullHeader();
    u.header.horseCount = horses;
    const std::string zBytes = odds_maker::ZFileBytes(z);
    const std::string uBytes = odds_maker::UFileBytes(u);
    const RaceRecord race = ReadRaceOf(zBytes, uBytes);
    EXPECT_EQ(ZFileBytes(*race.z), zBytes) << horses;
    EXPECT_EQ(UFileBytes(*race.u), uBytes) << horses;
    // Checks the writer against the reader as well, apart from the comparison with the maker's
    // bytes.
    EXPECT_EQ(ReadRaceOf(ZFileBytes(*race.z), UFileBytes(*race.u)), race) << horses;
  }
}

}  // namespace

namespace {

// The export writes its JSON straight out; it must be the very text the
// document form gives.
TEST(RaceSchema, TheStreamedJsonIsTheDocumentsText) {
  std::vector<RaceRecord> races;
  std::ostringstream messages;
  Diagnostics diagnostics(messages);
  ForEachRace(TARVEX_DEMO_DATA, diagnostics, [&races](const RaceRecord& r) { races.push_back(r); });
  // A fixed count keeps the comparison from passing on an empty or partly read directory.
  ASSERT_EQ(races.size(), 24u);
  RaceRecord odd = SmallRace();
  odd.race = "\x83\x8C\x81";  // Shift-JIS bytes, no UTF-8
  // Numbers whose text is easy to get wrong: very large and very small ones, a negative zero, and
  // an infinity, which JSON has no number for and the document form writes as null.
  odd.z->horses = {{1, 1e20, 0.1, 100000.0},
                   {2, std::numeric_limits<double>::infinity(), -0.0, 1e-7}};
  odd.z->header.name[1] = "\"quoted\"\t\\";
  races.push_back(odd);
  for (const RaceRecord& race : races) {
    // The dump is compact, leaves non-ASCII characters unescaped and replaces malformed UTF-8.
    // Without the replace handler it would throw on the odd race's name.
    EXPECT_EQ(RaceJsonLine(race),
              RaceToJson(race).dump(-1, ' ', false, Json::error_handler_t::replace))
        << race.race;
  }
}

}  // namespace

namespace {

// Texts the streamed JSON copies as they are and texts it must escape or
// repair side by side: each comes out as the document form writes it, the
// edges of well-formed UTF-8 included.
TEST(RaceSchema, EveryKindOfTextIsWrittenAsTheDocumentWritesIt) {
  struct TextCase {
    const char* what;
    std::string text;
  };
  // The C0 case gives its length because a plain literal would end at the inner NUL; its 8 bytes
  // take in the closing NUL too. The malformed cases sit just past the valid edges: F4 8F BF BF is
  // U+10FFFF, the last code point, while F4 90 80 80 would be U+110000, and ED A0 80 would be the
  // surrogate U+D800.
  const TextCase cases[] = {
      {"printable ASCII", "Japan Cup"},
      {"two, three and four bytes", "\xC2\xA9 \xE6\x9D\xB1 \xF0\x9F\x90\x8E"},
      {"the highest of each length", "\xDF\xBF\xEF\xBF\xBF\xF4\x8F\xBF\xBF"},
      {"a quote and a backslash", "a\"b\\c"},
      {"C0 controls", std::string("a\x01\tb\n\0c", 8)},
      {"DEL", "a\x7F"},
      {"an overlong form", "\xC0\x80 \xE0\x80\x80 \xF0\x80\x80\x80"},
      {"a surrogate", "\xED\xA0\x80"},
      {"past U+10FFFF", "\xF4\x90\x80\x80 \xF5\x80\x80\x80"},
      {"a sequence cut short", "ab\xE6\x9D"},
      {"a lone continuation byte", "\x80z"},
      {"a text longer than a piece of output", std::string(5000, 'x') + "\xE6\x9D\xB1"},
  };
  for (const TextCase& c : cases) {
    RaceRecord race = SmallRace();
    // The text goes in twice: as a member of its own in the Z header, and as the last element of
    // the name array in the U header.
    race.z->header.place = c.text;
    race.u->header.name[2] = c.text;
    EXPECT_EQ(RaceJsonLine(race),
              RaceToJson(race).dump(-1, ' ', false, Json::error_handler_t::replace))
        << c.what;
  }
}

}  // namespace
