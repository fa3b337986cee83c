#include "history/record_pass.h"

#include <array>
#include <optional>
#include <thread>
#include <unordered_set>

#include "catalog/odds_file_entry.h"
#include "catalog/odds_file_name.h"
#include "history/odds_file_reading.h"
#include "history/sha256.h"
#include "host/host_file.h"

namespace {

// The names the viewer's pick list takes.
constexpr std::string_view kOddsFilePattern = "?O*.QXT";
// Odds files are a few kilobytes.
constexpr std::size_t kReadChunk = 8192;

struct Look {
  std::string bytes;
  std::string sha256;
};

std::optional<Look> LookAt(const std::string& dosPath) {
  HostFile file = OpenDosFileForReading(dosPath);
  if (!file.IsOpen()) return std::nullopt;
  Look look;
  std::array<char, kReadChunk> chunk;
  while (const std::size_t n = file.Read(chunk.data(), chunk.size())) {
    look.bytes.append(chunk.data(), n);
  }
  look.sha256 = Sha256Hex(look.bytes);
  return look;
}

struct Candidate {
  std::string dosPath;
  std::string baseName;
  OddsFileKind kind;
  std::string firstSha256;
};

void LookAtRace(const LatestHashes& latest, const std::string& dir, const OddsFileEntry& entry,
                std::unordered_set<std::string>& seen, std::vector<Candidate>& candidates,
                PassResult& result) {
  const std::string baseName(OddsFileBaseName(entry.name.view()));
  for (const OddsFileKind kind : {OddsFileKind::Z, OddsFileKind::U}) {
    if ((kind == OddsFileKind::Z ? entry.hasZ : entry.hasU) != 1) continue;
    std::string dosPath = dir + "\\" + OddsFileLetter(kind) + baseName;
    // A race is its base name: where two directories hold one, the first
    // directory's file is the race's.
    if (!seen.insert(LatestHashKey(baseName, kind)).second) {
      result.problems.push_back(dosPath + ": left out, as an earlier directory holds this race");
      continue;
    }
    const std::optional<Look> look = LookAt(dosPath);
    if (!look) {
      result.problems.push_back(dosPath + ": cannot be read");
      continue;
    }
    const auto found = latest.find(LatestHashKey(baseName, kind));
    if (found != latest.end() && found->second == look->sha256) {
      ++result.unchanged;
      continue;
    }
    candidates.push_back({std::move(dosPath), baseName, kind, look->sha256});
  }
}

}  // namespace

PassResult RecordPass(HistoryStore& store, const std::vector<std::string>& dataDirs,
                      const RecordOptions& options) {
  PassResult result;
  std::vector<Candidate> candidates;
  const LatestHashes latest = store.LoadLatestHashes();
  std::unordered_set<std::string> seen;
  for (const std::string& dir : dataDirs) {
    std::unique_ptr<OddsFileEntry> races = ScanOddsFiles(dir.c_str(), kOddsFilePattern);
    for (const OddsFileEntry* entry = races.get(); entry != nullptr; entry = entry->next.get()) {
      LookAtRace(latest, dir, *entry, seen, candidates, result);
    }
    FreeOddsFileEntries(std::move(races));
  }
  if (candidates.empty()) return result;

  if (options.betweenLooks) options.betweenLooks();
  std::this_thread::sleep_for(options.settleWait);

  const std::string recordedAt = UtcTimestampNow();
  SqliteTransaction transaction(store.db());
  for (const Candidate& candidate : candidates) {
    const std::optional<FileReading> reading = ReadOddsFileRows(candidate.dosPath, candidate.kind);
    const std::optional<Look> look = LookAt(candidate.dosPath);
    if (!reading || !look) {
      result.problems.push_back(candidate.dosPath + ": cannot be read");
      continue;
    }
    if (look->sha256 != candidate.firstSha256 ||
        !HoldsWholeLayout(look->bytes, candidate.kind, reading->header.horseCount)) {
      ++result.unsettled;
      continue;
    }
    if (!store.AddSnapshot(candidate.baseName, *reading, look->sha256,
                           static_cast<std::int64_t>(look->bytes.size()), recordedAt)) {
      ++result.unchanged;  // another recorder stored it since this pass looked
      continue;
    }
    ++result.recorded;
  }
  transaction.Commit();
  return result;
}
