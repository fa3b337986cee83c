#pragma once

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace text {

// A text buffer of N bytes. It always holds a zero-terminated text of at most
// N - 1 bytes; every write is cut at that limit, so nothing can overflow it.
// The limits matter: they decide where long texts are cut.
template <std::size_t N>
class FixedText {
 public:
  static_assert(N >= 1);
  static constexpr std::size_t kCapacity = N - 1;

  FixedText() = default;
  explicit FixedText(std::string_view text) { Assign(text); }

  const char* c_str() const { return bytes_.data(); }
  std::size_t size() const { return length_; }
  bool empty() const { return length_ == 0; }
  std::string_view view() const { return {bytes_.data(), length_}; }
  char operator[](std::size_t i) const { return i < length_ ? bytes_[i] : '\0'; }

  void Clear() {
    length_ = 0;
    bytes_[0] = '\0';
  }

  // Copies a text up to its first zero byte or the limit, whichever comes first.
  void Assign(std::string_view text) {
    Clear();
    Append(text);
  }

  void Append(std::string_view text) {
    std::size_t n = text.size();
    if (n > 0) {
      if (const void* zero = std::memchr(text.data(), 0, n)) {
        n = static_cast<std::size_t>(static_cast<const char*>(zero) - text.data());
      }
    }
    n = std::min(n, kCapacity - length_);
    if (n > 0) std::memcpy(bytes_.data() + length_, text.data(), n);
    length_ += n;
    bytes_[length_] = '\0';
  }

  // printf-style formatting in the C locale's number format; the result is cut
  // at the limit.
  void Format(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(bytes_.data(), N, format, args);
    va_end(args);
    if (written < 0) {
      Clear();
      return;
    }
    length_ = std::min(static_cast<std::size_t>(written), kCapacity);
    bytes_[length_] = '\0';
  }

  bool operator==(std::string_view other) const { return view() == other; }

 private:
  std::array<char, N> bytes_{};
  std::size_t length_ = 0;
};

}  // namespace text
