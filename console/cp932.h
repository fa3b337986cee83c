#pragma once

#include <cstdint>
#include <string_view>

// Code page 932 (Microsoft's Shift-JIS) to UTF-8, one character at a time,
// from a table of every code built once from glibc's "CP932" converter.
namespace cp932 {

constexpr bool IsLeadByte(std::uint8_t byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}
constexpr bool IsTrailByte(std::uint8_t byte) {
  return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFC);
}

// The UTF-8 form of a one-byte character (printable ASCII, half-width
// katakana), or empty for a byte that is none: control bytes, lead bytes,
// bytes that code page 932 leaves unassigned.
std::string_view SingleByteUtf8(std::uint8_t byte);

// The UTF-8 form of a double-byte character, or empty when the pair is not a
// valid lead and trail byte or has no character.
std::string_view DoubleByteUtf8(std::uint8_t lead, std::uint8_t trail);

}  // namespace cp932
