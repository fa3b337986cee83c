#include "tools/odds_maker.h"

#include <gtest/gtest.h>

#include <string>

#include "odds/odds.h"
#include "tests/support/odds_fixtures.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace odds_maker;

TEST(OddsMaker, StoresJapaneseAsCodePage932) {
  EXPECT_EQ(ToCp932("～"), "\x81\x60");
  EXPECT_EQ(ToCp932("Ｒ"), "\x82\x71");
  EXPECT_EQ(ToCp932("　"), "\x81\x40");
  EXPECT_EQ(ToCp932("東京"), "\x93\x8C\x8B\x9E");
  EXPECT_EQ(ToCp932("ab1"), "ab1");
  EXPECT_THROW(ToCp932("\xF0\x9F\x90\x8E"), MakerError);  // a horse emoji has no code
  EXPECT_THROW(ToCp932("\xFF"), MakerError);              // not UTF-8
}

TEST(OddsMaker, LaysOutRecordsAtTheirWidths) {
  ZFile z;
  z.horses = {{5, 3.4, 1.2, 1.5}, {12, 1234.5, 99.9, 100.0}};
  z.brackets = {{1, 8, 12.3}, {8, 8, 9999.9}};
  const std::string bytes = ZFileBytes(z);
  ASSERT_EQ(bytes.size(), 143u + 324 + 20);
  EXPECT_EQ(bytes.substr(140, 3), " 2\n");
  EXPECT_EQ(bytes.substr(143, 18), " 5   3.4  1.2  1.5");
  EXPECT_EQ(bytes.substr(161, 18), "121234.5 99.9100.0");
  EXPECT_EQ(bytes.substr(179, 18 * 16), std::string(18 * 16, ' '));
  EXPECT_EQ(bytes.substr(kZBodyOffset), " 1-8  12.3 8-89999.9");

  UFile u;
  u.quinellas = {{3, 7, 12.5}, {10, 18, 12345.6}};
  const std::string ubytes = UFileBytes(u);
  ASSERT_EQ(ubytes.size(), 143u + 24);
  EXPECT_EQ(ubytes.substr(140, 3), "18\n");  // the highest horse number
  EXPECT_EQ(ubytes.substr(143), " 3- 7   12.510-1812345.6");
}

TEST(OddsMaker, RefusesValuesThatDoNotFit) {
  ZFile z;
  z.horses = {{5, 10000.0, 1.0, 1.0}};
  EXPECT_THROW(ZFileBytes(z), MakerError);
  z.horses = {{100, 1.0, 1.0, 1.0}};
  EXPECT_THROW(ZFileBytes(z), MakerError);
  z.horses.assign(19, Horse{1, 1.0, 1.0, 1.0});
  EXPECT_THROW(ZFileBytes(z), MakerError);
  z.horses.clear();
  z.brackets = {{1, 10, 1.0}};
  EXPECT_THROW(ZFileBytes(z), MakerError);
  Header h;
  h.place = "東京競馬";
  EXPECT_THROW(HeaderBytes(h, 1), MakerError);
  h = Header{};
  h.name1 = std::string(29, 'x');
  EXPECT_THROW(HeaderBytes(h, 1), MakerError);
  h = Header{};
  EXPECT_THROW(HeaderBytes(h, 100), MakerError);
  EXPECT_NO_THROW(HeaderBytes(h, -9));
}

TEST(OddsMaker, EditsForAwkwardFiles) {
  EXPECT_EQ(WithCrLfLineEnds("a\nb\n"), "a\r\nb\r\n");
  EXPECT_EQ(InsertBytes("abc", 1, "\r"), "a\rbc");
  EXPECT_EQ(InsertBytes("abc", 3, "!"), "abc!");
  EXPECT_EQ(PutBytes("abc", 1, "XY"), "aXY");
  EXPECT_EQ(WithCtrlZAt("abc", 2),
            "ab\x1A"
            "c");
  EXPECT_EQ(CutAt("abc", 0), "");
  EXPECT_EQ(CutAt("abc", 3), "abc");
  EXPECT_THROW(CutAt("abc", 4), MakerError);
  EXPECT_THROW(InsertBytes("abc", 4, "x"), MakerError);
  EXPECT_THROW(PutBytes("abc", 2, "xy"), MakerError);
}

TEST(OddsMaker, DescriptionGivesTheSameBytesAsTheLibrary) {
  const std::string description =
      "# a race of two horses\n"
      "file ZO0511.QXT\n"
      "date 2023 12 3\n"
      "place 中山\n"
      "meeting 5 2\n"
      "race 9\n"
      "time 14 5\n"
      "name 　ステイヤーズＳ\n"
      "name2 \n"
      "rest 晴\r\n"
      "horse 1 3.4 1.2 1.5\n"
      "horse 2 2.1 1.1 1.3\n"
      "\n"
      "bracket 1 2 5.5\n"
      "file uo0511.qxt\n"
      "  count 2\n"
      "quinella 1 2 6.6\n";
  const std::vector<MadeFile> files = MakeFromDescription(description);
  ASSERT_EQ(files.size(), 2u);

  ZFile z;
  z.header = {2023, 12, 3, "中山", 5, 2, 9, 14, 5, "　ステイヤーズＳ", "", "晴", {}};
  z.horses = {{1, 3.4, 1.2, 1.5}, {2, 2.1, 1.1, 1.3}};
  z.brackets = {{1, 2, 5.5}};
  EXPECT_EQ(files[0].name, "ZO0511.QXT");
  EXPECT_EQ(files[0].bytes, ZFileBytes(z));

  UFile u;
  u.header.horseCount = 2;
  u.quinellas = {{1, 2, 6.6}};
  EXPECT_EQ(files[1].name, "uo0511.qxt");
  EXPECT_EQ(files[1].bytes, UFileBytes(u));
}

TEST(OddsMaker, DescriptionEditsApplyInOrder) {
  const auto files = MakeFromDescription(
      "file UO1.QXT\n"
      "quinella 1 2 6.6\n"
      "crlf\n"
      "insert 0 0d\n"
      "put 1 41\n"
      "ctrl-z 3\n"
      "cut 5\n");
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].bytes,
            "\rA0\x1A"
            "2");
}

TEST(OddsMaker, DescriptionErrorsNameTheLine) {
  struct Case {
    const char* description;
    const char* message;
  };
  const Case cases[] = {
      {"date 2024 1 1\n", "line 1: a \"file\" line comes first"},
      {"file XO1.QXT\n", "line 1: a file name begins with Z or U"},
      {"file ZO1.QXT\n\nfrobnicate\n", "line 3: unknown statement \"frobnicate\""},
      {"file ZO1.QXT\ndate 2024 1\n", "line 2: \"date\" takes 3 values"},
      {"file ZO1.QXT\nrace x\n", "line 2: \"x\" is not a whole number"},
      {"file ZO1.QXT\nhorse 1 a 1 1\n", "line 2: \"a\" is not a number"},
      {"file UO1.QXT\nhorse 1 1 1 1\n", "line 2: horses belong in a Z file"},
      {"file ZO1.QXT\nquinella 1 2 1\n", "line 2: quinellas belong in a U file"},
      {"file ZO1.QXT\ninsert 3 0\n", "line 2: \"0\" is not hex bytes"},
      {"file ZO1.QXT\ncut -1\n", "line 2: an offset cannot be negative"},
      {"file ZO1.QXT\nhorse 1 10000 1 1\n", "ZO1.QXT: win odds does not fit its 6 columns"},
      {"file ZO1.QXT\ncut 9999\n", "ZO1.QXT: offset 9999 is past the end of the file (467 bytes)"},
  };
  for (const Case& c : cases) {
    try {
      MakeFromDescription(c.description);
      ADD_FAILURE() << "no error for " << c.description;
    } catch (const MakerError& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos)
          << error.what() << " for " << c.description;
    }
  }
}

TEST(OddsMaker, WritesTheFilesThatTheReadersRead) {
  TempDir dir;
  WriteFiles(dir.str() + "/out", MakeFromDescription("file ZO1.QXT\n"
                                                     "horse 1 3.4 1.2 1.5\n"
                                                     "crlf\n"));
  cOdds odds;
  EXPECT_EQ(odds.ReadZFile(dir.str() + "\\out\\ZO1.QXT"), 1);
  EXPECT_EQ(odds.horseCount, 1);
  EXPECT_DOUBLE_EQ(odds.horses[0]->win, 3.4);
  EXPECT_DOUBLE_EQ(odds.horses[0]->placeMax, 1.5);
  EXPECT_THROW(WriteFiles(dir.str() + "/out/ZO1.QXT", {{"x", "y"}}), MakerError);
}

}  // namespace
