// Odds laid out in a file by import: every value of one decimal is written
// as fixed notation writes it and reads back as itself; any other is refused,
// however near a tenth it is.

#include <gtest/gtest.h>

#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "oddsfile/odds_file_layout.h"
#include "race/race_writing.h"
#include "tests/forms/cli_test_support.h"

namespace {

using namespace odds_io;

// Takes the width from the layout, so the tests follow it when it changes. Returns 0 when the
// section has no odds field, which the ASSERT_GT in the first test catches.
std::size_t OddsWidth() {
  for (const oddsfile::FieldLayout& field :
       oddsfile::LayoutOf(oddsfile::FileKind::U).sections[oddsfile::kQuinellaSection].fields) {
    if (field.role == oddsfile::FieldRole::Odds) return field.width;
  }
  return 0;
}

// Two horses make 1-2 the one possible quinella pair, so the file is complete with a single odds
// value.
UPart OnePair(double odds) {
  const RaceHeader h{2024, 11, 24, "東京", 5, 8, 11, 15, 37, {"a", "b", "c"}, 2};
  return UPart{h, {{1, 2, odds}}};
}

// Fixed notation of one decimal, right-aligned in the field; no "-0.0".
std::string Expected(double value, std::size_t width) {
  // -0.0 equals 0, so this assignment drops its sign.
  if (value == 0) value = 0;
  std::array<char, 64> text{};
  const auto end =
      std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed, 1).ptr;
  std::string shown(text.data(), end);
  return std::string(width > shown.size() ? width - shown.size() : 0, ' ') + shown;
}

TEST(OddsText, EveryTenthIsWrittenAsItReadsBack) {
  const std::size_t width = OddsWidth();
  // The width is unsigned, and width - 2 would wrap around if it were smaller than 2.
  ASSERT_GT(width, 2u);
  // The point and the decimal take two characters: a width of 5 leaves three digits, and 10^3 -
  // 0.1 = 999.9.
  const double most = std::pow(10.0, static_cast<double>(width - 2)) - 0.1;
  std::vector<double> values = {0.0, -0.0, 0.1, 0.2, 0.3, 1.0, 99.9, 100.0, 999.9, most};
  // The fixed seed gives the same values on each run.
  std::mt19937_64 random(17);
  const auto tenthsMost = static_cast<std::uint64_t>(std::llround(most * 10));
  constexpr int kRandomTenths = 1000;
  for (int i = 0; i < kRandomTenths; ++i) {
    // Dividing a whole number by 10 gives the double nearest to the tenth, as parsing its text
    // does. Multiplying by 0.1 would not: 3 * 0.1 is 0.30000000000000004.
    values.push_back(static_cast<double>(random() % (tenthsMost + 1)) / 10.0);
  }
  for (const double value : values) {
    const std::string bytes = UFileBytes(OnePair(value));
    EXPECT_NE(bytes.find(Expected(value, width)), std::string::npos) << value;
    const RaceRecord back = cli_test::ReadRaceOf(std::nullopt, bytes);
    ASSERT_TRUE(back.u && back.u->quinella.size() == 1) << value;
    EXPECT_EQ(back.u->quinella[0].odds, value);
  }
}

TEST(OddsText, AValueNoTenthIsRefused) {
  // most + 0.1 is refused for its width: in 5 characters 999.9 fits and 1000.0 does not.
  const double most = std::pow(10.0, static_cast<double>(OddsWidth() - 2)) - 0.1;
  const std::vector<double> values = {0.05,
                                      3.55,
                                      0.1 + 0.2,
                                      std::nextafter(12.3, 13.0),
                                      std::nextafter(12.3, 12.0),
                                      std::nextafter(0.0, 1.0),
                                      most + 0.1,
                                      1e300};
  for (const double value : values) {
    EXPECT_THROW(UFileBytes(OnePair(value)), Refusal) << value;
  }
}

}  // namespace
