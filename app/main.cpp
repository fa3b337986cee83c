#include <csignal>
#include <cstdio>
#include <memory>
#include <string>

#include "app/main_program.h"
#include "console/presenter.h"

int main() {
  std::string whyNot;
  std::unique_ptr<Presenter> presenter = OpenPresenter(whyNot);
  if (!presenter) {
    std::fprintf(stderr, "tarvex: %s\n", whyNot.c_str());
    return 1;
  }
  {
    const ScopedPresenter installed(*presenter);
    RunTarvex();
  }
  const int signal = presenter->endingSignal();
  presenter.reset();
  // Ended by a signal: now that the terminal is back, end the way the signal
  // would have, so whoever started us sees it.
  if (signal != 0) {
    std::signal(signal, SIG_DFL);
    std::raise(signal);
  }
  return 0;
}
