#include "history/record_pass.h"

#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <thread>
#include <unordered_set>

#include "catalog/odds_file_races.h"
#include "history/odds_file_reading.h"
#include "history/sha256.h"
#include "host/dos_path.h"
#include "host/host_file.h"
#include "oddsfile/file_kind.h"
#include "oddsfile/odds_file_parts.h"

namespace history {

namespace {

using oddsfile::FileKind;
using oddsfile::OddsFileShape;

// Where a file of a race is: the DOS path its messages name it by, and the
// host path of its directory when that was found, so that each look finds
// the file in the directory rather than every directory on the way again;
// which of the pass's directories that is, and how its listing found the
// file, so that a look opens it by that name in the directory held open.
struct Place {
  std::string dosPath;
  const std::optional<std::string>* hostDirectory = nullptr;
  std::string name;
  std::size_t directory = 0;
  ListedAs listed = ListedAs::kNotListed;

  DosPathIn In() const {
    if (*hostDirectory) return DosPathIn(**hostDirectory, name);
    return DosPathIn(dosPath);
  }
};

// The memory a look reads a file into, kept from one look and one pass to
// the next: a file of thousands of records read into fresh memory each time
// costs the system's zeroing of every page of it, more than its reading.
// One look at a time uses it (another pass may run between two looks).
// `bytes` are the file's, in `room` or, read by its path, in `byPath`.
struct LookMemory {
  std::string room;
  std::string byPath;
  std::string_view bytes;
  oddsfile::OddsFileParts parts;
};

LookMemory& TheLookMemory() {
  thread_local LookMemory memory;
  return memory;
}

// The pass's data directories held open for one look at their files, by
// their place in the pass's list; none where a directory's path was not
// found.
using OpenDirectories = std::vector<std::unique_ptr<const HostDirectory>>;

OpenDirectories OpenEach(const std::vector<std::optional<std::string>>& hostDirectories) {
  OpenDirectories open;
  open.reserve(hostDirectories.size());
  for (const std::optional<std::string>& path : hostDirectories) {
    open.push_back(path ? std::make_unique<const HostDirectory>(*path) : nullptr);
  }
  return open;
}

// The bytes of a file as the readers take them, no more of them than its
// reads can take, so that a huge file costs no more than an odds file:
// opened by its listed name in its directory held open (one open, one look
// at what it is, one read), or else by its path, which also finds a name
// changed since the listing.
bool ReadBytes(const Place& place, FileKind kind, const OpenDirectories& open, LookMemory& memory) {
  const std::size_t most = oddsfile::MostOddsFileBytesRead(kind);
  const HostDirectory* directory = open[place.directory].get();
  if (directory != nullptr && directory->IsOpen() && place.listed != ListedAs::kNotListed) {
    if (memory.room.size() < most) memory.room.resize(most);
    const std::optional<std::size_t> got =
        directory->Read(place.name, place.listed == ListedAs::kThroughStat,
                        std::span<char>(memory.room.data(), most));
    if (got) {
      memory.bytes = std::string_view(memory.room.data(), *got);
      return true;
    }
  }
  if (!oddsfile::ReadOddsFileBytesInto(place.In(), most, memory.byPath)) return false;
  memory.bytes = memory.byPath;
  return true;
}

// One look at a file: what its bytes, read into `bytes`, are.
struct Look {
  std::string sha256;
  OddsFileShape shape = OddsFileShape::CutShort;
};

std::optional<Look> LookAt(const Place& place, FileKind kind, const OpenDirectories& open,
                           LookMemory& memory) {
  if (!ReadBytes(place, kind, open, memory)) return std::nullopt;
  Look look;
  look.shape = oddsfile::ShapeOfOddsFile(kind, memory.bytes);
  look.sha256 = Sha256Hex(memory.bytes);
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
  Place place;
  std::string baseName;
  FileKind kind;
  std::string firstSha256;
  OddsFileShape firstShape = OddsFileShape::CutShort;
  // The first look's bytes, where they were kept.
  std::optional<std::string> firstBytes;
};

void LookAtRace(HistoryStore& store, const std::string& dir,
                const std::optional<std::string>& hostDirectory, std::size_t directory,
                const OpenDirectories& open, const OddsFileRace& race,
                std::unordered_set<std::string>& seen, std::vector<Candidate>& candidates,
                const RecordOptions& options, std::size_t& bytesKept, PassResult& result) {
  const std::string baseName(oddsfile::BaseNameOf(race.name));
  for (const FileKind kind : oddsfile::kEveryFileKind) {
    if (!race.files.Has(kind)) continue;
    std::string name = oddsfile::TypeLetter(kind) + baseName;
    const std::string dosPath = dir + "\\" + name;
    // A race is its base name: where two directories hold one, the first
    // directory's file is the race's.
    if (!seen.insert(LatestHashKey(baseName, kind)).second) {
      result.problems.push_back(dosPath + ": left out, as an earlier directory holds this race");
      continue;
    }
    Place place{dosPath, &hostDirectory, std::move(name), directory,
                race.listed[static_cast<std::size_t>(kind)]};
    std::optional<Look> look;
    // One file that cannot be read never costs the other races their pass.
    try {
      look = LookAt(place, kind, open, TheLookMemory());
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
    if (store.IsLatest(baseName, kind, look->sha256)) {
      ++result.unchanged;
      continue;
    }
    std::optional<std::string> kept;
    // Comparing the second look's bytes with these costs less than hashing
    // them again.
    const std::string_view bytes = TheLookMemory().bytes;
    if (bytesKept + bytes.size() <= options.mostBytesKept) {
      bytesKept += bytes.size();
      kept = std::string(bytes);
    }
    candidates.push_back(
        {std::move(place), baseName, kind, look->sha256, look->shape, std::move(kept)});
  }
}

}  // namespace

PassResult RecordPass(HistoryStore& store, const std::vector<std::string>& dataDirs,
                      const RecordOptions& options) {
  PassResult result;
  std::vector<Candidate> candidates;
  std::size_t bytesKept = 0;
  std::unordered_set<std::string> seen;
  // Each directory found once for the pass, its files' places pointing here.
  std::vector<std::optional<std::string>> hostDirectories;
  hostDirectories.reserve(dataDirs.size());
  // The first looks' questions of the latest hashes in one reading of the
  // database, not one each.
  std::optional<SqliteTransaction> looking(std::in_place, store.db(),
                                           SqliteTransaction::Kind::Read);
  for (const std::string& dir : dataDirs) hostDirectories.emplace_back(ResolveDosPath(dir));
  // Each look opens the directories afresh: one taken away or put back
  // between the looks is seen as it is.
  OpenDirectories open = OpenEach(hostDirectories);
  // Every race of every directory: no limit of the pick list's applies here.
  for (std::size_t d = 0; d < dataDirs.size(); ++d) {
    const std::string& dir = dataDirs[d];
    const OddsFileRaces list = ListOddsFileRaces(dir, oddsfile::kOddsFilePattern);
    for (const std::string& name : list.leftOut) {
      result.problems.push_back(dir + "\\" + name + ": " + LeftOutBecause(name));
    }
    for (const OddsFileRace& race : list.races) {
      LookAtRace(store, dir, hostDirectories[d], d, open, race, seen, candidates, options,
                 bytesKept, result);
    }
  }
  looking->Commit();
  looking.reset();
  if (candidates.empty()) return result;

  open.clear();
  if (options.betweenLooks) options.betweenLooks();
  std::this_thread::sleep_for(options.settleWait);
  open = OpenEach(hostDirectories);

  const std::string recordedAt = UtcTimestampNow();
  std::unordered_set<std::string> racesRecorded;
  SqliteTransaction transaction(store.db());
  LookMemory& memory = TheLookMemory();
  for (const Candidate& candidate : candidates) {
    bool read = false;
    std::string sha256;
    OddsFileShape shape = OddsFileShape::CutShort;
    std::optional<FileReading> reading;
    // The second look reads the file once: its hash, its shape and its rows
    // all come from the same bytes. The same bytes as the first look's have
    // its hash and its shape; a file that has not settled is not read into
    // parts at all.
    try {
      read = ReadBytes(candidate.place, candidate.kind, open, memory);
      if (read) {
        if (!candidate.firstBytes) {
          sha256 = Sha256Hex(memory.bytes);
          shape = oddsfile::ShapeOfOddsFile(candidate.kind, memory.bytes);
        } else if (memory.bytes == *candidate.firstBytes) {
          sha256 = candidate.firstSha256;
          shape = candidate.firstShape;
        } else {
          shape = oddsfile::ShapeOfOddsFile(candidate.kind, memory.bytes);
        }
        // A file of a packed pool is most often packed straight from its
        // bytes; any other is read into parts.
        if (shape == OddsFileShape::Whole && sha256 == candidate.firstSha256) {
          reading = StoredReadingOfBytes(memory.bytes, candidate.kind, shape);
          if (!reading) {
            oddsfile::ReadOddsFilePartsInto(memory.bytes, candidate.kind, shape, memory.parts);
          }
        }
      }
    } catch (const std::exception& error) {
      result.problems.push_back(CannotBeRead(candidate.place.dosPath, error));
      continue;
    }
    if (!read) {
      if (!GoneSinceListed(candidate.place.dosPath)) {
        result.problems.push_back(CannotBeRead(candidate.place.dosPath));
      }
      continue;
    }
    if (shape == OddsFileShape::TooLarge) {
      result.problems.push_back(TooLargeProblem(candidate.place.dosPath, candidate.kind));
      continue;
    }
    if (sha256 != candidate.firstSha256 || shape != OddsFileShape::Whole) {
      ++result.unsettled;
      continue;
    }
    try {
      if (!reading) reading = StoredReadingOf(memory.parts);
    } catch (const std::exception& error) {
      result.problems.push_back(CannotBeRead(candidate.place.dosPath, error));
      continue;
    }
    if (!store.AddSnapshot(candidate.baseName, *reading, sha256,
                           static_cast<std::int64_t>(memory.bytes.size()), recordedAt)) {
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
