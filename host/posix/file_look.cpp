#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

#include "host/dos_path.h"
#include "host/file_watch_system.h"

// The file watch's look at a directory on any POSIX system: its entries and
// stat's view of each.

namespace {

constexpr std::int64_t kNanosPerSecond = 1'000'000'000;

std::int64_t Nanoseconds(const timespec& time) {
  return static_cast<std::int64_t>(time.tv_sec) * kNanosPerSecond + time.tv_nsec;
}

// The times to the nanosecond, under the names POSIX gives them or, where a
// system has its own (macOS), those.
template <typename Stat>
std::int64_t Modified(const Stat& info) {
  if constexpr (requires { info.st_mtim; }) {
    return Nanoseconds(info.st_mtim);
  } else {
    return Nanoseconds(info.st_mtimespec);
  }
}

template <typename Stat>
std::int64_t Changed(const Stat& info) {
  if constexpr (requires { info.st_ctim; }) {
    return Nanoseconds(info.st_ctim);
  } else {
    return Nanoseconds(info.st_ctimespec);
  }
}

}  // namespace

std::optional<std::vector<FileLook>> LookInDirectory(std::string_view dosDirectory,
                                                     const WatchedName& watched) {
  const std::optional<std::string> directory = ResolveDosPath(dosDirectory);
  if (!directory) return std::nullopt;
  DIR* dir = opendir(directory->c_str());
  if (dir == nullptr) return std::nullopt;
  std::vector<FileLook> looks;
  while (const dirent* entry = readdir(dir)) {
    if (!watched(entry->d_name)) continue;
    struct stat info {};
    if (fstatat(dirfd(dir), entry->d_name, &info, 0) != 0) continue;
    looks.push_back({entry->d_name, static_cast<std::uint64_t>(info.st_ino),
                     static_cast<std::uint64_t>(info.st_size), Modified(info), Changed(info),
                     static_cast<std::uint32_t>(info.st_mode)});
  }
  closedir(dir);
  std::sort(looks.begin(), looks.end(),
            [](const FileLook& a, const FileLook& b) { return a.name < b.name; });
  return looks;
}
