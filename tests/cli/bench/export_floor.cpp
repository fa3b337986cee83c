// The floor of an export, as plain POSIX calls: the directory listed, both
// files of every race opened, read whole and closed, in the order of their
// names, and as many bytes written to standard output as the export writes.
// export_bench runs it beside tarvex-odds on the same directory.
//
//   export_floor DIRECTORY BYTES_PER_RACE

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kReadSize = 64 * 1024;
constexpr int kExitFailure = 1;

std::array<char, kReadSize> buffer;

// Reads the file whole and throws it away; false when it cannot be read.
bool ReadWhole(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  ssize_t got = 0;
  while ((got = read(fd, buffer.data(), buffer.size())) > 0) {
  }
  close(fd);
  return got == 0;
}

// A Z file of the name pattern: ZO*.QXT (the U file has the same rest).
bool IsZFile(const char* name) {
  const std::size_t length = std::strlen(name);
  constexpr std::size_t kSuffix = 4;
  return length > 2 + kSuffix && name[0] == 'Z' && name[1] == 'O' &&
         std::strcmp(name + length - kSuffix, ".QXT") == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: export_floor DIRECTORY BYTES_PER_RACE\n");
    return kExitFailure;
  }
  const std::string directory = argv[1];
  const std::size_t perRace = std::strtoul(argv[2], nullptr, 10);
  DIR* dir = opendir(directory.c_str());
  if (dir == nullptr) {
    std::perror(argv[1]);
    return kExitFailure;
  }
  std::vector<std::string> races;
  while (const dirent* entry = readdir(dir)) {
    if (IsZFile(entry->d_name)) races.emplace_back(entry->d_name + 1);
  }
  closedir(dir);
  std::sort(races.begin(), races.end());
  const std::string line(perRace, 'x');
  for (const std::string& race : races) {
    if (!ReadWhole(directory + "/Z" + race) || !ReadWhole(directory + "/U" + race)) {
      std::fprintf(stderr, "%s: cannot be read\n", race.c_str());
      return kExitFailure;
    }
    std::fwrite(line.data(), 1, line.size(), stdout);
  }
  return std::fflush(stdout) == 0 ? 0 : kExitFailure;
}
