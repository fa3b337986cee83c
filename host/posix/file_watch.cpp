#include "host/file_watch.h"

#include <dirent.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <optional>

#include "host/dos_path.h"
#include "text/ascii_case.h"

namespace {

// What a look at one file sees; any difference is a change.
struct Signature {
  bool exists = false;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  timespec changed{};
  bool operator==(const Signature& other) const {
    return exists == other.exists && inode == other.inode && size == other.size &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec &&
           changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
  }
};

constexpr std::uint32_t kFileEvents =
    IN_CLOSE_WRITE | IN_MODIFY | IN_ATTRIB | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
constexpr std::uint32_t kWholeAtOnce = IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE;
// The directory itself went away or events were lost: every file may have
// changed.
constexpr std::uint32_t kDirectoryEvents =
    IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_Q_OVERFLOW;

// A day: longer than any wait this watch asks for, and well inside an int.
constexpr long long kLongestWaitMs = 24LL * 60 * 60 * 1000;
// Room for many events at once; each is a header and a name of at most
// NAME_MAX bytes.
constexpr std::size_t kEventBufferBytes = 4096;

int Milliseconds(FileWatch::Clock::duration duration) {
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(duration).count();
  return static_cast<int>(std::clamp<long long>(ms, 0, kLongestWaitMs));
}

}  // namespace

struct FileWatch::State {
  std::string directory;
  std::vector<std::string> names;
  int inotify = -1;
  int watch = -1;
  std::optional<Clock::time_point> settleAt;
  // Polling only.
  Clock::time_point nextLook;
  std::vector<Signature> seen;

  ~State() {
    if (inotify >= 0) close(inotify);
  }

  bool Watched(std::string_view name) const {
    return std::any_of(names.begin(), names.end(),
                       [name](const std::string& n) { return EqualIgnoringAsciiCase(n, name); });
  }

  void Changed(std::chrono::milliseconds settle) { settleAt = Clock::now() + settle; }

  void StartPolling() {
    if (inotify >= 0) close(inotify);
    inotify = -1;
    watch = -1;
    seen = Look();
    nextLook = Clock::now() + kPollInterval;
  }

  // The signature of each watched name, found without regard to case.
  std::vector<Signature> Look() const {
    std::vector<Signature> signatures(names.size());
    DIR* dir = opendir(directory.c_str());
    if (dir == nullptr) return signatures;
    while (const dirent* entry = readdir(dir)) {
      for (std::size_t i = 0; i < names.size(); ++i) {
        if (signatures[i].exists || !EqualIgnoringAsciiCase(entry->d_name, names[i])) continue;
        struct stat info {};
        const std::string path = directory + "/" + entry->d_name;
        if (stat(path.c_str(), &info) != 0) continue;
        signatures[i] = {true, info.st_ino, info.st_size, info.st_mtim, info.st_ctim};
      }
    }
    closedir(dir);
    return signatures;
  }

  void DrainEvents() {
    alignas(inotify_event) std::array<char, kEventBufferBytes> buffer{};
    for (;;) {
      const ssize_t got = read(inotify, buffer.data(), buffer.size());
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return;  // EAGAIN: all read
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + at);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        if ((event->mask & kDirectoryEvents) != 0) {
          Changed(kWriteSettle);
          if ((event->mask & IN_Q_OVERFLOW) == 0) {
            StartPolling();  // the directory is gone from under the watch
            return;
          }
          continue;
        }
        if (event->len == 0 || !Watched(event->name)) continue;
        Changed((event->mask & kWholeAtOnce) != 0 ? kReplaceSettle : kWriteSettle);
      }
    }
  }

  void LookAgain() {
    const Clock::time_point now = Clock::now();
    if (now < nextLook) return;
    nextLook = now + kPollInterval;
    std::vector<Signature> signatures = Look();
    if (signatures != seen) {
      seen = std::move(signatures);
      Changed(kWriteSettle);
    }
  }
};

FileWatch::FileWatch(std::unique_ptr<State> state) : state_(std::move(state)) {}
FileWatch::~FileWatch() = default;

std::unique_ptr<FileWatch> FileWatch::Open(std::string_view dosDirectory,
                                           std::vector<std::string> names, Method method) {
  std::optional<std::string> directory = ResolveDosPath(dosDirectory.empty() ? "." : dosDirectory);
  if (!directory) return nullptr;
  struct stat info {};
  if (stat(directory->c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return nullptr;

  auto state = std::make_unique<State>();
  state->directory = std::move(*directory);
  state->names = std::move(names);
  if (method == Method::Best) {
    state->inotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (state->inotify >= 0) {
      state->watch = inotify_add_watch(state->inotify, state->directory.c_str(),
                                       kFileEvents | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR);
    }
  }
  if (state->watch < 0) state->StartPolling();
  return std::unique_ptr<FileWatch>(new FileWatch(std::move(state)));
}

int FileWatch::descriptor() const {
  return state_->inotify;
}

bool FileWatch::polling() const {
  return state_->inotify < 0;
}

int FileWatch::msUntilDue() const {
  const Clock::time_point now = Clock::now();
  std::optional<Clock::time_point> due = state_->settleAt;
  if (polling()) {
    // While settling, each look at the deadline sees whether it still changes.
    due = due ? std::min(*due, state_->nextLook) : state_->nextLook;
  }
  if (!due) return -1;
  return *due <= now ? 0 : Milliseconds(*due - now);
}

bool FileWatch::Update() {
  State& s = *state_;
  if (s.inotify >= 0) s.DrainEvents();
  if (polling()) {
    if (s.settleAt && Clock::now() >= *s.settleAt) s.nextLook = Clock::now();
    s.LookAgain();
  }
  if (!s.settleAt || Clock::now() < *s.settleAt) return false;
  s.settleAt.reset();
  return true;
}
