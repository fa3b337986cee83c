// Prints the pool table, one pool a line: its name and its file's type
// letter, for the tests that hold the documents to it.

#include <iostream>

#include "oddsfile/pool_table.h"

int main() {
  for (const oddsfile::PoolInfo& info : oddsfile::EveryPool()) {
    std::cout << info.name << ' ' << oddsfile::TypeLetter(info.file) << '\n';
  }
  return 0;
}
