#include <windows.h>

#include <algorithm>

#include "host/file_watch_system.h"
#include "host/windows/wide_path.h"

// The file watch's look at a directory on Windows. The watch looks every poll
// interval there (host/no_directory_news.cpp): it is one wait with the
// console's keys, and the console's input handle is what the presenter waits
// on.

namespace {

constexpr int kDwordBits = 32;

std::uint64_t Joined(DWORD high, DWORD low) {
  return static_cast<std::uint64_t>(high) << kDwordBits | low;
}

std::int64_t Joined(const FILETIME& time) {
  return static_cast<std::int64_t>(Joined(time.dwHighDateTime, time.dwLowDateTime));
}

}  // namespace

std::optional<std::vector<FileLook>> LookInDirectory(std::string_view dosDirectory,
                                                     const WatchedName& watched) {
  const std::optional<std::wstring> directory = WidePath(dosDirectory);
  if (!directory || KindOf(*directory) != PathKind::Directory) return std::nullopt;
  std::vector<FileLook> looks;
  WIN32_FIND_DATAW entry{};
  HANDLE find = FindFirstFileW((*directory + L"\\*").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return looks;
  do {
    const std::optional<std::string> name = DosName(entry.cFileName);
    if (!name || !watched(*name)) continue;
    looks.push_back({*name, 0, Joined(entry.nFileSizeHigh, entry.nFileSizeLow),
                     Joined(entry.ftLastWriteTime), Joined(entry.ftCreationTime),
                     static_cast<std::uint32_t>(entry.dwFileAttributes)});
  } while (FindNextFileW(find, &entry));
  FindClose(find);
  std::sort(looks.begin(), looks.end(),
            [](const FileLook& a, const FileLook& b) { return a.name < b.name; });
  return looks;
}
