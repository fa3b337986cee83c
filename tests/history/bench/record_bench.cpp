// The recording pass over data directories of 1,000 and 10,000 races of the
// demo day's shape (a Z file of 18 horses and 36 bracket pairs, a U file of
// 153 pairs each). The first pass reads, hashes and stores every file; a
// second over the same files hashes them and finds nothing to store. The
// settle wait between the two looks is left out (0 ms): it is one fixed
// wait per pass that stores anything, whatever the number of races.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "history/record_pass.h"
#include "tests/support/race_copies.h"
#include "tools/demo_day.h"

using history::RecordPass;

namespace {

namespace fs = std::filesystem;

const history::RecordOptions kNoSettleWait{std::chrono::milliseconds(0), nullptr};
constexpr char kTempPrefix[] = "tarvex-record-bench-";

// One data directory per race count, every race a copy of the demo day's
// O0511.QXT, made once and removed at exit.
RaceCopies& TheDirectories() {
  static RaceCopies directories = [] {
    std::string z;
    std::string u;
    for (const auto& file : demo_day::MakeDemoDay()) {
      if (file.name == "ZO0511.QXT") z = file.bytes;
      if (file.name == "UO0511.QXT") u = file.bytes;
    }
    return RaceCopies(fs::temp_directory_path(), kTempPrefix, z, u);
  }();
  return directories;
}

void BM_FirstPass(benchmark::State& state) {
  const int races = static_cast<int>(state.range(0));
  const std::string& data = TheDirectories().For(races);
  const std::string dbDir = MadeTempDir(fs::temp_directory_path(), kTempPrefix);
  int pass = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string db = dbDir + "/history-" + std::to_string(pass++) + ".sqlite";
    history::HistoryStore store(db, true);
    state.ResumeTiming();
    const history::PassResult result = RecordPass(store, {data}, kNoSettleWait);
    if (result.recorded != 2 * races) state.SkipWithError("not every file was recorded");
  }
  std::error_code ignored;
  fs::remove_all(dbDir, ignored);
  state.SetItemsProcessed(state.iterations() * races);
  state.counters["per_race"] =
      benchmark::Counter(static_cast<double>(races), benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}

void BM_UnchangedPass(benchmark::State& state) {
  const int races = static_cast<int>(state.range(0));
  const std::string& data = TheDirectories().For(races);
  const std::string dbDir = MadeTempDir(fs::temp_directory_path(), kTempPrefix);
  history::HistoryStore store(dbDir + "/history.sqlite", true);
  RecordPass(store, {data}, kNoSettleWait);
  for (auto _ : state) {
    const history::PassResult result = RecordPass(store, {data}, kNoSettleWait);
    if (result.recorded != 0 || result.unchanged != 2 * races) {
      state.SkipWithError("an unchanged file was recorded");
    }
  }
  std::error_code ignored;
  fs::remove_all(dbDir, ignored);
  state.SetItemsProcessed(state.iterations() * races);
  state.counters["per_race"] =
      benchmark::Counter(static_cast<double>(races), benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}

BENCHMARK(BM_FirstPass)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UnchangedPass)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
