/*
 * Checks how the header of an odds file is read, both as headline, race name and count through an
 * open reader and as the one-line title the catalogue shows. The header tests build 143 bytes by
 * hand or with the maker, write them as a file into a temporary directory and compare what comes
 * back byte for byte in code page 932, where a kanji takes two bytes. The last tests turn to
 * ReadOddsFileTitle alone: how it joins directory and name, and that it returns 0 and keeps the
 * old title when it can open nothing.
 */
#include "catalog/odds_file_header.h"

#include <gtest/gtest.h>

#include <string>

#include "oddsfile/odds_file_reader.h"
#include "tests/support/odds_fixtures.h"
#include "tests/support/temp_dir.h"
#include "text/sjis_literal.h"
#include "tools/odds_maker.h"

using text::ToSjis;

namespace {

using oddsfile::OddsFileReader;

using odds_maker::ToCp932;

// There is no blank in this text, so a test can see at which byte the reader stops taking the
// area.
const std::string kRest = "REST-OF-AREA-" + std::string(23, '.');  // 36 bytes

// A header laid out by hand at the offsets of the format, so that the reader
// and the maker are checked against something neither of them wrote.
std::string HandMadeHeader(std::string_view name1, std::string_view name2) {
  // Each put replaces as many bytes as it writes, so the length stays 143 and every later offset
  // stays true.
  std::string h(143, '#');  // the unused fields hold bytes no field may show
  auto put = [&h](std::size_t offset, std::string_view bytes) {
    h.replace(offset, bytes.size(), bytes);
  };
  put(0, "2024");
  put(4, " 5");
  put(6, "26");
  put(28, ToCp932("東京"));
  put(36, " 2");
  put(38, "12");
  put(40, "11");
  put(44, "15");
  put(46, " 7");
  // The area is 28 bytes of first name, 28 of second name and 36 of rest, 92 in all, filling
  // offsets 48 to 139. A name over 28 bytes would run into the next part, so callers must keep
  // within that.
  std::string area(92, ' ');
  area.replace(0, name1.size(), name1);
  area.replace(28, name2.size(), name2);
  area.replace(56, 36, kRest);
  put(48, area);
  put(140, "16");
  put(142, "\n");
  return h;
}

struct HeaderRead {
  std::int16_t count;
  std::string headline;
  std::string raceName;
  std::string next;  // what the first body read delivers
};

// Reads through a real file, so the position the header read leaves behind is tested too.
HeaderRead ReadHeaderOf(const std::string& bytes) {
  TempDir dir;
  dir.Write("ZO1.QXT", bytes);
  OddsFileReader file(dir.str() + "\\ZO1.QXT");
  EXPECT_TRUE(file.IsOpen());
  // Both texts start out filled, so a reader that left one unset would show "old" in the result.
  text::FixedText<128> headline("old");
  text::FixedText<128> raceName("old");
  HeaderRead r;
  r.count = ReadOddsFileHeader(file, headline, raceName);
  r.headline = std::string(headline.view());
  r.raceName = std::string(raceName.view());
  // Must follow the header read: these four bytes show where the body begins, and got is smaller
  // when the file ends sooner.
  const std::size_t got = file.Read(4);
  r.next = std::string(file.Text(0, got));
  return r;
}

// Goes through the catalogue's own way in, which opens the file by directory and name instead of
// taking an open reader.
std::string TitleOf(const std::string& bytes) {
  TempDir dir;
  dir.Write("ZO1.QXT", bytes);
  TitleText title;
  EXPECT_EQ(ReadOddsFileTitle(dir.str().c_str(), "ZO1.QXT", title), 1);
  return std::string(title.view());
}

// The expected bytes are spelled out because the other tests compare converted texts with each
// other, which would not show an error common to both sides.
TEST(OddsFileHeader, ProgramTextsAreCodePage932) {
  EXPECT_EQ(ToSjis("～").view(), "\x81\x60");
  EXPECT_EQ(ToSjis("Ｒ").view(), "\x82\x71");
  EXPECT_EQ(ToSjis("月").view(), "\x8C\x8E");
  EXPECT_EQ(ToSjis("レース").view(), "\x83\x8C\x81\x5B\x83\x58");
  EXPECT_EQ(ToSjis("%2d時%2d分現在").view(), ToCp932("%2d時%2d分現在"));
}

TEST(OddsFileHeader, EveryFieldAtItsOffset) {
  const std::string name1 = ToCp932("東京優駿");
  const std::string name2 = ToCp932("芝2400m");
  const HeaderRead r = ReadHeaderOf(HandMadeHeader(name1, name2) + "BODY");
  EXPECT_EQ(r.count, 16);
  EXPECT_EQ(r.headline, ToCp932("2024年 5月26日 東京 2回 12日 11レース [15時 7分現在]"));
  // The names take 8 and 7 bytes, so 20 and 21 blanks fill them up to 28 each. The race name then
  // runs 14 bytes into the rest, 28 + 28 + 14 = 70, well short of what the text could hold.
  const std::string area = name1 + std::string(20, ' ') + name2 + std::string(21, ' ');
  EXPECT_EQ(r.raceName, area + kRest.substr(0, 14));
  EXPECT_EQ(r.raceName.size(), 70u);
  EXPECT_EQ(r.next, "BODY");
}

TEST(OddsFileHeader, TheMakerLaysOutTheSameHeader) {
  odds_maker::Header h;
  h.minute = 7;
  h.rest = kRest;
  std::string made = odds_maker::HeaderBytes(h, 16);
  std::string hand = HandMadeHeader(ToCp932("東京優駿"), ToCp932("芝2400m"));
  ASSERT_EQ(made.size(), 143u);
  // The maker fills unused fields with blanks; the hand-made header with '#'.
  for (std::size_t i = 0; i < hand.size(); ++i) {
    // No double-byte character of code page 932 has '#' as its second byte, so this changes unused
    // fields only.
    if (hand[i] == '#') hand[i] = ' ';
  }
  EXPECT_EQ(made, hand);
}

TEST(OddsFileHeader, CatalogueTitle) {
  const std::string name1 = ToCp932("東京優駿");
  const std::string title = TitleOf(HandMadeHeader(name1, ToCp932("芝2400m")));
  // The part before the name takes 19 bytes: 4 for the place, a blank, 8 for month and day with
  // their kanji, a blank, 4 for the race and a blank. With the 28 of the name that makes 47.
  EXPECT_EQ(title, ToCp932("東京  5月26日 11Ｒ ") + name1 + std::string(20, ' '));
  EXPECT_EQ(title.size(), 47u);
}

// The title takes the second part when the first is all blanks; its 12 bytes are followed by the
// 16 blanks that fill its own 28.
TEST(OddsFileHeader, ABlankFirstNamePartGivesTheSecond) {
  const std::string name2 = ToCp932("日本ダービー");
  const std::string header = HandMadeHeader("", name2);
  EXPECT_EQ(TitleOf(header), ToCp932("東京  5月26日 11Ｒ ") + name2 + std::string(16, ' '));
  // The race-name text still begins with the blanks of the first part.
  EXPECT_EQ(ReadHeaderOf(header).raceName.substr(0, 40),
            std::string(28, ' ') + name2.substr(0, 12));
}

// Only the single-byte blank counts as empty. A first part that begins with the double-byte one,
// 81 40, is kept as it stands and the second part is not used.
TEST(OddsFileHeader, ADoubleByteBlankIsNotBlank) {
  const std::string name1 = ToCp932("　特別");
  ASSERT_EQ(name1.substr(0, 2), "\x81\x40");
  const std::string title = TitleOf(HandMadeHeader(name1, ToCp932("日本ダービー")));
  EXPECT_EQ(title, ToCp932("東京  5月26日 11Ｒ ") + name1 + std::string(22, ' '));
}

TEST(OddsFileHeader, ANameEndsEarlyAtAZeroByte) {
  std::string name1 = "AB";
  name1 += '\0';
  name1 += "CD";
  const std::string header = HandMadeHeader(name1, "X");
  // The zero byte ends the whole text, so neither "CD" nor the blanks that otherwise fill the name
  // appear.
  EXPECT_EQ(TitleOf(header), ToCp932("東京  5月26日 11Ｒ AB"));
  EXPECT_EQ(ReadHeaderOf(header).raceName, "AB");
}

TEST(OddsFileHeader, OneDigitValuesAreRightAligned) {
  odds_maker::Header h;
  h.month = 3;
  h.day = 2;
  h.meeting = 1;
  h.meetingDay = 4;
  h.race = 1;
  h.hour = 9;
  h.minute = 5;
  const std::string bytes = odds_maker::HeaderBytes(h, 5);
  // The meeting day is the one number here shown without padding: "回 4日" has a single blank, where
  // race 1 gets two before "レース".
  EXPECT_EQ(ReadHeaderOf(bytes).headline,
            ToCp932("2024年 3月 2日 東京 1回 4日  1レース [ 9時 5分現在]"));
  const std::string title = ToCp932("東京  3月 2日  1Ｒ ");
  EXPECT_EQ(TitleOf(bytes).substr(0, title.size()), title);
}

// Signs and impossible dates pass through: "-999" fills the four year columns, month 13 and day 0
// are shown, and the count may be negative.
TEST(OddsFileHeader, FieldsAreTakenAsTheyStandWithoutRangeChecks) {
  odds_maker::Header h;
  h.year = -999;
  h.month = 13;
  h.day = 0;
  h.race = 0;
  const HeaderRead r = ReadHeaderOf(odds_maker::HeaderBytes(h, -7));
  EXPECT_EQ(r.count, -7);
  const std::string date = ToCp932("-999年13月 0日");
  EXPECT_EQ(r.headline.substr(0, date.size()), date);
  const HeaderRead big = ReadHeaderOf(odds_maker::HeaderBytes(h, 99));
  EXPECT_EQ(big.count, 99);
}

// The field is read as a number and printed again in two columns, so "5 " moves to the right, "+7"
// loses its sign and text without digits becomes 0.
TEST(OddsFileHeader, TitleNumbersTakeTwoColumnsWhateverTheirValue) {
  struct Case {
    const char* field;  // the bytes of month, day and race alike
    const char* shown;
  };
  const Case cases[] = {
      {" 5", " 5"}, {"5 ", " 5"}, {"-5", "-5"}, {"-0", " 0"},
      {"+7", " 7"}, {"99", "99"}, {"ab", " 0"}, {"- ", " 0"},
  };
  for (const Case& c : cases) {
    std::string header = HandMadeHeader("A", "B");
    for (const std::size_t offset : {4, 6, 40}) header.replace(offset, 2, c.field);
    const std::string n = c.shown;
    EXPECT_EQ(TitleOf(header), ToCp932("東京 ") + n + ToCp932("月") + n + ToCp932("日 ") + n +
                                   ToCp932("Ｒ A") + std::string(27, ' '))
        << c.field;
  }
}

TEST(OddsFileHeader, NumberFieldsStopAtTheirWidth) {
  // Month " 5" next to day "26" must not read as 526, nor the day run on
  // into the unused bytes behind it.
  std::string header = HandMadeHeader("A", "B");
  // Offsets 8 and 9 follow the day directly; a day read too far would come out as 2699.
  header.replace(8, 2, "99");
  const std::string title = ToCp932("東京  5月26日 11Ｒ A ");
  EXPECT_EQ(TitleOf(header).substr(0, title.size()), title);
  const std::string date = ToCp932("2024年 5月26日 ");
  EXPECT_EQ(ReadHeaderOf(header).headline.substr(0, date.size()), date);
}

TEST(OddsFileHeader, HeaderEndingInCrLfStartsTheBodyAfterTheLf) {
  const std::string header = odds_maker::HeaderBytes(odds_maker::Header{}, 3);
  // With CR LF the header is 144 bytes long, yet the body must start at the same text as after a
  // bare LF.
  EXPECT_EQ(ReadHeaderOf(odds_maker::WithCrLfLineEnds(header) + "BODY").next, "BODY");
  EXPECT_EQ(ReadHeaderOf(header + "BODY").next, "BODY");
}

TEST(OddsFileHeader, ACrAtTheEndOfAFieldReadIsInvisible) {
  // The CR is the last byte the race-number read takes, so the byte after it
  // is delivered in its place.
  std::string header = HandMadeHeader("A", "B");
  // This puts the CR between the two digits of race 11, at offsets 40 and 41.
  header.insert(41, "\r");
  const HeaderRead r = ReadHeaderOf(header + "BODY");
  EXPECT_EQ(r.headline, ToCp932("2024年 5月26日 東京 2回 12日 11レース [15時 7分現在]"));
  EXPECT_EQ(r.count, 16);
  EXPECT_EQ(r.next, "BODY");
}

TEST(OddsFileHeader, AHeaderCutShortStillGivesTexts) {
  const std::string header = HandMadeHeader("A", "B");
  // The lengths end in the number fields, in the place, before and inside the name area, within
  // the count and just before the LF.
  for (std::size_t length : {0u, 5u, 30u, 47u, 100u, 141u, 142u}) {
    const HeaderRead r = ReadHeaderOf(header.substr(0, length));
    EXPECT_LE(r.headline.size(), 127u) << length;
    EXPECT_EQ(r.next, "") << length;
  }
  EXPECT_EQ(ReadHeaderOf(header.substr(0, 141)).count, 1);  // "1" of "16"
  // Only the year and one blank of the month are there; missing numbers read as 0 and the missing
  // place as nothing.
  EXPECT_EQ(ReadHeaderOf(header.substr(0, 5)).headline,
            ToCp932("2024年 0月 0日  0回 0日  0レース [ 0時 0分現在]"));
}

TEST(ReadOddsFileTitle, JoinsTheDirectoryWithABackslash) {
  TempDir dir;
  dir.Write("data/ZO1.QXT", HandMadeHeader("A", "B"));
  TitleText title;
  // Directory and file name are both given in the other case, so the lookup must ignore case in
  // each part of the path.
  EXPECT_EQ(ReadOddsFileTitle((dir.str() + "\\DATA").c_str(), "zo1.qxt", title), 1);
  EXPECT_EQ(title.view().substr(0, 4), ToCp932("東京"));
}

TEST(ReadOddsFileTitle, WithoutADirectoryTheNameIsRelative) {
  TempDir dir;
  dir.Write("ZO1.QXT", HandMadeHeader("A", "B"));
  ScopedCurrentDir here(dir.path());
  TitleText title;
  EXPECT_EQ(ReadOddsFileTitle(nullptr, "ZO1.QXT", title), 1);
  EXPECT_EQ(title.view().substr(0, 4), ToCp932("東京"));
}

// A missing file and a directory are both answered with 0, and the title passed in stays
// untouched.
TEST(ReadOddsFileTitle, WhatCannotBeOpenedLeavesTheTitle) {
  TempDir dir;
  dir.Write("sub/ZO1.QXT", HandMadeHeader("A", "B"));
  TitleText title("as it was");
  EXPECT_EQ(ReadOddsFileTitle(dir.str().c_str(), "ZO9.QXT", title), 0);
  EXPECT_EQ(ReadOddsFileTitle(dir.str().c_str(), "sub", title), 0);  // a directory
  EXPECT_EQ(title, "as it was");
}

TEST(ReadOddsFileTitle, APathTooLongIsNeverCut) {
  // Directory, backslash and "ZO1.QXTX" make 256 bytes; cut to 255 they
  // would name the file "ZO1.QXT" that is there.
  TempDir dir;
  // Makes the directory 247 bytes long, so "ZO1.QXT" gives a path of exactly 255 bytes, which
  // still opens. The temporary path must be short enough for the subtraction not to wrap.
  const std::string sub(247 - dir.str().size() - 1, 'd');
  const std::string directory = dir.str() + "\\" + sub;
  ASSERT_EQ(directory.size() + 1 + 8, 256u);
  dir.Write(sub + "/ZO1.QXT", HandMadeHeader("A", "B"));
  TitleText title("as it was");
  EXPECT_EQ(ReadOddsFileTitle(directory.c_str(), "ZO1.QXTX", title), 0);
  EXPECT_EQ(title, "as it was");
  EXPECT_EQ(ReadOddsFileTitle(directory.c_str(), "ZO1.QXT", title), 1);
  EXPECT_NE(title, "as it was");
}

TEST(ReadOddsFileTitle, ANameHoldingAZeroByteCountsAsUnopenable) {
  TempDir dir;
  dir.Write("ZO1.QXT", HandMadeHeader("A", "B"));
  TitleText title("as it was");
  // The length 9 is given so that the view reaches past the zero byte; cut there, the name would
  // open the file that exists.
  EXPECT_EQ(ReadOddsFileTitle(dir.str().c_str(), std::string_view("ZO1.QXT\0x", 9), title), 0);
  EXPECT_EQ(title, "as it was");
}

}  // namespace
