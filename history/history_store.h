#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "history/odds_file_reading.h"
#include "history/packed_odds.h"
#include "history/sqlite_db.h"
#include "race/odds_rows.h"
#include "race/race_record.h"

namespace history {

// The key of a file's latest hash: its type letter and base name.
std::string LatestHashKey(std::string_view baseName, oddsfile::FileKind kind);

// The history database: races, their snapshots and the snapshots' odds
// rows (docs/history-schema.md). Opening checks the schema's version: a
// database of a newer version is refused and left as it is.
class HistoryStore {
 public:
  static constexpr int kSchemaVersion = 2;
  // The version whose databases are brought up to this one when opened.
  static constexpr int kFirstVersion = 1;

  // `create`: make the file (and its directory) and the schema when missing;
  // otherwise a missing file is refused. Two recorders may start on one new
  // database at once: one makes the schema, the other finds it made.
  // `busyTimeout`: how long to wait for another program's lock on it.
  HistoryStore(const std::string& path, bool create,
               std::chrono::milliseconds busyTimeout = SqliteDb::kBusyTimeout);

  const std::string& path() const { return path_; }
  SqliteDb& db() { return db_; }

  // Whether the latest snapshot of a kind of file under a base name,
  // whatever its date, has this SHA-256.
  bool IsLatest(std::string_view baseName, oddsfile::FileKind kind, std::string_view sha256);

  // Adds one snapshot and its rows, unless it is the latest snapshot of its
  // file already (false then); the caller holds the write transaction, so
  // that two recorders store one reading once.
  bool AddSnapshot(std::string_view baseName, const FileReading& reading, std::string_view sha256,
                   std::int64_t size, std::string_view recordedAt);

 private:
  void CreateOrCheckSchema(bool create);
  void UseWriteAheadLog();
  // The schema's version, refusing a newer database or one of another kind.
  std::int64_t CheckedVersion();
  std::int64_t SingleInteger(std::string_view sql);
  std::int64_t RaceId(std::string_view baseName, const RaceHeader& header);
  // Finds the race and writes its texts, or makes it.
  std::int64_t FoundOrMadeRace(std::string_view baseName, const RaceHeader& header);
  // The race this store last found or made and gave the texts of, in which
  // transaction: a race's files come one after another, and a file whose
  // header gives the same race and texts in the same transaction changes
  // nothing, so the race is not looked up or written again.
  struct LastRace {
    std::uint64_t transaction = 0;
    std::string baseName;
    RaceHeader header;
    std::int64_t id = 0;
  };
  std::optional<LastRace> lastRace_;

  // The latest snapshot of a file under its base name, before a new one.
  struct Previous {
    std::string sha256;
    std::int64_t snapshotId = 0;
    std::int64_t raceId = 0;
    std::int64_t horseCount = 0;
  };
  void AddRows(std::int64_t snapshotId, const std::vector<OddsRow>& rows);
  void AddSales(std::int64_t snapshotId, const std::vector<SalesTotal>& sales);
  // Stores a reading of a pool of many combinations packed; false where it
  // is kept as rows instead.
  bool AddPacked(const std::string& key, std::int64_t snapshotId, std::int64_t raceId,
                 const FileReading& reading, std::string_view sha256,
                 const std::optional<Previous>& previous);
  // The race's packed reading stored as that snapshot, decoded from the
  // database; none where it was kept as rows.
  const PackedReading* LoadPacked(const std::string& key, oddsfile::Pool pool, std::int64_t raceId,
                                  oddsfile::FileKind kind, std::int64_t snapshotId);

  std::string path_;
  SqliteDb db_;
  std::optional<SqliteStatement> isLatest_;
  std::optional<SqliteStatement> latestHashOf_;
  std::optional<SqliteStatement> setLatest_;
  std::optional<SqliteStatement> findRace_;
  std::optional<SqliteStatement> addRace_;
  std::optional<SqliteStatement> updateRace_;
  std::optional<SqliteStatement> addSnapshot_;
  // INSERTs of odds rows, by how many rows each takes, the most first.
  std::vector<std::pair<int, SqliteStatement>> addOdds_;
  std::optional<SqliteStatement> addPacked_;
  std::optional<SqliteStatement> addSales_;
  std::optional<SqliteStatement> packedOfRace_;
  // The last packed reading this store stored or read of each file, by
  // LatestHashKey, under the hash of the file it came from: the next
  // reading is stored as its change from it without reading it back. A hash
  // that is not the latest snapshot's (another recorder stored one since)
  // has it read from the database instead.
  struct LastPacked {
    std::string sha256;
    std::int64_t raceId = 0;
    PackedReading reading;
  };
  std::unordered_map<std::string, LastPacked> lastPacked_;
};

// $XDG_DATA_HOME/tarvex/history.sqlite, or $HOME/.local/share/tarvex/...
// when XDG_DATA_HOME is unset, empty or relative; none when HOME is too.
std::optional<std::string> DefaultHistoryPath();

// Now in UTC as "YYYY-MM-DDTHH:MM:SS.mmmZ".
std::string UtcTimestampNow();

}  // namespace history
