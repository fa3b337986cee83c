#pragma once

// tarvex-odds import --watch: each file a feed's client leaves in a
// directory imported once it is whole, until a stop signal.

#include <functional>
#include <istream>
#include <optional>
#include <string>

#include "forms/diagnostics.h"
#include "history/stop_signal.h"

struct ImportWatchOptions {
  // The directory the client writes into, and the one import writes into.
  std::string watched;
  std::string output;
  // How far apart the two looks at a changed file are: one that changed
  // between them is still being written.
  int settleMs = 200;
  // Look every poll interval instead of waiting for the system's news.
  bool poll = false;
};

// Imports one file's bytes, named `source` in its messages.
using ImportOneFile = std::function<void(std::istream& in, const std::string& source)>;

// Why the watch cannot start (the watched directory missing, or the same as
// the output), with the exit status it ends with; none when it can.
struct WatchRefusal {
  std::string file;
  std::string what;
  odds_io::Problem problem;
};
std::optional<WatchRefusal> WhyWatchCannotStart(const ImportWatchOptions& options);

// Imports every file of the watched directory, then each as it changes and
// has settled, in name order, until `stop` is requested: the file in
// progress is imported to its end first. Each change is imported once; a
// file that cannot be read is reported and the watch goes on.
void WatchAndImport(const ImportWatchOptions& options, const history::StopSignal& stop,
                    odds_io::Diagnostics& diagnostics, const ImportOneFile& importOne);
