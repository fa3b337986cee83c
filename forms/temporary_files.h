#pragma once

// What the atomic replacement (posix/, windows/) shares on every platform:
// the names of its temporary files and where they go.

#include <array>
#include <charconv>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>

namespace odds_io::temporary_files {

// Hidden, so the catalogue passes over them; a writer removes the ones of
// this prefix that a killed import left.
inline constexpr std::string_view kPrefix = ".tarvex-odds-";
// Another writer's cleanup may take a temporary file between its making and
// its lock, or a name may be taken; a few more tries then.
inline constexpr int kTries = 8;

inline std::string Join(const std::string& directory, const std::string& name) {
  return directory.empty() || directory == "." ? name : directory + "/" + name;
}

// As unlikely to be taken as mkstemp's, from a generator seeded once.
inline std::string UniqueSuffix() {
  static std::mt19937_64 random{std::random_device{}()};
  constexpr int kHexadecimal = 16;
  std::array<char, 2 * sizeof(std::uint64_t)> digits{};
  const auto written =
      std::to_chars(digits.data(), digits.data() + digits.size(), random(), kHexadecimal);
  return std::string(digits.data(), written.ptr);
}

}  // namespace odds_io::temporary_files
