#include "history/history_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <array>
#include <cctype>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <latch>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "history/record_pass.h"
#include "history/sha256.h"
#include "oddsfile/pool_table.h"
#include "tests/history/history_test_support.h"

namespace history {

namespace {

// A database made by hand: these statements, nothing else.
void MakeDatabase(const std::string& path, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
}

mode_t ModeOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

std::string Refusal(const std::string& path, bool create) {
  try {
    HistoryStore store(path, create);
  } catch (const HistoryError& error) {
    return error.what();
  }
  return "";
}

TEST(HistoryStore, RefusesADatabaseOfANewerVersionAndLeavesItAlone) {
  TempDir dir;
  const std::string path = dir.str() + "/future.sqlite";
  MakeDatabase(path, "CREATE TABLE race (x); PRAGMA user_version = 7;");
  const std::string before = dir.Read("future.sqlite");
  for (const bool create : {true, false}) {
    const std::string message = Refusal(path, create);
    EXPECT_NE(message.find("version 7, newer than this program's 2"), std::string::npos) << message;
    EXPECT_NE(message.find(path), std::string::npos) << message;
  }
  EXPECT_EQ(dir.Read("future.sqlite"), before);
  EXPECT_FALSE(std::filesystem::exists(path + "-wal"));
}

TEST(HistoryStore, RefusesADatabaseOfAnotherKind) {
  TempDir dir;
  const std::string path = dir.str() + "/other.sqlite";
  MakeDatabase(path, "CREATE TABLE notes (text);");
  const std::string before = dir.Read("other.sqlite");
  EXPECT_NE(Refusal(path, true).find("is not a history database"), std::string::npos);
  // Left as it was: not even turned to write-ahead logging.
  EXPECT_EQ(dir.Read("other.sqlite"), before);
  EXPECT_FALSE(std::filesystem::exists(path + "-wal"));
}

TEST(HistoryStore, AMissingDatabaseIsMadeOnlyWhenAskedTo) {
  TempDir dir;
  const std::string path = dir.str() + "/a/b/history.sqlite";
  EXPECT_NE(Refusal(path, false).find("no history database at " + path), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "a"));
  {
    HistoryStore store(path, true);
    EXPECT_EQ(history_test::QueryInteger(store, "PRAGMA user_version"),
              HistoryStore::kSchemaVersion);
    SqliteStatement mode = store.db().Prepare("PRAGMA journal_mode");
    ASSERT_TRUE(mode.Step());
    EXPECT_EQ(mode.Text(0), "wal");
  }
  HistoryStore reopened(path, false);
  EXPECT_EQ(history_test::QueryInteger(reopened, "SELECT count(*) FROM snapshot"), 0);
}

// Sets an environment variable (none: unsets it) for one scope.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    const char* saved = getenv(name);
    if (saved != nullptr) saved_ = saved;
    Set(value);
  }
  ~ScopedVariable() { Set(saved_ ? saved_->c_str() : nullptr); }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

  void Set(const char* value) const {
    if (value != nullptr) {
      setenv(name_, value, 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> saved_;
};

// The schema's text stays as stored databases have it, so it spells the
// pools out: it must name the pool table's, no more and no fewer.
TEST(HistoryStore, TheOddsTableTakesExactlyThePoolsOfTheTable) {
  TempDir dir;
  HistoryStore store(dir.str() + "/history.sqlite", true);
  SqliteStatement schema =
      store.db().Prepare("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = 'odds'");
  ASSERT_TRUE(schema.Step());
  const std::string sql = schema.Text(0);
  // Every "bet = 'NAME'" of the text, blanks around the sign as they come.
  std::set<std::string> checked;
  const auto skipBlanks = [&sql](std::size_t at) {
    while (at < sql.size() && std::isspace(static_cast<unsigned char>(sql[at]))) ++at;
    return at;
  };
  for (std::size_t at = sql.find("bet"); at != std::string::npos; at = sql.find("bet", at + 1)) {
    std::size_t i = skipBlanks(at + 3);
    if (i >= sql.size() || sql[i] != '=') continue;
    i = skipBlanks(i + 1);
    if (i >= sql.size() || sql[i] != '\'') continue;
    const std::size_t end = sql.find('\'', i + 1);
    if (end == std::string::npos) break;
    checked.insert(sql.substr(i + 1, end - i - 1));
  }
  std::set<std::string> pools;
  for (const oddsfile::PoolInfo& info : oddsfile::EveryPool()) pools.emplace(info.name);
  EXPECT_EQ(checked, pools) << sql;
}

// The first version's schema, as its program made it, and a day of it.
constexpr const char* kFirstVersionDatabase = R"sql(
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
)sql"
                                              R"sql(
INSERT INTO race VALUES (1, 'O0511.QXT', 2024, 11, 24, '東京', 5, 8, 11, 'ジャパンカップ', '', '');
INSERT INTO snapshot VALUES (1, 1, 'Z', 15, 30, '2024-11-24T06:30:00.000Z', 'aa', 500, 2);
INSERT INTO snapshot VALUES (2, 1, 'U', 15, 30, '2024-11-24T06:30:00.000Z', 'bb', 160, 2);
INSERT INTO snapshot VALUES (3, 1, 'Z', 15, 35, '2024-11-24T06:35:00.000Z', 'cc', 500, 2);
INSERT INTO odds VALUES (1, 0, 'win', 1, NULL, 2.5, NULL), (1, 1, 'place', 1, NULL, 1.1, 2.1),
                        (1, 2, 'win', 2, NULL, 0.0, NULL), (1, 3, 'bracket_quinella', 1, 2, 4.4, NULL),
                        (2, 0, 'quinella', 1, 2, 5.5, NULL), (3, 0, 'win', 1, NULL, 2.1, NULL);
INSERT INTO latest_snapshot VALUES ('O0511.QXT', 'Z', 3, 'cc'), ('O0511.QXT', 'U', 2, 'bb');
PRAGMA user_version = 1;
)sql";

// Every row a query gives, each as its columns' texts.
std::vector<std::string> Rows(const std::string& path, const char* sql) {
  std::vector<std::string> rows;
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  const auto take = [](void* out, int columns, char** values, char**) {
    std::string row;
    for (int i = 0; i < columns; ++i) row += std::string(values[i] ? values[i] : "NULL") + "|";
    static_cast<std::vector<std::string>*>(out)->push_back(row);
    return 0;
  };
  EXPECT_EQ(sqlite3_exec(db, sql, take, &rows, nullptr), SQLITE_OK) << sql;
  sqlite3_close(db);
  return rows;
}

// Opening a database of the first version, even to read it, brings it up to
// this one: every row kept, the new pools taken from then on.
TEST(HistoryStore, AFirstVersionDatabaseIsBroughtUpToThisOneWithEveryRow) {
  TempDir dir;
  const std::string path = dir.str() + "/first.sqlite";
  MakeDatabase(path, kFirstVersionDatabase);
  const char* const kept[] = {
      "SELECT * FROM race",
      "SELECT * FROM snapshot ORDER BY id",
      "SELECT snapshot_id, seq, bet, first, second, odds, odds_max FROM odds ORDER BY 1, 2",
      "SELECT * FROM latest_snapshot ORDER BY 1, 2",
  };
  std::vector<std::vector<std::string>> before;
  for (const char* sql : kept) before.push_back(Rows(path, sql));
  {
    HistoryStore store(path, false);
    EXPECT_EQ(history_test::QueryInteger(store, "PRAGMA user_version"),
              HistoryStore::kSchemaVersion);
  }
  for (std::size_t i = 0; i < std::size(kept); ++i) EXPECT_EQ(Rows(path, kept[i]), before[i]);
  EXPECT_EQ(Rows(path, "SELECT count(*) FROM odds WHERE third IS NULL AND status IS NULL"),
            std::vector<std::string>{"6|"});
  EXPECT_EQ(Rows(path, "SELECT name FROM sqlite_master WHERE name LIKE 'first_version%'"),
            std::vector<std::string>{});
  EXPECT_EQ(Rows(path, "PRAGMA foreign_key_check"), std::vector<std::string>{});
  EXPECT_EQ(Rows(path, "SELECT name FROM sqlite_master WHERE type = 'index'"),
            (std::vector<std::string>{"sqlite_autoindex_race_1|", "snapshot_of_race|"}));

  // A trifecta reading of the race goes in beside the old readings, which
  // read as before.
  history_test::Workspace w;
  w.Write(std::string("S") + history_test::kBaseName,
          history_test::CombinationBytes(oddsfile::Pool::Trifecta, {}));
  HistoryStore store(path, true);
  const PassResult result = RecordPass(
      store, {w.dataDir()}, {.settleWait = std::chrono::milliseconds(0), .betweenLooks = nullptr});
  EXPECT_EQ(result.recorded, 1) << (result.problems.empty() ? "" : result.problems.front());
  EXPECT_EQ(history_test::QueryInteger(store, "SELECT count(*) FROM packed_odds"), 1);
  EXPECT_EQ(history_test::QueryInteger(store, "SELECT count(*) FROM snapshot"), 4);
}

// The base directory rules: a variable that is unset, empty or relative is
// as good as none.
TEST(HistoryStore, DefaultPathFollowsXdgDataHome) {
  struct Case {
    const char* dataHome;
    const char* home;
    std::optional<std::string> path;
  };
  const Case cases[] = {
      {"/srv/data", "/home/u", "/srv/data/tarvex/history.sqlite"},
      {"/srv/data", nullptr, "/srv/data/tarvex/history.sqlite"},
      {"", "/home/u", "/home/u/.local/share/tarvex/history.sqlite"},
      {nullptr, "/home/u", "/home/u/.local/share/tarvex/history.sqlite"},
      {"data", "/home/u", "/home/u/.local/share/tarvex/history.sqlite"},
      {"./data", "/home/u", "/home/u/.local/share/tarvex/history.sqlite"},
      {nullptr, nullptr, std::nullopt},
      {"", "", std::nullopt},
      {"data", "home", std::nullopt},
  };
  ScopedVariable dataHome("XDG_DATA_HOME", nullptr);
  ScopedVariable home("HOME", nullptr);
  for (const Case& c : cases) {
    dataHome.Set(c.dataHome);
    home.Set(c.home);
    EXPECT_EQ(DefaultHistoryPath(), c.path)
        << (c.dataHome ? c.dataHome : "(unset)") << " " << (c.home ? c.home : "(unset)");
  }
}

// The stamp of a snapshot is the calendar's UTC, to the millisecond: it lies
// between the C library's own reading of the clock just before and after.
TEST(HistoryStore, TheTimestampIsNowInUtc) {
  const auto Stamp = [](std::chrono::system_clock::time_point at) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(at);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    std::array<char, 32> text{};
    std::strftime(text.data(), text.size(), "%Y-%m-%dT%H:%M:%S", &utc);
    return std::string(text.data());
  };
  const auto before = std::chrono::system_clock::now();
  const std::string stamp = UtcTimestampNow();
  const auto after = std::chrono::system_clock::now();
  ASSERT_EQ(stamp.size(), std::string("2024-11-24T15:37:00.000Z").size()) << stamp;
  EXPECT_EQ(stamp.back(), 'Z');
  EXPECT_EQ(stamp[19], '.');
  EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(stamp[20])) &&
              std::isdigit(static_cast<unsigned char>(stamp[21])) &&
              std::isdigit(static_cast<unsigned char>(stamp[22])))
      << stamp;
  // To the second it is the reading before or after (a second may turn
  // between them); the milliseconds come after it.
  const std::string seconds = stamp.substr(0, 19);
  EXPECT_TRUE(seconds == Stamp(before) || seconds == Stamp(after)) << stamp;
  EXPECT_LE(stamp, Stamp(after) + ".999Z");
  EXPECT_GE(stamp, Stamp(before) + ".000Z");
}

// Odds someone follows are their own business: a new database and the
// directories made for it are the owner's alone, whatever the umask lets
// through, and so are SQLite's files beside it; what existed keeps its mode.
TEST(HistoryStore, ANewDatabaseIsPrivate) {
  TempDir dir;
  std::filesystem::create_directory(dir.path() / "kept");
  ASSERT_EQ(chmod((dir.path() / "kept").c_str(), 0755), 0);
  const std::string path = dir.str() + "/kept/made/deeper/history.sqlite";
  const mode_t mask = umask(0);
  {
    HistoryStore store(path, true);
    SqliteTransaction write(store.db());
    store.db().Exec("INSERT INTO race VALUES (1, 'O1.QXT', 2024, 5, 26, 'x', 1, 1, 1, '', '', '')");
    write.Commit();
    EXPECT_EQ(ModeOf(path + "-wal"), 0600u);
  }
  umask(mask);
  EXPECT_EQ(ModeOf(path), 0600u);
  EXPECT_EQ(ModeOf(dir.str() + "/kept/made/deeper"), 0700u);
  EXPECT_EQ(ModeOf(dir.str() + "/kept/made"), 0700u);
  EXPECT_EQ(ModeOf(dir.str() + "/kept"), 0755u);

  // A database that exists is opened as it is.
  const std::string shared = dir.str() + "/shared.sqlite";
  MakeDatabase(shared, "");
  ASSERT_EQ(chmod(shared.c_str(), 0644), 0);
  HistoryStore store(shared, true);
  EXPECT_EQ(ModeOf(shared), 0644u);
}

// Two recorders on one database -------------------------------------------

using history_test::Reading;
using history_test::Workspace;

constexpr std::chrono::milliseconds kNoSettle{0};

void WriteRace(const Workspace& w, const Reading& reading) {
  w.Write("ZO0511.QXT", history_test::ZBytes(reading));
  w.Write("UO0511.QXT", history_test::UBytes(reading));
}

// A raw connection of another program to the same file.
struct OtherConnection {
  explicit OtherConnection(const std::string& path) {
    EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  }
  ~OtherConnection() { sqlite3_close(db); }
  OtherConnection(const OtherConnection&) = delete;
  OtherConnection& operator=(const OtherConnection&) = delete;
  void Exec(const char* sql) { EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), 0); }
  sqlite3* db = nullptr;
};

// A reading's rows are stored many to a statement: whatever their count, on
// either side of a statement's size, every row comes back as it went in, in
// its order, each field in its column (none where the row has none).
TEST(HistoryStore, EveryRowOfAReadingIsStoredInItsOrder) {
  using oddsfile::OddsStatus;
  using oddsfile::Pool;
  const OddsRow kinds[] = {
      {Pool::Win, 3, std::nullopt, 4.5, std::nullopt, std::nullopt, OddsStatus::Given},
      {Pool::Place, 3, std::nullopt, 1.2, 1.9, std::nullopt, OddsStatus::ScratchedBefore},
      {Pool::Quinella, 2, 7, 31.4, std::nullopt, std::nullopt, OddsStatus::NoVotes},
      {Pool::Trio, 1, 2, 99999.9, std::nullopt, 5, OddsStatus::AtLeast},
  };
  for (const int count : {1, 2, 63, 64, 65, 72, 127, 153, 200}) {
    TempDir dir;
    HistoryStore store(dir.str() + "/history.sqlite", true);
    FileReading reading;
    reading.kind = oddsfile::FileKind::U;
    reading.header.horseCount = 18;
    for (int i = 0; i < count; ++i) {
      OddsRow row = kinds[i % std::size(kinds)];
      row.first += i;
      row.odds += i;
      reading.rows.push_back(row);
    }
    SqliteTransaction transaction(store.db());
    ASSERT_TRUE(store.AddSnapshot(history_test::kBaseName, reading, "hash", 1, "now"));
    transaction.Commit();
    SqliteStatement rows = store.db().Prepare(
        "SELECT seq, bet, first, second, third, odds, odds_max, status FROM odds ORDER BY seq");
    std::vector<OddsRow> stored;
    while (rows.Step()) {
      EXPECT_EQ(rows.Int(0), static_cast<std::int64_t>(stored.size())) << count;
      OddsRow row;
      row.pool = *oddsfile::PoolFromName(rows.Text(1));
      row.first = static_cast<int>(rows.Int(2));
      if (!rows.IsNull(3)) row.second = static_cast<int>(rows.Int(3));
      if (!rows.IsNull(4)) row.third = static_cast<int>(rows.Int(4));
      row.odds = rows.Real(5);
      if (!rows.IsNull(6)) row.oddsMax = rows.Real(6);
      if (!rows.IsNull(7)) row.status = StatusOfName(rows.Text(7));
      stored.push_back(row);
    }
    EXPECT_EQ(stored, reading.rows) << count << " rows";
  }
}

// The latest file's texts of a race win, within one pass and across
// passes, whoever wrote them last: a store that wrote these texts before is
// not taken to have written them when another recorder has written others
// since.
TEST(HistoryStore, TheLatestFilesTextsOfARaceWin) {
  TempDir dir;
  const std::string path = dir.str() + "/history.sqlite";
  HistoryStore mine(path, true);
  HistoryStore other(path, true);
  const auto reading = [](oddsfile::FileKind kind, int minute, const char* name) {
    FileReading r;
    r.kind = kind;
    r.header.year = 2024;
    r.header.month = 11;
    r.header.day = 24;
    r.header.minute = minute;
    r.header.name[0] = name;
    r.header.horseCount = 2;
    r.rows.push_back({oddsfile::Pool::Win, 1, std::nullopt, 2.5, std::nullopt, std::nullopt, {}});
    return r;
  };
  const auto pass = [](HistoryStore& store, const std::vector<FileReading>& files) {
    SqliteTransaction transaction(store.db());
    for (const FileReading& file : files) {
      const std::string hash = std::to_string(file.header.minute) + file.header.name[0];
      ASSERT_TRUE(store.AddSnapshot(history_test::kBaseName, file, hash, 1, "now"));
    }
    transaction.Commit();
  };
  const auto name = [&mine] {
    SqliteStatement query = mine.db().Prepare("SELECT name1, count(*) FROM race");
    EXPECT_TRUE(query.Step());
    EXPECT_EQ(query.Int(1), 1);
    return query.Text(0);
  };
  using oddsfile::FileKind;
  pass(mine, {reading(FileKind::Z, 1, "A"), reading(FileKind::U, 1, "B")});
  EXPECT_EQ(name(), "B");
  pass(mine, {reading(FileKind::Z, 2, "B"), reading(FileKind::U, 2, "A")});
  EXPECT_EQ(name(), "A");
  pass(other, {reading(FileKind::Z, 3, "C")});
  EXPECT_EQ(name(), "C");
  pass(mine, {reading(FileKind::U, 4, "A")});
  EXPECT_EQ(name(), "A");
}

// The other recorder stores the reading after this pass looked at the files
// and before it writes: the pass finds it stored and stores it not again, for
// a new race and for a new reading of a known one.
TEST(TwoRecorders, AReadingStoredMeanwhileIsStoredOnce) {
  Workspace w;
  HistoryStore mine(w.dbPath(), true);
  HistoryStore other(w.dbPath(), true);
  const Reading readings[] = {{}, {.minute = 5, .winShift = 0.3}};
  int round = 0;
  for (const Reading& reading : readings) {
    ++round;
    WriteRace(w, reading);
    PassResult others;
    const PassResult result = RecordPass(
        mine, {w.dataDir()}, {.settleWait = kNoSettle, .betweenLooks = [&] {
                                others = RecordPass(other, {w.dataDir()}, {kNoSettle, nullptr});
                              }});
    EXPECT_EQ(others.recorded, 2) << "round " << round;
    EXPECT_EQ(result.recorded, 0) << "round " << round;
    EXPECT_EQ(result.unchanged, 2) << "round " << round;
    EXPECT_EQ(history_test::QueryInteger(mine, "SELECT count(*) FROM snapshot"), 2 * round);
    EXPECT_EQ(history_test::QueryInteger(mine, "SELECT count(*) FROM race"), 1);
  }
}

// Recorders started at once on a database that does not exist yet all open
// it: one makes the schema, the others find it made.
TEST(TwoRecorders, StartedAtOnceOnANewDatabase) {
  constexpr int kRecorders = 8;
  constexpr int kRounds = 10;
  TempDir dir;
  for (int round = 0; round < kRounds; ++round) {
    const std::string path = dir.str() + "/new" + std::to_string(round) + ".sqlite";
    std::latch start(kRecorders);
    std::vector<std::string> failures(kRecorders);
    {
      std::vector<std::jthread> recorders;
      for (int r = 0; r < kRecorders; ++r) {
        recorders.emplace_back([&, r] {
          start.arrive_and_wait();
          try {
            HistoryStore store(path, true);
          } catch (const HistoryError& error) {
            failures[static_cast<std::size_t>(r)] = error.what();
          }
        });
      }
    }
    for (const std::string& failure : failures) EXPECT_EQ(failure, "") << "round " << round;
    HistoryStore store(path, false);
    EXPECT_EQ(history_test::QueryInteger(store, "PRAGMA user_version"),
              HistoryStore::kSchemaVersion);
  }
}

// Another program's lock: waited for while it is held briefly; held past the
// wait, it ends the pass (nothing stored) or the opening with a message that
// says so, and the opening's names the database.
TEST(TwoRecorders, ALockHeldTooLongIsSaidPlainly) {
  constexpr std::chrono::milliseconds kShortWait{100};
  constexpr std::chrono::milliseconds kBrief{50};
  const std::string kSaid = "another program kept the database locked for over 100 ms";
  {
    Workspace w;
    WriteRace(w, {});
    HistoryStore store(w.dbPath(), true, std::chrono::seconds(5));
    OtherConnection holder(w.dbPath());
    holder.Exec("BEGIN IMMEDIATE");
    std::jthread release([&] {
      std::this_thread::sleep_for(kBrief);
      holder.Exec("COMMIT");
    });
    EXPECT_EQ(RecordPass(store, {w.dataDir()}, {kNoSettle, nullptr}).recorded, 2);
  }
  {
    Workspace w;
    WriteRace(w, {});
    HistoryStore store(w.dbPath(), true, kShortWait);
    OtherConnection holder(w.dbPath());
    holder.Exec("BEGIN IMMEDIATE");
    try {
      RecordPass(store, {w.dataDir()}, {kNoSettle, nullptr});
      ADD_FAILURE() << "a pass went on without the lock";
    } catch (const DatabaseBusy& busy) {
      EXPECT_NE(std::string(busy.what()).find(kSaid), std::string::npos) << busy.what();
    }
    holder.Exec("ROLLBACK");
    EXPECT_EQ(history_test::QueryInteger(store, "SELECT count(*) FROM snapshot"), 0);
  }
  {
    // A new database, held by a program making it.
    TempDir dir;
    const std::string path = dir.str() + "/held.sqlite";
    OtherConnection holder(path);
    holder.Exec("BEGIN EXCLUSIVE; CREATE TABLE being_made (x);");
    try {
      HistoryStore store(path, true, kShortWait);
      ADD_FAILURE() << "opened a database another program holds";
    } catch (const HistoryError& error) {
      const std::string message = error.what();
      EXPECT_EQ(message.rfind(path + ": " + kSaid, 0), 0u) << message;
    }
    holder.Exec("ROLLBACK");
  }
}

TEST(HistoryStore, Sha256OfTheStandardsExamples) {
  EXPECT_EQ(Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(Sha256Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
}

}  // namespace

}  // namespace history
