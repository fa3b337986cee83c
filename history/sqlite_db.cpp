/*
 * Wraps SQLite's C interface so that connections, statements and transactions clean up after
 * themselves and failures come out as exceptions. A statement is prepared on a connection, bound,
 * stepped, read by column and reset before its next use; it keeps a pointer to that connection,
 * which must outlive it. SqliteDb::Fail turns the connection's last error into an exception,
 * telling a lock timeout from other failures.
 */
#include "history/sqlite_db.h"

#include <sqlite3.h>

#include <limits>
#include <thread>

#include "history/private_file.h"

namespace history {

namespace {

// The primary result code of an extended one (SQLITE_BUSY of SQLITE_BUSY_*).
constexpr int kPrimaryResultMask = 0xff;
constexpr int kMillisPerSecond = 1000;

// The handle is null when sqlite3_open_v2 could not allocate a connection, so there is none to ask
// for a message.
[[noreturn]] void ThrowLastError(sqlite3* db, std::string_view what) {
  throw HistoryError(std::string(what) + ": " +
                     (db != nullptr ? sqlite3_errmsg(db) : "out of memory"));
}

// SQLite takes these lengths as int. A larger size could turn negative in the cast, which for text
// means reading up to the first NUL.
int TextLength(std::string_view text) {
  if (text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    throw HistoryError("text too long for the database");
  }
  return static_cast<int>(text.size());
}

}  // namespace

void SqliteStatement::Finalizer::operator()(sqlite3_stmt* statement) const {
  sqlite3_finalize(statement);
}

SqliteStatement::SqliteStatement(const SqliteDb& db, std::string_view sql) : db_(&db) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db.handle(), sql.data(), TextLength(sql), &raw, nullptr) != SQLITE_OK) {
    db.Fail("cannot prepare a statement");
  }
  statement_.reset(raw);
}

SqliteStatement& SqliteStatement::Bind(int index, std::int64_t value) {
  if (sqlite3_bind_int64(statement_.get(), index, value) != SQLITE_OK) db_->Fail("cannot bind");
  return *this;
}

SqliteStatement& SqliteStatement::Bind(int index, double value) {
  if (sqlite3_bind_double(statement_.get(), index, value) != SQLITE_OK) db_->Fail("cannot bind");
  return *this;
}

SqliteStatement& SqliteStatement::Bind(int index, std::string_view text) {
  // SQLITE_TRANSIENT has SQLite copy the text before returning, so the caller's buffer may go at
  // once.
  if (sqlite3_bind_text(statement_.get(), index, text.data(), TextLength(text), SQLITE_TRANSIENT) !=
      SQLITE_OK) {
    db_->Fail("cannot bind");
  }
  return *this;
}

SqliteStatement& SqliteStatement::BindStatic(int index, std::string_view text) {
  // SQLite keeps this pointer, so the text must stay unchanged until it is bound over, cleared by
  // Reset or the statement is finalized.
  if (sqlite3_bind_text(statement_.get(), index, text.data(), TextLength(text), SQLITE_STATIC) !=
      SQLITE_OK) {
    db_->Fail("cannot bind");
  }
  return *this;
}

SqliteStatement& SqliteStatement::BindNull(int index) {
  if (sqlite3_bind_null(statement_.get(), index) != SQLITE_OK) db_->Fail("cannot bind");
  return *this;
}

SqliteStatement& SqliteStatement::BindBlob(int index, std::string_view bytes) {
  if (sqlite3_bind_blob(statement_.get(), index, bytes.data(), TextLength(bytes),
                        SQLITE_TRANSIENT) != SQLITE_OK) {
    db_->Fail("cannot bind");
  }
  return *this;
}

bool SqliteStatement::Step() {
  const int result = sqlite3_step(statement_.get());
  if (result == SQLITE_ROW) return true;
  if (result == SQLITE_DONE) return false;
  db_->Fail("database error");
}

void SqliteStatement::Run() {
  Step();
  // SQLite refuses new binds on a stepped statement until it is reset.
  Reset();
}

void SqliteStatement::Reset() {
  sqlite3_reset(statement_.get());
  // sqlite3_reset alone keeps the bound values; without this, a parameter left unbound would reuse
  // the last run's value instead of NULL.
  sqlite3_clear_bindings(statement_.get());
}

bool SqliteStatement::IsNull(int column) const {
  return sqlite3_column_type(statement_.get(), column) == SQLITE_NULL;
}

std::int64_t SqliteStatement::Int(int column) const {
  return sqlite3_column_int64(statement_.get(), column);
}

double SqliteStatement::Real(int column) const {
  return sqlite3_column_double(statement_.get(), column);
}

std::string SqliteStatement::Text(int column) const {
  const unsigned char* text = sqlite3_column_text(statement_.get(), column);
  // An SQL NULL reads as an empty string; IsNull tells the two apart.
  if (text == nullptr) return {};
  // The length is asked for after the text, since fetching the text may convert the value and
  // change its size.
  return std::string(reinterpret_cast<const char*>(text),
                     static_cast<std::size_t>(sqlite3_column_bytes(statement_.get(), column)));
}

std::string SqliteStatement::Blob(int column) const {
  const void* bytes = sqlite3_column_blob(statement_.get(), column);
  if (bytes == nullptr) return {};
  return std::string(static_cast<const char*>(bytes),
                     static_cast<std::size_t>(sqlite3_column_bytes(statement_.get(), column)));
}

void SqliteDb::Closer::operator()(sqlite3* db) const {
  sqlite3_close(db);
}

SqliteDb::SqliteDb(const std::string& path, bool create, std::chrono::milliseconds busyTimeout)
    : busyTimeout_(busyTimeout) {
  sqlite3* raw = nullptr;
  // One thread uses a connection: SQLite's own locking of it is not needed.
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
  const int result = sqlite3_open_v2(SqliteFileName(path).c_str(), &raw, flags, nullptr);
  // Owned before the result is checked: SQLite can give a handle even when opening fails, and it
  // still has to be closed.
  db_.reset(raw);
  if (result != SQLITE_OK) ThrowLastError(raw, "cannot open " + path);
  sqlite3_busy_timeout(raw, static_cast<int>(busyTimeout.count()));
}

void SqliteDb::Exec(std::string_view sql) {
  const std::string statement(sql);
  if (sqlite3_exec(db_.get(), statement.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
    Fail("database error");
  }
}

void SqliteDb::ExecWaiting(std::string_view sql) {
  // Short against the timeout, long against a pass's work.
  constexpr std::chrono::milliseconds kRetryPause{10};
  const std::string statement(sql);
  const auto giveUpAt = std::chrono::steady_clock::now() + busyTimeout_;
  for (;;) {
    const int result = sqlite3_exec(db_.get(), statement.c_str(), nullptr, nullptr, nullptr);
    if (result == SQLITE_OK) return;
    // The mask also catches extended codes: SQLITE_BUSY_SNAPSHOT, 517, masks to 5, SQLITE_BUSY.
    // The clock is read only after a failed try, so the statement runs at least once.
    if ((result & kPrimaryResultMask) != SQLITE_BUSY ||
        std::chrono::steady_clock::now() >= giveUpAt) {
      Fail("database error");
    }
    std::this_thread::sleep_for(kRetryPause);
  }
}

void SqliteDb::Fail(std::string_view what) const {
  if ((sqlite3_extended_errcode(db_.get()) & kPrimaryResultMask) == SQLITE_BUSY) {
    const std::int64_t ms = busyTimeout_.count();
    // 30000 gives "30 seconds", 1500 gives "1500 ms".
    const std::string waited = ms % kMillisPerSecond == 0
                                   ? std::to_string(ms / kMillisPerSecond) + " seconds"
                                   : std::to_string(ms) + " ms";
    throw DatabaseBusy("another program kept the database locked for over " + waited +
                       ", so this one stopped waiting; try again once that program is done");
  }
  ThrowLastError(db_.get(), what);
}

bool SqliteDb::InTransaction() const {
  // SQLite turns autocommit off at BEGIN and on again when the transaction ends, even if an error
  // made it roll back by itself.
  return sqlite3_get_autocommit(db_.get()) == 0;
}

std::int64_t SqliteDb::LastInsertId() const {
  return sqlite3_last_insert_rowid(db_.get());
}

SqliteTransaction::SqliteTransaction(SqliteDb& db, Kind kind) : db_(db) {
  db_.Exec(kind == Kind::Write ? "BEGIN IMMEDIATE" : "BEGIN");
  // Counted only once BEGIN has worked; if it throws, the destructor does not run and no ROLLBACK
  // is sent.
  ++db_.transactions_;
}

SqliteTransaction::~SqliteTransaction() {
  if (!open_) return;
  try {
    db_.Exec("ROLLBACK");
  } catch (const HistoryError&) {
    // A failed rollback leaves SQLite to undo the transaction when the
    // database closes; nothing better can be done in a destructor.
  }
}

void SqliteTransaction::Commit() {
  db_.Exec("COMMIT");
  // Reached only when COMMIT succeeds; if it throws, open_ stays true and the destructor rolls
  // back.
  open_ = false;
}

}  // namespace history
