#include "history/history_store.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "history/packed_odds.h"
#include "history/private_file.h"
#include "oddsfile/pool_table.h"
#include "text/fixed_text.h"

namespace history {

namespace {

// The schema of a new database. Its text stays as stored databases have it,
// so it spells the pools and the kinds of file out.
constexpr std::string_view kSchema = R"sql(
CREATE TABLE IF NOT EXISTS race (
  id             INTEGER PRIMARY KEY,
  base_name      TEXT    NOT NULL,
  year           INTEGER NOT NULL,
  month          INTEGER NOT NULL,
  day            INTEGER NOT NULL,
  place          TEXT    NOT NULL,
  meeting        INTEGER NOT NULL,
  day_of_meeting INTEGER NOT NULL,
  race_number    INTEGER NOT NULL,
  name1          TEXT    NOT NULL,
  name2          TEXT    NOT NULL,
  name3          TEXT    NOT NULL,
  UNIQUE (base_name, year, month, day)
);
CREATE TABLE IF NOT EXISTS latest_snapshot (
  base_name   TEXT    NOT NULL,
  file        TEXT    NOT NULL,
  snapshot_id INTEGER NOT NULL REFERENCES snapshot (id),
  sha256      TEXT    NOT NULL,
  PRIMARY KEY (base_name, file)
) WITHOUT ROWID;
)sql";

// What version 2 has beyond version 1's race and latest_snapshot tables:
// every kind of file and pool, the packed readings and the sales.
constexpr std::string_view kSecondVersionTables = R"sql(
CREATE TABLE snapshot (
  id          INTEGER PRIMARY KEY,
  race_id     INTEGER NOT NULL REFERENCES race (id),
  file        TEXT    NOT NULL CHECK (file = 'Z' OR file = 'U' OR file = 'W' OR file = 'E' OR
                                      file = 'T' OR file = 'S' OR file = 'B' OR file = 'M'),
  hour        INTEGER NOT NULL,
  minute      INTEGER NOT NULL,
  recorded_at TEXT    NOT NULL,
  sha256      TEXT    NOT NULL,
  size        INTEGER NOT NULL,
  horse_count INTEGER NOT NULL
);
CREATE TABLE odds (
  snapshot_id INTEGER NOT NULL REFERENCES snapshot (id),
  seq         INTEGER NOT NULL,
  bet         TEXT    NOT NULL CHECK (bet = 'win' OR bet = 'place' OR bet = 'bracket_quinella' OR
                                      bet = 'quinella' OR bet = 'wide' OR bet = 'exacta' OR
                                      bet = 'trio' OR bet = 'trifecta' OR bet = 'bracket_exacta'),
  first       INTEGER NOT NULL,
  second      INTEGER,
  third       INTEGER,
  odds        REAL    NOT NULL,
  odds_max    REAL,
  status      TEXT    CHECK (status = 'no_votes' OR status = 'scratched' OR
                             status = 'scratched_late' OR status = 'at_least'),
  PRIMARY KEY (snapshot_id, seq)
) WITHOUT ROWID;
CREATE TABLE packed_odds (
  snapshot_id INTEGER PRIMARY KEY REFERENCES snapshot (id),
  data        BLOB    NOT NULL
);
CREATE TABLE sales (
  snapshot_id INTEGER NOT NULL REFERENCES snapshot (id),
  seq         INTEGER NOT NULL,
  code        INTEGER NOT NULL,
  bet         TEXT,
  yen         INTEGER NOT NULL,
  PRIMARY KEY (snapshot_id, seq)
) WITHOUT ROWID;
)sql";

constexpr std::string_view kSnapshotIndex =
    "CREATE INDEX snapshot_of_race ON snapshot (race_id, file, id);";

// Version 1's snapshot and odds tables, whose checks took only the Z and U
// files' pools, are made again as version 2 has them, every row kept. The
// old ones are renamed with the legacy rule, which leaves the other tables'
// references to "snapshot" naming the new table.
constexpr std::string_view kFromFirstVersion = R"sql(
PRAGMA legacy_alter_table = ON;
ALTER TABLE snapshot RENAME TO first_version_snapshot;
ALTER TABLE odds RENAME TO first_version_odds;
DROP INDEX snapshot_of_race;
)sql";
constexpr std::string_view kCopyFirstVersion = R"sql(
INSERT INTO snapshot (id, race_id, file, hour, minute, recorded_at, sha256, size, horse_count)
  SELECT id, race_id, file, hour, minute, recorded_at, sha256, size, horse_count
  FROM first_version_snapshot;
INSERT INTO odds (snapshot_id, seq, bet, first, second, odds, odds_max)
  SELECT snapshot_id, seq, bet, first, second, odds, odds_max FROM first_version_odds;
DROP TABLE first_version_odds;
DROP TABLE first_version_snapshot;
PRAGMA legacy_alter_table = OFF;
)sql";

constexpr std::string_view kIsLatest =
    "SELECT 1 FROM latest_snapshot WHERE base_name = ?1 AND file = ?2 AND sha256 = ?3";
constexpr std::string_view kLatestHashOf = R"sql(
SELECT l.sha256, l.snapshot_id, s.race_id, s.horse_count
FROM latest_snapshot AS l JOIN snapshot AS s ON s.id = l.snapshot_id
WHERE l.base_name = ?1 AND l.file = ?2)sql";
constexpr std::string_view kSetLatest =
    "INSERT OR REPLACE INTO latest_snapshot (base_name, file, snapshot_id, sha256) "
    "VALUES (?1, ?2, ?3, ?4)";
constexpr std::string_view kFindRace =
    "SELECT id FROM race WHERE base_name = ?1 AND year = ?2 AND month = ?3 AND day = ?4";
constexpr std::string_view kAddRace = R"sql(
INSERT INTO race (base_name, year, month, day, place, meeting, day_of_meeting, race_number,
                  name1, name2, name3)
VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11))sql";
// The latest reading's texts win: a corrected name shows from then on.
constexpr std::string_view kUpdateRace = R"sql(
UPDATE race SET place = ?2, meeting = ?3, day_of_meeting = ?4, race_number = ?5,
                name1 = ?6, name2 = ?7, name3 = ?8 WHERE id = ?1)sql";
constexpr std::string_view kAddSnapshot = R"sql(
INSERT INTO snapshot (race_id, file, hour, minute, recorded_at, sha256, size, horse_count)
VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8))sql";
constexpr std::string_view kAddOdds =
    "INSERT INTO odds (snapshot_id, seq, bet, first, second, third, odds, odds_max, status) "
    "VALUES ";
constexpr std::string_view kOddsRowValues = "(?, ?, ?, ?, ?, ?, ?, ?, ?)";
constexpr int kOddsRowColumns = 9;
// Rows go in many to a statement: each statement's run costs more than a
// row does, and a reading of Z and U files is some two hundred rows. The
// statements take 64, 32, ... 1 rows, so that any count is a few runs.
constexpr int kMostOddsRowsPerInsert = 64;

// An INSERT of `rows` rows of odds, their parameters numbered row by row.
std::string AddOddsSql(int rows) {
  std::string sql(kAddOdds);
  for (int i = 0; i < rows; ++i) {
    if (i > 0) sql += ", ";
    sql += kOddsRowValues;
  }
  return sql;
}
constexpr std::string_view kAddPacked =
    "INSERT INTO packed_odds (snapshot_id, data) VALUES (?1, ?2)";
constexpr std::string_view kAddSales =
    "INSERT INTO sales (snapshot_id, seq, code, bet, yen) VALUES (?1, ?2, ?3, ?4, ?5)";
// A race's readings of one kind of file up to one of them, for the change
// a new reading is stored as.
constexpr std::string_view kPackedOfRace = R"sql(
SELECT s.horse_count, p.data
FROM snapshot AS s LEFT JOIN packed_odds AS p ON p.snapshot_id = s.id
WHERE s.race_id = ?1 AND s.file = ?2 AND s.id <= ?3
ORDER BY s.id)sql";

using oddsfile::FileKind;

// The letter a kind is stored by, as text that lasts as long as the
// program, so that it is bound without a copy.
std::string_view LetterText(FileKind kind) {
  static const std::string letters = [] {
    std::string every;
    for (const FileKind each : oddsfile::kEveryFileKind) every += oddsfile::TypeLetter(each);
    return every;
  }();
  return std::string_view(letters).substr(letters.find(oddsfile::TypeLetter(kind)), 1);
}

// The pool a kind of file packs its readings of, if it does.
std::optional<oddsfile::Pool> PackedPoolOf(FileKind kind) {
  for (const oddsfile::PoolInfo& info : oddsfile::EveryPool()) {
    if (info.file == kind && IsPackedPool(info.pool)) return info.pool;
  }
  return std::nullopt;
}

SqliteDb Open(const std::string& path, bool create, std::chrono::milliseconds busyTimeout) {
  if (!create && !SomethingAt(path)) {
    throw HistoryError("no history database at " + path + " (tarvex-odds record makes one)");
  }
  // The odds someone follows are theirs alone: SQLite gives its journal
  // files the mode of the database.
  if (create) MakePrivateFile(path);
  return SqliteDb(path, create, busyTimeout);
}

}  // namespace

HistoryStore::HistoryStore(const std::string& path, bool create,
                           std::chrono::milliseconds busyTimeout)
    : path_(path), db_(Open(path, create, busyTimeout)) {
  try {
    CreateOrCheckSchema(create);
  } catch (const DatabaseBusy& busy) {
    // Said before the caller has a store to name the database by.
    throw HistoryError(path_ + ": " + busy.what());
  }
  isLatest_.emplace(db_.Prepare(kIsLatest));
  latestHashOf_.emplace(db_.Prepare(kLatestHashOf));
  setLatest_.emplace(db_.Prepare(kSetLatest));
  findRace_.emplace(db_.Prepare(kFindRace));
  addRace_.emplace(db_.Prepare(kAddRace));
  updateRace_.emplace(db_.Prepare(kUpdateRace));
  addSnapshot_.emplace(db_.Prepare(kAddSnapshot));
  for (int rows = kMostOddsRowsPerInsert; rows > 0; rows /= 2) {
    addOdds_.emplace_back(rows, db_.Prepare(AddOddsSql(rows)));
  }
  addPacked_.emplace(db_.Prepare(kAddPacked));
  addSales_.emplace(db_.Prepare(kAddSales));
  packedOfRace_.emplace(db_.Prepare(kPackedOfRace));
}

std::int64_t HistoryStore::SingleInteger(std::string_view sql) {
  SqliteStatement query = db_.Prepare(sql);
  query.Step();
  return query.Int(0);
}

std::int64_t HistoryStore::CheckedVersion() {
  const std::int64_t found = SingleInteger("PRAGMA user_version");
  if (found > kSchemaVersion) {
    throw HistoryError(path_ + " is a history database of version " + std::to_string(found) +
                       ", newer than this program's " + std::to_string(kSchemaVersion) +
                       "; it was left as it is");
  }
  if (found == 0 && SingleInteger("SELECT count(*) FROM sqlite_master") != 0) {
    throw HistoryError(path_ + " is not a history database; it was left as it is");
  }
  return found;
}

// In WAL mode a commit need not wait for the disk: a pass lost to a power
// cut goes with the log's tail, the database stays whole, and the next pass
// records the files again. The sync is most of a pass's time otherwise.
void HistoryStore::UseWriteAheadLog() {
  db_.ExecWaiting("PRAGMA journal_mode = WAL");
  db_.ExecWaiting("PRAGMA synchronous = NORMAL");
}

void HistoryStore::CreateOrCheckSchema(bool create) {
  // The version is read before anything is changed, so that a newer
  // database or one of another kind is left exactly as it was; the version
  // and the tables in one reading, as another recorder may be making them.
  std::int64_t found = 0;
  {
    SqliteTransaction reading(db_, SqliteTransaction::Kind::Read);
    found = CheckedVersion();
    reading.Commit();
  }
  if (found == kSchemaVersion) {
    UseWriteAheadLog();
    return;
  }
  if (found == 0 && !create) throw HistoryError(path_ + " holds no history yet");
  UseWriteAheadLog();
  // With the write lock held, looked at again before the schema is made:
  // another recorder starting on the same new database may have made it.
  SqliteTransaction transaction(db_);
  found = CheckedVersion();
  if (found == kSchemaVersion) return;
  if (found == kFirstVersion) {
    // Whoever opens a database of the first version brings it up to this
    // one, in this one transaction: every row, or nothing changed.
    db_.Exec(kFromFirstVersion);
    db_.Exec(kSecondVersionTables);
    db_.Exec(kCopyFirstVersion);
  } else {
    db_.Exec(kSchema);
    db_.Exec(kSecondVersionTables);
  }
  db_.Exec(kSnapshotIndex);
  db_.Exec("PRAGMA user_version = " + std::to_string(kSchemaVersion));
  transaction.Commit();
}

bool HistoryStore::IsLatest(std::string_view baseName, FileKind kind, std::string_view sha256) {
  SqliteStatement& query = *isLatest_;
  query.Bind(1, baseName).BindStatic(2, LetterText(kind)).Bind(3, sha256);
  const bool latest = query.Step();
  query.Reset();
  return latest;
}

std::int64_t HistoryStore::RaceId(std::string_view baseName, const RaceHeader& header) {
  // The race's own fields and texts, not its reading's time or horses.
  const auto sameRace = [&header](const RaceHeader& last) {
    return last.year == header.year && last.month == header.month && last.day == header.day &&
           last.place == header.place && last.meeting == header.meeting &&
           last.dayOfMeeting == header.dayOfMeeting && last.raceNumber == header.raceNumber &&
           last.name == header.name;
  };
  if (lastRace_ && db_.InTransaction() && lastRace_->transaction == db_.LatestTransaction() &&
      lastRace_->baseName == baseName && sameRace(lastRace_->header)) {
    return lastRace_->id;
  }
  const std::int64_t id = FoundOrMadeRace(baseName, header);
  lastRace_ = LastRace{db_.LatestTransaction(), std::string(baseName), header, id};
  return id;
}

std::int64_t HistoryStore::FoundOrMadeRace(std::string_view baseName, const RaceHeader& header) {
  SqliteStatement& find = *findRace_;
  find.Bind(1, baseName)
      .Bind(2, std::int64_t{header.year})
      .Bind(3, std::int64_t{header.month})
      .Bind(4, std::int64_t{header.day});
  std::optional<std::int64_t> id;
  if (find.Step()) id = find.Int(0);
  find.Reset();
  if (id) {
    updateRace_->Bind(1, *id)
        .Bind(2, std::string_view(header.place))
        .Bind(3, std::int64_t{header.meeting})
        .Bind(4, std::int64_t{header.dayOfMeeting})
        .Bind(5, std::int64_t{header.raceNumber})
        .Bind(6, std::string_view(header.name[0]))
        .Bind(7, std::string_view(header.name[1]))
        .Bind(8, std::string_view(header.name[2]))
        .Run();
    return *id;
  }
  addRace_->Bind(1, baseName)
      .Bind(2, std::int64_t{header.year})
      .Bind(3, std::int64_t{header.month})
      .Bind(4, std::int64_t{header.day})
      .Bind(5, std::string_view(header.place))
      .Bind(6, std::int64_t{header.meeting})
      .Bind(7, std::int64_t{header.dayOfMeeting})
      .Bind(8, std::int64_t{header.raceNumber})
      .Bind(9, std::string_view(header.name[0]))
      .Bind(10, std::string_view(header.name[1]))
      .Bind(11, std::string_view(header.name[2]))
      .Run();
  return db_.LastInsertId();
}

bool HistoryStore::AddSnapshot(std::string_view baseName, const FileReading& reading,
                               std::string_view sha256, std::int64_t size,
                               std::string_view recordedAt) {
  // Compared here, inside the writer's transaction, rather than only by the
  // hashes a pass loaded before it: another recorder may have stored this
  // very reading since.
  SqliteStatement& latest = *latestHashOf_;
  latest.Bind(1, baseName).BindStatic(2, LetterText(reading.kind));
  std::optional<Previous> previous;
  if (latest.Step()) {
    previous = Previous{latest.Text(0), latest.Int(1), latest.Int(2), latest.Int(3)};
  }
  latest.Reset();
  if (previous && previous->sha256 == sha256) return false;
  const std::int64_t raceId = RaceId(baseName, reading.header);
  addSnapshot_->Bind(1, raceId)
      .BindStatic(2, LetterText(reading.kind))
      .Bind(3, std::int64_t{reading.header.hour})
      .Bind(4, std::int64_t{reading.header.minute})
      .Bind(5, recordedAt)
      .Bind(6, sha256)
      .Bind(7, size)
      .Bind(8, std::int64_t{reading.header.horseCount})
      .Run();
  const std::int64_t snapshotId = db_.LastInsertId();
  setLatest_->Bind(1, baseName)
      .BindStatic(2, LetterText(reading.kind))
      .Bind(3, snapshotId)
      .Bind(4, sha256)
      .Run();
  const std::string key = LatestHashKey(baseName, reading.kind);
  if (reading.kind == FileKind::M) {
    AddSales(snapshotId, reading.sales);
  } else if (!AddPacked(key, snapshotId, raceId, reading, sha256, previous)) {
    AddRows(snapshotId, reading.rows);
  }
  return true;
}

void HistoryStore::AddRows(std::int64_t snapshotId, const std::vector<OddsRow>& rows) {
  const auto bind = [snapshotId](SqliteStatement& add, int first, std::int64_t seq,
                                 const OddsRow& row) {
    std::optional<std::int64_t> second;
    if (row.second) second = *row.second;
    std::optional<std::int64_t> third;
    if (row.third) third = *row.third;
    add.Bind(first, snapshotId)
        .Bind(first + 1, seq)
        .BindStatic(first + 2, oddsfile::NameOf(row.pool))
        .Bind(first + 3, std::int64_t{row.first})
        .Bind(first + 4, second)
        .Bind(first + 5, third)
        .Bind(first + 6, row.odds)
        .Bind(first + 7, row.oddsMax)
        .BindStatic(first + 8, StatusName(row.status));
  };
  std::size_t done = 0;
  for (auto& [count, add] : addOdds_) {
    const auto size = static_cast<std::size_t>(count);
    for (; rows.size() - done >= size; done += size) {
      for (std::size_t i = 0; i < size; ++i) {
        bind(add, 1 + static_cast<int>(i) * kOddsRowColumns, static_cast<std::int64_t>(done + i),
             rows[done + i]);
      }
      add.Run();
    }
  }
}

void HistoryStore::AddSales(std::int64_t snapshotId, const std::vector<SalesTotal>& sales) {
  std::int64_t seq = 0;
  for (const SalesTotal& total : sales) {
    std::optional<std::string_view> bet;
    if (total.pool) bet = oddsfile::NameOf(*total.pool);
    addSales_->Bind(1, snapshotId)
        .Bind(2, seq++)
        .Bind(3, std::int64_t{total.code})
        .Bind(4, bet)
        .Bind(5, total.yen)
        .Run();
  }
}

bool HistoryStore::AddPacked(const std::string& key, std::int64_t snapshotId, std::int64_t raceId,
                             const FileReading& reading, std::string_view sha256,
                             const std::optional<Previous>& previous) {
  const std::optional<oddsfile::Pool> pool = PackedPoolOf(reading.kind);
  if (!pool) return false;
  const CombinationOrder& order = CombinationOrder::Of(*pool, reading.header.horseCount);
  std::optional<PackedReading> packed =
      reading.packed ? reading.packed : PackRows(order, reading.rows);
  if (!packed) {
    lastPacked_.erase(key);
    return false;
  }
  // A change is stored on the race's reading before this one, when that was
  // packed in the same order.
  const PackedReading* base = nullptr;
  if (previous && previous->raceId == raceId && previous->horseCount == reading.header.horseCount) {
    const auto cached = lastPacked_.find(key);
    if (cached != lastPacked_.end() && cached->second.sha256 == previous->sha256 &&
        cached->second.raceId == raceId) {
      base = &cached->second.reading;
    } else {
      // A damaged reading before costs this one nothing: it is stored whole.
      try {
        base = LoadPacked(key, *pool, raceId, reading.kind, previous->snapshotId);
      } catch (const DamagedReading&) {
        base = nullptr;
      }
    }
  }
  addPacked_->Bind(1, snapshotId).BindBlob(2, EncodeReading(order, *packed, base)).Run();
  lastPacked_[key] = LastPacked{std::string(sha256), raceId, std::move(*packed)};
  return true;
}

const PackedReading* HistoryStore::LoadPacked(const std::string& key, oddsfile::Pool pool,
                                              std::int64_t raceId, FileKind kind,
                                              std::int64_t snapshotId) {
  SqliteStatement& query = *packedOfRace_;
  query.Bind(1, raceId).BindStatic(2, LetterText(kind)).Bind(3, snapshotId);
  ReadingChain chain(pool);
  const PackedReading* last = nullptr;
  while (query.Step()) {
    const std::string blob = query.Blob(1);
    last = chain.Next(static_cast<int>(query.Int(0)),
                      query.IsNull(1) ? std::nullopt : std::optional<std::string_view>(blob));
  }
  query.Reset();
  if (last == nullptr) return nullptr;
  // Kept under no hash: only the reading about to be stored is looked up.
  LastPacked& kept = lastPacked_[key];
  kept = LastPacked{std::string(), raceId, *last};
  return &kept.reading;
}

std::string LatestHashKey(std::string_view baseName, FileKind kind) {
  std::string key(1, oddsfile::TypeLetter(kind));
  key += baseName;
  return key;
}

std::optional<std::string> DefaultHistoryPath() {
  // A relative directory would move with the current one, so the rules for
  // these variables have it ignored.
  const auto absolute = [](const char* name) -> std::optional<std::filesystem::path> {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return std::nullopt;
    std::filesystem::path path(value);
    if (!path.is_absolute()) return std::nullopt;
    return path;
  };
  std::optional<std::filesystem::path> base = absolute("XDG_DATA_HOME");
  if (!base) {
    const std::optional<std::filesystem::path> home = absolute("HOME");
    if (!home) return std::nullopt;
    base = *home / ".local" / "share";
  }
  return (*base / "tarvex" / "history.sqlite").string();
}

std::string UtcTimestampNow() {
  using namespace std::chrono;
  // The calendar of <chrono> rather than gmtime_r, which not every C library
  // has: the same on every platform.
  const auto now = floor<milliseconds>(system_clock::now());
  const auto day = floor<days>(now);
  const year_month_day date{day};
  const hh_mm_ss time{now - day};
  text::FixedText<32> text;
  text.Format("%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<int>(date.year()),
              static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
              static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
              static_cast<int>(time.seconds().count()),
              static_cast<int>(time.subseconds().count()));
  return std::string(text.view());
}

}  // namespace history
