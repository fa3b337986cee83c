// The floor of an import, as plain POSIX calls: standard input read to its
// end, then for every race its Z and U file each made as a temporary file
// beside the target, locked, written, flushed; both renamed into place; the
// directory flushed; the temporary descriptors closed. That is the order of
// import's own calls, without its checks of what is already there.
// import_bench runs it beside tarvex-odds import.
//
//   import_floor DIRECTORY RACES Z_BYTES U_BYTES < input

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr std::size_t kReadSize = 64 * 1024;
constexpr int kExitFailure = 1;
constexpr int kArguments = 5;
constexpr std::size_t kNameSize = 32;

std::array<char, kReadSize> buffer;

// A temporary file beside the target, locked, written whole and flushed; its
// descriptor, or -1.
int WrittenTemp(std::string& path, const std::string& directory, const std::string& bytes) {
  path = directory + "/.floor-XXXXXX";
  const int fd = mkostemp(path.data(), O_CLOEXEC);
  if (fd < 0) return -1;
  flock(fd, LOCK_EX);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote <= 0) return -1;
    done += static_cast<std::size_t>(wrote);
  }
  return fsync(fd) == 0 ? fd : -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != kArguments) {
    std::fprintf(stderr, "usage: import_floor DIRECTORY RACES Z_BYTES U_BYTES < input\n");
    return kExitFailure;
  }
  const std::string directory = argv[1];
  const long races = std::strtol(argv[2], nullptr, 10);
  const std::string z(std::strtoul(argv[3], nullptr, 10), 'z');
  const std::string u(std::strtoul(argv[4], nullptr, 10), 'u');
  while (read(STDIN_FILENO, buffer.data(), buffer.size()) > 0) {
  }
  std::array<char, kNameSize> race{};
  for (long i = 0; i < races; ++i) {
    std::snprintf(race.data(), race.size(), "O%05ld.QXT", i);
    std::string zTemp;
    std::string uTemp;
    const int zFd = WrittenTemp(zTemp, directory, z);
    const int uFd = WrittenTemp(uTemp, directory, u);
    if (zFd < 0 || uFd < 0 ||
        rename(zTemp.c_str(), (directory + "/Z" + race.data()).c_str()) != 0 ||
        rename(uTemp.c_str(), (directory + "/U" + race.data()).c_str()) != 0) {
      std::perror(race.data());
      return kExitFailure;
    }
    const int dirFd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
      fsync(dirFd);
      close(dirFd);
    }
    close(zFd);
    close(uFd);
  }
  return 0;
}
