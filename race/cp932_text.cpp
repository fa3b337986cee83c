#include "race/cp932_text.h"

#include <array>
#include <cstdint>
#include <optional>

#include "text/cp932.h"
#include "text/fixed_text.h"

namespace {

constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";
constexpr char32_t kLastBmpCode = 0xFFFF;
constexpr char32_t kFirstPrintable = 0x20;
constexpr char32_t kDelete = 0x7F;
constexpr char32_t kLastControl = 0x9F;  // the end of the C1 controls
constexpr unsigned kLastSingle = 0xFF;
constexpr unsigned kByteBits = 8;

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

// One code point from the front of `utf8`; none for a malformed sequence,
// an overlong form or a surrogate.
std::optional<char32_t> TakeCodePoint(std::string_view& utf8) {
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

// The code of a character the decoder gives; none for the controls, which
// the decoder never gives and a text field must not hold.
std::uint16_t CodeOfCharacter(char32_t code) {
  if (code > kLastBmpCode || code < kFirstPrintable || code == kDelete) return cp932::kNoCode;
  return cp932::CodeOf(static_cast<char16_t>(code));
}

// A control character is named by its number alone: shown as itself it
// would act on the terminal the message goes to.
std::string Describe(char32_t code, std::string_view utf8) {
  FixedText<16> number;
  number.Format("U+%04X", static_cast<unsigned>(code));
  const bool control = code < kFirstPrintable || (code >= kDelete && code <= kLastControl);
  if (control) return std::string(number.view()) + " (a control character)";
  return std::string(number.view()) + " '" + std::string(utf8) + "'";
}

}  // namespace

std::string DecodeCp932(std::string_view bytes, bool& replaced) {
  while (!bytes.empty() && bytes.back() == ' ') bytes.remove_suffix(1);
  std::string text;
  text.reserve(bytes.size() * 3 / 2);
  for (std::size_t i = 0; i < bytes.size();) {
    const auto b = static_cast<std::uint8_t>(bytes[i]);
    if (cp932::IsLeadByte(b) && i + 1 < bytes.size()) {
      const auto trail = static_cast<std::uint8_t>(bytes[i + 1]);
      const std::string_view pair = cp932::DoubleByteUtf8(b, trail);
      if (!pair.empty()) {
        text.append(pair);
        i += 2;
        continue;
      }
    }
    const std::string_view single = cp932::SingleByteUtf8(b);
    if (single.empty()) {
      text.append(kReplacementUtf8);
      replaced = true;
    } else {
      text.append(single);
    }
    ++i;
  }
  return text;
}

bool EncodeCp932(std::string_view utf8, std::string& bytes, std::string& problem) {
  bytes.clear();
  const std::size_t total = utf8.size();
  while (!utf8.empty()) {
    const std::string_view rest = utf8;
    const std::optional<char32_t> code = TakeCodePoint(utf8);
    if (!code) {
      problem = "a byte that is not UTF-8 at byte " + std::to_string(total - rest.size());
      return false;
    }
    const std::uint16_t found = CodeOfCharacter(*code);
    if (found == cp932::kNoCode) {
      problem = Describe(*code, rest.substr(0, rest.size() - utf8.size()));
      return false;
    }
    if (found > kLastSingle) bytes.push_back(static_cast<char>(found >> kByteBits));
    bytes.push_back(static_cast<char>(found & kLastSingle));
  }
  return true;
}
