/*
 * Opens a database file, runs SQL on it, and turns a failed open, exec, prepare, bind or step into
 * a SqliteError. A statement is compiled by its constructor, then bound, then stepped; column
 * values belong to the current row, so they are read after step() returns true and before it is
 * called again. Each statement borrows the connection's raw handle, so the connection must outlive
 * it.
 */
#include "sqlite_statement.h"

#include <fcntl.h>
#include <unistd.h>

namespace account {

namespace {
// The message belongs to the latest failed call on the handle, so this runs before any other
// SQLite call on it.
[[noreturn]] void fail(sqlite3* db, const char* what) {
  throw SqliteError(std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}
}  // namespace

SqliteConnection::SqliteConnection(const std::string& path) {
  // The file holds password hashes and token digests: a new one is made readable by the
  // server's user only. SQLite gives the WAL, shared-memory and journal files the mode of
  // the database file. An existing file keeps the mode its owner gave it.
  if (const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600); fd >= 0) {
    ::close(fd);
  }
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
  if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
    // A failed open usually still yields a handle. Its message is copied before the close, and the
    // close is needed here because the destructor does not run when a constructor throws.
    std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    throw SqliteError("cannot open database " + path + ": " + message);
  }
  // Waits up to 5000 ms for another connection's lock before a call fails as busy.
  sqlite3_busy_timeout(db_, 5000);
}

SqliteConnection::~SqliteConnection() { sqlite3_close(db_); }

void SqliteConnection::exec(const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    std::string message = error ? error : "unknown error";
    sqlite3_free(error);
    throw SqliteError(message);
  }
}

std::int64_t SqliteConnection::lastInsertId() const { return sqlite3_last_insert_rowid(db_); }

int SqliteConnection::changes() const { return sqlite3_changes(db_); }

SqliteStatement::SqliteStatement(const SqliteConnection& db, std::string_view sql)
    : db_(db.handle()) {
  if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr) !=
      SQLITE_OK) {
    fail(db_, "prepare");
  }
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(stmt_); }

SqliteStatement& SqliteStatement::bind(int index, std::string_view text) {
  // The explicit length means the view needs no terminating NUL. SQLITE_TRANSIENT makes SQLite
  // copy the bytes, so the caller's text may go away before step().
  if (sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()),
                        SQLITE_TRANSIENT) != SQLITE_OK) {
    fail(db_, "bind");
  }
  return *this;
}

SqliteStatement& SqliteStatement::bind(int index, std::int64_t value) {
  if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) fail(db_, "bind");
  return *this;
}

SqliteStatement& SqliteStatement::bindNull(int index) {
  if (sqlite3_bind_null(stmt_, index) != SQLITE_OK) fail(db_, "bind");
  return *this;
}

int SqliteStatement::parameterIndex(const char* name) const {
  return sqlite3_bind_parameter_index(stmt_, name);
}

int SqliteStatement::columnCount() const { return sqlite3_column_count(stmt_); }

bool SqliteStatement::step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  fail(db_, "step");
}

void SqliteStatement::run() {
  while (step()) {
  }
}

std::int64_t SqliteStatement::integer(int column) const {
  return sqlite3_column_int64(stmt_, column);
}

std::string SqliteStatement::text(int column) const { return optionalText(column).value_or(""); }

std::optional<std::string> SqliteStatement::optionalText(int column) const {
  if (sqlite3_column_type(stmt_, column) == SQLITE_NULL) return std::nullopt;
  // Text is fetched before its length, since the fetch may convert the value: an integer 42
  // becomes "42", and the byte count is then 2. Using the count keeps embedded NULs.
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
  return std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)));
}

}  // namespace account
