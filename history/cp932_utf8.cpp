/*
 * Walks the bytes once, preferring a two-byte character and falling back to a single byte or the
 * replacement.
 */
#include "history/cp932_utf8.h"

#include <cstdint>

#include "text/cp932.h"

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

}  // namespace

std::string Cp932ToUtf8(std::string_view bytes) {
  while (!bytes.empty() && bytes.back() == ' ') bytes.remove_suffix(1);
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto byte = static_cast<std::uint8_t>(bytes[i]);
    if (cp932::IsLeadByte(byte) && i + 1 < bytes.size()) {
      const std::string_view pair =
          cp932::DoubleByteUtf8(byte, static_cast<std::uint8_t>(bytes[i + 1]));
      // The second byte of an unknown pair is not consumed: it is decoded afresh, perhaps as a
      // lead byte.
      if (!pair.empty()) {
        text += pair;
        ++i;
        continue;
      }
    }
    const std::string_view single = cp932::SingleByteUtf8(byte);
    text += single.empty() ? kReplacement : single;
  }
  return text;
}
