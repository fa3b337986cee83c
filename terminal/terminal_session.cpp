#include "terminal/terminal_session.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace terminal {

namespace {

// Everything a signal handler touches lives here, prepared before any
// handler is installed.
struct Sequence {
  std::array<char, 512> bytes{};
  std::size_t length = 0;
  bool Set(const std::string& text) {
    if (text.size() > bytes.size()) return false;
    std::memcpy(bytes.data(), text.data(), text.size());
    length = text.size();
    return true;
  }
};

struct Saved {
  int signal;
  struct sigaction action;
};

constexpr int kTerminating[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int kCrashes[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kHandledCount = 4 + 5 + 3;  // the above, SIGWINCH, SIGTSTP, SIGCONT

struct State {
  bool active = false;
  termios savedModes{};
  termios rawModes{};
  Sequence enter;  // alternate screen, cursor hidden
  Sequence leave;  // colours reset, cursor shown, alternate screen left
  int wakeRead = -1;
  int wakeWrite = -1;
  std::array<Saved, kHandledCount> previous{};
  int previousCount = 0;
};

State state;
volatile std::sig_atomic_t inTerminal = 0;
volatile std::sig_atomic_t terminatingSignal = 0;
volatile std::sig_atomic_t resized = 0;
volatile std::sig_atomic_t stopRequested = 0;
volatile std::sig_atomic_t continued = 0;

// Async-signal-safe from here to the handlers: write, tcsetattr, sigaction,
// raise only.
void WriteAll(int fd, const char* bytes, std::size_t length) {
  while (length > 0) {
    const ssize_t written = write(fd, bytes, length);
    if (written < 0) {
      if (errno == EINTR) continue;
      return;  // the terminal is gone: nothing more to do for it
    }
    bytes += written;
    length -= static_cast<std::size_t>(written);
  }
}

void LeaveTerminal(int when) {
  if (inTerminal == 0) return;
  inTerminal = 0;
  WriteAll(STDOUT_FILENO, state.leave.bytes.data(), state.leave.length);
  tcsetattr(STDIN_FILENO, when, &state.savedModes);
}

void Wake() {
  const char byte = 0;
  // The pipe is non-blocking: when it is full, a wake-up is pending anyway.
  [[maybe_unused]] const ssize_t ignored = write(state.wakeWrite, &byte, 1);
}

void OnTerminate(int signal) {
  const int savedErrno = errno;
  if (terminatingSignal == 0) terminatingSignal = signal;
  Wake();
  errno = savedErrno;
}

void OnFlag(int signal) {
  const int savedErrno = errno;
  if (signal == SIGWINCH) resized = 1;
  if (signal == SIGTSTP) stopRequested = 1;
  if (signal == SIGCONT) continued = 1;
  Wake();
  errno = savedErrno;
}

const struct sigaction* PreviousAction(int signal) {
  for (int i = 0; i < state.previousCount; ++i) {
    if (state.previous[i].signal == signal) return &state.previous[i].action;
  }
  return nullptr;
}

void OnCrash(int signal, siginfo_t* info, void*) {
  LeaveTerminal(TCSANOW);
  // Hand the signal on to whoever had it before (a sanitizer, or the
  // default action that ends the process).
  struct sigaction next {};
  if (const struct sigaction* previous = PreviousAction(signal);
      previous != nullptr && previous->sa_handler != SIG_IGN) {
    next = *previous;
  } else {
    next.sa_handler = SIG_DFL;
  }
  sigaction(signal, &next, nullptr);
  // A fault raised by the processor comes again when the instruction is
  // retried; anything else is raised once more.
  if (info == nullptr || info->si_code <= 0 || signal == SIGABRT) raise(signal);
}

bool Install(int signal, void (*handler)(int), bool respectIgnored) {
  struct sigaction action {};
  struct sigaction old {};
  if (sigaction(signal, nullptr, &old) != 0) return false;
  if (respectIgnored && old.sa_handler == SIG_IGN) return true;  // e.g. started by nohup
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  if (sigaction(signal, &action, nullptr) != 0) return false;
  state.previous[state.previousCount++] = {signal, old};
  return true;
}

bool InstallCrash(int signal) {
  struct sigaction action {};
  struct sigaction old {};
  action.sa_sigaction = OnCrash;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_SIGINFO | SA_NODEFER | SA_RESETHAND;
  if (sigaction(signal, &action, &old) != 0) return false;
  state.previous[state.previousCount++] = {signal, old};
  return true;
}

void UninstallAll() {
  for (int i = state.previousCount - 1; i >= 0; --i) {
    sigaction(state.previous[i].signal, &state.previous[i].action, nullptr);
  }
  state.previousCount = 0;
}

void ClosePipe() {
  if (state.wakeRead >= 0) close(state.wakeRead);
  if (state.wakeWrite >= 0) close(state.wakeWrite);
  state.wakeRead = state.wakeWrite = -1;
}

// exit() from anywhere still gives the terminal back.
void LeaveAtExit() {
  LeaveTerminal(TCSADRAIN);
}

}  // namespace

std::unique_ptr<TerminalSession> TerminalSession::Begin(const TermCaps& caps, std::string& whyNot) {
  if (state.active) {
    whyNot = "the terminal is already in use";
    return nullptr;
  }
  if (tcgetattr(STDIN_FILENO, &state.savedModes) != 0) {
    whyNot = std::string("cannot read the terminal's modes: ") + std::strerror(errno);
    return nullptr;
  }
  // Without an alternate screen the user's screen cannot come back: leave
  // a clear one rather than ours.
  const std::string& leaveScreen = caps.exitCaMode.empty() ? caps.clearScreen : caps.exitCaMode;
  if (!state.enter.Set(caps.enterCaMode + caps.cursorInvisible) ||
      !state.leave.Set(caps.exitAttributes + caps.cursorNormal + leaveScreen)) {
    whyNot = "the terminal's set-up strings are too long";
    return nullptr;
  }
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
    whyNot = std::string("cannot make a pipe: ") + std::strerror(errno);
    return nullptr;
  }
  state.wakeRead = fds[0];
  state.wakeWrite = fds[1];

  // Raw input, but Ctrl-C, Ctrl-Z and Ctrl-\ still raise their signals.
  termios raw = state.savedModes;
  raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | ISTRIP | IXON);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  state.rawModes = raw;

  terminatingSignal = 0;
  resized = 0;
  stopRequested = 0;
  continued = 0;
  bool installed = true;
  for (int signal : kTerminating) installed = installed && Install(signal, OnTerminate, true);
  for (int signal : {SIGWINCH, SIGTSTP, SIGCONT}) {
    installed = installed && Install(signal, OnFlag, false);
  }
  for (int signal : kCrashes) installed = installed && InstallCrash(signal);
  if (!installed) {
    whyNot = std::string("cannot install signal handlers: ") + std::strerror(errno);
    UninstallAll();
    ClosePipe();
    return nullptr;
  }
  static const bool atExit = std::atexit(LeaveAtExit) == 0;
  (void)atExit;

  state.active = true;
  auto session = std::make_unique<TerminalSession>(Key{});
  session->Reenter();
  return session;
}

TerminalSession::~TerminalSession() {
  LeaveTerminal(TCSADRAIN);
  UninstallAll();
  ClosePipe();
  state.active = false;
}

TerminalSession::Events TerminalSession::TakeEvents() {
  Events events;
  events.terminatingSignal = terminatingSignal;
  // Cleared only when seen set, so a signal between the two is not lost.
  auto take = [](volatile std::sig_atomic_t& flag) {
    if (flag == 0) return false;
    flag = 0;
    return true;
  };
  events.resized = take(resized);
  events.stopRequested = take(stopRequested);
  events.continued = take(continued);
  return events;
}

void TerminalSession::Suspend() {
  LeaveTerminal(TCSADRAIN);
  struct sigaction ours {};
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  sigaction(SIGTSTP, &stop, &ours);
  raise(SIGTSTP);  // stopped here until continued
  sigaction(SIGTSTP, &ours, nullptr);
  stopRequested = 0;
  continued = 0;
  Reenter();
}

void TerminalSession::Reenter() {
  inTerminal = 1;
  tcsetattr(STDIN_FILENO, TCSADRAIN, &state.rawModes);
  WriteAll(STDOUT_FILENO, state.enter.bytes.data(), state.enter.length);
}

int TerminalSession::wakeupFd() const {
  return state.wakeRead;
}

void TerminalSession::DrainWakeups() {
  char bytes[64];
  while (read(state.wakeRead, bytes, sizeof bytes) > 0) {
  }
}

}  // namespace terminal
