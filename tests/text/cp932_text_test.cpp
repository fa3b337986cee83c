// Texts between code page 932 and UTF-8: the encoding is the decoding table
// turned round, and agrees with glibc's converter on every character.

#include "text/cp932_text.h"

#include <gtest/gtest.h>

#include <string>

#include "text/cp932.h"
#include "text/iconv_converter.h"

namespace text {

namespace {

std::string Decoded(std::string_view bytes, bool* replaced = nullptr) {
  bool any = false;
  std::string text = DecodeCp932(bytes, any);
  if (replaced != nullptr) *replaced = any;
  return text;
}

TEST(Cp932Text, DecodesWithoutTrailingBlanks) {
  bool replaced = true;
  EXPECT_EQ(Decoded("\x93\x8c\x8b\x9e  ", &replaced), "東京");
  EXPECT_FALSE(replaced);
  EXPECT_EQ(Decoded("  ab \x81\x40  "), "  ab 　");  // a double-byte blank is a character
  EXPECT_EQ(Decoded("\xb1\xb2"), "ｱｲ");
}

TEST(Cp932Text, BytesThatAreNoCharacterBecomeReplacements) {
  struct Case {
    std::string bytes, text;
  };
  for (const Case& c : {Case{"a\x85\x40", "a\xEF\xBF\xBD@"}, Case{"\x93", "\xEF\xBF\xBD"},
                        Case{"x\ty", "x\xEF\xBF\xBDy"}, Case{"\xFD", "\xEF\xBF\xBD"}}) {
    bool replaced = false;
    EXPECT_EQ(Decoded(c.bytes, &replaced), c.text);
    EXPECT_TRUE(replaced) << c.text;
  }
}

TEST(Cp932Text, EncodingRefusesWhatCodePage932DoesNotHave) {
  std::string bytes;
  std::string problem;
  EXPECT_TRUE(EncodeCp932("ジャパンカップ（Ｇ１）", bytes, problem));
  EXPECT_EQ(Decoded(bytes), "ジャパンカップ（Ｇ１）");
  EXPECT_FALSE(EncodeCp932("Café", bytes, problem));
  EXPECT_EQ(problem, "U+00E9 'é'");
  EXPECT_FALSE(EncodeCp932("😀", bytes, problem));
  EXPECT_EQ(problem, "U+1F600 '😀'");
  EXPECT_FALSE(EncodeCp932("ab\xC3", bytes, problem));
  EXPECT_EQ(problem, "a byte that is not UTF-8 at byte 2");
  EXPECT_FALSE(EncodeCp932("\xC0\xAF", bytes, problem));      // an overlong "/"
  EXPECT_FALSE(EncodeCp932("\xED\xA0\x80", bytes, problem));  // a surrogate
  EXPECT_FALSE(EncodeCp932("a\tb", bytes, problem));
  EXPECT_EQ(problem, "U+0009 (a control character)");
  // No control character, C0, DEL or C1, goes into the message itself.
  for (const std::string text : {"a\x1b[2Jb", "x\x7f", "y\xC2\x9B"}) {
    EXPECT_FALSE(EncodeCp932(text, bytes, problem));
    EXPECT_EQ(problem.find_first_of("\x1b\x7f\x9b"), std::string::npos) << problem;
    EXPECT_NE(problem.find("(a control character)"), std::string::npos) << problem;
  }
}

// Every character of the table comes out as glibc writes it, and decodes
// to itself again.
TEST(Cp932Text, EveryCharacterAgreesWithGlibc) {
  const IconvConverter toCp932("CP932", "UTF-8");
  if (!toCp932.IsOpen()) GTEST_SKIP() << "no CP932 converter on this machine";
  int checked = 0;
  auto check = [&](std::string_view utf8) {
    if (utf8.empty()) return;
    std::string bytes;
    std::string problem;
    ASSERT_TRUE(EncodeCp932(utf8, bytes, problem)) << utf8;
    const std::optional<std::string> glibc = toCp932.Convert(utf8);
    ASSERT_TRUE(glibc) << utf8;
    EXPECT_EQ(bytes, *glibc) << utf8;
    EXPECT_EQ(Decoded(bytes + "."), std::string(utf8) + ".");  // a blank is kept before text
    ++checked;
  };
  for (unsigned b = 0x20; b <= 0xFF; ++b)
    check(cp932::SingleByteUtf8(static_cast<std::uint8_t>(b)));
  for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
    for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
      check(
          cp932::DoubleByteUtf8(static_cast<std::uint8_t>(lead), static_cast<std::uint8_t>(trail)));
    }
  }
  EXPECT_GT(checked, 7000);
}

}  // namespace

}  // namespace text
