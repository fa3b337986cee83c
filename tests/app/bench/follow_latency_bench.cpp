// How long `tarvex --follow` takes from the rename of a changed odds file to
// the last byte of the redrawn screen, the settle wait included: the real
// program on a pseudo-terminal, showing the win table of a race whose Z file
// is replaced by a new reading each iteration.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/odds_fixtures.h"
#include "tests/support/temp_dir.h"
#include "tools/odds_maker.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kHorses = 18;
// Output counts as ended after this long without a byte; not part of what
// is measured.
constexpr int kQuietMs = 150;
constexpr const char* kF9 = "\x1b[20~";
constexpr const char* kEnter = "\r";

std::string ZReading(int iteration) {
  odds_maker::ZFile file = odds_fixtures::SampleZFile(kHorses);
  file.header.minute = iteration % 60;
  // Each reading moves a few horses, as money comes in.
  for (int k = 0; k < 3; ++k) {
    odds_maker::Horse& horse = file.horses[static_cast<std::size_t>((iteration + 5 * k) % kHorses)];
    horse.win += 0.1 * (1 + iteration % 7);
  }
  return odds_maker::ZFileBytes(file);
}

class FollowedProgram {
 public:
  explicit FollowedProgram(const std::filesystem::path& directory) {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      if (chdir(directory.c_str()) != 0) _exit(126);
      setenv("TERM", "xterm-256color", 1);
      setenv("LANG", "C.UTF-8", 1);
      execl(TARVEX_PROGRAM, TARVEX_PROGRAM, "--follow", static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~FollowedProgram() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }
  FollowedProgram(const FollowedProgram&) = delete;
  FollowedProgram& operator=(const FollowedProgram&) = delete;

  bool started() const { return pid_ > 0; }
  void Type(const char* keys) const {
    const std::string_view bytes(keys);
    if (write(master_, bytes.data(), bytes.size()) < 0) std::perror("write");
  }
  // Reads until the program has been quiet for kQuietMs (or `limitMs` has
  // passed without a byte); the time of the last byte, if any came.
  std::optional<Clock::time_point> ReadFrame(int limitMs = 5000) const {
    std::optional<Clock::time_point> last;
    char buffer[65536];
    for (;;) {
      pollfd fd{master_, POLLIN, 0};
      if (poll(&fd, 1, last ? kQuietMs : limitMs) <= 0) return last;
      if (read(master_, buffer, sizeof buffer) <= 0) return last;
      last = Clock::now();
    }
  }

 private:
  pid_t pid_ = -1;
  int master_ = -1;
};

void BM_RenameToRedrawn(benchmark::State& state) {
  TempDir dir;
  dir.Write("tarvex.env", "[TOSKA]=data\r\n");
  std::filesystem::create_directory(dir.path() / "data");
  dir.Write("data/ZO0511.QXT", ZReading(0));
  dir.Write("data/UO0511.QXT", odds_maker::UFileBytes(odds_fixtures::SampleUFile(
                                   kHorses, kHorses * (kHorses - 1) / 2)));
  FollowedProgram program(dir.path());
  if (!program.started() || !program.ReadFrame()) {
    state.SkipWithError("tarvex did not start");
    return;
  }
  program.Type(kF9);
  program.ReadFrame();
  program.Type(kEnter);
  program.ReadFrame();

  std::vector<double> milliseconds;
  int iteration = 1;
  for (auto _ : state) {
    dir.Write("next.tmp", ZReading(iteration++));
    const Clock::time_point renamed = Clock::now();
    std::filesystem::rename(dir.path() / "next.tmp", dir.path() / "data" / "ZO0511.QXT");
    const std::optional<Clock::time_point> redrawn = program.ReadFrame();
    if (!redrawn) {
      state.SkipWithError("no redraw after a rename");
      return;
    }
    const std::chrono::duration<double> took = *redrawn - renamed;
    state.SetIterationTime(took.count());
    milliseconds.push_back(took.count() * 1000.0);
  }
  std::sort(milliseconds.begin(), milliseconds.end());
  if (!milliseconds.empty()) {
    state.counters["median_ms"] = milliseconds[milliseconds.size() / 2];
    state.counters["p90_ms"] = milliseconds[milliseconds.size() * 9 / 10];
    state.counters["max_ms"] = milliseconds.back();
  }
}
BENCHMARK(BM_RenameToRedrawn)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(60);

}  // namespace

BENCHMARK_MAIN();
