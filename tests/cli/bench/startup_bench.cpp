// How long `tarvex-odds --version` takes as a whole process, from its start
// to its exit, beside `ls --version` on the same machine in the same run.
// The two are started in turn, so a change of load falls on both; each
// one's median over all its runs is a counter, and so is their ratio (the
// goal: at most 2, tarvex-odds loading no chart library to start).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr int kRunsOfEach = 500;
constexpr double kMillisecondsPerSecond = 1000.0;

using Clock = std::chrono::steady_clock;

// One run of `program --version`, its output to /dev/null; how long it took
// in seconds, or a negative time when it could not be started or failed.
double TimedRun(const std::string& program) {
  std::string name = program;
  std::string flag = "--version";
  char* argv[] = {name.data(), flag.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  const Clock::time_point start = Clock::now();
  pid_t child = 0;
  const int started = posix_spawnp(&child, name.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (started != 0) return -1;
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return -1;
  }
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double Median(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  const std::size_t middle = times.size() / 2;
  return times.size() % 2 == 1 ? times[middle] : (times[middle - 1] + times[middle]) / 2;
}

void BM_VersionBesideLs(benchmark::State& state) {
  std::vector<double> odds;
  std::vector<double> ls;
  for (auto _ : state) {
    const double oddsTime = TimedRun(TARVEX_ODDS_PROGRAM);
    const double lsTime = TimedRun("ls");
    if (oddsTime < 0 || lsTime < 0) {
      state.SkipWithError("tarvex-odds --version or ls --version could not be run");
      return;
    }
    odds.push_back(oddsTime);
    ls.push_back(lsTime);
  }
  const double oddsMedian = Median(odds);
  const double lsMedian = Median(ls);
  state.counters["tarvex_odds_ms"] = oddsMedian * kMillisecondsPerSecond;
  state.counters["ls_ms"] = lsMedian * kMillisecondsPerSecond;
  state.counters["ratio"] = oddsMedian / lsMedian;
}
BENCHMARK(BM_VersionBesideLs)->Iterations(kRunsOfEach)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
