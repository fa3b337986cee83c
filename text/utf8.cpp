#include "text/utf8.h"

#include <array>
#include <cstddef>

namespace text {

namespace {

// UTF-8's byte patterns: the lead byte of a sequence of 1 to 4 bytes, the
// continuation bytes, the least code each length may carry (anything lower
// is an overlong form), and the surrogates, which are no characters.
struct Utf8Lead {
  unsigned mask;
  unsigned pattern;
  std::size_t length;
  char32_t least;
};
constexpr std::array<Utf8Lead, 4> kUtf8Leads = {{
    {0x80, 0x00, 1, 0x0},
    {0xE0, 0xC0, 2, 0x80},
    {0xF0, 0xE0, 3, 0x800},
    {0xF8, 0xF0, 4, 0x10000},
}};
constexpr unsigned kContinuationMask = 0xC0;
constexpr unsigned kContinuationPattern = 0x80;
constexpr unsigned kContinuationBits = 6;
constexpr char32_t kLastCodePoint = 0x10FFFF;
constexpr char32_t kFirstSurrogate = 0xD800;
constexpr char32_t kLastSurrogate = 0xDFFF;

}  // namespace

std::optional<char32_t> TakeUtf8CodePoint(std::string_view& utf8) {
  if (utf8.empty()) return std::nullopt;
  const auto byte = [&utf8](std::size_t i) { return static_cast<unsigned char>(utf8[i]); };
  const unsigned b0 = byte(0);
  for (const Utf8Lead& lead : kUtf8Leads) {
    if ((b0 & lead.mask) != lead.pattern) continue;
    if (utf8.size() < lead.length) return std::nullopt;
    char32_t code = b0 & ~lead.mask & 0xFF;
    for (std::size_t i = 1; i < lead.length; ++i) {
      if ((byte(i) & kContinuationMask) != kContinuationPattern) return std::nullopt;
      code = (code << kContinuationBits) | (byte(i) & ~kContinuationMask & 0xFF);
    }
    if (code < lead.least || code > kLastCodePoint ||
        (code >= kFirstSurrogate && code <= kLastSurrogate)) {
      return std::nullopt;
    }
    utf8.remove_prefix(lead.length);
    return code;
  }
  return std::nullopt;
}

}  // namespace text
