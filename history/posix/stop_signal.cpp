#include "history/stop_signal.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>

#include "history/sqlite_db.h"

namespace {

volatile std::sig_atomic_t stopRequested = 0;
// The two ends of the pipe the handler writes to; only one StopSignal lives
// at a time.
std::array<int, 2> wakePipe = {-1, -1};
struct sigaction previousInt {};
struct sigaction previousTerm {};

extern "C" void OnStopSignal(int /*signal*/) {
  const int saved = errno;
  stopRequested = 1;
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = write(wakePipe[1], &byte, 1);
  errno = saved;
}

}  // namespace

StopSignal::StopSignal() {
  if (pipe2(wakePipe.data(), O_CLOEXEC | O_NONBLOCK) != 0) {
    throw HistoryError("cannot make a pipe for the stop signals");
  }
  stopRequested = 0;
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, &previousInt);
  sigaction(SIGTERM, &action, &previousTerm);
}

StopSignal::~StopSignal() {
  sigaction(SIGINT, &previousInt, nullptr);
  sigaction(SIGTERM, &previousTerm, nullptr);
  close(wakePipe[0]);
  close(wakePipe[1]);
  wakePipe = {-1, -1};
}

bool StopSignal::Requested() const {
  return stopRequested != 0;
}

int StopSignal::fd() const {
  return wakePipe[0];
}
