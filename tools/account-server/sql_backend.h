// What the account store needs from a SQL database, so one set of statements serves SQLite
// (a file, the default) and PostgreSQL (several server instances on one database).
// Statements name their parameters $1, $2, ... and values are always bound, never spliced
// into the SQL text. Every value comes back as text (or none for NULL).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace account {

// A statement the database refused, or any other storage fault.
struct StorageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The database cannot be reached (down, restarting, connection lost). The request fails;
// the next one tries a fresh connection.
struct StorageUnavailable : StorageError {
  using StorageError::StorageError;
};

using SqlValue = std::variant<std::nullptr_t, std::int64_t, std::string>;
using SqlRow = std::vector<std::optional<std::string>>;

enum class SqlDialect { Sqlite, Postgres };

class SqlConnection {
 public:
  virtual ~SqlConnection() = default;
  // Runs one statement with bound parameters; the rows it returns.
  virtual std::vector<SqlRow> query(std::string_view sql, const std::vector<SqlValue>& params) = 0;
  // Runs statements without parameters (schema changes), all or nothing inside a transaction.
  virtual void script(std::string_view sql) = 0;
  // Starts a transaction that no other connection, in this process or another, runs
  // alongside another transaction begun with the same lock.
  virtual void beginExclusive(std::int64_t lock) = 0;
  virtual void commit() = 0;
  virtual void rollback() = 0;
};

class SqlBackend {
 public:
  // A connection held for one piece of work; handed back when the lease ends.
  class Lease {
   public:
    Lease(SqlConnection& connection, std::function<void()> release)
        : connection_(&connection), release_(std::move(release)) {}
    ~Lease() {
      if (release_) release_();
    }
    Lease(Lease&& other) noexcept
        : connection_(other.connection_), release_(std::exchange(other.release_, nullptr)) {}
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    Lease& operator=(Lease&&) = delete;

    SqlConnection* operator->() const { return connection_; }
    SqlConnection& operator*() const { return *connection_; }

   private:
    SqlConnection* connection_;
    std::function<void()> release_;
  };

  virtual ~SqlBackend() = default;
  virtual SqlDialect dialect() const = 0;
  virtual Lease acquire() = 0;
};

// The current time as stored in the tables: UTC, "YYYY-MM-DD HH:MM:SS".
std::string utcNowText();

// True when the database option names a PostgreSQL server rather than a SQLite file.
bool isPostgresUri(const std::string& database);

// The backend the database option names: a postgresql:// (or postgres://) URI, or a file.
std::unique_ptr<SqlBackend> openSqlBackend(const std::string& database);

}  // namespace account
