// Writes text/cp932_table.inc: the Unicode code point of every code of code
// page 932, as glibc's iconv "CP932" converts it, one code at a time.
//   make-cp932-table > text/cp932_table.inc
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "text/iconv_converter.h"

namespace {

constexpr int kFirstLead1 = 0x81, kLastLead1 = 0x9F, kFirstLead2 = 0xE0, kLastLead2 = 0xFC;
constexpr int kFirstTrail = 0x40, kLastTrail = 0xFC, kSkippedTrail = 0x7F;
constexpr int kLastSingle = 0xDF;
constexpr int kDelete = 0x7F;
constexpr int kValuesPerLine = 12;

bool IsLead(int byte) {
  return (byte >= kFirstLead1 && byte <= kLastLead1) || (byte >= kFirstLead2 && byte <= kLastLead2);
}

// Decodes one UTF-8 character of at most three bytes (code page 932 stays in
// the Basic Multilingual Plane); 0 for anything else.
char16_t DecodeUtf8(const std::string& utf8) {
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(utf8[i]); };
  if (utf8.size() == 1 && b(0) < 0x80) return b(0);
  if (utf8.size() == 2 && (b(0) & 0xE0) == 0xC0) return (b(0) & 0x1F) << 6 | (b(1) & 0x3F);
  if (utf8.size() == 3 && (b(0) & 0xF0) == 0xE0) {
    return static_cast<char16_t>((b(0) & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F));
  }
  return 0;
}

// The character of one code, or 0 for none; control characters count as none,
// so no code can ever reach a terminal as one.
char16_t CodePoint(const text::IconvConverter& toUtf8, const std::string& code) {
  const std::optional<std::string> utf8 = toUtf8.Convert(code);
  if (!utf8) return 0;
  const char16_t point = DecodeUtf8(*utf8);
  if (point < 0x20 || point == kDelete || (point >= 0x80 && point < 0xA0)) return 0;
  return point;
}

void WriteTable(const char* comment, const char* name, const std::vector<char16_t>& values) {
  std::printf("\n// %s\ninline constexpr std::array<char16_t, %zu> %s = {", comment, values.size(),
              name);
  for (std::size_t i = 0; i < values.size(); ++i) {
    std::printf("%s0x%04X,", i % kValuesPerLine == 0 ? "\n    " : " ", values[i]);
  }
  std::printf("\n};\n");
}

}  // namespace

int main() {
  const text::IconvConverter toUtf8("UTF-8", "CP932");
  if (!toUtf8.IsOpen()) {
    std::fprintf(stderr, "make-cp932-table: iconv has no CP932\n");
    return 1;
  }
  std::vector<char16_t> single(256, 0);
  for (int b = 0x20; b <= kLastSingle; ++b) {
    if (b == kDelete || IsLead(b)) continue;
    single[b] = CodePoint(toUtf8, std::string(1, static_cast<char>(b)));
  }
  std::vector<char16_t> pairs;
  for (int lead = kFirstLead1; lead <= kLastLead2; ++lead) {
    if (!IsLead(lead)) continue;
    for (int trail = kFirstTrail; trail <= kLastTrail; ++trail) {
      const bool isTrail = trail != kSkippedTrail;
      const std::string code{static_cast<char>(lead), static_cast<char>(trail)};
      pairs.push_back(isTrail ? CodePoint(toUtf8, code) : 0);
    }
  }
  std::printf(
      "// Made by tools/make_cp932_table.cpp from glibc's iconv \"CP932\"; do not edit.\n"
      "// 0 stands for a code with no character (or only a control character).\n"
      "#pragma once\n\n#include <array>\n\nnamespace text::cp932 {\n");
  WriteTable("The one-byte codes 0x00-0xFF.", "kSingleByteCodePoints", single);
  WriteTable(
      "The double-byte codes: lead bytes 0x81-0x9F then 0xE0-0xFC, each with trail bytes "
      "0x40-0xFC.",
      "kDoubleByteCodePoints", pairs);
  std::printf("\n}  // namespace text::cp932\n");
  return 0;
}
