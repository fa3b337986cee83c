#include <dirent.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "host/dos_path.h"
#include "host/file_watch_system.h"

// The file watch on POSIX: inotify's news of the directory, and a look with
// stat where it has none.

namespace {

constexpr std::uint32_t kFileEvents =
    IN_CLOSE_WRITE | IN_MODIFY | IN_ATTRIB | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
constexpr std::uint32_t kWholeAtOnce = IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE;
// The directory itself went, or its file system: the watch on it is over.
constexpr std::uint32_t kDirectoryGone = IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT;
// Room for many events at once; each is a header and a name of at most
// NAME_MAX bytes.
constexpr std::size_t kEventBufferBytes = 4096;
constexpr std::int64_t kNanosPerSecond = 1'000'000'000;

std::int64_t Nanoseconds(const timespec& time) {
  return static_cast<std::int64_t>(time.tv_sec) * kNanosPerSecond + time.tv_nsec;
}

class InotifyNews final : public DirectoryNews {
 public:
  explicit InotifyNews(int descriptor) : descriptor_(descriptor) {}
  ~InotifyNews() override { close(descriptor_); }
  InotifyNews(const InotifyNews&) = delete;
  InotifyNews& operator=(const InotifyNews&) = delete;

  int descriptor() const override { return descriptor_; }

  bool Arm(std::string_view dosDirectory) override {
    Disarm();
    const std::optional<std::string> directory = ResolveDosPath(dosDirectory);
    if (!directory) return false;
    watch_ = inotify_add_watch(descriptor_, directory->c_str(),
                               kFileEvents | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR);
    return watch_ >= 0;
  }

  News Take(const WatchedName& watched) override {
    News news;
    alignas(inotify_event) std::array<char, kEventBufferBytes> buffer{};
    for (;;) {
      const ssize_t got = read(descriptor_, buffer.data(), buffer.size());
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return news;  // EAGAIN: all read
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + at);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        if ((event->mask & IN_Q_OVERFLOW) != 0) {
          news.change = Settle::AfterWrites;  // events were lost: any file may have changed
          continue;
        }
        // A watch let go still tells of its end, and a directory renamed
        // away still tells of what happens in it where it is now.
        if (watch_ < 0 || event->wd != watch_) continue;
        if ((event->mask & kDirectoryGone) != 0) {
          Disarm();
          news.gone = true;
          continue;
        }
        if (event->len == 0 || !watched(event->name)) continue;
        news.change = (event->mask & kWholeAtOnce) != 0 ? Settle::AtOnce : Settle::AfterWrites;
      }
    }
  }

 private:
  void Disarm() {
    // Fails harmlessly where the system has ended the watch itself.
    if (watch_ >= 0) inotify_rm_watch(descriptor_, watch_);
    watch_ = -1;
  }

  int descriptor_;
  int watch_ = -1;
};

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
                     static_cast<std::uint64_t>(info.st_size), Nanoseconds(info.st_mtim),
                     Nanoseconds(info.st_ctim), static_cast<std::uint32_t>(info.st_mode)});
  }
  closedir(dir);
  std::sort(looks.begin(), looks.end(),
            [](const FileLook& a, const FileLook& b) { return a.name < b.name; });
  return looks;
}

std::unique_ptr<DirectoryNews> OpenDirectoryNews() {
  const int descriptor = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (descriptor < 0) return nullptr;
  return std::make_unique<InotifyNews>(descriptor);
}
