// Reading a trifecta file of 18 horses, all 4,896 records, as the viewer
// reads a race's file: its bytes from its path, then its parts and its shape.
// The goal is within 1 ms.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "oddsfile/odds_file_parts.h"
#include "tests/oddsfile/pool_files.h"
#include "tools/odds_maker.h"

namespace {

namespace fs = std::filesystem;

// The file, made once in a directory of its own and removed at exit.
class TrifectaFile {
 public:
  TrifectaFile() {
    std::string path = (fs::temp_directory_path() / "tarvex-bench-XXXXXX").string();
    if (mkdtemp(path.data()) == nullptr) std::abort();
    directory_ = path;
    const std::string bytes = odds_maker::CombinationFileBytes(
        pool_files::FullFile(oddsfile::Pool::Trifecta, oddsfile::kMostHorses));
    std::ofstream(fs::path(directory_) / "SO0511.QXT", std::ios::binary) << bytes;
  }
  ~TrifectaFile() {
    std::error_code ignored;
    fs::remove_all(directory_, ignored);
  }
  TrifectaFile(const TrifectaFile&) = delete;
  TrifectaFile& operator=(const TrifectaFile&) = delete;

  const std::string& directory() const { return directory_; }

 private:
  std::string directory_;
};

void BM_ReadTrifectaFile(benchmark::State& state) {
  static const TrifectaFile file;
  const DosPathIn path(file.directory(), "SO0511.QXT");
  std::size_t records = 0;
  for (auto _ : state) {
    const std::optional<oddsfile::OddsFileParts> parts =
        oddsfile::ReadOddsFileParts(path, oddsfile::FileKind::S);
    if (!parts || parts->shape != oddsfile::OddsFileShape::Whole) {
      state.SkipWithError("the trifecta file does not read whole");
      break;
    }
    records = parts->Records(oddsfile::kCombinationSection).size();
    benchmark::DoNotOptimize(parts->sections.data());
  }
  state.counters["records"] = static_cast<double>(records);
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(records));
}
BENCHMARK(BM_ReadTrifectaFile)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
