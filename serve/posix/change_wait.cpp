/*
 * Blocks a thread until the watched files change or a stop is asked for. Wait polls the wake pipe,
 * the caller's stop descriptor and the file watch together, then asks the watch whether there is a
 * change to report. The stopped flag is not reset, so every later Wait returns false at once.
 */
#include "serve/change_wait.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <vector>

#include "host/file_watch.h"
#include "oddsfile/file_kind.h"

namespace serve {

// A pipe whose write end Stop() writes to, so that the poll wakes.
struct ChangeWait::Wake {
  std::array<int, 2> pipe{-1, -1};
  std::atomic<bool> stopped{false};

  Wake() {
    // Non-blocking, so that Stop cannot hang on a full pipe.
    if (::pipe2(pipe.data(), O_CLOEXEC | O_NONBLOCK) != 0) pipe = {-1, -1};
  }
  ~Wake() {
    for (const int fd : pipe)
      if (fd >= 0) ::close(fd);
  }
};

ChangeWait::ChangeWait(std::string_view directory, StopWaitable stop)
    : watch_(FileWatch::OpenMatching(directory, oddsfile::kOddsFilePattern)),
      wake_(std::make_unique<Wake>()),
      stop_(stop) {}

ChangeWait::~ChangeWait() = default;

bool ChangeWait::Wait() {
  constexpr int kNoTimeout = -1;
  // Without its pipe the stop is looked for this often.
  constexpr int kStopLookMs = 100;
  while (!wake_->stopped) {
    std::vector<pollfd> waits;
    if (wake_->pipe[0] >= 0) waits.push_back(pollfd{wake_->pipe[0], POLLIN, 0});
    if (stop_ >= 0) waits.push_back(pollfd{stop_, POLLIN, 0});
    if (watch_->descriptor() >= 0) waits.push_back(pollfd{watch_->descriptor(), POLLIN, 0});
    int timeout = watch_->msUntilDue();
    // Without the pipe, a due time of 250 ms or none at all becomes 100, while 30 stays 30.
    if (wake_->pipe[0] < 0) timeout = timeout < 0 ? kStopLookMs : std::min(timeout, kStopLookMs);
    ::poll(waits.data(), waits.size(), timeout < 0 ? kNoTimeout : timeout);
    for (const pollfd& wait : waits) {
      if (wait.fd == stop_ && (wait.revents & POLLIN) != 0) wake_->stopped = true;
    }
    if (wake_->stopped) break;
    // Waking is not yet a change: on false the loop polls again.
    if (watch_->Update()) return true;
  }
  return false;
}

void ChangeWait::Stop() {
  // Set before the write, so a Wait woken by the byte finds it.
  wake_->stopped = true;
  if (wake_->pipe[1] >= 0) {
    const char byte = 0;
    [[maybe_unused]] const ssize_t written = ::write(wake_->pipe[1], &byte, 1);
  }
}

}  // namespace serve
