#include "text/cp932.h"

#include <array>

#include "text/cp932_table.inc"

namespace cp932 {
namespace {

// Code page 932 reaches no further than the Basic Multilingual Plane: at most
// three bytes of UTF-8.
struct Utf8Char {
  std::array<char, 3> bytes{};
  std::uint8_t length = 0;
  constexpr std::string_view view() const { return {bytes.data(), length}; }
};

constexpr int kFirstTrail = 0x40;
constexpr int kTrailSpan = 0xFC - kFirstTrail + 1;
constexpr int kSecondLeadRow = 0x9F - 0x81 + 1;

constexpr int LeadIndex(std::uint8_t lead) {
  return lead <= 0x9F ? lead - 0x81 : lead - 0xE0 + kSecondLeadRow;
}

constexpr Utf8Char EncodeUtf8(char16_t point) {
  Utf8Char c;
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

constexpr int PairIndex(std::uint8_t lead, std::uint8_t trail) {
  return LeadIndex(lead) * kTrailSpan + (trail - kFirstTrail);
}

}  // namespace

char16_t SingleByteCodePoint(std::uint8_t byte) {
  return kSingleByteCodePoints[byte];
}

char16_t DoubleByteCodePoint(std::uint8_t lead, std::uint8_t trail) {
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

}  // namespace cp932
