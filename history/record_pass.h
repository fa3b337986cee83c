#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "history/history_store.h"

namespace history {

// One recording pass over data directories: a snapshot of every odds file
// whose contents differ from its race's latest snapshot, all of them in one
// transaction. A file is taken only when it has settled: its bytes the same
// at two looks `settleWait` apart, and long enough for every record its
// header promises. One that has not settled is left for the next pass.
struct RecordOptions {
  std::chrono::milliseconds settleWait{200};
  // Runs between the two looks; tests change files there.
  std::function<void()> betweenLooks;
  // How many of the first look's bytes a pass keeps, for the second look to
  // compare its own with; the files past them are hashed again instead.
  // Some 150 races of every pool.
  std::size_t mostBytesKept = std::size_t{16} << 20;
};

struct PassResult {
  // Files whose snapshot was stored, and the races they are of.
  int recorded = 0;
  int racesRecorded = 0;
  // Files, as for `recorded`.
  int unchanged = 0;
  // Still being written: changed between the looks, or cut short.
  int unsettled = 0;
  // Messages about files that could not be read, each naming the file.
  std::vector<std::string> problems;
};

// `dataDirs` are paths as the viewer takes its data directory.
PassResult RecordPass(HistoryStore& store, const std::vector<std::string>& dataDirs,
                      const RecordOptions& options);

}  // namespace history
