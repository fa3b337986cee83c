// make-demo-day: writes the demo race day's odds files into a directory.
//
//   make-demo-day DIRECTORY              each race's last reading
//   make-demo-day --at HH:MM DIRECTORY   the readings as they stood then;
//                                        only changed files are replaced
//   make-demo-day --last-reading         prints the day's last reading time
//
// With --every-pool before the rest, each race has a file of every other
// pool and of its sales besides its Z and U files.

#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "tools/demo_day.h"
#include "tools/odds_maker.h"

namespace {

constexpr int kMinutesPerHour = 60;
constexpr int kHoursPerDay = 24;

std::optional<int> MinuteOfDay(std::string_view text) {
  int hour = 0;
  int minute = 0;
  char end = '\0';
  if (std::sscanf(std::string(text).c_str(), "%d:%d%c", &hour, &minute, &end) != 2) return {};
  if (hour < 0 || hour >= kHoursPerDay || minute < 0 || minute >= kMinutesPerHour) return {};
  return hour * kMinutesPerHour + minute;
}

int Usage() {
  std::cerr << "usage: make-demo-day [--every-pool] DIRECTORY\n"
               "       make-demo-day [--every-pool] --at HH:MM DIRECTORY\n"
               "       make-demo-day --last-reading\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  auto pools = demo_day::Pools::ZAndU;
  if (argc > 1 && std::string_view(argv[1]) == "--every-pool") {
    pools = demo_day::Pools::Every;
    --argc;
    ++argv;
  }
  const std::string_view first = argc > 1 ? argv[1] : "";
  try {
    if (argc == 2 && first == "--last-reading") {
      const int last = demo_day::LastReadingMinute();
      std::printf("%d:%02d\n", last / kMinutesPerHour, last % kMinutesPerHour);
      return 0;
    }
    if (argc == 4 && first == "--at") {
      const std::optional<int> minute = MinuteOfDay(argv[2]);
      if (!minute) return Usage();
      demo_day::ReplaceChangedFiles(argv[3], demo_day::MakeDemoDayAt(*minute, pools));
      return 0;
    }
    if (argc != 2 || first.starts_with("-")) return Usage();
    const auto files = demo_day::MakeDemoDay(pools);
    odds_maker::WriteFiles(argv[1], files);
    std::size_t total = 0;
    for (const auto& file : files) total += file.bytes.size();
    std::cout << files.size() << " files, " << total << " bytes\n";
  } catch (const odds_maker::MakerError& error) {
    std::cerr << "make-demo-day: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
