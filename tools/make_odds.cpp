// make-odds: writes the Z and U files of a readable description (the format
// is given in tools/odds_maker.h) into a directory.
//
//   make-odds DESCRIPTION [DIRECTORY]     DESCRIPTION "-" reads standard input

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "tools/odds_maker.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::cerr << "usage: make-odds DESCRIPTION [DIRECTORY]\n";
    return 2;
  }
  const std::string source = argv[1];
  std::string description;
  if (source == "-") {
    description.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  } else {
    std::ifstream in(source, std::ios::binary);
    if (!in) {
      std::cerr << "make-odds: cannot read " << source << "\n";
      return 1;
    }
    description.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  try {
    const auto files = odds_maker::MakeFromDescription(description);
    odds_maker::WriteFiles(argc == 3 ? argv[2] : ".", files);
    for (const auto& file : files) std::cout << file.name << " " << file.bytes.size() << " bytes\n";
  } catch (const odds_maker::MakerError& error) {
    std::cerr << "make-odds: " << source << ": " << error.what() << "\n";
    return 1;
  }
  return 0;
}
