// The quick reading of a JSON line against the full one: whatever the quick
// reading takes must be exactly the race the full reading gives (the same
// numbers to the bit, the same texts), and what it cannot be sure of it must
// leave to the full reading, which refuses or reads it.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "forms/race_json.h"
#include "forms/race_json_events.h"
#include "race/race_writing.h"

namespace {

using namespace odds_io;

RaceRecord PlainRace() {
  RaceRecord race;
  race.race = "O1.QXT";
  const RaceHeader h{2024, 11, 24, "東京", 5, 8, 11, 15, 37, {"ジャパンC", "芝2400m", "a"}, 3};
  race.z = ZPart{h, {{1, 3.5, 1.2, 1.5}, {2, 4.5, 1.3, 1.9}, {3, 12.0, 2.0, 3.1}}, {{1, 2, 8.5}}};
  race.u = UPart{h, {{1, 2, 6.5}, {1, 3, 20.0}, {2, 3, 31.5}}};
  return race;
}

// The full reading's race, or nothing where it refuses or cannot parse.
std::optional<RaceRecord> FullReading(const std::string& text) {
  try {
    return RaceFromJson(Json::parse(text));
  } catch (const Json::exception&) {
  } catch (const Refusal&) {
  }
  return std::nullopt;
}

bool SameBits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// Equal, and each odds value the same double to the bit (-0.0 is not 0.0).
void ExpectSameRace(const RaceRecord& quick, const RaceRecord& full, const std::string& text) {
  EXPECT_EQ(quick, full) << text;
  if (quick.z && full.z && quick.z->horses.size() == full.z->horses.size()) {
    for (std::size_t i = 0; i < quick.z->horses.size(); ++i) {
      const HorseOdds& a = quick.z->horses[i];
      const HorseOdds& b = full.z->horses[i];
      EXPECT_TRUE(SameBits(a.win, b.win) && SameBits(a.placeMin, b.placeMin) &&
                  SameBits(a.placeMax, b.placeMax))
          << text;
    }
  }
}

// Replaces the first `from` in the plain race's line with `to`.
std::string Changed(const std::string& from, const std::string& to) {
  std::string text = RaceJsonLine(PlainRace());
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST(PlainRaceReading, TakesOnlyWhatTheFullReadingGivesAlike) {
  struct Case {
    std::string text;
    bool quick;  // whether the quick reading must take it
  };
  const std::string line = RaceJsonLine(PlainRace());
  const std::vector<Case> cases = {
      {line, true},
      {"  " + line + " \t\r", true},
      {Changed(",\"u\":", " , \"u\" :\n "), true},
      {Changed("\"win\":3.5", "\"win\":3.50e0"), true},
      {Changed("\"win\":3.5", "\"win\":35"), true},
      {Changed("\"win\":3.5", "\"win\":-0"), true},
      {Changed("\"win\":3.5", "\"win\":-0.0"), true},
      {Changed("\"win\":3.5", "\"win\":0.30000000000000004"), true},
      {Changed("\"win\":3.5", "\"win\":123456789012345.6"), true},
      {Changed("\"win\":3.5", "\"win\":1e308"), true},
      {Changed("\"year\":2024", "\"year\":-2147483648"), false},
      {Changed("\"year\":2024", "\"year\":2147483648"), false},
      {Changed("\"year\":2024", "\"year\":2024.0"), false},
      {Changed("\"year\":2024", "\"year\":012"), false},
      {Changed("\"year\":2024", "\"year\":true"), false},
      {Changed("\"year\":2024", "\"year\":null"), false},
      {Changed("\"win\":3.5", "\"win\":1e400"), false},
      {Changed("\"win\":3.5", "\"win\":.5"), false},
      {Changed("\"win\":3.5", "\"win\":5."), false},
      {Changed("\"win\":3.5", "\"win\":+5"), false},
      {Changed("\"win\":3.5", "\"win\":\"3.5\""), false},
      {Changed("\"O1.QXT\"", "\"O\\u00e91.QXT\""), false},
      {Changed("\"O1.QXT\"", "\"O\\\"1.QXT\""), false},
      {Changed("\"O1.QXT\"", "\"O\xF0\x9F\x90\x8E.QXT\""), true},
      {Changed("\"O1.QXT\"", "\"O\xC0\xAF.QXT\""), false},
      {Changed("\"O1.QXT\"", "\"O\xED\xA0\x80.QXT\""), false},
      {Changed("\"O1.QXT\"", "\"O\xF4\x90\x80\x80.QXT\""), false},
      {Changed("\"O1.QXT\"", "\"O\xE6\x9D.QXT\""), false},
      {Changed("\"O1.QXT\"", "\"O\t1.QXT\""), false},
      {Changed("\"東京\"", "\"東京  \""), true},
      {Changed("\"race\":\"O1.QXT\"", "\"race\":\"O1.QXT\",\"race\":\"O2.QXT\""), false},
      {Changed("\"win\":3.5,", "\"win\":3.5,\"win\":3.5,"), false},
      {Changed("\"win\":3.5,", ""), false},
      {Changed("\"win\":3.5,", "\"wins\":3.5,"), false},
      {Changed("\"a\"]", "\"a\",\"b\"]"), false},
      {Changed(",\"a\"]", "]"), false},
      {Changed("\"format\":\"tarvex-odds/2\"", "\"format\":\"tarvex-odds/3\""), false},
      {Changed("\"horses\":[", "\"horses\":[[],"), false},
      {Changed("\"horses\":[", "\"horses\":[{\"horse\":{}},"), false},
      {Changed(",\"u\":{", ",\"v\":1,\"u\":{"), false},
      {"{\"format\":\"tarvex-odds/1\",\"race\":\"O1.QXT\"}", false},
      {"\xEF\xBB\xBF" + line, false},
      {line + "x", false},
      {line + line, false},
      {line.substr(0, line.size() - 1), false},
      {"[" + line + "]", false},
      {"", false},
  };
  for (const Case& c : cases) {
    const std::optional<RaceRecord> quick = PlainRaceFromJson(c.text);
    const std::optional<RaceRecord> full = FullReading(c.text);
    EXPECT_EQ(quick.has_value(), c.quick) << c.text;
    if (!quick) continue;
    ASSERT_TRUE(full.has_value()) << "the quick reading took what the full one refuses: " << c.text;
    ExpectSameRace(*quick, *full, c.text);
  }
}

// Odds written every way JSON writes them: the quick reading's double is the
// full reading's, to the bit, whether it goes the way of a whole number over
// a power of ten or through from_chars.
TEST(PlainRaceReading, ReadsEveryNumberAsTheFullReadingDoes) {
  std::mt19937_64 random(17);
  std::vector<std::string> numbers = {"0.0",
                                      "0.1",
                                      "999.9",
                                      "1.7976931348623157e308",
                                      "4.9e-324",
                                      "2.2250738585072014e-308",
                                      "9007199254740993.0",
                                      "900719925474099.3",
                                      "0.000000000000000000001"};
  constexpr int kTenthsMost = 100000;
  for (int tenths = 0; tenths < kTenthsMost; tenths += 7) {
    numbers.push_back(std::to_string(tenths / 10) + "." + std::to_string(tenths % 10));
  }
  constexpr int kRandomNumbers = 2000;
  for (int i = 0; i < kRandomNumbers; ++i) {
    const double value = std::bit_cast<double>(random() >> 2);  // positive, finite
    numbers.push_back(Json(value).dump());
    numbers.push_back(Json(static_cast<double>(random() % kTenthsMost) / 100.0).dump());
  }
  for (const std::string& number : numbers) {
    const std::string text = Changed("\"win\":3.5", "\"win\":" + number);
    const std::optional<RaceRecord> quick = PlainRaceFromJson(text);
    const std::optional<RaceRecord> full = FullReading(text);
    ASSERT_TRUE(full.has_value()) << number;
    if (!quick) continue;  // left to the full reading, as it may be
    EXPECT_TRUE(SameBits(quick->z->horses[0].win, full->z->horses[0].win))
        << number << ": " << quick->z->horses[0].win << " against " << full->z->horses[0].win;
  }
}

}  // namespace
