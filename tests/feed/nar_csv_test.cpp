// Local racing's odds table both ways: the header's variants and encodings,
// every pool's name, the marks the odds column holds, each refusal named by
// its line and column with the other races still read, and the demo day
// through the table and back.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "feed/courses.h"
#include "feed/nar_csv_input.h"
#include "feed/nar_csv_output.h"
#include "feed/nar_csv_table.h"
#include "forms/race_source.h"
#include "race/odds_rows.h"
#include "text/cp932_text.h"

namespace {

using oddsfile::OddsStatus;
using oddsfile::Pool;

constexpr std::string_view kHeaderRow =
    "競馬場,競走年月日,レース番号,賭式,番号1,番号2,番号3,オッズ,オッズ（最大）,人気\n";

// What one reading left. A race that is refused shows in messages and status while the reading
// goes on; stop is filled when an exception ended it.
struct Read {
  std::vector<odds_io::InputRace> races;
  std::string messages;
  std::string stop;  // the LocatedError that ended the reading, if any
  int status = 0;
};

Read ReadTable(const std::string& text) {
  std::istringstream in(text);
  std::ostringstream err;
  odds_io::Diagnostics diagnostics(err);
  // Declared outside the try block, so that races handed over before an exception are still there
  // to be checked.
  Read read;
  try {
    feed::ReadNarCsvRaces(in, "day.csv", diagnostics, [&read](const odds_io::InputRace& race) {
      read.races.push_back(race);
      return true;
    });
  } catch (const odds_io::LocatedError& error) {
    read.stop = error.where() + ": " + error.what();
  }
  // Reached with or without an exception, so messages written before a stop are kept too.
  read.messages = err.str();
  read.status = diagnostics.ExitStatus();
  return read;
}

// Three horses of 大井's 11th race: win, place and a wide pair.
std::string ThreeHorses(std::string_view course = "大井") {
  std::string rows;
  // The cells that the rows of one race have in common: course, date and race number.
  const std::string race = std::string(course) + ",2026/12/20,11,";
  for (int horse = 1; horse <= 3; ++horse) {
    // Horse 1 gets win odds 2.5, horse 2 3.5 and horse 3 4.5. Three number cells come before the
    // odds, and the two at the end, largest odds and popularity, stay empty.
    rows += race + "単勝," + std::to_string(horse) + ",,," + std::to_string(horse + 1) + ".5,,\n";
    // The place ranges all begin at 1.1 and end at 1.2, 1.3 and 1.4 for horses 1 to 3.
    rows +=
        race + "複勝," + std::to_string(horse) + ",,,1.1,1." + std::to_string(horse + 1) + ",\n";
  }
  rows += race + "ワイド,1,3,,2.0,2.5,\n";
  return rows;
}

TEST(NarCsvTable, HeaderVariantsEncodingsAndLineEndsReadAlike) {
  const std::string rows = ThreeHorses();
  std::string sjis;
  std::string crlf;
  // Header and rows are converted line by line, so the header row too is in Shift-JIS in that
  // variant. getline has dropped the LF, and CR LF is added in its place.
  std::istringstream lines(std::string(kHeaderRow) + rows);
  for (std::string line; std::getline(lines, line);) {
    std::string bytes;
    std::string problem;
    ASSERT_TRUE(text::EncodeCp932(line, bytes, problem)) << problem;
    sjis += bytes + "\r\n";
    crlf += line + "\r\n";
  }
  // The same rows under different headers and encodings; the expectations in the loop are shared,
  // so a variant that changed a value would fail.
  const struct {
    std::string_view what;
    std::string text;
  } kCases[] = {
      {"as published", std::string(kHeaderRow) + rows},
      {"byte order mark", "\xEF\xBB\xBF" + std::string(kHeaderRow) + rows},
      {"CR LF", crlf},
      {"Shift-JIS", sjis},
      {"half-width parentheses, full-width digits",
       "競馬場,競走年月日,レース番号,賭式,番号１,番号２,番号３,オッズ,オッズ(最大),人気\n" + rows},
      {"quoted cells",
       "\"競馬場\",\"競走年月日\",レース番号,賭式,番号1,番号2,番号3,オッズ,\"オッズ（最大）\","
       "人気\n" +
           rows},
      {"other names", "場名,年月日,レース,式別,組番1,組番2,組番3,オッズ,最大オッズ,人気\n" + rows},
  };
  for (const auto& c : kCases) {
    const Read read = ReadTable(c.text);
    // One race from seven rows: win, place and wide of the same course and race number are brought
    // together.
    ASSERT_EQ(read.races.size(), 1u) << c.what << read.messages << read.stop;
    const RaceRecord& race = read.races[0].race;
    EXPECT_EQ(race.race, "O4411.QXT") << c.what;
    ASSERT_TRUE(race.z && race.w) << c.what;
    // The table has no meeting, day of the meeting, time or name, so these stay 0 or empty. The
    // horse count 3 comes from the horses the rows name.
    EXPECT_EQ(race.z->header, (RaceHeader{2026, 12, 20, "大井", 0, 0, 11, 0, 0, {}, 3})) << c.what;
    // Horse 3's win row and place row end up in a single entry: 4.5 to win, 1.1 to 1.4 to place.
    EXPECT_EQ(race.z->horses[2], (HorseOdds{3, 4.5, 1.1, 1.4})) << c.what;
    EXPECT_EQ(race.w->wide, (std::vector<WideOdds>{{1, 3, 2.0, 2.5}})) << c.what;
    EXPECT_EQ(read.status, 0) << c.what << read.messages;
  }
}

TEST(NarCsvTable, ColumnsInAnyOrderOrMissingWhereOptional) {
  // 人気 and 番号3 left out, the columns reordered, a column of its own passed over.
  const Read read = ReadTable(
      "賭式,オッズ,番号1,番号2,競馬場,レース番号,競走年月日,オッズ（最大）,備考\n"
      "単勝,2.5,1,,川崎,3,2026/12/20,,\"晴, 良\"\n"
      "馬単,12.0,2,1,川崎,3,2026/12/20,,\n");
  ASSERT_EQ(read.races.size(), 1u) << read.messages << read.stop;
  EXPECT_EQ(read.races[0].race.race, "O4503.QXT");
  ASSERT_TRUE(read.races[0].race.exacta);
  // The numbers keep their order, 2 before 1, as an exacta needs. The third number is 0 because
  // the pool has two.
  EXPECT_EQ(read.races[0].race.exacta->odds, (std::vector<ComboOdds>{{2, 1, 0, 12.0}}));
  // The unknown column costs a warning and no race. Its cell holds a comma within quotes, which
  // must not split the row.
  EXPECT_NE(read.messages.find("line 1, column 9: warning: \"備考\" is no column"),
            std::string::npos)
      << read.messages;
}

// Faults here belong to the table and not to one race, so they arrive as an exception in stop and
// no race is handed over, even where a data row follows.
TEST(NarCsvTable, AHeaderRowThatIsNotTheTableStopsBeforeAnyRace) {
  const struct {
    std::string_view text;
    std::string_view stop;
  } kCases[] = {
      {"競馬場,競走年月日,レース番号,番号1,オッズ\n大井,2026/12/20,1,1,2.0\n",
       "line 1: the header row has no 賭式 column"},
      {"競馬場,競馬場,競走年月日,レース番号,賭式,番号1,オッズ\n",
       "line 1, column 2: the header row names 競馬場 twice"},
      {"", "line 1: no header row"},
      {"競馬場,競走年月日,レース番号,賭式,番号1,オッズ\n大井,\"2026/12/20,1,単勝,1,2.0\n",
       "line 2: malformed CSV"},
  };
  for (const auto& c : kCases) {
    const Read read = ReadTable(std::string(c.text));
    EXPECT_TRUE(read.races.empty()) << c.text;
    // Only the start of the text is compared, which leaves the rest of a message free to say more.
    EXPECT_TRUE(read.stop.starts_with(c.stop)) << c.text << "\n" << read.stop;
  }
}

TEST(NarCsvTable, EveryPoolByItsNamesAndVariants) {
  const struct {
    std::string_view name;
    std::string_view numbers;  // 番号1 to 番号3
    Pool pool;
  } kCases[] = {
      {"単勝", "1,,", Pool::Win},
      {"複勝", "1,,", Pool::Place},
      {"枠連", "1,2,", Pool::BracketQuinella},
      {"枠番連勝", "1,2,", Pool::BracketQuinella},
      {"馬連", "1,2,", Pool::Quinella},
      {"馬番連勝", "1,2,", Pool::Quinella},
      {"ワイド", "1,2,", Pool::Wide},
      {"馬単", "2,1,", Pool::Exacta},
      {"3連複", "1,2,3", Pool::Trio},
      {"３連複", "1,2,3", Pool::Trio},
      {"三連複", "1,2,3", Pool::Trio},
      {"3連単", "3,2,1", Pool::Trifecta},
      {"三連単", "3,2,1", Pool::Trifecta},
      {"３連単", "3,2,1", Pool::Trifecta},
      {"枠単", "8,8", Pool::BracketExacta},
      {"枠番連勝単式", "8,8,", Pool::BracketExacta},
  };
  for (const auto& c : kCases) {
    std::string numbers(c.numbers);
    // This case is written with one comma fewer than the others; the added one makes up the three
    // number cells, without which the row would be a field short.
    if (numbers == "8,8") numbers += ",";
    // A pool with a range needs its largest odds filled in, while for the others that cell must be
    // empty.
    const std::string odds = oddsfile::InfoOf(c.pool).range ? "2.0,2.5" : "2.0,";
    const Read read = ReadTable(std::string(kHeaderRow) + "大井,2026/12/20,1," +
                                std::string(c.name) + "," + numbers + "," + odds + ",\n");
    ASSERT_EQ(read.races.size(), 1u) << c.name << read.messages;
    const RaceRecord& race = read.races[0].race;
    std::vector<OddsRow> rows = OddsRows(race);
    // A Z part keeps win and place together for each horse, so one row of either pool in the table
    // makes two odds rows, win first. That is why place is looked up at index 1.
    ASSERT_EQ(rows.size(), c.pool == Pool::Win || c.pool == Pool::Place ? 2u : 1u) << c.name;
    const OddsRow& row = c.pool == Pool::Place ? rows[1] : rows[0];
    EXPECT_EQ(row.pool, c.pool) << c.name;
    EXPECT_EQ(row.odds, 2.0) << c.name;
  }
}

TEST(NarCsvTable, TheOddsColumnsMarksAndRanges) {
  const struct {
    std::string_view pool;
    // Goes in after the three number cells, so the comma inside the text separates the odds from
    // the largest odds. A range may also stand in the first cell alone, as in "1.2-1.5,".
    std::string_view cells;  // オッズ,オッズ（最大）
    double low;
    // Stays 0.0 for the exacta cases, which have one value and no range.
    double high;
    OddsStatus status;
  } kCases[] = {
      {"ワイド", "1.2,1.5", 1.2, 1.5, OddsStatus::Given},
      {"ワイド", "1.2-1.5,", 1.2, 1.5, OddsStatus::Given},
      {"ワイド", "1.2～1.5,", 1.2, 1.5, OddsStatus::Given},
      {"ワイド", "１．２,１．５", 1.2, 1.5, OddsStatus::Given},
      {"ワイド", "取消,", 0.0, 0.0, OddsStatus::ScratchedBefore},
      {"ワイド", "---,---", 0.0, 0.0, OddsStatus::ScratchedBefore},
      {"ワイド", "除外,", 0.0, 0.0, OddsStatus::ScratchedAfter},
      {"ワイド", "*,", 0.0, 0.0, OddsStatus::ScratchedAfter},
      {"ワイド", "0.0,0.0", 0.0, 0.0, OddsStatus::NoVotes},
      {"ワイド", ",", 0.0, 0.0, OddsStatus::NoVotes},
      {"ワイド", "8000.0,9999.9以上", 8000.0, 9999.9, OddsStatus::AtLeast},
      {"ワイド", "8000.0,9999.9+", 8000.0, 9999.9, OddsStatus::AtLeast},
      {"馬単", "99999.9以上,", 99999.9, 0.0, OddsStatus::AtLeast},
      {"馬単", "12.3,", 12.3, 0.0, OddsStatus::Given},
      {"馬単", " 12.3 ,", 12.3, 0.0, OddsStatus::Given},
      {"馬単", "取消,", 0.0, 0.0, OddsStatus::ScratchedBefore},
      {"馬単", "0,", 0.0, 0.0, OddsStatus::NoVotes},
  };
  for (const auto& c : kCases) {
    // The pair is 1-2 in each case, valid for the wide and the exacta alike, so the outcome
    // depends on the odds cells.
    const Read read = ReadTable(std::string(kHeaderRow) + "大井,2026/12/20,1," +
                                std::string(c.pool) + ",1,2,," + std::string(c.cells) + ",\n");
    ASSERT_EQ(read.races.size(), 1u) << c.pool << " " << c.cells << read.messages;
    const RaceRecord& race = read.races[0].race;
    // The part that is present tells the pool: wide odds are in the W part, the other cases in the
    // exacta's. Marks without odds must give 0.0 along with their status, since the whole entry is
    // compared.
    if (race.w) {
      ASSERT_EQ(race.w->wide.size(), 1u);
      EXPECT_EQ(race.w->wide[0], (WideOdds{1, 2, c.low, c.high, c.status})) << c.cells;
    } else {
      ASSERT_TRUE(race.exacta && race.exacta->odds.size() == 1u) << c.cells;
      // 99999.9以上 is taken here because it is the most the exacta's file holds; the same mark on
      // 9999.9 is refused for this pool in a test further down.
      EXPECT_EQ(race.exacta->odds[0], (ComboOdds{1, 2, 0, c.low, c.status})) << c.cells;
    }
  }
}

TEST(NarCsvTable, FilesWithoutStatusesKeepWhatTheirValuesCanSay) {
  // A scratched horse keeps its number and slot with odds 0.0; 以上 in a
  // Z or U file is its value alone; a horse the table leaves out has 0.0.
  const Read read = ReadTable(std::string(kHeaderRow) +
                              "高知,2026-12-20,5R,単勝,1,,,除外,,\n"
                              "高知,2026-12-20,5R,馬連,1,5,,取消,,\n"
                              "高知,2026-12-20,5R,単勝,4,,,999.9以上,,\n"
                              "高知,2026-12-20,5R,複勝,1,,,取消,取消,\n"
                              "高知,2026-12-20,5R,馬連,4,1,,55.5,,\n");
  // The five rows mix win, place and quinella and still make one race, with the date written with
  // hyphens and the race number as 5R.
  ASSERT_EQ(read.races.size(), 1u) << read.messages;
  const RaceRecord& race = read.races[0].race;
  EXPECT_EQ(race.race, "O5405.QXT");
  ASSERT_TRUE(race.z && race.u);
  // Horse 5, scratched, has no win row: its quinella row gives its number.
  EXPECT_EQ(race.z->header.horseCount, 5);
  // Horse 1 is scratched and horses 2 and 3 have no row at all, yet the list runs from 1 to 5
  // without a gap, so horse n is found at index n - 1.
  EXPECT_EQ(race.z->horses, (std::vector<HorseOdds>{{1, 0.0, 0.0, 0.0},
                                                    {2, 0.0, 0.0, 0.0},
                                                    {3, 0.0, 0.0, 0.0},
                                                    {4, 999.9, 0.0, 0.0},
                                                    {5, 0.0, 0.0, 0.0}}));
  // The row 4,1 is stored as 1-4, since order does not count in this pool, and it comes before 1-5
  // although its row came later.
  EXPECT_EQ(race.u->quinella, (std::vector<PairOdds>{{1, 4, 55.5}, {1, 5, 0.0}}));
}

TEST(NarCsvTable, DatesRaceNumbersAndCourses) {
  // Dates come with slashes, without separators, in kanji or with dots, the race number with or
  // without R and in full-width digits. The course may carry the suffix 競馬場, or be cut to its
  // two-kanji place name.
  const struct {
    std::string_view course;
    std::string_view date;
    std::string_view race;
    std::string_view name;
    std::string_view place;
    int month;
    int day;
  } kCases[] = {
      {"大井", "2026/12/20", "11", "O4411.QXT", "大井", 12, 20},
      {"大井競馬場", "20261220", "11R", "O4411.QXT", "大井", 12, 20},
      {"名古屋", "2027年1月5日", "１Ｒ", "O4801.QXT", "名古", 1, 5},
      {"名古", "2027.01.05", "1", "O4801.QXT", "名古", 1, 5},
      {"門別", "2026/6/3", "12", "O3012.QXT", "門別", 6, 3},
      {"東京", "2026/12/20", "11", "O0511.QXT", "東京", 12, 20},
  };
  for (const auto& c : kCases) {
    const Read read =
        ReadTable(std::string(kHeaderRow) + std::string(c.course) + "," + std::string(c.date) +
                  "," + std::string(c.race) + ",単勝,1,,,2.0,,\n");
    ASSERT_EQ(read.races.size(), 1u) << c.course << c.date << read.messages;
    // Different spellings must end in the same base name: 名古屋 and 名古 both give O4801.QXT.
    EXPECT_EQ(read.races[0].race.race, c.name);
    const RaceHeader& h = read.races[0].race.z->header;
    EXPECT_EQ(h.place, c.place);
    EXPECT_EQ(h.month, c.month);
    EXPECT_EQ(h.day, c.day);
  }
  // A year under 1000 is read from its four digits and written back as them.
  {
    // The leading zero must survive both ways: 0226 is read as 226 and padded to four digits again
    // when written.
    const Read read = ReadTable(std::string(kHeaderRow) + "大井,0226/01/05,2,単勝,1,,,2.0,,\n");
    ASSERT_EQ(read.races.size(), 1u) << read.messages;
    EXPECT_EQ(read.races[0].race.z->header.year, 226);
    const std::string rows = feed::NarCsvRows(read.races[0].race);
    // Cutting at the first CR leaves the first row. It ends in 1 because the only horse with win
    // odds is ranked first.
    EXPECT_EQ(rows.substr(0, rows.find('\r')), "大井,0226/01/05,2,単勝,1,,,2.0,,1") << rows;
  }
  // Local racing's codes never meet the racing authority's 1 to 10.
  for (const feed::Course& course : feed::NarCourses()) {
    // The code goes into the base name of the race, so a code in both lists would give two races
    // on different courses the same name.
    EXPECT_FALSE(feed::JraCourseOf(course.code)) << course.name;
    EXPECT_LE(feed::PlaceNameOf(course).size(), 6u) << course.name;  // two kanji in UTF-8
  }
}

TEST(NarCsvTable, ABadRowRefusesItsRaceByLineAndColumnAndTheOthersAreRead) {
  // A message names the race once course and race number can be read, as for the bad date. An
  // unknown course or the race number 0 gives no base name, so those messages have the line and
  // column alone.
  const struct {
    std::string_view row;
    std::string_view message;
  } kCases[] = {
      {"大井,2026/12/20,1,馬券,1,,,2.0,,",
       "line 2, column 賭式 (race O4401.QXT): \"馬券\" is no pool"},
      {"どこか,2026/12/20,1,単勝,1,,,2.0,,", "line 2, column 競馬場: \"どこか\" is no racecourse"},
      // A cell's control characters never reach the terminal, and a long cell is cut.
      {"\"大\x1b[2J\xC2\x9B\",2026/12/20,1,単勝,1,,,2.0,,",
       "column 競馬場: \"大\\033[2J\\u009B\" is no racecourse"},
      {"大井,2026/12/20,1,単勝,1,,,2.0xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx,,",
       "column オッズ (race O4401.QXT): \"2.0xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx…\" is no odds"},
      {"大井,2026/13/20,1,単勝,1,,,2.0,,",
       "line 2, column 競走年月日 (race O4401.QXT): \"2026/13/20\" is no date"},
      {"大井,2026/12/20,0,単勝,1,,,2.0,,", "line 2, column レース番号: \"0\" is no race number"},
      {"大井,2026/12/20,1,単勝,19,,,2.0,,",
       "line 2, column 番号1 (race O4401.QXT): \"19\" is no horse number"},
      {"大井,2026/12/20,1,枠連,1,9,,2.0,,",
       "column 番号2 (race O4401.QXT): \"9\" is no bracket number"},
      {"大井,2026/12/20,1,単勝,1,2,,2.0,,",
       "column 番号2 (race O4401.QXT): must be empty for 単勝"},
      {"大井,2026/12/20,1,馬単,1,1,,2.0,,", "column 番号1 (race O4401.QXT): names horse 1 twice"},
      {"大井,2026/12/20,1,単勝,1,,,2.0円,,",
       "column オッズ (race O4401.QXT): \"2.0円\" is no odds value"},
      {"大井,2026/12/20,1,単勝,1,,,2.0,3.0,",
       "column オッズ（最大） (race O4401.QXT): must be empty"},
      {"大井,2026/12/20,1,複勝,1,,,2.0,,", "column オッズ（最大） (race O4401.QXT): is empty"},
      {"大井,2026/12/20,1,複勝,1,,,2.0,1.5,",
       "(race O4401.QXT): \"1.5\" is below the range's low end"},
      {"大井,2026/12/20,1,馬単,1,2,,9999.9以上,,", "column オッズ (race O4401.QXT): 以上"},
      {"大井,2026/12/20,1,単勝,1,,,12345.6,,",
       "column オッズ (race O4401.QXT): 12345.6 is above 9999.9, the most the Z file holds"},
      {"大井,2026/12/20,1,ワイド,1,2,,1.2,10000.0,",
       "column オッズ（最大） (race O4401.QXT): 10000.0 is above 9999.9, the most the W file"},
      {"大井,2026/12/20,1,複勝,1,,,1.25,1.5,",
       "column オッズ (race O4401.QXT): 1.25 is finer than the tenths the Z file holds"},
      {"大井,2026/12/20,1,単勝,1,,,2.0",
       "line 2 (race O4401.QXT): 8 fields, where the header row has 10"},
  };
  const std::string other = "船橋,2026/12/20,2,単勝,1,,,3.0,,\n";
  for (const auto& c : kCases) {
    // The row and its line end are joined here, so the short last case is a whole line with 8
    // fields and not a table that breaks off.
    const Read read = ReadTable(std::string(kHeaderRow) + std::string(c.row) + "\n" + other);
    ASSERT_EQ(read.races.size(), 1u) << c.row << read.messages;
    EXPECT_EQ(read.races[0].race.race, "O4302.QXT");
    // The status reports bad input although a race was read, so a partly refused table does not
    // pass for a complete one.
    EXPECT_EQ(read.status, odds_io::kExitBadInput);
    EXPECT_NE(read.messages.find(c.message), std::string::npos) << c.row << "\n" << read.messages;
  }
}

TEST(NarCsvTable, RowsOfOneRaceThatDisagreeRefuseItWherePutTogether) {
  // Each row is valid alone and the contradiction shows only when they are put together. Quinella
  // 1-2 and 2-1 are one combination, so the second row repeats the first.
  const struct {
    std::string_view rows;
    std::string_view message;
  } kCases[] = {
      {"大井,2026/12/20,1,単勝,1,,,2.0,,\n大井,2026/12/21,1,単勝,2,,,2.0,,\n",
       "line 4, column 競走年月日 (race O4401.QXT): the race is on 2026/12/20 on line 3, and on "
       "2026/12/21 here"},
      {"大井,2026/12/20,1,馬連,1,2,,2.0,,\n大井,2026/12/20,1,馬連,2,1,,3.0,,\n",
       "line 4, column 番号1 (race O4401.QXT): gives the 馬連 odds of this combination again "
       "(first on line 3)"},
  };
  for (const auto& c : kCases) {
    // The other race's rows come before and after.
    const Read read = ReadTable(std::string(kHeaderRow) + "船橋,2026/12/20,2,単勝,1,,,3.0,,\n" +
                                std::string(c.rows) + "船橋,2026/12/20,2,単勝,2,,,3.0,,\n");
    ASSERT_EQ(read.races.size(), 1u) << c.rows << read.messages;
    // Both horses of the other race are there, so its row after the refused race was not lost.
    EXPECT_EQ(read.races[0].race.z->horses.size(), 2u);
    EXPECT_NE(read.messages.find(c.message), std::string::npos) << c.rows << read.messages;
  }
}

TEST(NarCsvTable, RaceRowsMayBeAnywhereAndRacesComeInTheOrderTheyBegin) {
  const Read read = ReadTable(std::string(kHeaderRow) +
                              "佐賀,2026/12/20,2,単勝,1,,,3.0,,\n"
                              "大井,2026/12/20,1,単勝,1,,,2.0,,\n"
                              "佐賀,2026/12/20,2,単勝,2,,,4.0,,\n");
  // The rows of one race are split by a row of another, and still two races come out, not three.
  ASSERT_EQ(read.races.size(), 2u) << read.messages;
  EXPECT_EQ(read.races[0].race.race, "O5502.QXT");
  EXPECT_EQ(read.races[0].race.z->horses.size(), 2u);
  EXPECT_EQ(read.races[1].race.race, "O4401.QXT");
}

TEST(NarCsvTable, ExportRanksEachPoolAndMarksStatuses) {
  // Meeting, time and race name are set so that the comparison below would show them if they got
  // into the table. The place is the short 名古, which the table writes out as 名古屋.
  const RaceHeader h{2026, 12, 20, "名古", 3, 2, 7, 15, 5, {"名古屋記念", "", ""}, 3};
  RaceRecord race;
  race.race = "O4807.QXT";
  race.z = ZPart{h, {{1, 2.0, 1.1, 1.2}, {2, 5.0, 1.3, 1.5}, {3, 2.0, 0.0, 0.0}}, {}};
  // One entry for each status, in an order that is not that of the odds, to show that ranking does
  // not rearrange the rows.
  race.exacta = PoolPart{h,
                         {{1, 2, 0, 3.0},
                          {2, 1, 0, 0.0, OddsStatus::ScratchedBefore},
                          {1, 3, 0, 0.0, OddsStatus::ScratchedAfter},
                          {3, 1, 0, 99999.9, OddsStatus::AtLeast},
                          {2, 3, 0, 0.0, OddsStatus::NoVotes}}};
  // The total has no column in the table and must leave no row.
  race.m = MPart{h, {{Pool::Win, 1000}}};
  const std::string table = feed::NarCsvHeaderRow() + feed::NarCsvRows(race);
  // Win odds of 2.0, 5.0 and 2.0 rank 1, 3 and 1: a tie shares its rank and the next one is
  // skipped. Entries scratched or without votes get no rank, so the exacta's 99999.9以上 comes
  // second, right after 3.0. Horse 3's place odds of 0.0 are written out but not ranked.
  EXPECT_EQ(table,
            "競馬場,競走年月日,レース番号,賭式,番号1,番号2,番号3,オッズ,オッズ（最大）,人気\r\n"
            "名古屋,2026/12/20,7,単勝,1,,,2.0,,1\r\n"
            "名古屋,2026/12/20,7,単勝,2,,,5.0,,3\r\n"
            "名古屋,2026/12/20,7,単勝,3,,,2.0,,1\r\n"
            "名古屋,2026/12/20,7,複勝,1,,,1.1,1.2,1\r\n"
            "名古屋,2026/12/20,7,複勝,2,,,1.3,1.5,2\r\n"
            "名古屋,2026/12/20,7,複勝,3,,,0.0,0.0,\r\n"
            "名古屋,2026/12/20,7,馬単,1,2,,3.0,,1\r\n"
            "名古屋,2026/12/20,7,馬単,2,1,,取消,,\r\n"
            "名古屋,2026/12/20,7,馬単,1,3,,除外,,\r\n"
            "名古屋,2026/12/20,7,馬単,3,1,,99999.9以上,,2\r\n"
            "名古屋,2026/12/20,7,馬単,2,3,,0.0,,\r\n");
}

// What the table holds of a race: its odds, with the header's date, place,
// race number and horse count; no meeting, time, name or sales.
RaceRecord AsTableHoldsIt(RaceRecord race) {
  // The race is taken by value, so the caller's record keeps what is removed here.
  race.m.reset();
  ForEachPartSlot(race, [](oddsfile::FileKind, auto& part) {
    // The slots are visited whether filled or not, and an empty one has no header to clear.
    if (!part) return;
    RaceHeader& h = part->header;
    h.meeting = h.dayOfMeeting = h.hour = h.minute = 0;
    h.name = {};
  });
  return race;
}

TEST(NarCsvTable, TheDemoDayThroughTheTableAndBack) {
  std::ostringstream err;
  odds_io::Diagnostics diagnostics(err);
  // One table for the whole day with a single header row, so the reader has to tell the races
  // apart by their rows.
  std::string table = feed::NarCsvHeaderRow();
  std::vector<RaceRecord> day;
  odds_io::ForEachRace(TARVEX_DEMO_DATA, diagnostics, [&](const RaceRecord& race) {
    // The reduced race is kept for comparison, while the rows are written from the full one: what
    // the table cannot hold must not affect them.
    day.push_back(AsTableHoldsIt(race));
    table += feed::NarCsvRows(race);
  });
  // An empty day would make the comparisons below pass without testing anything.
  ASSERT_FALSE(day.empty()) << err.str();
  const Read read = ReadTable(table);
  ASSERT_EQ(read.races.size(), day.size()) << read.messages << read.stop;
  EXPECT_EQ(read.status, 0) << read.messages;
  std::string again = feed::NarCsvHeaderRow();
  for (std::size_t i = 0; i < day.size(); ++i) {
    // Comparing by index works because races are handed over in the order their rows begin, which
    // is the order they were written in.
    EXPECT_EQ(read.races[i].race, day[i]) << day[i].race;
    again += feed::NarCsvRows(read.races[i].race);
  }
  // Popularity is not part of the race compared above, so writing the table again is what checks
  // that the ranks come out the same from the odds that were read.
  EXPECT_EQ(again, table);
}

}  // namespace
