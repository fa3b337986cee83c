// An odds file read through the viewer's readers into plain data.

#include "race/race_reading.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/odds_fixtures.h"
#include "tests/support/temp_dir.h"
#include "tools/odds_maker.h"

namespace {

using odds_fixtures::SampleUFile;
using odds_fixtures::SampleZFile;

// Where the second name part begins in a file's header.
constexpr std::size_t kNamePart2Offset = 76;
// A pair code page 932 leaves unassigned.
constexpr std::string_view kNoCharacter = "\x85\x40";
// U+FFFD in UTF-8, which the reader puts in the text where bytes decode to no character.
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

class RaceReading : public ::testing::Test {
 protected:
  // Writes the file before giving its path, so a call can stand directly as a reader's argument.
  std::string Put(std::string_view name, std::string_view bytes) const {
    dir_.Write(name, bytes);
    return dir_.str() + "\\" + std::string(name);
  }

  TempDir dir_;
};

TEST_F(RaceReading, AZFileGivesItsHeaderHorsesAndBrackets) {
  odds_maker::ZFile made = SampleZFile(3, 2);
  // The file still carries three horse records, but the emptied second one drops out: horses holds
  // numbers 1 and 3 at indexes 0 and 1, while the header's count stays 3.
  made.horses[1].number = 0;  // a record the readers leave empty
  ReplacedFields replaced;
  const std::optional<ZPart> z = ReadZPart(Put("ZO1.QXT", odds_maker::ZFileBytes(made)), replaced);
  ASSERT_TRUE(z);
  EXPECT_TRUE(replaced.empty());
  EXPECT_EQ(z->header.place, made.header.place);
  EXPECT_EQ(z->header.name[0], made.header.name1);
  EXPECT_EQ(z->header.name[1], made.header.name2);
  EXPECT_EQ(z->header.horseCount, 3);
  ASSERT_EQ(z->horses.size(), 2u);
  EXPECT_EQ(z->horses[0].horse, 1);
  EXPECT_EQ(z->horses[1].horse, 3);
  EXPECT_EQ(z->horses[1].win, odds_fixtures::WinOf(3));
  ASSERT_EQ(z->bracketQuinella.size(), 2u);
  // Bracket pairs run 1-1, 1-2, so index 1 is the second record made, with odds 10 + 1 = 11.0.
  EXPECT_EQ(z->bracketQuinella[1].odds, odds_fixtures::PairOddsOf(1));
}

TEST_F(RaceReading, AUFileGivesItsQuinellas) {
  ReplacedFields replaced;
  const std::optional<UPart> u =
      ReadUPart(Put("UO1.QXT", odds_maker::UFileBytes(SampleUFile(3, 3))), replaced);
  ASSERT_TRUE(u);
  ASSERT_EQ(u->quinella.size(), 3u);
  // The maker numbers quinella pairs as of 18 horses: 1-2, 1-3, 1-4.
  EXPECT_EQ(u->quinella[2].first, 1);
  EXPECT_EQ(u->quinella[2].second, 4);
  // Record 2 has odds 12.0. It comes through although its horse 4 is beyond the header's count of
  // 3, so the reader does not drop pairs by that count.
  EXPECT_EQ(u->quinella[2].odds, odds_fixtures::PairOddsOf(2));
}

TEST_F(RaceReading, NamesTheFieldsWhoseBytesAreNoCharacter) {
  const std::string bytes =
      odds_maker::PutBytes(odds_maker::ZFileBytes(SampleZFile(2)), kNamePart2Offset, kNoCharacter);
  ReplacedFields replaced;
  const std::optional<ZPart> z = ReadZPart(Put("ZO1.QXT", bytes), replaced);
  ASSERT_TRUE(z);
  EXPECT_TRUE(z->header.name[1].starts_with(kReplacement));
  // The replaced field is reported by its path, with the index counted from 0, so the second name
  // part is name[1].
  EXPECT_EQ(replaced, ReplacedFields{"header.name[1]"});
}

TEST_F(RaceReading, AFileThatCannotBeOpenedGivesNothing) {
  ReplacedFields replaced;
  const std::string missing = dir_.str() + "\\ZO9.QXT";
  // A missing file is an empty optional, not an exception, and adds no entry to the replaced
  // fields.
  EXPECT_FALSE(ReadZPart(missing, replaced));
  EXPECT_FALSE(ReadUPart(dir_.str() + "\\UO9.QXT", replaced));
  EXPECT_TRUE(replaced.empty());
}

}  // namespace
