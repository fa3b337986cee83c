#pragma once

#include <string_view>

namespace text {

// ASCII-only case folding, as DOS compares names: bytes of other scripts are
// never changed, so Shift-JIS and UTF-8 names stay as they are.
constexpr char FoldAsciiCase(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

constexpr bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (FoldAsciiCase(a[i]) != FoldAsciiCase(b[i])) return false;
  }
  return true;
}

}  // namespace text
