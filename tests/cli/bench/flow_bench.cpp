// How long `tarvex-odds flow` takes over a day's history of one race: 18
// horses read 80 times, two minutes apart, every reading a file of every
// pool and the pools' totals (growing by 1 % a reading), the win chances
// wandering as a market's do. Each pool's flow is a whole run of the
// program (the table or JSON, to /dev/null; the goal: within 100 ms), and
// every pool's table in turn is nine.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "history/record_pass.h"
#include "oddsfile/pool_table.h"
#include "program_run.h"
#include "tests/support/market_readings.h"
#include "tests/support/race_copies.h"
#include "tools/odds_maker.h"

namespace {

namespace fs = std::filesystem;

constexpr int kReadings = 80;
constexpr int kHorses = 18;
constexpr int kFirstMinute = 9 * 60 + 30;
constexpr int kMinutesBetweenReadings = 2;
constexpr int kMinutesPerHour = 60;
constexpr double kWander = 0.05;
constexpr double kSpread = 0.9;
constexpr unsigned kSeed = 20241124;
constexpr double kFirstPoolYen = 10'000'000.0;
constexpr double kGrowthPerReading = 1.01;
constexpr char kBaseName[] = "O0511.QXT";

const history::RecordOptions kNoSettleWait{std::chrono::milliseconds(0), nullptr};

std::vector<odds_maker::MadeFile> ReadingFiles(int reading, const std::vector<double>& chances) {
  odds_maker::Header header;
  const int minute = kFirstMinute + kMinutesBetweenReadings * reading;
  header.hour = minute / kMinutesPerHour;
  header.minute = minute % kMinutesPerHour;
  const double pool = kFirstPoolYen * std::pow(kGrowthPerReading, reading);
  return market_readings::EveryPoolReading(kBaseName, header, chances, [pool](int code) {
    // Whole hundreds of yen, as the feed gives them.
    constexpr double kHundred = 100.0;
    return std::llround(pool * code / kHundred) * 100;
  });
}

// The day recorded once, for every benchmark.
class RecordedDay {
 public:
  RecordedDay() {
    dir_ = MadeTempDir(fs::temp_directory_path(), "tarvex-flow-bench-");
    const std::string data = dir_ + "/data";
    fs::create_directories(data);
    history::HistoryStore store(db(), true);
    market_readings::WanderingMarket market(kSeed, kSpread, kWander);
    market.StartRace(kHorses);
    for (int reading = 0; reading < kReadings; ++reading) {
      for (const odds_maker::MadeFile& file : ReadingFiles(reading, market.NextReading())) {
        odds_maker::WriteWhole(data, file);
      }
      history::RecordPass(store, {data}, kNoSettleWait);
    }
  }
  ~RecordedDay() {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  std::string db() const { return dir_ + "/history.sqlite"; }

 private:
  std::string dir_;
};

const RecordedDay& TheDay() {
  static const RecordedDay day;
  return day;
}

bench::Finished Flow(oddsfile::Pool pool, const std::string& format = "table") {
  return bench::RunProgram({TARVEX_ODDS_PROGRAM, "flow", "--db", TheDay().db(), "--bet",
                            std::string(oddsfile::NameOf(pool)), "--format", format, kBaseName},
                           "/dev/null", "/dev/null");
}

// range(1): the table (0) or JSON (1).
void BM_FlowOfOnePool(benchmark::State& state) {
  const auto pool = static_cast<oddsfile::Pool>(state.range(0));
  const std::string format = state.range(1) == 0 ? "table" : "json";
  state.SetLabel(std::string(oddsfile::NameOf(pool)) + " " + format);
  TheDay();
  for (auto _ : state) {
    const bench::Finished run = Flow(pool, format);
    if (!run.ok) {
      state.SkipWithError("tarvex-odds flow failed");
      break;
    }
    state.SetIterationTime(run.seconds);
    state.counters["peak_kB"] = static_cast<double>(run.peakKb);
  }
}

void BM_FlowOfEveryPool(benchmark::State& state) {
  TheDay();
  for (auto _ : state) {
    double seconds = 0;
    for (const oddsfile::PoolInfo& info : oddsfile::EveryPool()) {
      const bench::Finished run = Flow(info.pool);
      if (!run.ok) {
        state.SkipWithError("tarvex-odds flow failed");
        return;
      }
      seconds += run.seconds;
    }
    state.SetIterationTime(seconds);
  }
}

BENCHMARK(BM_FlowOfOnePool)
    ->ArgsProduct({benchmark::CreateDenseRange(0, static_cast<int>(oddsfile::kPoolCount) - 1, 1),
                   {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK(BM_FlowOfEveryPool)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
