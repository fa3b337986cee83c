#pragma once

#include <memory>
#include <string>

#include "terminal/term_caps.h"

namespace terminal {

// The terminal taken over for full-screen work, and given back: raw input
// (signals from Ctrl-C, Ctrl-Z, Ctrl-\ still on), the alternate screen, the
// cursor hidden; the modes, screen, cursor and colours restored on every way
// out: destruction, exit(), a crash, a stop (Ctrl-Z) until the program is
// continued. Signals are caught into flags and wake a self-pipe, so nothing
// but flag setting and the restore happens inside a handler.
// One session at a time: the handlers reach it through static storage.
class TerminalSession {
 public:
  // Terminal on standard input and output. Changes nothing when it fails.
  static std::unique_ptr<TerminalSession> Begin(const TermCaps& caps, std::string& whyNot);
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  struct Events {
    int terminatingSignal = 0;  // SIGINT, SIGTERM, SIGHUP or SIGQUIT; stays set
    bool resized = false;
    bool stopRequested = false;  // Ctrl-Z
    bool continued = false;      // back from a stop, ours or anyone's
  };
  // What the signals since the last call asked for.
  Events TakeEvents();

  // Gives the terminal back and stops the process; takes the terminal over
  // again when it is continued. The caller then redraws everything.
  void Suspend();
  // Takes the terminal over again (raw mode, alternate screen, hidden cursor),
  // after someone else may have changed it.
  void Reenter();

  // Readable when a signal came in; drain it with DrainWakeups().
  int wakeupFd() const;
  void DrainWakeups();

 private:
  struct Key {
    explicit Key() = default;
  };

 public:
  explicit TerminalSession(Key) {}
};

}  // namespace terminal
