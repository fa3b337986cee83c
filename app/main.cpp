#include <csignal>
#include <cstdio>
#include <memory>
#include <string>

#include "app/main_program.h"
#include "console/console.h"
#include "console/terminal_console.h"

int main() {
  std::string whyNot;
  std::unique_ptr<TerminalConsole> terminal = TerminalConsole::Open(whyNot);
  if (!terminal) {
    std::fprintf(stderr, "tarvex: %s\n", whyNot.c_str());
    return 1;
  }
  SetKeySource(terminal.get());
  RunTarvex();
  SetKeySource(nullptr);
  const int signal = terminal->caughtSignal();
  terminal.reset();
  // Ended by a signal: now that the terminal is back, end the way the signal
  // would have, so whoever started us sees it.
  if (signal != 0) {
    std::signal(signal, SIG_DFL);
    std::raise(signal);
  }
  return 0;
}
