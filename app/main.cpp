#include <csignal>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

#include "app/command_line.h"
#include "app/main_program.h"
#include "console/presenter.h"

int main(int argc, char** argv) {
  // The command line first: --help and --version need no terminal.
  const ParsedCommandLine commandLine = ParseCommandLine(argc, argv, std::cout, std::cerr);
  if (commandLine.exitStatus) return *commandLine.exitStatus;

  std::string whyNot;
  std::unique_ptr<console::Presenter> presenter = console::OpenPresenter(whyNot);
  if (!presenter) {
    std::fprintf(stderr, "tarvex: %s\n", whyNot.c_str());
    return kExitFailure;
  }
  std::string noRaceNotice;
  {
    const console::ScopedPresenter installed(*presenter);
    RunTarvex(commandLine.options, &noRaceNotice);
  }
  const int signal = presenter->endingSignal();
  presenter.reset();
  // The console is back: a line there now stays in sight.
  if (!noRaceNotice.empty()) std::fputs(noRaceNotice.c_str(), stderr);
  // Ended by a signal: now that the terminal is back, end the way the signal
  // would have, so whoever started us sees it.
  if (signal != 0) {
    std::signal(signal, SIG_DFL);
    std::raise(signal);
  }
  return kExitSuccess;
}
