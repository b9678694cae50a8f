#pragma once
// A small RAII layer over SQLite for the history: a connection and prepared statements whose
// values are always bound as parameters. Failures throw SqliteError carrying SQLite's result
// code, so callers can tell a full disk from a damaged or locked file.
#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace polarune::app::history {

struct SqliteError : std::runtime_error {
  SqliteError(int code, const std::string& what) : std::runtime_error(what), code(code) {}
  int code;  // the primary result code (SQLITE_FULL, SQLITE_BUSY, SQLITE_CORRUPT, ...)
};

class SqliteDb {
 public:
  // Opens (readOnly) or opens and creates the file.
  SqliteDb(const std::string& path, bool readOnly);
  ~SqliteDb();
  SqliteDb(const SqliteDb&) = delete;
  SqliteDb& operator=(const SqliteDb&) = delete;

  sqlite3* handle() const { return db_; }
  void exec(const char* sql);

 private:
  sqlite3* db_ = nullptr;
};

class SqliteStmt {
 public:
  SqliteStmt(const SqliteDb& db, std::string_view sql);
  ~SqliteStmt();
  SqliteStmt(const SqliteStmt&) = delete;
  SqliteStmt& operator=(const SqliteStmt&) = delete;

  // Parameters are numbered from 1, as in SQLite.
  SqliteStmt& bind(int index, std::int64_t value);
  SqliteStmt& bind(int index, std::optional<double> value);
  SqliteStmt& bind(int index, std::string_view text);
  SqliteStmt& bindNull(int index);
  // Next row; false when done. reset() makes the statement ready to run again.
  bool step();
  void run();
  void reset();

  bool isNull(int column) const;
  std::int64_t integer(int column) const;
  double real(int column) const;
  std::optional<double> optionalReal(int column) const;
  std::string text(int column) const;

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

[[noreturn]] void throwSqlite(sqlite3* db, int code, const std::string& what);

}  // namespace polarune::app::history
