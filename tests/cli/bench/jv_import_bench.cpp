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
#include <unistd.h>

#include <algorithm>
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

void BM_JvDataPeakResidentSize(benchmark::State& state) {
  const int readings = static_cast<int>(state.range(0));
  const RaceRecord& race = DemoDay().at(DemoDay().size() / 2);
  std::signal(SIGPIPE, SIG_IGN);  // a failed child shows as a failed write
  long peak = 0;
  for (auto _ : state) {
    const fs::path out = Scratch("peak-out");
    fs::remove_all(out);
    fs::create_directory(out);
    const std::optional<long> used = bench::PeakOfFedProgram(
        {TARVEX_ODDS_PROGRAM, "import", "--from", "jv-data", "-o", out.string(), "-"}, [&](int fd) {
          for (int reading = 0; reading < readings; ++reading) {
            const RaceRecord at = At(race, reading % kMinutesInDay);
            if (!bench::WriteAll(fd, feed::JvDataRecordsOf(at).records)) return false;
          }
          return true;
        });
    fs::remove_all(out);
    if (!used) {
      state.SkipWithError("tarvex-odds import failed");
      return;
    }
    peak = *used;
  }
  state.counters["peak_rss_kB"] = static_cast<double>(peak);
}
BENCHMARK(BM_JvDataPeakResidentSize)->Arg(100)->Arg(10000)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
