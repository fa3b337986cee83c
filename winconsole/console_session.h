#pragma once

#include <windows.h>

#include <memory>
#include <string>

namespace winconsole {

// The console taken over for the program: a screen buffer of its own, 80x25,
// made active; the keyboard's modes set for key events; code page 932 in and
// out. Everything is given back as it was when the session ends, and on
// every other way out: Ctrl+C, Ctrl+Break, the window closed, a crash.
class ConsoleSession {
 public:
  // None, and the reason in `whyNot`, when the program has no console.
  static std::unique_ptr<ConsoleSession> Begin(std::string& whyNot);
  // Only Begin makes one.
  struct Passkey {
   private:
    Passkey() = default;
    friend class ConsoleSession;
  };
  explicit ConsoleSession(Passkey) {}
  ~ConsoleSession();
  ConsoleSession(const ConsoleSession&) = delete;
  ConsoleSession& operator=(const ConsoleSession&) = delete;

  HANDLE input() const;
  HANDLE buffer() const;

  // The Ctrl+C or Ctrl+Break that asked the program to end (CTRL_C_EVENT,
  // CTRL_BREAK_EVENT), or -1 when none did.
  int endingEvent() const;

  // Makes the buffer 80x25 again, with its window over all of it; the user
  // may have resized the console.
  void FitBuffer() const;
};

}  // namespace winconsole
