// The catalogue title of an odds file of any bytes.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "catalog/odds_file_header.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// The widest title the format can give: a 4-byte place name, the short date
// "%2d月%2d日" and the race number "%2dＲ" of any 16-bit numbers, and a
// 28-byte name part, with their blanks.
constexpr std::size_t kWidestTitle = 4 + 1 + (6 + 2 + 6 + 2) + 1 + (6 + 2) + 1 + 28;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  fuzz::WriteFile("ZO1.QXT", bytes);
  TitleText title;
  FUZZ_CHECK(ReadOddsFileTitle(fuzz::WorkDir().c_str(), "ZO1.QXT", title) == 1);
  FUZZ_CHECK(title.size() <= kWidestTitle);
  return 0;
}
