#include <gtest/gtest.h>

#include <string>

#include "text/cp932.h"
#include "text/iconv_converter.h"

namespace text {

namespace {

// The committed table is glibc's, code for code: what iconv makes of each code
// on its own is what the table gives (a control character counting as none).
TEST(Cp932, CommittedTableIsIconvs) {
  const IconvConverter toUtf8("UTF-8", "CP932");
  ASSERT_TRUE(toUtf8.IsOpen()) << "this machine's iconv has no CP932";
  const auto expected = [&](const std::string& code) {
    std::string utf8 = toUtf8.Convert(code).value_or("");
    const auto b0 = utf8.empty() ? 0 : static_cast<unsigned char>(utf8[0]);
    const bool control =
        (utf8.size() == 1 && (b0 < 0x20 || b0 == 0x7F)) ||
        (utf8.size() == 2 && b0 == 0xC2 && static_cast<unsigned char>(utf8[1]) < 0xA0);
    return control ? std::string() : utf8;
  };
  for (int byte = 0x20; byte <= 0xDF; ++byte) {
    const auto b = static_cast<std::uint8_t>(byte);
    if (byte == 0x7F || cp932::IsLeadByte(b)) continue;
    EXPECT_EQ(cp932::SingleByteUtf8(b), expected(std::string(1, static_cast<char>(b)))) << byte;
  }
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      const auto l = static_cast<std::uint8_t>(lead);
      const auto t = static_cast<std::uint8_t>(trail);
      if (!cp932::IsLeadByte(l) || !cp932::IsTrailByte(t)) continue;
      const std::string code{static_cast<char>(l), static_cast<char>(t)};
      ASSERT_EQ(cp932::DoubleByteUtf8(l, t), expected(code)) << std::hex << lead << trail;
    }
  }
}

}  // namespace

}  // namespace text
