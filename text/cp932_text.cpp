#include "text/cp932_text.h"

#include <cstdint>
#include <optional>

#include "text/cp932.h"
#include "text/fixed_text.h"
#include "text/utf8.h"

namespace text {

namespace {

constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";
constexpr char32_t kLastBmpCode = 0xFFFF;
constexpr char32_t kFirstPrintable = 0x20;
constexpr char32_t kDelete = 0x7F;
constexpr char32_t kLastControl = 0x9F;  // the end of the C1 controls
constexpr unsigned kLastSingle = 0xFF;
constexpr unsigned kByteBits = 8;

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
    const std::optional<char32_t> code = TakeUtf8CodePoint(utf8);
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

}  // namespace text
