#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace history {

class SqliteDb;

// Anything the history database refused or could not do; the message says
// what and names the database.
class HistoryError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A packed reading that cannot be read back: its bytes are not what they
// were stored as.
class DamagedReading : public HistoryError {
 public:
  using HistoryError::HistoryError;
};

// Another connection kept the database locked for longer than the wait for
// it; the message says so in plain words, without the database's name.
class DatabaseBusy : public HistoryError {
 public:
  using HistoryError::HistoryError;
};

// One prepared statement. Binds count from 1; Step gives true while a row is
// there to read.
class SqliteStatement {
 public:
  SqliteStatement(const SqliteDb& db, std::string_view sql);

  SqliteStatement& Bind(int index, std::int64_t value);
  SqliteStatement& Bind(int index, double value);
  SqliteStatement& Bind(int index, std::string_view text);
  // Text that outlives the statement (a literal): bound without a copy.
  SqliteStatement& BindStatic(int index, std::string_view text);
  SqliteStatement& BindStatic(int index, const std::optional<std::string_view>& text) {
    return text ? BindStatic(index, *text) : BindNull(index);
  }
  SqliteStatement& BindNull(int index);
  // Bytes as they are, not text.
  SqliteStatement& BindBlob(int index, std::string_view bytes);
  template <typename T>
  SqliteStatement& Bind(int index, const std::optional<T>& value) {
    return value ? Bind(index, *value) : BindNull(index);
  }

  bool Step();
  // Steps a statement that gives no rows.
  void Run();
  void Reset();

  bool IsNull(int column) const;
  std::int64_t Int(int column) const;
  double Real(int column) const;
  std::string Text(int column) const;
  std::string Blob(int column) const;

 private:
  struct Finalizer {
    void operator()(sqlite3_stmt* statement) const;
  };
  const SqliteDb* db_;
  std::unique_ptr<sqlite3_stmt, Finalizer> statement_;
};

// An open SQLite database, closed when the object goes.
class SqliteDb {
 public:
  // A writer holds the lock for one recording pass; another writer (or a
  // reader, while a database is not yet in WAL mode) waits this long for it
  // before giving up with DatabaseBusy.
  static constexpr std::chrono::milliseconds kBusyTimeout{30000};

  // Opens (creating when `create`) the file; HistoryError when it cannot.
  SqliteDb(const std::string& path, bool create,
           std::chrono::milliseconds busyTimeout = kBusyTimeout);
  // Its statements point at it: it stays where it was made.
  SqliteDb(SqliteDb&&) = delete;
  SqliteDb& operator=(SqliteDb&&) = delete;

  sqlite3* handle() const { return db_.get(); }
  // Runs statements that give no rows.
  void Exec(std::string_view sql);
  // The same for a statement that SQLite does not wait for a lock on itself
  // (a change of journal mode): tried again until the busy timeout.
  void ExecWaiting(std::string_view sql);
  SqliteStatement Prepare(std::string_view sql) { return SqliteStatement(*this, sql); }
  std::int64_t LastInsertId() const;
  // Which of this connection's transactions (SqliteTransaction) is the
  // latest begun, and whether one is open: what a transaction alone wrote
  // holds until it ends.
  std::uint64_t LatestTransaction() const { return transactions_; }
  bool InTransaction() const;
  // Throws what SQLite's last error on this connection was, as `what` failed.
  [[noreturn]] void Fail(std::string_view what) const;

 private:
  struct Closer {
    void operator()(sqlite3* db) const;
  };
  friend class SqliteTransaction;
  std::unique_ptr<sqlite3, Closer> db_;
  std::chrono::milliseconds busyTimeout_;
  std::uint64_t transactions_ = 0;
};

// A transaction that rolls back unless committed. A write transaction takes
// the write lock as it begins (BEGIN IMMEDIATE), so that what it reads stays
// true until it commits: two writers never both act on one reading. A read
// transaction sees one state of the database through all its statements.
class SqliteTransaction {
 public:
  enum class Kind { Write, Read };
  explicit SqliteTransaction(SqliteDb& db, Kind kind = Kind::Write);
  ~SqliteTransaction();
  SqliteTransaction(const SqliteTransaction&) = delete;
  SqliteTransaction& operator=(const SqliteTransaction&) = delete;
  void Commit();

 private:
  SqliteDb& db_;
  bool open_ = true;
};

}  // namespace history
