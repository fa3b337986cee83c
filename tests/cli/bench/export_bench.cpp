// export --format jsonl over data directories of 1,000 and 10,000 races of
// the demo's shape (18 horses, 36 bracket pairs, 153 quinella pairs), beside
// the catalogue scan of the same directory; and the peak resident size of
// tarvex-odds doing the export, from the kernel's account of the process.
//
// BM_ExportBesideFloor runs the program as a user does at 3,000 and 30,000
// races beside export_floor, a plain POSIX program doing the same work's
// floor, and gives the time per race of each, their ratio, how the export's
// time per race and peak resident size grow from 3,000 to 30,000 races:
//   build/tests/cli/bench/export_bench --benchmark_filter=BesideFloor
// The directories go to /dev/shm where there is one, made once a run.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/odds_file_entry.h"
#include "forms/diagnostics.h"
#include "forms/output_file.h"
#include "forms/race_json.h"
#include "forms/race_source.h"
#include "tests/cli/bench/program_run.h"
#include "tests/support/race_copies.h"
#include "tools/odds_maker.h"

namespace {

namespace fs = std::filesystem;

constexpr int kHorses = 18;
constexpr int kQuinellaPairs = 153;
constexpr int kBracketPairs = 36;
constexpr std::string_view kShm = "/dev/shm";

odds_maker::ZFile DemoShapedZ() {
  odds_maker::ZFile z;
  for (int k = 1; k <= kHorses; ++k) z.horses.push_back({k, 3.0 + k * 7.1, 1.2 + k, 2.4 + k});
  for (int a = 1, i = 0; a <= 8; ++a) {
    for (int b = a; b <= 8; ++b, ++i) z.brackets.push_back({a, b, 5.0 + i * 13.3});
  }
  return z;
}

odds_maker::UFile DemoShapedU() {
  odds_maker::UFile u;
  u.header.horseCount = kHorses;
  for (int a = 1, i = 0; a <= kHorses; ++a) {
    for (int b = a + 1; b <= kHorses; ++b, ++i) u.quinellas.push_back({a, b, 8.0 + i * 9.7});
  }
  return u;
}

// One directory per race count, in /dev/shm where it can be written, made
// once and removed at exit.
RaceCopies& TheDirectories() {
  static RaceCopies directories = [] {
    std::error_code error;
    fs::path base = fs::is_directory(kShm, error) && access(kShm.data(), W_OK) == 0
                        ? fs::path(kShm)
                        : fs::temp_directory_path();
    return RaceCopies(std::move(base), "tarvex-export-bench-",
                      odds_maker::ZFileBytes(DemoShapedZ()), odds_maker::UFileBytes(DemoShapedU()));
  }();
  return directories;
}

// What the export command does, into /dev/null.
void BM_ExportJsonLines(benchmark::State& state) {
  const std::string& directory = TheDirectories().For(static_cast<int>(state.range(0)));
  std::ostringstream messages;
  odds_io::Diagnostics diagnostics(messages);
  for (auto _ : state) {
    odds_io::OutputFile out("/dev/null");
    odds_io::ForEachRace(directory, diagnostics, [&out](const RaceRecord& race) {
      out.Write(odds_io::RaceJsonLine(race));
      out.Write("\n");
    });
    benchmark::DoNotOptimize(out.Finish());
  }
  state.SetComplexityN(state.range(0));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ExportJsonLines)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// The part of the export that is reading: both files of every race through
// the viewer's readers, no JSON.
void BM_ReadRaces(benchmark::State& state) {
  const std::string& directory = TheDirectories().For(static_cast<int>(state.range(0)));
  std::ostringstream messages;
  odds_io::Diagnostics diagnostics(messages);
  for (auto _ : state) {
    std::size_t horses = 0;
    odds_io::ForEachRace(directory, diagnostics,
                         [&horses](const RaceRecord& race) { horses += race.z->horses.size(); });
    benchmark::DoNotOptimize(horses);
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ReadRaces)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void BM_CatalogueScan(benchmark::State& state) {
  const std::string& directory = TheDirectories().For(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto list = ScanOddsFiles(directory.c_str(), odds_io::kOddsFilePattern);
    benchmark::DoNotOptimize(list.get());
  }
  state.SetComplexityN(state.range(0));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CatalogueScan)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

bench::Finished RunExport(const std::string& directory, const std::string& output) {
  return bench::RunProgram({TARVEX_ODDS_PROGRAM, "export", "--format=jsonl", directory},
                           "/dev/null", output);
}

// The whole program, as a user runs it; the counter is its peak resident
// size in kB (through measured_run: the program's own, not this process's).
void BM_ExportPeakResidentSize(benchmark::State& state) {
  const std::string& directory = TheDirectories().For(static_cast<int>(state.range(0)));
  long peak = 0;
  for (auto _ : state) {
    const bench::Finished finished = RunExport(directory, "/dev/null");
    if (!finished.ok) {
      state.SkipWithError("tarvex-odds failed");
      return;
    }
    peak = finished.peakKb;
  }
  state.counters["peak_rss_kB"] = static_cast<double>(peak);
}
BENCHMARK(BM_ExportPeakResidentSize)
    ->Arg(1000)
    ->Arg(10000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// What one race's JSON line takes in the export's output, from the export of
// a directory of one race (every race of these directories has as many
// bytes: the same odds and names of one width).
std::uintmax_t ExportBytesPerRace() {
  const std::string output = TheDirectories().For(1) + ".jsonl";
  const bench::Finished finished = RunExport(TheDirectories().For(1), output);
  std::error_code error;
  const std::uintmax_t bytes = finished.ok ? fs::file_size(output, error) : 0;
  fs::remove(output, error);
  return error ? 0 : bytes;
}

constexpr int kSmallRaces = 3000;
constexpr int kLargeRaces = 30000;
constexpr double kMicroseconds = 1e6;

// The export's best time per race and its peak by race count, for the larger
// count to be set beside the smaller.
struct ExportFigures {
  double microsecondsPerRace = 0.0;
  long peakKb = 0;
};
std::map<int, ExportFigures>& ExportFiguresByRaces() {
  static std::map<int, ExportFigures> figures;
  return figures;
}

// The export as a user runs it, to /dev/null, beside export_floor on the same
// directory, alternately; the best of the runs of each. The counters:
// per_race_us and floor_per_race_us; over_floor, their ratio; peak_rss_kB of
// the export and of the floor; at 30,000 races per_race_over_3000 and
// peak_rss_over_3000, this count's figure over the one at 3,000 races.
void BM_ExportBesideFloor(benchmark::State& state) {
  const int races = static_cast<int>(state.range(0));
  const std::string& directory = TheDirectories().For(races);
  const std::uintmax_t perRace = ExportBytesPerRace();
  if (perRace == 0) {
    state.SkipWithError("tarvex-odds export of one race failed");
    return;
  }
  double best = 0.0;
  double bestFloor = 0.0;
  long peak = 0;
  long floorPeak = 0;
  for (auto _ : state) {
    const bench::Finished floor = bench::RunProgram(
        {EXPORT_FLOOR_PROGRAM, directory, std::to_string(perRace)}, "/dev/null", "/dev/null");
    const bench::Finished exported = RunExport(directory, "/dev/null");
    if (!floor.ok || !exported.ok) {
      state.SkipWithError(floor.ok ? "tarvex-odds export failed" : "export_floor failed");
      return;
    }
    state.SetIterationTime(exported.seconds);
    best = best == 0.0 ? exported.seconds : std::min(best, exported.seconds);
    bestFloor = bestFloor == 0.0 ? floor.seconds : std::min(bestFloor, floor.seconds);
    peak = std::max(peak, exported.peakKb);
    floorPeak = std::max(floorPeak, floor.peakKb);
  }
  const ExportFigures figures{best * kMicroseconds / races, peak};
  state.counters["per_race_us"] = figures.microsecondsPerRace;
  state.counters["floor_per_race_us"] = bestFloor * kMicroseconds / races;
  state.counters["over_floor"] = best / bestFloor;
  state.counters["peak_rss_kB"] = static_cast<double>(peak);
  state.counters["floor_peak_rss_kB"] = static_cast<double>(floorPeak);
  ExportFiguresByRaces()[races] = figures;
  const auto smaller = ExportFiguresByRaces().find(kSmallRaces);
  if (races == kLargeRaces && smaller != ExportFiguresByRaces().end()) {
    state.counters["per_race_over_3000"] =
        figures.microsecondsPerRace / smaller->second.microsecondsPerRace;
    state.counters["peak_rss_over_3000"] =
        static_cast<double>(peak) / static_cast<double>(smaller->second.peakKb);
  }
  state.SetLabel(std::to_string(perRace) + " bytes a race");
}
// More runs at the smaller count, which takes a tenth of the time and is the
// more easily thrown by a loaded machine.
constexpr int kSmallRuns = 10;
constexpr int kLargeRuns = 3;
BENCHMARK(BM_ExportBesideFloor)
    ->Arg(kSmallRaces)
    ->Iterations(kSmallRuns)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportBesideFloor)
    ->Arg(kLargeRaces)
    ->Iterations(kLargeRuns)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
