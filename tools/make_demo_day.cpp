// make-demo-day: writes the demo race day's odds files into a directory.
//
//   make-demo-day DIRECTORY

#include <iostream>

#include "tools/demo_day.h"
#include "tools/odds_maker.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make-demo-day DIRECTORY\n";
    return 2;
  }
  try {
    const auto files = demo_day::MakeDemoDay();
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
