// The history of every pool over a simulated week of racing: 72 races of 18
// horses, each read 20 times, 15 minutes apart from 9:30, every reading a file of
// every pool (Z, U, W, E, T, S, B and M: about 6,400 odds values), the win
// chances wandering between readings as a market's do, every other pool
// worked out from them as the demo day's are. Gives the database's size per
// race (and so a season's, at 3,500 races), the recording pass of one race's
// reading of every pool, and one combination's series over a race's day.
// The settle wait between a pass's two looks is left out (0 ms).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "history/history_query.h"
#include "history/record_pass.h"
#include "tests/support/market_readings.h"
#include "tests/support/race_copies.h"
#include "tools/odds_maker.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRaces = 72;
constexpr int kReadings = 20;
constexpr int kHorses = 18;
constexpr double kSeasonRaces = 3500;
constexpr int kFirstMinute = 9 * 60 + 30;
constexpr int kMinutesBetweenReadings = 15;
constexpr int kMinutesPerHour = 60;
constexpr double kMillisecondsPerSecond = 1e3;
constexpr double kBytesPerGigabyte = 1e9;
// Z, U, W, E, T, S, B and M.
constexpr int kFilesPerReading = 8;
// How far the chances wander between two readings, and how far apart the
// horses start.
constexpr double kWander = 0.05;
constexpr double kSpread = 0.9;
constexpr unsigned kSeed = 20241124;

const history::RecordOptions kNoSettleWait{std::chrono::milliseconds(0), nullptr};
constexpr char kTempPrefix[] = "tarvex-every-pool-bench-";

std::string BaseName(int race) {
  char base[16];
  std::snprintf(base, sizeof base, "O%04d.QXT", race);
  return base;
}

// One race's reading of every pool, as its files.
std::vector<odds_maker::MadeFile> ReadingFiles(int race, int reading,
                                               const std::vector<double>& chances) {
  odds_maker::Header header;
  header.race = race % 12 + 1;
  const int minute = kFirstMinute + kMinutesBetweenReadings * reading;
  header.hour = minute / kMinutesPerHour;
  header.minute = minute % kMinutesPerHour;
  return market_readings::EveryPoolReading(BaseName(race), header, chances, [reading](int code) {
    constexpr long long kYenPerReading = 10'000'000;
    return kYenPerReading * (reading + 1) * code;
  });
}

// Every race's chances at every reading.
class Week {
 public:
  Week() {
    market_readings::WanderingMarket market(kSeed, kSpread, kWander);
    chances_.resize(kRaces);
    for (auto& race : chances_) {
      market.StartRace(kHorses);
      for (int r = 0; r < kReadings; ++r) race.push_back(market.NextReading());
    }
  }
  const std::vector<double>& Chances(int race, int reading) const {
    return chances_[race][reading];
  }

 private:
  std::vector<std::vector<std::vector<double>>> chances_;
};

const Week& TheWeek() {
  static const Week week;
  return week;
}

void Write(const std::string& dir, const std::vector<odds_maker::MadeFile>& files) {
  for (const odds_maker::MadeFile& file : files) odds_maker::WriteWhole(dir, file);
}

std::int64_t DatabaseBytes(history::HistoryStore& store) {
  store.db().Exec("PRAGMA wal_checkpoint(TRUNCATE)");
  return static_cast<std::int64_t>(fs::file_size(store.path()));
}

// The week recorded: 20 passes, each over every race's next reading.
void BM_RecordWeek(benchmark::State& state) {
  for (auto _ : state) {
    const std::string dir = MadeTempDir(fs::temp_directory_path(), kTempPrefix);
    const std::string data = dir + "/data";
    fs::create_directories(data);
    history::HistoryStore store(dir + "/history.sqlite", true);
    double seconds = 0;
    int recorded = 0;
    for (int reading = 0; reading < kReadings; ++reading) {
      for (int race = 0; race < kRaces; ++race) {
        Write(data, ReadingFiles(race, reading, TheWeek().Chances(race, reading)));
      }
      const auto start = std::chrono::steady_clock::now();
      recorded += RecordPass(store, {data}, kNoSettleWait).recorded;
      seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    if (recorded != kRaces * kReadings * kFilesPerReading)
      state.SkipWithError("not every file was recorded");
    const double bytes = static_cast<double>(DatabaseBytes(store));
    state.counters["db_bytes"] = bytes;
    state.counters["bytes_per_race"] = bytes / kRaces;
    state.counters["season_GB"] = bytes / kRaces * kSeasonRaces / kBytesPerGigabyte;
    state.counters["pass_ms_per_race_reading"] =
        seconds * kMillisecondsPerSecond / (kRaces * kReadings);
    state.SetIterationTime(seconds);
    fs::remove_all(dir);
  }
}

// A week's database, made once for the benchmarks that read it or add to it.
class WeekDatabase {
 public:
  WeekDatabase() : dir_(MadeTempDir(fs::temp_directory_path(), kTempPrefix)) {
    const std::string data = dir_ + "/data";
    fs::create_directories(data);
    history::HistoryStore store(path(), true);
    for (int reading = 0; reading < kReadings; ++reading) {
      for (int race = 0; race < kRaces; ++race) {
        Write(data, ReadingFiles(race, reading, TheWeek().Chances(race, reading)));
      }
      RecordPass(store, {data}, kNoSettleWait);
    }
  }
  ~WeekDatabase() {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  std::string path() const { return dir_ + "/history.sqlite"; }
  const std::string& dir() const { return dir_; }

 private:
  std::string dir_;
};

const WeekDatabase& TheWeekDatabase() {
  static const WeekDatabase database;
  return database;
}

// One race's next reading of every pool recorded into the week's database
// by a recorder already running: the pass over a directory of the race's
// files, two directories of two readings in turn, so that each pass stores a
// change.
void BM_RecordOneRaceReading(benchmark::State& state) {
  const WeekDatabase& week = TheWeekDatabase();
  std::vector<std::string> dirs;
  for (const int reading : {kReadings - 2, kReadings - 1}) {
    dirs.push_back(week.dir() + "/reading" + std::to_string(reading));
    fs::create_directories(dirs.back());
    Write(dirs.back(), ReadingFiles(0, reading, TheWeek().Chances(0, reading)));
  }
  // The store and the reading next recorded are kept across the runs the
  // library makes of this benchmark: each pass must find a reading the
  // database does not hold yet, and only a store's first pass over a race
  // decodes the race's readings so far (every one this benchmark adds).
  static history::HistoryStore store(week.path(), false);
  static std::size_t next = 0;
  const auto pass = [&] {
    const history::PassResult result = RecordPass(store, {dirs[next]}, kNoSettleWait);
    next = 1 - next;
    return result.recorded == kFilesPerReading;
  };
  // The first pass of a run, untimed, so that no run's estimate of how many
  // passes to make takes the first one's decoding for a pass's time.
  if (!pass()) state.SkipWithError("the reading was not recorded");
  for (auto _ : state) {
    if (!pass()) {
      state.SkipWithError("the reading was not recorded");
      break;
    }
  }
}

// One trifecta combination's odds through a race's day, from the week's
// database: the race found, its trifecta readings loaded, the column taken.
void BM_CombinationSeries(benchmark::State& state) {
  history::HistoryStore store(TheWeekDatabase().path(), false);
  for (auto _ : state) {
    const auto race = history::FindRecordedRace(store, BaseName(kRaces / 2), std::nullopt);
    if (!race) {
      state.SkipWithError("no race");
      break;
    }
    const history::OddsHistory trifecta =
        history::LoadOddsHistory(store, *race, oddsfile::Pool::Trifecta);
    std::vector<std::optional<double>> series;
    const std::size_t column = history::MostPopularColumns(trifecta, 1).front();
    for (const history::HistoryRow& row : trifecta.rows) series.push_back(row.odds[column]);
    if (series.size() != kReadings) state.SkipWithError("not every reading");
    benchmark::DoNotOptimize(series);
  }
}

BENCHMARK(BM_RecordWeek)->Iterations(1)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_RecordOneRaceReading)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CombinationSeries)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
