// The peak resident size of tarvex-odds importing 10,000 and 1,000,000 races
// from standard input, as JSON lines, a JSON array and CSV: import reads and
// writes a race at a time, so the peak must not grow with the races.
//
// The races are small (three horses, as in the fuzzer's seeds: about 800
// bytes of JSON), so the input is several hundred MB at the larger size. It
// goes through a pipe, made as it is written; nothing is stored. The output
// goes to /dev/shm where there is one. Race names cycle through 10,000 with
// --force, so the output stays 20,000 files: a million distinct races would
// be two million files, about 10 GB of tmpfs (each small file takes a page
// and an inode).
//
// BM_ImportBesideFloor imports 10,000 races of the demo's shape (18 horses,
// 36 bracket pairs, 153 quinella pairs), JSON lines from a file, into a fresh
// directory, beside import_floor, a plain POSIX program reading the same
// input and making the same writes, flushes and renames:
//   build/tests/cli/bench/import_bench --benchmark_filter=BesideFloor

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "forms/race_csv.h"
#include "forms/race_json.h"
#include "race/race_record.h"
#include "tests/cli/bench/program_run.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kDistinctNames = 10000;
constexpr std::string_view kShm = "/dev/shm";

enum Format : int { kJsonLines, kJsonArray, kCsv };
constexpr std::array<std::string_view, 3> kFormatNames = {"jsonl", "json", "csv"};

RaceRecord SmallRace(int number) {
  std::array<char, 16> name{};
  std::snprintf(name.data(), name.size(), "O%05d.QXT", number % kDistinctNames);
  RaceRecord race;
  race.race = name.data();
  const RaceHeader h{2025, 1, 5, "中山", 1, 3, 1, 9, 50, {"3歳未勝利", "ダ1200m", "天候：曇"}, 3};
  race.z = ZPart{h,
                 {{1, 3.4, 1.2, 1.5}, {2, 0.0, 0.0, 0.0}, {3, 12.8, 2.2, 4.1}},
                 {{1, 2, 12.3}, {2, 3, 45.1}}};
  race.u = UPart{h, {{1, 2, 8.5}, {1, 3, 20.1}, {2, 3, 0.0}}};
  return race;
}

// The races of one format, a race at a time, into the pipe.
bool WriteRaces(int fd, Format format, int races) {
  if (format == kCsv && !bench::WriteAll(fd, odds_io::CsvHeaderRow())) return false;
  if (format == kJsonArray && !bench::WriteAll(fd, "[\n")) return false;
  for (int i = 0; i < races; ++i) {
    const RaceRecord race = SmallRace(i);
    std::string text;
    if (format == kCsv) {
      text = odds_io::RaceCsvRows(race);
    } else {
      text = odds_io::RaceJsonLine(race);
      text += format == kJsonArray && i + 1 < races ? ",\n" : "\n";
    }
    if (!bench::WriteAll(fd, text)) return false;
  }
  return format != kJsonArray || bench::WriteAll(fd, "]\n");
}

std::string OutputDirectory() {
  std::error_code error;
  const fs::path base = fs::is_directory(kShm, error) && access(kShm.data(), W_OK) == 0
                            ? fs::path(kShm)
                            : fs::temp_directory_path();
  std::string path = (base / "tarvex-import-bench-XXXXXX").string();
  if (mkdtemp(path.data()) == nullptr) return {};
  return path;
}

// The whole program, as a user runs it: `tarvex-odds import --force -o DIR -`
// with the races on standard input. The counter is its peak resident size in
// kB (getrusage's ru_maxrss of the finished child).
void BM_ImportPeakResidentSize(benchmark::State& state) {
  const auto format = static_cast<Format>(state.range(0));
  const int races = static_cast<int>(state.range(1));
  state.SetLabel(std::string(kFormatNames[static_cast<std::size_t>(format)]));
  std::signal(SIGPIPE, SIG_IGN);  // a failed child shows as a failed write
  long peak = 0;
  for (auto _ : state) {
    const std::string directory = OutputDirectory();
    if (directory.empty()) {
      state.SkipWithError("no directory for the output");
      return;
    }
    const std::optional<long> used =
        bench::PeakOfFedProgram({TARVEX_ODDS_PROGRAM, "import", "--force", "-o" + directory, "-"},
                                [&](int fd) { return WriteRaces(fd, format, races); });
    std::error_code ignored;
    fs::remove_all(directory, ignored);
    if (!used) {
      state.SkipWithError("tarvex-odds import failed");
      return;
    }
    peak = *used;
  }
  state.counters["peak_rss_kB"] = static_cast<double>(peak);
  state.counters["races_per_s"] =
      benchmark::Counter(static_cast<double>(races), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ImportPeakResidentSize)
    ->ArgNames({"format", "races"})
    ->ArgsProduct({{kJsonLines, kJsonArray, kCsv}, {10000, 1000000}})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

constexpr int kHorses = 18;
constexpr int kBrackets = 8;
constexpr int kFloorRaces = 10000;
constexpr double kMicroseconds = 1e6;

// Odds in tenths, as the files hold them: import refuses a value the files
// cannot hold as it is.
double Tenths(int tenths) {
  constexpr double kTenth = 10.0;
  return tenths / kTenth;
}

// A race of the demo's shape, named as SmallRace names them.
RaceRecord DemoShapedRace(int number) {
  RaceRecord race = SmallRace(number);
  race.z->header.horseCount = kHorses;
  race.u->header.horseCount = kHorses;
  race.z->horses.clear();
  race.z->bracketQuinella.clear();
  race.u->quinella.clear();
  for (int k = 1; k <= kHorses; ++k) {
    race.z->horses.push_back({k, Tenths(30 + k * 71), Tenths(12 + k * 10), Tenths(24 + k * 10)});
  }
  for (int a = 1, i = 0; a <= kBrackets; ++a) {
    for (int b = a; b <= kBrackets; ++b, ++i) {
      race.z->bracketQuinella.push_back({a, b, Tenths(50 + i * 133)});
    }
  }
  for (int a = 1, i = 0; a <= kHorses; ++a) {
    for (int b = a + 1; b <= kHorses; ++b, ++i)
      race.u->quinella.push_back({a, b, Tenths(80 + i * 97)});
  }
  return race;
}

// The input of BM_ImportBesideFloor, made once a run, removed at exit.
class FloorInput {
 public:
  FloorInput() : directory_(OutputDirectory()) {
    if (directory_.empty()) return;
    path_ = directory_ + "/races.jsonl";
    std::ofstream out(path_, std::ios::binary);
    for (int i = 0; i < kFloorRaces; ++i) out << odds_io::RaceJsonLine(DemoShapedRace(i)) << '\n';
    if (!out) path_.clear();
  }
  ~FloorInput() {
    std::error_code ignored;
    if (!directory_.empty()) fs::remove_all(directory_, ignored);
  }
  FloorInput(const FloorInput&) = delete;
  FloorInput& operator=(const FloorInput&) = delete;

  // Empty when it could not be made.
  const std::string& path() const { return path_; }

 private:
  std::string directory_;
  std::string path_;
};

// One program's run into a fresh directory: its figures, and the sizes of
// the first race's files it wrote.
struct IntoDirectory {
  bench::Finished finished;
  std::uintmax_t zBytes = 0;
  std::uintmax_t uBytes = 0;
};

template <typename Arguments>
IntoDirectory RunInto(const std::string& input, const Arguments& arguments) {
  IntoDirectory run;
  const std::string directory = OutputDirectory();
  if (directory.empty()) return run;
  run.finished = bench::RunProgram(arguments(directory), input, "/dev/null");
  std::error_code error;
  const std::string first = SmallRace(0).race;
  run.zBytes = fs::file_size(fs::path(directory) / ("Z" + first), error);
  run.uBytes = fs::file_size(fs::path(directory) / ("U" + first), error);
  run.finished.ok = run.finished.ok && !error;
  fs::remove_all(directory, error);
  return run;
}

// `tarvex-odds import --force -o DIR` of 10,000 races from a file on standard
// input, beside import_floor told the sizes of the files import wrote; each
// into a fresh directory, alternately; the best of the runs of each. The
// counters: per_race_us and floor_per_race_us; over_floor, their ratio;
// peak_rss_kB of the import and of the floor.
void BM_ImportBesideFloor(benchmark::State& state) {
  static const FloorInput input;
  if (input.path().empty()) {
    state.SkipWithError("the input could not be made");
    return;
  }
  double best = 0.0;
  double bestFloor = 0.0;
  long peak = 0;
  long floorPeak = 0;
  for (auto _ : state) {
    const IntoDirectory imported = RunInto(input.path(), [](const std::string& directory) {
      return std::vector<std::string>{TARVEX_ODDS_PROGRAM, "import", "--force", "-o" + directory,
                                      "-"};
    });
    const IntoDirectory floor = RunInto(input.path(), [&](const std::string& directory) {
      return std::vector<std::string>{IMPORT_FLOOR_PROGRAM, directory, std::to_string(kFloorRaces),
                                      std::to_string(imported.zBytes),
                                      std::to_string(imported.uBytes)};
    });
    if (!imported.finished.ok || !floor.finished.ok) {
      state.SkipWithError(imported.finished.ok ? "import_floor failed"
                                               : "tarvex-odds import failed");
      return;
    }
    state.SetIterationTime(imported.finished.seconds);
    best = best == 0.0 ? imported.finished.seconds : std::min(best, imported.finished.seconds);
    bestFloor =
        bestFloor == 0.0 ? floor.finished.seconds : std::min(bestFloor, floor.finished.seconds);
    peak = std::max(peak, imported.finished.peakKb);
    floorPeak = std::max(floorPeak, floor.finished.peakKb);
  }
  state.counters["per_race_us"] = best * kMicroseconds / kFloorRaces;
  state.counters["floor_per_race_us"] = bestFloor * kMicroseconds / kFloorRaces;
  state.counters["over_floor"] = best / bestFloor;
  state.counters["peak_rss_kB"] = static_cast<double>(peak);
  state.counters["floor_peak_rss_kB"] = static_cast<double>(floorPeak);
}
constexpr int kBesideFloorRuns = 3;
BENCHMARK(BM_ImportBesideFloor)
    ->Iterations(kBesideFloorRuns)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
