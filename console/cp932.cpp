/*
 * Answers lookups from one static table that the first lookup fills by running the codes one by
 * one through iconv. A code that does not convert, or that comes out as a control character, keeps
 * length 0 and so reads back as an empty view. The returned views point into that table, which
 * stays unchanged once built.
 */
#include "console/cp932.h"

#include <iconv.h>

#include <array>
#include <memory>
#include <type_traits>

namespace cp932 {
namespace {

// Code page 932 reaches no further than the Basic Multilingual Plane: at most
// three bytes of UTF-8.
struct Utf8Char {
  std::array<char, 3> bytes{};
  std::uint8_t length = 0;
  std::string_view view() const { return {bytes.data(), length}; }
};

constexpr int kLeadCount = (0x9F - 0x81 + 1) + (0xFC - 0xE0 + 1);
constexpr int kTrailSpan = 0xFC - 0x40 + 1;

// Closes the gap between the two lead ranges: 0x81 to 0x9F give 0 to 30, and 0xE0 to 0xFC give 31
// to 59, so kLeadCount rows of kTrailSpan entries hold every pair.
int LeadIndex(std::uint8_t lead) {
  return lead <= 0x9F ? lead - 0x81 : lead - 0xE0 + 31;
}

// Decodes one UTF-8 sequence; rejects the C0 and C1 controls and DEL, so no
// code can come out as a control character.
bool IsPrintableUtf8(std::string_view utf8) {
  // Needs at least one byte; Convert turns away empty output before it calls this.
  const auto b0 = static_cast<unsigned char>(utf8[0]);
  if (utf8.size() == 1) return b0 >= 0x20 && b0 != 0x7F;
  if (utf8.size() == 2) {
    const unsigned code = (b0 & 0x1Fu) << 6 | (static_cast<unsigned char>(utf8[1]) & 0x3Fu);
    // The C1 controls take two bytes in UTF-8: 0xC2 0x85 gives 0x85 and is refused, while 0xC2
    // 0xA5 gives 0xA5 and passes.
    return code >= 0xA0;
  }
  // Three-byte sequences start at U+0800, above the controls refused here.
  return true;
}

struct IconvCloser {
  void operator()(iconv_t cd) const { iconv_close(cd); }
};

class Table {
 public:
  Table() {
    iconv_t cd = iconv_open("UTF-8", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
      // No converter on this machine: plain ASCII still shows.
      for (int b = 0x20; b < 0x7F; ++b) {
        single_[b].bytes[0] = static_cast<char>(b);
        single_[b].length = 1;
      }
      return;
    }
    const std::unique_ptr<std::remove_pointer_t<iconv_t>, IconvCloser> owner(cd);
    for (int b = 0x20; b <= 0xDF; ++b) {
      if (b == 0x7F || IsLeadByte(static_cast<std::uint8_t>(b))) continue;
      const char in[1] = {static_cast<char>(b)};
      single_[b] = Convert(cd, in, 1);
    }
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
      if (!IsLeadByte(static_cast<std::uint8_t>(lead))) continue;
      for (int trail = 0x40; trail <= 0xFC; ++trail) {
        if (!IsTrailByte(static_cast<std::uint8_t>(trail))) continue;
        const char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
        // Lead 0x82 with trail 0xA0 lands at 1 * 189 + 96 = 285; the slot for trail 0x7F stays
        // empty.
        pairs_[LeadIndex(static_cast<std::uint8_t>(lead)) * kTrailSpan + (trail - 0x40)] =
            Convert(cd, in, 2);
      }
    }
  }

  std::string_view Single(std::uint8_t byte) const { return single_[byte].view(); }
  std::string_view Pair(std::uint8_t lead, std::uint8_t trail) const {
    // Checked before the index is worked out, which for other bytes could fall outside the table
    // or on another pair's slot.
    if (!IsLeadByte(lead) || !IsTrailByte(trail)) return {};
    return pairs_[LeadIndex(lead) * kTrailSpan + (trail - 0x40)].view();
  }

 private:
  // One character on its own, so a bad code can never take its neighbours
  // with it.
  static Utf8Char Convert(iconv_t cd, const char* in, std::size_t length) {
    // Puts the shared descriptor back in its initial state, so nothing is left over from the code
    // before.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* inPtr = const_cast<char*>(in);
    std::size_t inLeft = length;
    std::array<char, 8> out{};
    char* outPtr = out.data();
    std::size_t outLeft = out.size();
    const std::size_t done = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    const std::size_t produced = out.size() - outLeft;
    Utf8Char result;
    if (done == static_cast<std::size_t>(-1) || inLeft != 0 || produced == 0 || produced > 3) {
      return result;
    }
    if (!IsPrintableUtf8({out.data(), produced})) return result;
    for (std::size_t i = 0; i < produced; ++i) result.bytes[i] = out[i];
    result.length = static_cast<std::uint8_t>(produced);
    return result;
  }

  std::array<Utf8Char, 256> single_{};
  std::array<Utf8Char, kLeadCount * kTrailSpan> pairs_{};
};

const Table& TheTable() {
  static const Table table;
  return table;
}

}  // namespace

std::string_view SingleByteUtf8(std::uint8_t byte) {
  return TheTable().Single(byte);
}

std::string_view DoubleByteUtf8(std::uint8_t lead, std::uint8_t trail) {
  return TheTable().Pair(lead, trail);
}

}  // namespace cp932
