#include "history/history_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>

#include "history/sha256.h"
#include "tests/history/history_test_support.h"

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
    EXPECT_NE(message.find("version 7, newer than this program's 1"), std::string::npos) << message;
    EXPECT_NE(message.find(path), std::string::npos) << message;
  }
  EXPECT_EQ(dir.Read("future.sqlite"), before);
  EXPECT_FALSE(std::filesystem::exists(path + "-wal"));
}

TEST(HistoryStore, RefusesADatabaseOfAnotherKind) {
  TempDir dir;
  const std::string path = dir.str() + "/other.sqlite";
  MakeDatabase(path, "CREATE TABLE notes (text);");
  EXPECT_NE(Refusal(path, true).find("is not a history database"), std::string::npos);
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

TEST(HistoryStore, Sha256OfTheStandardsExamples) {
  EXPECT_EQ(Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(Sha256Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
}

}  // namespace
