// export --format jsonl over data directories of 1,000 and 10,000 races of
// the demo's shape (18 horses, 36 bracket pairs, 153 quinella pairs), beside
// the catalogue scan of the same directory; and the peak resident size of
// tarvex-odds doing the export, from the kernel's account of the process.

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "catalog/odds_file_entry.h"
#include "forms/diagnostics.h"
#include "forms/output_file.h"
#include "forms/race_json.h"
#include "forms/race_source.h"
#include "tools/odds_maker.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kHorses = 18;
constexpr int kQuinellaPairs = 153;
constexpr int kBracketPairs = 36;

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

// One directory per race count, made once and removed at exit.
class Directories {
 public:
  ~Directories() {
    std::error_code ignored;
    for (const auto& [count, path] : made_) fs::remove_all(path, ignored);
  }

  const std::string& For(int races) {
    auto found = made_.find(races);
    if (found != made_.end()) return found->second;
    std::string path = (fs::temp_directory_path() / "tarvex-export-bench-XXXXXX").string();
    if (mkdtemp(path.data()) == nullptr) std::abort();
    const std::string z = odds_maker::ZFileBytes(DemoShapedZ());
    const std::string u = odds_maker::UFileBytes(DemoShapedU());
    for (int race = 0; race < races; ++race) {
      char base[16];
      std::snprintf(base, sizeof base, "O%06d.QXT", race);
      std::ofstream(fs::path(path) / (std::string("Z") + base), std::ios::binary) << z;
      std::ofstream(fs::path(path) / (std::string("U") + base), std::ios::binary) << u;
    }
    return made_.emplace(races, std::move(path)).first->second;
  }

 private:
  std::map<int, std::string> made_;
};

Directories& TheDirectories() {
  static Directories directories;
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

// The whole program, as a user runs it; the counter is its peak resident
// size in kB (getrusage's ru_maxrss of the finished child).
void BM_ExportPeakResidentSize(benchmark::State& state) {
  const std::string& directory = TheDirectories().For(static_cast<int>(state.range(0)));
  long peak = 0;
  for (auto _ : state) {
    std::string program = TARVEX_ODDS_PROGRAM;
    std::string command = "export";
    std::string format = "--format=jsonl";
    std::string output = "-o/dev/null";
    std::string path = directory;
    char* argv[] = {program.data(), command.data(), format.data(),
                    output.data(),  path.data(),    nullptr};
    pid_t child = 0;
    if (posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, environ) != 0) {
      state.SkipWithError("tarvex-odds could not be started");
      return;
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
      state.SkipWithError("tarvex-odds failed");
      return;
    }
    peak = usage.ru_maxrss;
  }
  state.counters["peak_rss_kB"] = static_cast<double>(peak);
}
BENCHMARK(BM_ExportPeakResidentSize)
    ->Arg(1000)
    ->Arg(10000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
