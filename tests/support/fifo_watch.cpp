/*
 * Makes a FIFO, puts a non-blocking inotify watch for opens on it, and on request drains the
 * queued events to see whether an open was among them.
 */
#include "tests/support/fifo_watch.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <stdexcept>

FifoWatch::FifoWatch(const std::filesystem::path& path) {
  // The FIFO must exist before the watch is added; mkfifo also fails if the path is already taken.
  if (mkfifo(path.c_str(), 0644) != 0) throw std::runtime_error("mkfifo " + path.string());
  inotify_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (inotify_ < 0 || inotify_add_watch(inotify_, path.c_str(), IN_OPEN) < 0) {
    throw std::runtime_error("inotify " + path.string());
  }
}

FifoWatch::~FifoWatch() {
  if (inotify_ >= 0) close(inotify_);
}

bool FifoWatch::Opened() {
  alignas(inotify_event) std::array<char, 4096> events;
  for (;;) {
    const ssize_t got = read(inotify_, events.data(), events.size());
    // With nothing queued the non-blocking read gives -1, which ends the loop.
    if (got <= 0) break;
    for (ssize_t at = 0; at < got;) {
      inotify_event event;
      std::memcpy(&event, events.data() + at, sizeof event);
      // Kept in the member because reading consumes the events, and later calls must still answer
      // true.
      if ((event.mask & IN_OPEN) != 0) opened_ = true;
      at += static_cast<ssize_t>(sizeof event + event.len);
    }
  }
  return opened_;
}
