#include "terminal/output_charset.h"

#include <gtest/gtest.h>

#include <string>

namespace terminal {

namespace {

std::string Out(const OutputCharset& charset, std::string_view utf8) {
  std::string out;
  return charset.Append(utf8, out) ? out : "<none>";
}

TEST(OutputCharset, Utf8PassesGlyphsThrough) {
  for (const char* name : {"UTF-8", "utf8", "UTF8"}) {
    const OutputCharset charset = OutputCharset::ForCodeset(name);
    EXPECT_TRUE(charset.isUtf8()) << name;
    EXPECT_EQ(Out(charset, "単"), "単");
  }
}

TEST(OutputCharset, OtherCodesetsConvertEachGlyph) {
  const OutputCharset eucJp = OutputCharset::ForCodeset("EUC-JP");
  EXPECT_FALSE(eucJp.isUtf8());
  EXPECT_EQ(Out(eucJp, "単"), "\xC3\xB1");
  EXPECT_EQ(Out(eucJp, "A"), "A");
  EXPECT_EQ(Out(eucJp, "①"), "<none>");  // not in EUC-JP

  const OutputCharset ascii = OutputCharset::ForCodeset("ANSI_X3.4-1968");
  EXPECT_EQ(Out(ascii, "~"), "~");
  EXPECT_EQ(Out(ascii, "単"), "<none>");

  // A codeset that shifts with escape sequences gives no characters at all.
  EXPECT_EQ(Out(OutputCharset::ForCodeset("ISO-2022-JP"), "単"), "<none>");
  // One iconv does not know passes ASCII only.
  const OutputCharset unknown = OutputCharset::ForCodeset("NO-SUCH-CODESET");
  EXPECT_EQ(Out(unknown, "x"), "x");
  EXPECT_EQ(Out(unknown, "ｱ"), "<none>");
}

}  // namespace

}  // namespace terminal
