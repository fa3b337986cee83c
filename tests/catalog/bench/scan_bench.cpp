// The catalogue scan over data directories of many races: each race has a Z
// file and a U file with a full header, as a directory holds them after a few
// seasons. Measured beside it: a plain C scan that does only the unavoidable
// work (the reference), alone and in turns with the scan, the directory
// search alone, and the plain walks (every file compared with every race,
// every append walking the list).

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "catalog/odds_file_entry.h"
#include "catalog/odds_file_header.h"
#include "host/dos_dir.h"
#include "tests/catalog/bench/reference_scan.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kPattern = "?O*.QXT";

std::string Header(int race) {
  char text[160];
  std::snprintf(text, sizeof text, "2024%2d%2d%-20s%-4s%-4s%2d%2d%2d  %2d%2d%-92s%2d\n", 3, 2, "",
                "TKYO", "", 1, 2, race % 12 + 1, 10, 30, "BENCH RACE", 16);
  return text;
}

// One directory per file count, made once and removed at exit.
class Directories {
 public:
  ~Directories() {
    std::error_code ignored;
    for (const auto& [count, path] : made_) fs::remove_all(path, ignored);
  }

  const std::string& For(int fileCount) {
    auto found = made_.find(fileCount);
    if (found != made_.end()) return found->second;
    std::string path = (fs::temp_directory_path() / "tarvex-bench-XXXXXX").string();
    if (mkdtemp(path.data()) == nullptr) std::abort();
    for (int race = 0; race < fileCount / 2; ++race) {
      char base[16];
      std::snprintf(base, sizeof base, "O%06d.QXT", race);
      for (const char type : {'Z', 'U'}) {
        std::ofstream(fs::path(path) / (std::string(1, type) + base), std::ios::binary)
            << Header(race);
      }
    }
    return made_.emplace(fileCount, std::move(path)).first->second;
  }

 private:
  std::map<int, std::string> made_;
};

Directories& TheDirectories() {
  static Directories directories;
  return directories;
}

void BM_ScanOddsFiles(benchmark::State& state) {
  const std::string& directory = TheDirectories().For(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto list = ScanOddsFiles(directory.c_str(), kPattern);
    benchmark::DoNotOptimize(list.get());
    FreeOddsFileEntries(std::move(list));
  }
  state.SetComplexityN(state.range(0));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ScanOddsFiles)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// Both scans must find the same races, or the comparison says nothing.
bool ScansAgree(const std::string& directory) {
  const std::vector<ReferenceRace> reference = ReferenceScan(directory.c_str());
  auto list = ScanOddsFiles(directory.c_str(), kPattern);
  std::size_t i = 0;
  for (const OddsFileEntry* e = list.get(); e != nullptr; e = e->next.get(), ++i) {
    if (i >= reference.size() || e->name != std::string_view(reference[i].name) ||
        (e->hasZ != 0) != reference[i].hasZ || (e->hasU != 0) != reference[i].hasU ||
        reference[i].headerBytes != kReferenceHeaderSize) {
      return false;
    }
  }
  return i == reference.size();
}

void BM_ReferenceScan(benchmark::State& state) {
  const std::string& directory = TheDirectories().For(static_cast<int>(state.range(0)));
  if (!ScansAgree(directory)) {
    state.SkipWithError("the reference and the scan list different races");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(ReferenceScan(directory.c_str()));
  state.SetComplexityN(state.range(0));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReferenceScan)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// The scan and the reference taken in turns within each iteration, so that
// whatever else the machine does weighs on both alike; the counters give
// each one's time per pass and their ratio.
void BM_ScanOverReference(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const std::string& directory = TheDirectories().For(static_cast<int>(state.range(0)));
  if (!ScansAgree(directory)) {
    state.SkipWithError("the reference and the scan list different races");
    return;
  }
  Clock::duration scan{};
  Clock::duration reference{};
  for (auto _ : state) {
    const auto start = Clock::now();
    auto list = ScanOddsFiles(directory.c_str(), kPattern);
    benchmark::DoNotOptimize(list.get());
    FreeOddsFileEntries(std::move(list));
    const auto between = Clock::now();
    benchmark::DoNotOptimize(ReferenceScan(directory.c_str()));
    reference += Clock::now() - between;
    scan += between - start;
  }
  using Milliseconds = std::chrono::duration<double, std::milli>;
  const double passes = static_cast<double>(state.iterations());
  state.counters["scan_ms"] = Milliseconds(scan).count() / passes;
  state.counters["reference_ms"] = Milliseconds(reference).count() / passes;
  state.counters["ratio"] = Milliseconds(scan).count() / Milliseconds(reference).count();
}
// Enough passes a repetition that one slow pass of the largest directory
// does not make its ratio.
constexpr double kPairedSeconds = 3.0;
BENCHMARK(BM_ScanOverReference)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(50000)
    ->MinTime(kPairedSeconds)
    ->Unit(benchmark::kMillisecond);

// The directory search alone: the part of the scan that is not header reading.
void BM_FindDosFiles(benchmark::State& state) {
  const std::string search =
      TheDirectories().For(static_cast<int>(state.range(0))) + "\\" + kPattern;
  for (auto _ : state) benchmark::DoNotOptimize(FindDosFiles(search));
}
BENCHMARK(BM_FindDosFiles)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_PlainWalks(benchmark::State& state) {
  const std::string directory = TheDirectories().For(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::unique_ptr<OddsFileEntry> list;
    for (const std::string& name : FindDosFiles(directory + "\\" + kPattern)) {
      if (MarkPairedEntry(list.get(), name) == 1) continue;
      auto entry = NewOddsFileEntry();
      entry->name.Assign(name);
      ReadOddsFileTitle(directory.c_str(), name, entry->title);
      list = AppendOddsFileEntry(std::move(list), std::move(entry));
    }
    benchmark::DoNotOptimize(list.get());
    FreeOddsFileEntries(std::move(list));
  }
}
BENCHMARK(BM_PlainWalks)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
