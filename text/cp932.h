#pragma once

#include <cstdint>
#include <string_view>

// Code page 932 (Microsoft's Shift-JIS) to Unicode, one character at a time,
// from a table of every code made from glibc's "CP932" converter
// (tools/make_cp932_table.cpp writes cp932_table.inc).
namespace cp932 {

constexpr bool IsLeadByte(std::uint8_t byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}
constexpr bool IsTrailByte(std::uint8_t byte) {
  return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFC);
}

// The character of a one-byte or a double-byte code, or 0 where there is
// none, as for the UTF-8 forms below.
char16_t SingleByteCodePoint(std::uint8_t byte);
char16_t DoubleByteCodePoint(std::uint8_t lead, std::uint8_t trail);

// The UTF-8 form of a one-byte character (printable ASCII, half-width
// katakana), or empty for a byte that is none: control bytes, lead bytes,
// bytes that code page 932 leaves unassigned.
std::string_view SingleByteUtf8(std::uint8_t byte);

// The UTF-8 form of a double-byte character, or empty when the pair is not a
// valid lead and trail byte or has no character.
std::string_view DoubleByteUtf8(std::uint8_t lead, std::uint8_t trail);

}  // namespace cp932
