// tarvex-odds importing the racing authority's odds records, as a user runs
// it, beside the same data through import of JSON lines.
//
// BM_JvDataDayBesideJsonLines: the demo day (24 races, every pool the records
// carry), 20 readings of each, about 2.5 MB of records a reading of all the
// races, in one file; beside it the same 480 races as JSON lines. Import of
// the records writes each race's latest reading; import of JSON lines writes
// every race it reads. Counters: jv_s and jsonl_s, the best of the runs, and
// over_jsonl, their ratio (the goal: at most 3).
//
// BM_JvDataPeakResidentSize: one race's records, 100 and 10,000 readings,
// through a pipe (about 100 kB a reading, made as it is written): the peak
// resident size must not grow with the readings.
//   build/tests/cli/bench/jv_import_bench

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "feed/jv_data_output.h"
#include "forms/race_json.h"
#include "forms/race_source.h"
#include "tests/cli/bench/program_run.h"

namespace {

namespace fs = std::filesystem;

constexpr int kReadings = 20;
constexpr int kFirstHour = 9;
constexpr int kMinutesInHour = 60;
constexpr int kMinutesInDay = 24 * kMinutesInHour;

// The demo day's races, bracket exacta aside (the records carry none).
const std::vector<RaceRecord>& DemoDay() {
  static const std::vector<RaceRecord> races = [] {
    std::vector<RaceRecord> day;
    std::ostringstream messages;
    odds_io::Diagnostics diagnostics(messages);
    odds_io::ForEachRace(TARVEX_DEMO_DATA, diagnostics, [&day](const RaceRecord& race) {
      day.push_back(race);
      day.back().bracketExacta.reset();
    });
    return day;
  }();
  return races;
}

// The race as read at minute `at` of the day.
RaceRecord At(RaceRecord race, int at) {
  ForEachPartSlot(race, [at](oddsfile::FileKind, auto& part) {
    if (!part) return;
    part->header.hour = at / kMinutesInHour % (kMinutesInDay / kMinutesInHour);
    part->header.minute = at % kMinutesInHour;
  });
  return race;
}

fs::path Scratch(const std::string& name) {
  return fs::temp_directory_path() / ("tarvex-jv-bench-" + name);
}

void BM_JvDataDayBesideJsonLines(benchmark::State& state) {
  const fs::path records = Scratch("day.txt");
  const fs::path lines = Scratch("day.jsonl");
  {
    std::ofstream jv(records, std::ios::binary);
    std::ofstream json(lines, std::ios::binary);
    for (int reading = 0; reading < kReadings; ++reading) {
      for (const RaceRecord& demo : DemoDay()) {
        const RaceRecord race = At(demo, kFirstHour * kMinutesInHour + reading);
        jv << feed::JvDataRecordsOf(race).records;
        json << odds_io::RaceJsonLine(race) << '\n';
      }
    }
  }
  double bestJv = 0.0;
  double bestJson = 0.0;
  for (auto _ : state) {
    const fs::path jvOut = Scratch("jv-out");
    const fs::path jsonOut = Scratch("jsonl-out");
    for (const fs::path& directory : {jvOut, jsonOut}) {
      fs::remove_all(directory);
      fs::create_directory(directory);
    }
    const bench::Finished jv =
        bench::RunProgram({TARVEX_ODDS_PROGRAM, "import", "--from", "jv-data", "-o", jvOut.string(),
                           records.string()},
                          "/dev/null", "/dev/null");
    const bench::Finished json = bench::RunProgram(
        {TARVEX_ODDS_PROGRAM, "import", "--force", "-o", jsonOut.string(), lines.string()},
        "/dev/null", "/dev/null");
    fs::remove_all(jvOut);
    fs::remove_all(jsonOut);
    if (!jv.ok || !json.ok) {
      state.SkipWithError("tarvex-odds import failed");
      break;
    }
    state.SetIterationTime(jv.seconds);
    bestJv = bestJv == 0.0 ? jv.seconds : std::min(bestJv, jv.seconds);
    bestJson = bestJson == 0.0 ? json.seconds : std::min(bestJson, json.seconds);
  }
  fs::remove(records);
  fs::remove(lines);
  state.counters["jv_s"] = bestJv;
  state.counters["jsonl_s"] = bestJson;
  state.counters["over_jsonl"] = bestJson > 0.0 ? bestJv / bestJson : 0.0;
}
BENCHMARK(BM_JvDataDayBesideJsonLines)->Iterations(3)->UseManualTime()->Unit(benchmark::kSecond);

// Writes all of `text` to the pipe; false when the reader has gone.
bool WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = write(fd, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

void BM_JvDataPeakResidentSize(benchmark::State& state) {
  const int readings = static_cast<int>(state.range(0));
  const RaceRecord& race = DemoDay().at(DemoDay().size() / 2);
  std::signal(SIGPIPE, SIG_IGN);  // a failed child shows as a failed write
  long peak = 0;
  for (auto _ : state) {
    const fs::path out = Scratch("peak-out");
    fs::remove_all(out);
    fs::create_directory(out);
    std::array<int, 2> pipeEnds{};
    if (pipe(pipeEnds.data()) != 0) {
      state.SkipWithError("no pipe");
      return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[0], STDIN_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> arguments = {TARVEX_ODDS_PROGRAM, "import", "--from", "jv-data", "-o",
                                          out.string(),        "-"};
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[0]);
    bool wrote = spawned == 0;
    for (int reading = 0; wrote && reading < readings; ++reading) {
      wrote =
          WriteAll(pipeEnds[1], feed::JvDataRecordsOf(At(race, reading % kMinutesInDay)).records);
    }
    close(pipeEnds[1]);
    int status = 0;
    rusage usage{};
    const bool finished = spawned == 0 && wait4(child, &status, 0, &usage) == child &&
                          WIFEXITED(status) && WEXITSTATUS(status) == 0;
    fs::remove_all(out);
    if (!wrote || !finished) {
      state.SkipWithError("tarvex-odds import failed");
      return;
    }
    peak = usage.ru_maxrss;
  }
  state.counters["peak_rss_kB"] = static_cast<double>(peak);
}
BENCHMARK(BM_JvDataPeakResidentSize)->Arg(100)->Arg(10000)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
