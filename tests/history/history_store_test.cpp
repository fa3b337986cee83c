#include "history/history_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>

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

TEST(HistoryStore, DefaultPathFollowsXdgDataHome) {
  const char* saved = getenv("XDG_DATA_HOME");
  const std::string savedValue = saved != nullptr ? saved : "";
  const std::string home = getenv("HOME") != nullptr ? getenv("HOME") : ".";
  setenv("XDG_DATA_HOME", "/srv/data", 1);
  EXPECT_EQ(DefaultHistoryPath(), "/srv/data/tarvex/history.sqlite");
  setenv("XDG_DATA_HOME", "", 1);
  EXPECT_EQ(DefaultHistoryPath(), home + "/.local/share/tarvex/history.sqlite");
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(DefaultHistoryPath(), home + "/.local/share/tarvex/history.sqlite");
  if (saved != nullptr) setenv("XDG_DATA_HOME", savedValue.c_str(), 1);
}

TEST(HistoryStore, Sha256OfTheStandardsExamples) {
  EXPECT_EQ(Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(Sha256Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
}

}  // namespace
