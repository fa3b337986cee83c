#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Code page 932 (Microsoft's Shift-JIS) to Unicode, one character at a time,
// from a table of every code made from glibc's "CP932" converter
// (tools/make_cp932_table.cpp writes cp932_table.inc).
namespace text::cp932 {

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

// The code of a character, the way back: a one-byte code as itself (0x00-0xFF,
// control characters included), a double-byte code as lead << 8 | trail, or
// kNoCode for a character code page 932 does not have. Where several codes
// give the same character, the one Windows chooses: JIS X 0208 first, then
// NEC row 13, then the IBM extension, the NEC-selected IBM rows last.
inline constexpr std::uint16_t kNoCode = 0xFFFF;
std::uint16_t CodeOf(char16_t point);

// Whole texts, such as file names, between code page 932 and UTF-16; none
// when a byte or a pair is no character, or a character has no code. Control
// bytes pass through as themselves.
std::optional<std::u16string> ToUtf16(std::string_view text);
std::optional<std::string> FromUtf16(std::u16string_view text);

}  // namespace text::cp932
