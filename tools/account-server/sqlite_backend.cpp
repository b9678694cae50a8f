#include "sqlite_backend.h"

namespace account {

SqliteBackend::SqliteBackend(const std::string& path) : db_(path) {
  db_.exec("PRAGMA journal_mode=WAL; PRAGMA foreign_keys=ON;");
}

SqlBackend::Lease SqliteBackend::acquire() {
  mutex_.lock();
  return Lease(*this, [this] {
    // Work that ended by an exception may have left a transaction open.
    if (!sqlite3_get_autocommit(db_.handle())) sqlite3_exec(db_.handle(), "ROLLBACK", 0, 0, 0);
    mutex_.unlock();
  });
}

std::vector<SqlRow> SqliteBackend::query(std::string_view sql,
                                         const std::vector<SqlValue>& params) {
  SqliteStatement s(db_, sql);
  for (std::size_t i = 0; i < params.size(); ++i) {
    const int index = s.parameterIndex(("$" + std::to_string(i + 1)).c_str());
    if (index == 0) throw SqliteError("statement has no parameter $" + std::to_string(i + 1));
    const SqlValue& v = params[i];
    if (const auto* n = std::get_if<std::int64_t>(&v)) {
      s.bind(index, *n);
    } else if (const auto* t = std::get_if<std::string>(&v)) {
      s.bind(index, *t);
    } else {
      s.bindNull(index);
    }
  }
  std::vector<SqlRow> rows;
  while (s.step()) {
    SqlRow row;
    for (int c = 0; c < s.columnCount(); ++c) row.push_back(s.optionalText(c));
    rows.push_back(std::move(row));
  }
  return rows;
}

void SqliteBackend::script(std::string_view sql) { db_.exec(std::string(sql).c_str()); }

// One writer at a time is SQLite's rule anyway; IMMEDIATE takes the write lock at once, so
// a check followed by a write cannot be overtaken by another process.
void SqliteBackend::beginExclusive(std::int64_t) { db_.exec("BEGIN IMMEDIATE"); }

void SqliteBackend::commit() { db_.exec("COMMIT"); }

void SqliteBackend::rollback() { db_.exec("ROLLBACK"); }

}  // namespace account
