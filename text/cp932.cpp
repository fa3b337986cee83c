/*
 * Turns code page 932 bytes into UTF-16 or UTF-8, and UTF-16 back into bytes, by lookups in
 * constant arrays. Two code point tables are the single source: the UTF-8 forms and the reverse
 * map are computed from them while compiling, so a change to the tables reaches both directions. A
 * 0 in them means no character, and PairIndex lays lead and trail bytes out as rows and columns.
 * The whole-text functions walk their input and give up at the first unit without a counterpart.
 */
#include "text/cp932.h"

#include <array>

#include "text/cp932_table.inc"

namespace text::cp932 {
namespace {

// Code page 932 reaches no further than the Basic Multilingual Plane: at most
// three bytes of UTF-8.
struct Utf8Char {
  std::array<char, 3> bytes{};
  std::uint8_t length = 0;
  constexpr std::string_view view() const { return {bytes.data(), length}; }
};

constexpr int kFirstTrail = 0x40;
constexpr int kLastTrail = 0xFC;
constexpr int kFirstLead = 0x81;
constexpr int kLastLead = 0xFC;
constexpr int kTrailSpan = kLastTrail - kFirstTrail + 1;
constexpr int kSecondLeadRow = 0x9F - 0x81 + 1;

// Closes the gap between the two lead ranges: 0x9F gives row 30 and 0xE0 row 31. The result means
// something only for a byte that passes IsLeadByte.
constexpr int LeadIndex(std::uint8_t lead) {
  return lead <= 0x9F ? lead - 0x81 : lead - 0xE0 + kSecondLeadRow;
}

constexpr Utf8Char EncodeUtf8(char16_t point) {
  Utf8Char c;
  // The tables' 0 keeps length 0, so its view is empty rather than a NUL byte.
  if (point == 0) return c;
  if (point < 0x80) {
    c.bytes = {static_cast<char>(point)};
    c.length = 1;
  } else if (point < 0x800) {
    c.bytes = {static_cast<char>(0xC0 | point >> 6), static_cast<char>(0x80 | (point & 0x3F))};
    c.length = 2;
  } else {
    c.bytes = {static_cast<char>(0xE0 | point >> 12), static_cast<char>(0x80 | (point >> 6 & 0x3F)),
               static_cast<char>(0x80 | (point & 0x3F))};
    c.length = 3;
  }
  return c;
}

template <std::size_t N>
constexpr std::array<Utf8Char, N> EncodeAll(const std::array<char16_t, N>& points) {
  std::array<Utf8Char, N> encoded{};
  for (std::size_t i = 0; i < N; ++i) encoded[i] = EncodeUtf8(points[i]);
  return encoded;
}

constexpr auto kSingleUtf8 = EncodeAll(kSingleByteCodePoints);
constexpr auto kDoubleUtf8 = EncodeAll(kDoubleByteCodePoints);

// Callers check both bytes first. 0x82 0xA0 gives 1 * 189 + 96 = 285; 0x7F is no trail byte but
// keeps its column, so the arithmetic stays linear.
constexpr int PairIndex(std::uint8_t lead, std::uint8_t trail) {
  return LeadIndex(lead) * kTrailSpan + (trail - kFirstTrail);
}

constexpr char16_t kFirstNonControl = 0x20;
constexpr char16_t kDelete = 0x7F;
constexpr int kCodePoints = 0x10000;
constexpr std::uint8_t kFirstNecSelectedIbmLead = 0xED;
constexpr std::uint8_t kLastNecSelectedIbmLead = 0xEE;

constexpr bool IsNecSelectedIbmLead(int lead) {
  return lead >= kFirstNecSelectedIbmLead && lead <= kLastNecSelectedIbmLead;
}

// Every character's preferred code; built at compile time from the tables.
constexpr std::array<std::uint16_t, kCodePoints> MakeCodeOfPoint() {
  std::array<std::uint16_t, kCodePoints> codes{};
  // 0 is the real code of NUL, so empty entries need a marker of their own; the largest pair,
  // 0xFCFC, stays below it.
  for (auto& code : codes) code = kNoCode;
  for (char16_t point = 0; point < kFirstNonControl; ++point) codes[point] = point;
  codes[kDelete] = kDelete;
  for (std::size_t byte = 0; byte < kSingleByteCodePoints.size(); ++byte) {
    const char16_t point = kSingleByteCodePoints[byte];
    if (point != 0 && codes[point] == kNoCode) codes[point] = static_cast<std::uint16_t>(byte);
  }
  // Two passes over the leads: the NEC-selected IBM rows only where nothing
  // else has the character.
  for (const bool necSelectedIbm : {false, true}) {
    // The first code found for a character is kept, so within a pass the lower lead wins.
    for (int lead = kFirstLead; lead <= kLastLead; ++lead) {
      if (!IsLeadByte(static_cast<std::uint8_t>(lead)) ||
          IsNecSelectedIbmLead(lead) != necSelectedIbm) {
        continue;
      }
      for (int trail = kFirstTrail; trail <= kLastTrail; ++trail) {
        if (!IsTrailByte(static_cast<std::uint8_t>(trail))) continue;
        const char16_t point = kDoubleByteCodePoints[PairIndex(static_cast<std::uint8_t>(lead),
                                                               static_cast<std::uint8_t>(trail))];
        if (point != 0 && codes[point] == kNoCode) {
          codes[point] = static_cast<std::uint16_t>(lead << 8 | trail);
        }
      }
    }
  }
  return codes;
}

constexpr auto kCodeOfPoint = MakeCodeOfPoint();

}  // namespace

// The array has an entry for each of the 65536 char16_t values, so no range check is needed.
std::uint16_t CodeOf(char16_t point) {
  return kCodeOfPoint[point];
}

std::optional<std::u16string> ToUtf16(std::string_view text) {
  std::u16string wide;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<std::uint8_t>(text[i]);
    // Taken before the lookup, which has no character for control bytes and would fail the whole
    // text.
    if (byte < kFirstNonControl || byte == kDelete) {
      wide.push_back(byte);
      continue;
    }
    char16_t point = 0;
    if (IsLeadByte(byte)) {
      // A lead byte at the very end has no trail to read.
      if (i + 1 == text.size()) return std::nullopt;
      point = DoubleByteCodePoint(byte, static_cast<std::uint8_t>(text[++i]));
    } else {
      point = SingleByteCodePoint(byte);
    }
    if (point == 0) return std::nullopt;
    wide.push_back(point);
  }
  return wide;
}

std::optional<std::string> FromUtf16(std::u16string_view text) {
  constexpr std::uint16_t kLastSingleByte = 0xFF;
  constexpr int kByteBits = 8;
  std::string bytes;
  for (const char16_t point : text) {
    const std::uint16_t code = CodeOf(point);
    if (code == kNoCode) return std::nullopt;
    if (code > kLastSingleByte) bytes.push_back(static_cast<char>(code >> kByteBits));
    bytes.push_back(static_cast<char>(code & kLastSingleByte));
  }
  return bytes;
}

char16_t SingleByteCodePoint(std::uint8_t byte) {
  return kSingleByteCodePoints[byte];
}

char16_t DoubleByteCodePoint(std::uint8_t lead, std::uint8_t trail) {
  // PairIndex relies on this check: a lead of 0x41 would give a negative index.
  if (!IsLeadByte(lead) || !IsTrailByte(trail)) return 0;
  return kDoubleByteCodePoints[PairIndex(lead, trail)];
}

std::string_view SingleByteUtf8(std::uint8_t byte) {
  return kSingleUtf8[byte].view();
}

std::string_view DoubleByteUtf8(std::uint8_t lead, std::uint8_t trail) {
  if (!IsLeadByte(lead) || !IsTrailByte(trail)) return {};
  return kDoubleUtf8[PairIndex(lead, trail)].view();
}

}  // namespace text::cp932
