#include "history/directory_changes.h"

#include <poll.h>

#include <vector>

#include "host/file_watch.h"

// The stop signal's pipe and each watch's descriptor (where it has news of
// the directory) wake the wait, besides the time a polling watch is due.

namespace history {

void DirectoryChanges::Wait(const StopSignal& stop, std::optional<Clock::time_point> retryAt) {
  for (;;) {
    std::vector<pollfd> waits = {pollfd{stop.fd(), POLLIN, 0}};
    for (const Watched& w : watches_) {
      if (w.watch->descriptor() >= 0) waits.push_back(pollfd{w.watch->descriptor(), POLLIN, 0});
    }
    poll(waits.data(), waits.size(), MsUntilDue(retryAt));
    if (stop.Requested()) return;
    if (TakeNews() || (retryAt && Clock::now() >= *retryAt)) return;
  }
}

}  // namespace history
