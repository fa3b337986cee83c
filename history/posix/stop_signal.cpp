#include "history/stop_signal.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "history/sqlite_db.h"

namespace history {

namespace {

constexpr std::array<int, 3> kStopSignals = {SIGINT, SIGTERM, SIGHUP};
// As a shell reports a command a signal ended.
constexpr int kSignalExitBase = 128;

volatile std::sig_atomic_t stopSignal = 0;
// Whether a signal outside a hold ends the process at once, and whether one
// is held.
volatile std::sig_atomic_t endOutsideHolds = 0;
volatile std::sig_atomic_t holding = 0;
// The two ends of the pipe the handler writes to; only one StopSignal lives
// at a time.
std::array<int, 2> wakePipe = {-1, -1};
std::array<struct sigaction, kStopSignals.size()> previous{};

extern "C" void OnStopSignal(int signal) {
  const int saved = errno;
  stopSignal = signal;
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = write(wakePipe[1], &byte, 1);
  if (endOutsideHolds != 0 && holding == 0) EndBySignal(signal);
  errno = saved;
}

// The wake pipe, closed on exec and never blocking; made in two steps, as
// not every POSIX system has pipe2.
bool MakeWakePipe() {
  if (pipe(wakePipe.data()) != 0) return false;
  for (const int fd : wakePipe) {
    const int flags = fcntl(fd, F_GETFL);
    if (fcntl(fd, F_SETFD, FD_CLOEXEC) != 0 || flags < 0 ||
        fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) {
      close(wakePipe[0]);
      close(wakePipe[1]);
      wakePipe = {-1, -1};
      return false;
    }
  }
  return true;
}

}  // namespace

StopSignal::StopSignal() {
  if (!MakeWakePipe()) {
    throw HistoryError("cannot make a pipe for the stop signals");
  }
  stopSignal = 0;
  endOutsideHolds = 0;
  holding = 0;
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < kStopSignals.size(); ++i) {
    sigaction(kStopSignals[i], nullptr, &previous[i]);
    if (previous[i].sa_handler != SIG_IGN) sigaction(kStopSignals[i], &action, nullptr);
  }
}

StopSignal::~StopSignal() {
  endOutsideHolds = 0;
  for (std::size_t i = 0; i < kStopSignals.size(); ++i) {
    sigaction(kStopSignals[i], &previous[i], nullptr);
  }
  close(wakePipe[0]);
  close(wakePipe[1]);
  wakePipe = {-1, -1};
}

void StopSignal::EndAtOnceOutsideHolds() const {
  endOutsideHolds = 1;
}

void StopSignal::Hold(bool held) const {
  holding = held ? 1 : 0;
  // One that came in the hold, once the loop did not stop for it.
  if (!held && endOutsideHolds != 0 && stopSignal != 0) EndBySignal(stopSignal);
}

bool StopSignal::Requested() const {
  return stopSignal != 0;
}

int StopSignal::Signal() const {
  return stopSignal;
}

int StopSignal::fd() const {
  return wakePipe[0];
}

std::string_view SignalName(int signal) {
  switch (signal) {
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    case SIGHUP:
      return "SIGHUP";
    default:
      return "a signal";
  }
}

void EndBySignal(int signal) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
  sigset_t only{};
  sigemptyset(&only);
  sigaddset(&only, signal);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal);
  // Not reached for the stop signals, whose default action ends the process.
  std::_Exit(kSignalExitBase + signal);
}

}  // namespace history
