#pragma once

#include <cstddef>
#include <vector>

// What the catalogue scan costs at the least, written as a plain C program
// would: list the directory, sort the names, pair each race's Z and U files,
// and read the first 143 bytes of each race's first file. It knows nothing of
// DOS names or text-mode rules; the scan is measured against it.

inline constexpr std::size_t kReferenceNameSize = 32;
inline constexpr std::size_t kReferenceHeaderSize = 143;

struct ReferenceRace {
  char name[kReferenceNameSize];  // the first file of the race
  unsigned char header[kReferenceHeaderSize];
  std::size_t headerBytes;  // how many of them were read
  bool hasZ;
  bool hasU;
};

// The races of `directory` whose files match "?O*.QXT" (letters in any case),
// in ascending byte order of their first file's name.
std::vector<ReferenceRace> ReferenceScan(const char* directory);
