#include "history/watch_loop.h"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <array>
#include <optional>

#include "host/dos_path.h"

namespace {

constexpr std::uint32_t kChangeEvents =
    IN_CLOSE_WRITE | IN_MODIFY | IN_MOVED_TO | IN_CREATE | IN_DELETE | IN_ATTRIB;
constexpr std::size_t kEventBufferSize = 64 * 1024;

// An inotify instance watching every data directory, or none where one
// cannot be had.
class DirectoryWatch {
 public:
  explicit DirectoryWatch(const std::vector<std::string>& dataDirs) {
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0) return;
    for (const std::string& dir : dataDirs) {
      const std::optional<std::string> hostPath = ResolveDosPath(dir);
      if (!hostPath || inotify_add_watch(fd_, hostPath->c_str(), kChangeEvents) < 0) {
        close(fd_);
        fd_ = -1;
        return;
      }
    }
  }
  ~DirectoryWatch() {
    if (fd_ >= 0) close(fd_);
  }
  DirectoryWatch(const DirectoryWatch&) = delete;
  DirectoryWatch& operator=(const DirectoryWatch&) = delete;

  int fd() const { return fd_; }

  void Drain() const {
    std::array<char, kEventBufferSize> events{};
    while (read(fd_, events.data(), events.size()) > 0) {
    }
  }

 private:
  int fd_ = -1;
};

}  // namespace

void WatchAndRecord(HistoryStore& store, const std::vector<std::string>& dataDirs,
                    const WatchOptions& options, const StopSignal& stop) {
  std::optional<DirectoryWatch> watch;
  if (!options.forcePolling) watch.emplace(dataDirs);
  const bool watching = watch && watch->fd() >= 0;

  while (!stop.Requested()) {
    const PassResult result = RecordPass(store, dataDirs, options.record);
    if (options.onPass) options.onPass(result);
    if (stop.Requested()) break;

    // With inotify an idle loop waits for news alone; a file still being
    // written is looked at again after a poll interval even if no further
    // event comes for it (one left cut for good costs a pass each interval,
    // never a busy loop).
    constexpr int kNoTimeout = -1;
    int timeout = static_cast<int>(options.pollInterval.count());
    if (watching && result.unsettled == 0) timeout = kNoTimeout;
    std::array<pollfd, 2> waits = {pollfd{stop.fd(), POLLIN, 0},
                                   pollfd{watching ? watch->fd() : -1, POLLIN, 0}};
    poll(waits.data(), waits.size(), timeout);
    if (watching) watch->Drain();
  }
}
