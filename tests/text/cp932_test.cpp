#include "text/cp932.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace text {

namespace {

std::string Pair(int code) {
  return std::string(cp932::DoubleByteUtf8(static_cast<std::uint8_t>(code >> 8),
                                           static_cast<std::uint8_t>(code & 0xFF)));
}

TEST(Cp932, MicrosoftTableNotPlainShiftJis) {
  // The codes where "SHIFT_JIS" would go wrong, and the rows it rejects.
  EXPECT_EQ(Pair(0x8160), "～");  // U+FF5E, not the wave dash
  EXPECT_EQ(cp932::SingleByteUtf8(0x5C), "\\");
  EXPECT_EQ(cp932::SingleByteUtf8(0x7E), "~");
  EXPECT_EQ(Pair(0x8740), "①");   // NEC row 13
  EXPECT_EQ(Pair(0xFA40), "ⅰ");   // IBM extension
  EXPECT_EQ(Pair(0xED40), "纊");  // NEC-selected IBM extension
  EXPECT_EQ(Pair(0x8191), "￠");  // full-width forms of ¢ and ¬
  EXPECT_EQ(Pair(0x81CA), "￢");
  EXPECT_EQ(Pair(0x9250), "単");
  EXPECT_EQ(Pair(0x835C), "ソ");  // a trail byte that is a backslash
}

TEST(Cp932, SingleBytes) {
  EXPECT_EQ(cp932::SingleByteUtf8('A'), "A");
  EXPECT_EQ(cp932::SingleByteUtf8(' '), " ");
  EXPECT_EQ(cp932::SingleByteUtf8(0xA1), "｡");
  EXPECT_EQ(cp932::SingleByteUtf8(0xB1), "ｱ");
  EXPECT_EQ(cp932::SingleByteUtf8(0xDF), "ﾟ");
  // Controls, lead bytes and unassigned bytes are no characters of their own.
  for (int byte :
       {0x00, 0x07, 0x0A, 0x1B, 0x1F, 0x7F, 0x80, 0x81, 0x9F, 0xA0, 0xE0, 0xFC, 0xFD, 0xFF}) {
    EXPECT_TRUE(cp932::SingleByteUtf8(static_cast<std::uint8_t>(byte)).empty()) << byte;
  }
}

TEST(Cp932, InvalidPairs) {
  EXPECT_TRUE(Pair(0x817F).empty());  // 0x7F is no trail byte
  EXPECT_TRUE(Pair(0x8130).empty());  // below the trail range
  EXPECT_TRUE(Pair(0x81FD).empty());  // above it
  EXPECT_TRUE(Pair(0xA140).empty());  // not a lead byte
  EXPECT_TRUE(Pair(0x85A0).empty());  // a valid shape with no character
}

TEST(Cp932, EveryCodeIsOnePrintableCharacter) {
  int characters = 0;
  for (int lead = 0; lead < 256; ++lead) {
    for (int trail = 0; trail < 256; ++trail) {
      const std::string utf8 = Pair(lead << 8 | trail);
      if (utf8.empty()) continue;
      ++characters;
      ASSERT_LE(utf8.size(), 3u);
      // Three-byte forms start at U+0800; shorter ones must not be controls.
      const auto b0 = static_cast<unsigned char>(utf8[0]);
      if (utf8.size() == 1) {
        EXPECT_TRUE(b0 >= 0x20 && b0 < 0x7F);
      } else if (utf8.size() == 2) {
        const auto b1 = static_cast<unsigned char>(utf8[1]);
        EXPECT_TRUE(b0 > 0xC2 || (b0 == 0xC2 && b1 >= 0xA0));  // no C1 control
      }
    }
  }
  EXPECT_EQ(characters, 9604);  // every double-byte code of code page 932
}

TEST(Cp932, CodePointsAgreeWithUtf8) {
  EXPECT_EQ(cp932::DoubleByteCodePoint(0x81, 0x60), u'\uFF5E');
  EXPECT_EQ(cp932::DoubleByteCodePoint(0x92, 0x50), u'\u5358');
  EXPECT_EQ(cp932::SingleByteCodePoint(0xB1), u'\uFF71');
  EXPECT_EQ(cp932::SingleByteCodePoint(0x1B), 0);
  EXPECT_EQ(cp932::DoubleByteCodePoint(0x81, 0x7F), 0);
}

// The way back gives every character its code, and of several codes for one
// character the one Windows writes.
TEST(Cp932, CodeOfEveryCharacterDecodesToIt) {
  for (int lead = 0; lead < 256; ++lead) {
    for (int trail = 0; trail < 256; ++trail) {
      const char16_t point = cp932::DoubleByteCodePoint(static_cast<std::uint8_t>(lead),
                                                        static_cast<std::uint8_t>(trail));
      if (point == 0) continue;
      const std::uint16_t code = cp932::CodeOf(point);
      ASSERT_NE(code, cp932::kNoCode) << std::hex << (lead << 8 | trail);
      EXPECT_EQ(cp932::DoubleByteCodePoint(static_cast<std::uint8_t>(code >> 8),
                                           static_cast<std::uint8_t>(code & 0xFF)),
                point)
          << std::hex << (lead << 8 | trail);
    }
  }
}

TEST(Cp932, CodeOfChoosesAsWindowsDoes) {
  const struct {
    char16_t point;
    std::uint16_t code;
  } cases[] = {
      {u'A', 0x41},           {u'\\', 0x5C},
      {u'~', 0x7E},           {u'\x03', 0x03},  // Ctrl+C itself
      {u'\r', 0x0D},          {u'\x7F', 0x7F},
      {u'ｱ', 0xB1},           {u'ﾟ', 0xDF},
      {u'単', 0x9250},        {u'ソ', 0x835C},
      {u'～', 0x8160},        {u'①', 0x8740},
      {u'￢', 0x81CA},  // also NEC-selected IBM 0xEEF9 and IBM 0xFA54
      {u'∵', 0x81E6},   // also NEC row 13 0x879A and IBM 0xFA5B
      {u'ⅰ', 0xFA40},   // IBM, not NEC-selected IBM 0xEEEF
      {u'纊', 0xFA5C},  // IBM, not NEC-selected IBM 0xED40
      {u'é', cp932::kNoCode}, {u'\uFFFF', cp932::kNoCode},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cp932::CodeOf(c.point), c.code) << std::hex << static_cast<int>(c.point);
  }
}

TEST(Cp932, NamesToUtf16AndBack) {
  const std::string name =
      "ZO\x83\x5C"
      "1.QXT";  // a trail byte that is a backslash
  const auto wide = cp932::ToUtf16(name);
  ASSERT_TRUE(wide);
  EXPECT_EQ(*wide, u"ZOソ1.QXT");
  EXPECT_EQ(cp932::FromUtf16(*wide), name);
  EXPECT_EQ(cp932::ToUtf16("\xB1\x0D"), u"ｱ\r");
  // A cut pair, a pair with no character, a byte with none: no name.
  for (const std::string bad : {"A\x83", "\x85\xA0", "\xA0", "\xFD"}) {
    EXPECT_FALSE(cp932::ToUtf16(bad)) << bad;
  }
  EXPECT_FALSE(cp932::FromUtf16(u"caf\u00E9"));
  EXPECT_FALSE(cp932::FromUtf16(u"\xD83D\xDE00"));  // outside code page 932's plane
}

}  // namespace

}  // namespace text
