#include "history/history_store.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "history/private_file.h"
#include "oddsfile/pool_table.h"
#include "text/fixed_text.h"

namespace history {

namespace {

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
CREATE TABLE IF NOT EXISTS snapshot (
  id          INTEGER PRIMARY KEY,
  race_id     INTEGER NOT NULL REFERENCES race (id),
  file        TEXT    NOT NULL CHECK (file = 'Z' OR file = 'U'),
  hour        INTEGER NOT NULL,
  minute      INTEGER NOT NULL,
  recorded_at TEXT    NOT NULL,
  sha256      TEXT    NOT NULL,
  size        INTEGER NOT NULL,
  horse_count INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS snapshot_of_race ON snapshot (race_id, file, id);
CREATE TABLE IF NOT EXISTS latest_snapshot (
  base_name   TEXT    NOT NULL,
  file        TEXT    NOT NULL,
  snapshot_id INTEGER NOT NULL REFERENCES snapshot (id),
  sha256      TEXT    NOT NULL,
  PRIMARY KEY (base_name, file)
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS odds (
  snapshot_id INTEGER NOT NULL REFERENCES snapshot (id),
  seq         INTEGER NOT NULL,
  bet         TEXT    NOT NULL CHECK (bet = 'win' OR bet = 'place' OR bet = 'bracket_quinella' OR
                              bet = 'quinella'),
  first       INTEGER NOT NULL,
  second      INTEGER,
  odds        REAL    NOT NULL,
  odds_max    REAL,
  PRIMARY KEY (snapshot_id, seq)
) WITHOUT ROWID;
)sql";

constexpr std::string_view kLatestHashes = "SELECT base_name, file, sha256 FROM latest_snapshot";
constexpr std::string_view kLatestHashOf =
    "SELECT sha256 FROM latest_snapshot WHERE base_name = ?1 AND file = ?2";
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
    "INSERT INTO odds (snapshot_id, seq, bet, first, second, odds, odds_max) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)";

using oddsfile::FileKind;

// The letter a kind is stored by, as text.
std::string LetterText(FileKind kind) {
  return std::string(1, oddsfile::TypeLetter(kind));
}

// The kind a stored letter names; the store holds each kind's letter alone,
// and its schema no other letter.
FileKind KindOfStoredLetter(std::string_view letter) {
  for (const FileKind kind : oddsfile::kEveryFileKind) {
    if (letter == LetterText(kind)) return kind;
  }
  return oddsfile::kEveryFileKind.back();
}

bool Exists(const std::string& path) {
  std::error_code error;
  return std::filesystem::exists(path, error);
}

SqliteDb Open(const std::string& path, bool create, std::chrono::milliseconds busyTimeout) {
  if (!create && !Exists(path)) {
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
  latestHashOf_.emplace(db_.Prepare(kLatestHashOf));
  setLatest_.emplace(db_.Prepare(kSetLatest));
  findRace_.emplace(db_.Prepare(kFindRace));
  addRace_.emplace(db_.Prepare(kAddRace));
  updateRace_.emplace(db_.Prepare(kUpdateRace));
  addSnapshot_.emplace(db_.Prepare(kAddSnapshot));
  addOdds_.emplace(db_.Prepare(kAddOdds));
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
  if (found < kSchemaVersion && SingleInteger("SELECT count(*) FROM sqlite_master") != 0) {
    throw HistoryError(path_ + " is not a history database; it was left as it is");
  }
  return found;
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
    db_.ExecWaiting("PRAGMA journal_mode = WAL");
    return;
  }
  if (!create) throw HistoryError(path_ + " holds no history yet");
  db_.ExecWaiting("PRAGMA journal_mode = WAL");
  // With the write lock held, looked at again before the schema is made:
  // another recorder starting on the same new database may have made it.
  SqliteTransaction transaction(db_);
  if (CheckedVersion() == kSchemaVersion) return;
  db_.Exec(kSchema);
  db_.Exec("PRAGMA user_version = " + std::to_string(kSchemaVersion));
  transaction.Commit();
}

LatestHashes HistoryStore::LoadLatestHashes() {
  LatestHashes hashes;
  SqliteStatement query = db_.Prepare(kLatestHashes);
  while (query.Step()) {
    hashes.emplace(LatestHashKey(query.Text(0), KindOfStoredLetter(query.Text(1))), query.Text(2));
  }
  return hashes;
}

std::int64_t HistoryStore::RaceId(std::string_view baseName, const RaceHeader& header) {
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
  latest.Bind(1, baseName).Bind(2, LetterText(reading.kind));
  const bool stored = latest.Step() && latest.Text(0) == sha256;
  latest.Reset();
  if (stored) return false;
  const std::int64_t raceId = RaceId(baseName, reading.header);
  addSnapshot_->Bind(1, raceId)
      .Bind(2, LetterText(reading.kind))
      .Bind(3, std::int64_t{reading.header.hour})
      .Bind(4, std::int64_t{reading.header.minute})
      .Bind(5, recordedAt)
      .Bind(6, sha256)
      .Bind(7, size)
      .Bind(8, std::int64_t{reading.header.horseCount})
      .Run();
  const std::int64_t snapshotId = db_.LastInsertId();
  setLatest_->Bind(1, baseName)
      .Bind(2, LetterText(reading.kind))
      .Bind(3, snapshotId)
      .Bind(4, sha256)
      .Run();
  SqliteStatement& add = *addOdds_;
  std::int64_t seq = 0;
  for (const OddsRow& row : reading.rows) {
    std::optional<std::int64_t> second;
    if (row.second) second = *row.second;
    add.Bind(1, snapshotId)
        .Bind(2, seq++)
        .Bind(3, oddsfile::NameOf(row.pool))
        .Bind(4, std::int64_t{row.first})
        .Bind(5, second)
        .Bind(6, row.odds)
        .Bind(7, row.oddsMax)
        .Run();
  }
  return true;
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
  constexpr std::int64_t kMillisPerSecond = 1000;
  const auto now = system_clock::now();
  const std::time_t seconds = system_clock::to_time_t(now);
  const auto millis =
      duration_cast<milliseconds>(now.time_since_epoch()).count() % kMillisPerSecond;
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  constexpr int kYearBase = 1900;
  text::FixedText<32> text;
  text.Format("%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + kYearBase, utc.tm_mon + 1,
              utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(millis));
  return std::string(text.view());
}

}  // namespace history
