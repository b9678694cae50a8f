/*
 * Wraps an SQLite connection and its prepared statements so that destructors release the handles
 * and failures become SqliteError. A statement gets its values through bind(), yields rows through
 * step(), and is made ready for the next use by reset(). It keeps the connection's raw handle, so
 * the SqliteDb must outlive it.
 */
#include "history/sqlite_handle.h"

namespace polarune::app::history {

// Call this right after the failing call, since the connection holds only its latest message. The
// mask strips the extended part of a code: 266 (SQLITE_IOERR_READ) becomes 10 (SQLITE_IOERR).
void throwSqlite(sqlite3* db, int code, const std::string& what) {
  const char* message = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
  throw SqliteError(code & 0xff, what + ": " + message);
}

SqliteDb::SqliteDb(const std::string& path, bool readOnly) {
  const int flags = readOnly ? SQLITE_OPEN_READONLY : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  const int rc = sqlite3_open_v2(path.c_str(), &db_, flags | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    // A failed open usually still leaves a handle. It is closed here because the destructor does
    // not run when a constructor throws, and the message is copied first because it belongs to the
    // handle.
    const std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    sqlite3_close(db_);
    db_ = nullptr;
    throw SqliteError(rc & 0xff, "cannot open " + path + ": " + message);
  }
  sqlite3_extended_result_codes(db_, 0);
  // Another process holding the file gets a short grace, never a long wait.
  sqlite3_busy_timeout(db_, 250);
}

SqliteDb::~SqliteDb() { sqlite3_close(db_); }

void SqliteDb::exec(const char* sql) {
  char* error = nullptr;
  const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &error);
  if (rc != SQLITE_OK) {
    const std::string message = error ? error : sqlite3_errstr(rc);
    sqlite3_free(error);
    throw SqliteError(rc & 0xff, message);
  }
}

SqliteStmt::SqliteStmt(const SqliteDb& db, std::string_view sql) : db_(db.handle()) {
  const int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr);
  if (rc != SQLITE_OK) throwSqlite(db_, rc, "prepare");
}

SqliteStmt::~SqliteStmt() { sqlite3_finalize(stmt_); }

SqliteStmt& SqliteStmt::bind(int index, std::int64_t value) {
  const int rc = sqlite3_bind_int64(stmt_, index, value);
  if (rc != SQLITE_OK) throwSqlite(db_, rc, "bind");
  return *this;
}

SqliteStmt& SqliteStmt::bind(int index, std::optional<double> value) {
  if (!value) return bindNull(index);
  const int rc = sqlite3_bind_double(stmt_, index, *value);
  if (rc != SQLITE_OK) throwSqlite(db_, rc, "bind");
  return *this;
}

SqliteStmt& SqliteStmt::bind(int index, std::string_view text) {
  // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's buffer may go before step() runs.
  const int rc =
      sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  if (rc != SQLITE_OK) throwSqlite(db_, rc, "bind");
  return *this;
}

SqliteStmt& SqliteStmt::bindNull(int index) {
  const int rc = sqlite3_bind_null(stmt_, index);
  if (rc != SQLITE_OK) throwSqlite(db_, rc, "bind");
  return *this;
}

bool SqliteStmt::step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  // The message is copied before the reset can change it. Bound values survive sqlite3_reset, so
  // the same step can be tried again.
  const std::string message = sqlite3_errmsg(db_);
  sqlite3_reset(stmt_);  // ready to run again once the cause is gone
  throw SqliteError(rc & 0xff, "step: " + message);
}

void SqliteStmt::run() {
  while (step()) {
  }
  reset();
}

void SqliteStmt::reset() {
  sqlite3_reset(stmt_);
  // sqlite3_reset keeps the old values; clearing them makes a parameter that is not bound again
  // NULL instead of a leftover.
  sqlite3_clear_bindings(stmt_);
}

bool SqliteStmt::isNull(int column) const {
  return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

std::int64_t SqliteStmt::integer(int column) const { return sqlite3_column_int64(stmt_, column); }

double SqliteStmt::real(int column) const { return sqlite3_column_double(stmt_, column); }

// real() turns NULL into 0.0, so the type is checked first to keep a missing value apart from a
// true zero.
std::optional<double> SqliteStmt::optionalReal(int column) const {
  if (isNull(column)) return std::nullopt;
  return real(column);
}

std::string SqliteStmt::text(int column) const {
  const auto* p = sqlite3_column_text(stmt_, column);
  return p ? std::string(reinterpret_cast<const char*>(p)) : std::string();
}

}  // namespace polarune::app::history
