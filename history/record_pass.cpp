#include "history/record_pass.h"

#include <exception>
#include <new>
#include <optional>
#include <string>
#include <thread>
#include <unordered_set>

#include "catalog/odds_file_races.h"
#include "history/odds_file_reading.h"
#include "history/sha256.h"
#include "host/dos_path.h"
#include "oddsfile/file_kind.h"
#include "oddsfile/odds_file_parts.h"

namespace history {

namespace {

using oddsfile::FileKind;
using oddsfile::OddsFileShape;

// One look at a file: its bytes, read once, and what they are.
struct Look {
  std::string bytes;
  std::string sha256;
  OddsFileShape shape = OddsFileShape::CutShort;
};

// Reads no more of a file than its reads can take, so that a huge file costs
// no more than an odds file.
std::optional<Look> LookAt(const std::string& dosPath, FileKind kind) {
  std::optional<std::string> bytes =
      oddsfile::ReadOddsFileBytes(dosPath, oddsfile::MostOddsFileBytesRead(kind));
  if (!bytes) return std::nullopt;
  Look look;
  look.shape = oddsfile::ShapeOfOddsFile(kind, *bytes);
  look.sha256 = Sha256Hex(*bytes);
  look.bytes = std::move(*bytes);
  return look;
}

// A file removed after the directory was listed (a feed replacing its
// files, the directory taken away) is simply not there: the next pass sees
// the directory as it is then.
bool GoneSinceListed(const std::string& dosPath) {
  return !ResolveDosPath(dosPath);
}

std::string TooLargeProblem(const std::string& dosPath, FileKind kind) {
  return dosPath + ": not an odds file (larger than any " + oddsfile::TypeLetter(kind) +
         " file can be, " + std::to_string(oddsfile::MostOddsFileBytes(kind)) +
         " bytes at most); passed over";
}

std::string CannotBeRead(const std::string& dosPath) {
  return dosPath + ": cannot be read";
}

std::string CannotBeRead(const std::string& dosPath, const std::exception& error) {
  const bool memory = dynamic_cast<const std::bad_alloc*>(&error) != nullptr;
  return CannotBeRead(dosPath) + ": " + (memory ? "not enough memory" : error.what());
}

struct Candidate {
  std::string dosPath;
  std::string baseName;
  FileKind kind;
  std::string firstSha256;
};

void LookAtRace(const LatestHashes& latest, const std::string& dir, const OddsFileRace& race,
                std::unordered_set<std::string>& seen, std::vector<Candidate>& candidates,
                PassResult& result) {
  const std::string baseName(oddsfile::BaseNameOf(race.name));
  for (const FileKind kind : oddsfile::kEveryFileKind) {
    if (!race.files.Has(kind)) continue;
    std::string dosPath = dir + "\\" + oddsfile::TypeLetter(kind) + baseName;
    // A race is its base name: where two directories hold one, the first
    // directory's file is the race's.
    if (!seen.insert(LatestHashKey(baseName, kind)).second) {
      result.problems.push_back(dosPath + ": left out, as an earlier directory holds this race");
      continue;
    }
    std::optional<Look> look;
    // One file that cannot be read never costs the other races their pass.
    try {
      look = LookAt(dosPath, kind);
    } catch (const std::exception& error) {
      result.problems.push_back(CannotBeRead(dosPath, error));
      continue;
    }
    if (!look) {
      if (!GoneSinceListed(dosPath)) result.problems.push_back(CannotBeRead(dosPath));
      continue;
    }
    if (look->shape == OddsFileShape::TooLarge) {
      result.problems.push_back(TooLargeProblem(dosPath, kind));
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
  // Every race of every directory: no limit of the pick list's applies here.
  for (const std::string& dir : dataDirs) {
    const OddsFileRaces list = ListOddsFileRaces(dir, oddsfile::kOddsFilePattern);
    for (const std::string& name : list.leftOut) {
      result.problems.push_back(dir + "\\" + name + ": " + LeftOutBecause(name));
    }
    for (const OddsFileRace& race : list.races) {
      LookAtRace(latest, dir, race, seen, candidates, result);
    }
  }
  if (candidates.empty()) return result;

  if (options.betweenLooks) options.betweenLooks();
  std::this_thread::sleep_for(options.settleWait);

  const std::string recordedAt = UtcTimestampNow();
  std::unordered_set<std::string> racesRecorded;
  SqliteTransaction transaction(store.db());
  for (const Candidate& candidate : candidates) {
    std::optional<FileReading> reading;
    std::optional<Look> look;
    // The second look reads the file once: its hash, its shape and its rows
    // all come from the same bytes.
    try {
      look = LookAt(candidate.dosPath, candidate.kind);
      if (look) reading = ReadingOf(oddsfile::OddsFilePartsOf(look->bytes, candidate.kind));
    } catch (const std::exception& error) {
      result.problems.push_back(CannotBeRead(candidate.dosPath, error));
      continue;
    }
    if (!reading || !look) {
      if (!GoneSinceListed(candidate.dosPath)) {
        result.problems.push_back(CannotBeRead(candidate.dosPath));
      }
      continue;
    }
    if (look->shape == OddsFileShape::TooLarge) {
      result.problems.push_back(TooLargeProblem(candidate.dosPath, candidate.kind));
      continue;
    }
    if (look->sha256 != candidate.firstSha256 || look->shape != OddsFileShape::Whole) {
      ++result.unsettled;
      continue;
    }
    if (!store.AddSnapshot(candidate.baseName, *reading, look->sha256,
                           static_cast<std::int64_t>(look->bytes.size()), recordedAt)) {
      ++result.unchanged;  // another recorder stored it since this pass looked
      continue;
    }
    ++result.recorded;
    racesRecorded.insert(candidate.baseName);
  }
  transaction.Commit();
  result.racesRecorded = static_cast<int>(racesRecorded.size());
  return result;
}

}  // namespace history
