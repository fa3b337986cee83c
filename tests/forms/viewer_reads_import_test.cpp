// An odds value changed and imported is what the viewer's readers load.

#include <gtest/gtest.h>

#include <sstream>

#include "forms/diagnostics.h"
#include "forms/race_csv.h"
#include "forms/race_source.h"
#include "odds/odds.h"
#include "race/race_writing.h"
#include "tests/forms/cli_test_support.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace odds_io;

TEST(ViewerReadsImport, AChangedOddsValueFromCsvIsLoaded) {
  std::ostringstream err;
  Diagnostics diagnostics(err);
  RaceRecord race;
  ASSERT_TRUE(
      ReadRace({TARVEX_DEMO_DATA, "O0511.QXT", {oddsfile::FileKind::Z, oddsfile::FileKind::U}},
               race, diagnostics));

  // The CSV a spreadsheet would give back, horse 3's win odds changed.
  std::string csv = CsvHeaderRow() + RaceCsvRows(race);
  // The commas tie the match to one row: the bet, horse 3, an empty second number and the whole of
  // the odds. Without them 53.7 could match inside a longer number such as 153.7.
  const std::string from = ",win,3,,53.7,";
  ASSERT_NE(csv.find(from), std::string::npos);
  csv.replace(csv.find(from), from.size(), ",win,3,,42.4,");
  const cli_test::InputRead input = cli_test::ReadInput(csv);
  ASSERT_EQ(input.races.size(), 1u) << input.messages << input.stop;
  const RaceRecord changed = input.races[0].race;

  TempDir dir;
  dir.Write("ZO0511.QXT", ZFileBytes(*changed.z));
  dir.Write("UO0511.QXT", UFileBytes(*changed.u));
  cOdds odds;
  // Each reader must return 1 here before the loaded values are looked at.
  ASSERT_EQ(odds.ReadZFile(dir.str() + "\\ZO0511.QXT"), 1);
  ASSERT_EQ(odds.ReadUFile(dir.str() + "\\UO0511.QXT"), 1);
  // Horses are held from index 0, so horse 3 is at index 2 and its unchanged neighbour, horse 4,
  // at index 3.
  EXPECT_EQ(odds.horses[2]->number, 3);
  EXPECT_EQ(odds.horses[2]->win, 42.4);
  EXPECT_EQ(odds.horses[3]->win, 159.4);  // the others as they were
  EXPECT_EQ(odds.horseCount, 18);

  RaceRecord again;
  ASSERT_TRUE(ReadRace({dir.str(), "O0511.QXT", {oddsfile::FileKind::Z, oddsfile::FileKind::U}},
                       again, diagnostics));
  // Reads the files back with the program's own reader and compares the whole race, which covers
  // the fields not checked above.
  EXPECT_EQ(again, changed);
}

}  // namespace
