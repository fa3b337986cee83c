#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include "host/dos_path.h"
#include "host/file_watch_system.h"

// The file watch's news of a directory on Linux: inotify. Besides the changes
// to the watched files it follows which files of the directory are open for
// writing, under whatever name, so that a file renamed into place before its
// writer has closed it is known to be not yet done.

namespace {

constexpr std::uint32_t kFileEvents =
    IN_CLOSE_WRITE | IN_MODIFY | IN_ATTRIB | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
constexpr std::uint32_t kWholeAtOnce = IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE;
// The directory itself went, or its file system: the watch on it is over.
constexpr std::uint32_t kDirectoryGone = IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT;
// Room for many events at once; each is a header and a name of at most
// NAME_MAX bytes.
constexpr std::size_t kEventBufferBytes = 4096;
// Files open for writing that are followed at once; with more (no odds
// directory has them) the oldest is let go, and a rename of it is taken as
// whole at once.
constexpr std::size_t kMostOpenFiles = 64;

using Settle = DirectoryNews::Settle;

void Needs(DirectoryNews::News& news, Settle settle) {
  if (!news.change || *news.change < settle) news.change = settle;
}

// A file written since it was made or last closed for writing. Where the
// system never said it was opened (it was before the watch began) it counts
// as closed, and is whole once renamed into place.
struct OpenFile {
  std::string name;        // now
  bool renamedIn = false;  // a watched name, renamed onto it while open
};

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
      if (got <= 0) break;  // EAGAIN: all read
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + at);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        TakeEvent(*event, watched, news);
      }
    }
    news.stillOpen = std::any_of(open_.begin(), open_.end(),
                                 [](const OpenFile& file) { return file.renamedIn; });
    news.doneWriting = closedRenamedIn_ && !news.stillOpen;
    closedRenamedIn_ = false;
    return news;
  }

 private:
  void TakeEvent(const inotify_event& event, const WatchedName& watched, News& news) {
    if ((event.mask & IN_Q_OVERFLOW) != 0) {
      open_.clear();
      Needs(news, Settle::AfterWrites);  // events were lost: any file may have changed
      return;
    }
    // A watch let go still tells of its end, and a directory renamed away
    // still tells of what happens in it where it is now.
    if (watch_ < 0 || event.wd != watch_) return;
    if ((event.mask & kDirectoryGone) != 0) {
      Disarm();
      news.gone = true;
      return;
    }
    if (event.len == 0 || (event.mask & IN_ISDIR) != 0) return;
    const std::string_view name(event.name);
    const bool isWatched = watched(name);
    bool renamedInClosed = false;
    if ((event.mask & (IN_CREATE | IN_MODIFY)) != 0) {
      OpenFile* file = Find(name);
      if (file != nullptr) {
        file->renamedIn = false;  // written after its rename: in place from now on
      } else {
        Remember({std::string(name)});
      }
    } else if ((event.mask & IN_CLOSE_WRITE) != 0) {
      const OpenFile* file = Find(name);
      renamedInClosed = file != nullptr && file->renamedIn;
      Forget(name);
    } else if ((event.mask & IN_MOVED_FROM) != 0) {
      moved_ = {event.cookie, Find(name) != nullptr};
      Forget(name);
    } else if ((event.mask & IN_MOVED_TO) != 0) {
      Forget(name);  // the file it replaced
      if (moved_.cookie == event.cookie && moved_.open) Remember({std::string(name), isWatched});
      moved_ = {};
    } else if ((event.mask & IN_DELETE) != 0) {
      Forget(name);
    }
    if (!isWatched) return;
    // The close of a file renamed into place whole ends the wait for it; its
    // change was the rename.
    if (renamedInClosed) {
      closedRenamedIn_ = true;
      return;
    }
    Needs(news, (event.mask & kWholeAtOnce) != 0 ? Settle::AtOnce : Settle::AfterWrites);
  }

  OpenFile* Find(std::string_view name) {
    const auto found = std::find_if(open_.begin(), open_.end(),
                                    [name](const OpenFile& file) { return file.name == name; });
    return found == open_.end() ? nullptr : &*found;
  }

  void Remember(OpenFile file) {
    // The oldest is the likeliest to have been closed unseen (through a name
    // of another directory, or before a lost event).
    if (open_.size() >= kMostOpenFiles) open_.erase(open_.begin());
    open_.push_back(std::move(file));
  }

  void Forget(std::string_view name) {
    std::erase_if(open_, [name](const OpenFile& file) { return file.name == name; });
  }

  void Disarm() {
    // Fails harmlessly where the system has ended the watch itself.
    if (watch_ >= 0) inotify_rm_watch(descriptor_, watch_);
    watch_ = -1;
    open_.clear();
    moved_ = {};
  }

  int descriptor_;
  int watch_ = -1;
  std::vector<OpenFile> open_;
  bool closedRenamedIn_ = false;  // since the last Take
  // The last file renamed away, until its arrival under the new name (the
  // system tells the two halves of a rename one right after the other).
  struct MovedAway {
    std::uint32_t cookie = 0;
    bool open = false;
  };
  MovedAway moved_;
};

}  // namespace

std::unique_ptr<DirectoryNews> OpenDirectoryNews() {
  const int descriptor = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (descriptor < 0) return nullptr;
  return std::make_unique<InotifyNews>(descriptor);
}
