// Loading a race of 18 horses with every pool as F9 and Enter load it: each
// of its files the viewer reads, from its path into a fresh race. The goal
// is within 2 ms. And the reading --follow makes of it when its files
// change: the same, then each value compared with the reading before.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/viewer_files.h"
#include "odds/odds_moves.h"
#include "tests/oddsfile/pool_files.h"
#include "tests/support/odds_fixtures.h"
#include "tools/odds_maker.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kBaseName = "O0511.QXT";

std::string NameOf(char letter) {
  return letter + std::string(kBaseName);
}

// The race's files, made once in a directory of its own and removed at exit.
class EveryPoolRace {
 public:
  EveryPoolRace() {
    std::string path = (fs::temp_directory_path() / "tarvex-bench-XXXXXX").string();
    if (mkdtemp(path.data()) == nullptr) std::abort();
    directory_ = path;
    Write('Z', odds_maker::ZFileBytes(odds_fixtures::SampleZFile(oddsfile::kMostHorses)));
    Write('U', odds_maker::UFileBytes(odds_fixtures::SampleUFile(
                   oddsfile::kMostHorses, static_cast<int>(oddsfile::kQuinellaRecords))));
    for (const pool_files::PoolKind& pool : pool_files::kPoolKinds) {
      Write(oddsfile::TypeLetter(pool.kind), odds_maker::CombinationFileBytes(pool_files::FullFile(
                                                 pool.pool, oddsfile::kMostHorses)));
    }
    Write('M', odds_maker::TotalsFileBytes(pool_files::FullTotals()));
  }
  ~EveryPoolRace() {
    std::error_code ignored;
    fs::remove_all(directory_, ignored);
  }
  EveryPoolRace(const EveryPoolRace&) = delete;
  EveryPoolRace& operator=(const EveryPoolRace&) = delete;

  const std::string& directory() const { return directory_; }

  // Reads every file of the race into `race`; false when one did not read.
  bool Load(cOdds& race) const {
    for (const ViewerFile& file : kViewerFiles) {
      const std::string name = NameOf(oddsfile::TypeLetter(file.kind));
      if ((race.*file.read)(DosPathIn(directory_, name)) != 1) return false;
    }
    return race.trifecta.combos.size() == oddsfile::kTrifectaRecords;
  }

 private:
  void Write(char letter, const std::string& bytes) const {
    std::ofstream(fs::path(directory_) / NameOf(letter), std::ios::binary) << bytes;
  }

  std::string directory_;
};

const EveryPoolRace& Race() {
  static const EveryPoolRace race;
  return race;
}

void BM_LoadRaceWithEveryPool(benchmark::State& state) {
  const EveryPoolRace& files = Race();
  for (auto _ : state) {
    auto race = std::make_unique<cOdds>();
    if (!files.Load(*race)) {
      state.SkipWithError("a file of the race does not read");
      break;
    }
    benchmark::DoNotOptimize(race.get());
  }
}
BENCHMARK(BM_LoadRaceWithEveryPool)->Unit(benchmark::kMicrosecond);

// The trifecta file alone into the race, beside the odds file reader's own
// benchmark of it: the difference is what the viewer's copy costs.
void BM_ReadTrifectaIntoTheRace(benchmark::State& state) {
  const EveryPoolRace& files = Race();
  const std::string name = NameOf('S');
  cOdds race;
  for (auto _ : state) {
    if (race.ReadSFile(DosPathIn(files.directory(), name)) != 1) {
      state.SkipWithError("the trifecta file does not read");
      break;
    }
    benchmark::DoNotOptimize(race.trifecta.combos.data());
  }
}
BENCHMARK(BM_ReadTrifectaIntoTheRace)->Unit(benchmark::kMicrosecond);

// The trifecta's odds of the reading before are all a tenth longer, so that
// every value of the new reading is compared and marked.
void BM_ReadAgainWithEveryPool(benchmark::State& state) {
  const EveryPoolRace& files = Race();
  cOdds before;
  if (!files.Load(before)) {
    state.SkipWithError("a file of the race does not read");
    return;
  }
  for (cComboOdds& combo : before.trifecta.combos) combo.odds += 0.1;
  for (auto _ : state) {
    auto fresh = std::make_unique<cOdds>();
    if (!files.Load(*fresh)) {
      state.SkipWithError("a file of the race does not read");
      break;
    }
    SetOddsMoves(*fresh, before, CompareReadings(*fresh, before));
    benchmark::DoNotOptimize(fresh->trifecta.combos.data());
  }
}
BENCHMARK(BM_ReadAgainWithEveryPool)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
