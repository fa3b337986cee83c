/*
 * Lists a directory with plain system calls, groups the names that differ only in their first
 * character into races, and reads the start of each race's first file. The names are sorted once
 * and then stay put: grouping sorts an array of positions, and its results are kept by position
 * too, so the last pass can give out the races in name order. A directory that can't be opened
 * gives an empty list.
 */
#include "tests/catalog/bench/reference_scan.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

namespace {

constexpr std::size_t kTypeLetterSize = 1;
constexpr const char* kExtension = ".QXT";
constexpr std::size_t kExtensionSize = 4;

struct FoundName {
  char text[kReferenceNameSize];
};

// The length is checked first, as the tests after it index from both ends of the name. The
// shortest match has six characters, as "ZO.QXT", and the upper bound leaves room for the
// terminating NUL.
bool MatchesPattern(const char* name, std::size_t length) {
  return length > kTypeLetterSize + kExtensionSize && length < kReferenceNameSize &&
         (name[1] == 'O' || name[1] == 'o') &&
         strcasecmp(name + length - kExtensionSize, kExtension) == 0;
}

const char* BaseName(const FoundName& name) {
  return name.text + kTypeLetterSize;
}
bool IsZ(const FoundName& name) {
  return name.text[0] == 'Z' || name.text[0] == 'z';
}
bool IsU(const FoundName& name) {
  return name.text[0] == 'U' || name.text[0] == 'u';
}

}  // namespace

std::vector<ReferenceRace> ReferenceScan(const char* directory) {
  std::vector<FoundName> found;
  DIR* dir = opendir(directory);
  if (dir == nullptr) return {};
  while (const dirent* entry = readdir(dir)) {
    if (entry->d_type != DT_REG || entry->d_name[0] == '.') continue;
    const std::size_t length = std::strlen(entry->d_name);
    if (!MatchesPattern(entry->d_name, length)) continue;
    FoundName name;
    std::memcpy(name.text, entry->d_name, length + 1);
    found.push_back(name);
  }
  closedir(dir);

  std::sort(found.begin(), found.end(),
            [](const FoundName& a, const FoundName& b) { return std::strcmp(a.text, b.text) < 0; });

  // Pairs by the name after the type letter: sorted by it (then by position),
  // each group's first is its race's first file in the list's order.
  std::vector<std::size_t> byBase(found.size());
  for (std::size_t i = 0; i < found.size(); ++i) byBase[i] = i;
  // The tie on position puts the earliest name of a group first, which the grouping below takes as
  // the race's first file.
  std::sort(byBase.begin(), byBase.end(), [&found](std::size_t a, std::size_t b) {
    const int base = std::strcmp(BaseName(found[a]), BaseName(found[b]));
    return base != 0 ? base < 0 : a < b;
  });
  // For each name, the name whose race it belongs to (itself for a race's first).
  std::vector<std::size_t> raceOf(found.size());
  std::vector<char> hasZ(found.size(), 0);
  std::vector<char> hasU(found.size(), 0);
  // The inner loop advances i, at least once because a name equals itself. With UO1.QXT, UO2.QXT,
  // ZO1.QXT found, byBase is 0, 2, 1 and raceOf becomes 0, 1, 0: race 0 has both flags.
  for (std::size_t i = 0; i < byBase.size();) {
    const std::size_t first = byBase[i];
    for (;
         i < byBase.size() && std::strcmp(BaseName(found[byBase[i]]), BaseName(found[first])) == 0;
         ++i) {
      raceOf[byBase[i]] = first;
      hasZ[first] = hasZ[first] || IsZ(found[byBase[i]]);
      hasU[first] = hasU[first] || IsU(found[byBase[i]]);
    }
  }

  std::vector<ReferenceRace> races;
  races.reserve(found.size());
  char path[PATH_MAX];
  for (std::size_t i = 0; i < found.size(); ++i) {
    if (raceOf[i] != i) continue;
    // emplace_back() zeroes the new race, so one whose path is too long or whose file can't be
    // opened stays listed with headerBytes 0.
    ReferenceRace& race = races.emplace_back();
    std::memcpy(race.name, found[i].text, sizeof race.name);
    race.hasZ = hasZ[i] != 0;
    race.hasU = hasU[i] != 0;
    const int length = std::snprintf(path, sizeof path, "%s/%s", directory, race.name);
    if (length < 0 || static_cast<std::size_t>(length) >= sizeof path) continue;
    const int fd = open(path, O_RDONLY);
    if (fd < 0) continue;
    const ssize_t got = read(fd, race.header, sizeof race.header);
    race.headerBytes = got > 0 ? static_cast<std::size_t>(got) : 0;
    close(fd);
  }
  return races;
}
