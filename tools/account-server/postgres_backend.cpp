#include "postgres_backend.h"

#include <libpq-fe.h>
#include <poll.h>

#include <array>
#include <cstring>

namespace account {

namespace {

// Type numbers of the two parameter types the statements use (PostgreSQL's pg_type).
constexpr Oid kInt8 = 20;
constexpr Oid kText = 25;

// Idle connections kept for reuse; the server's worker threads rarely need more at once.
constexpr std::size_t kMaxIdle = 16;

// Errors that mean the connection or the server is gone rather than the statement wrong:
// class 08 (connection exception) and 57P01..57P03 (shut down, crashed, starting up).
bool isConnectionLoss(const char* sqlState) {
  if (!sqlState) return false;
  return std::strncmp(sqlState, "08", 2) == 0 || std::strncmp(sqlState, "57P0", 4) == 0;
}

std::string firstLine(const char* message) {
  std::string text = message ? message : "";
  if (const auto eol = text.find('\n'); eol != std::string::npos) text.resize(eol);
  return text;
}

}  // namespace

class PostgresConnection final : public SqlConnection {
 public:
  explicit PostgresConnection(const std::string& uri) {
    // Defaults come first so that the URI can override them.
    const std::array<const char*, 4> keys = {"connect_timeout", "application_name", "dbname",
                                             nullptr};
    const std::array<const char*, 4> values = {"5", "polarune-account-server", uri.c_str(),
                                               nullptr};
    conn_ = PQconnectdbParams(keys.data(), values.data(), 1);
    if (PQstatus(conn_) != CONNECTION_OK) {
      // libpq's message names host and port but never the password.
      const std::string message = firstLine(PQerrorMessage(conn_));
      PQfinish(conn_);
      throw StorageUnavailable("cannot connect to the database: " + message);
    }
    PQsetNoticeProcessor(
        conn_, [](void*, const char*) {}, nullptr);
  }
  ~PostgresConnection() override { PQfinish(conn_); }

  // Fit to hand to the next piece of work: connected, outside any transaction, and with
  // nothing unread on the socket (an idle connection receives data only when the server
  // is telling it that it is closing it).
  bool reusable() const {
    if (PQstatus(conn_) == CONNECTION_OK && PQtransactionStatus(conn_) != PQTRANS_IDLE) {
      // Work that ended by an exception left its transaction open.
      PQclear(PQexec(conn_, "ROLLBACK"));
    }
    if (PQstatus(conn_) != CONNECTION_OK || PQtransactionStatus(conn_) != PQTRANS_IDLE) {
      return false;
    }
    pollfd p{PQsocket(conn_), POLLIN, 0};
    return poll(&p, 1, 0) == 0;
  }

  std::vector<SqlRow> query(std::string_view sql, const std::vector<SqlValue>& params) override {
    const std::size_t n = params.size();
    std::vector<Oid> types(n, 0);
    std::vector<const char*> values(n, nullptr);
    std::vector<int> lengths(n, 0);
    std::vector<int> formats(n, 0);
    std::vector<std::string> numbers(n);
    for (std::size_t i = 0; i < n; ++i) {
      if (const auto* number = std::get_if<std::int64_t>(&params[i])) {
        numbers[i] = std::to_string(*number);
        types[i] = kInt8;
        values[i] = numbers[i].c_str();
      } else if (const auto* text = std::get_if<std::string>(&params[i])) {
        // Sent as bytes with their length, so a text is passed whole, never cut short.
        types[i] = kText;
        values[i] = text->data();
        lengths[i] = static_cast<int>(text->size());
        formats[i] = 1;
      }
    }
    PGresult* result = PQexecParams(conn_, std::string(sql).c_str(), static_cast<int>(n),
                                    types.data(), values.data(), lengths.data(), formats.data(), 0);
    check(result);
    std::vector<SqlRow> rows;
    const int columns = PQnfields(result);
    for (int r = 0; r < PQntuples(result); ++r) {
      SqlRow row;
      for (int c = 0; c < columns; ++c) {
        if (PQgetisnull(result, r, c)) {
          row.emplace_back();
        } else {
          row.emplace_back(std::string(PQgetvalue(result, r, c),
                                       static_cast<std::size_t>(PQgetlength(result, r, c))));
        }
      }
      rows.push_back(std::move(row));
    }
    PQclear(result);
    return rows;
  }

  void script(std::string_view sql) override {
    PGresult* result = PQexec(conn_, std::string(sql).c_str());
    check(result);
    PQclear(result);
  }

  // An advisory lock taken inside the transaction is held until it ends, by whichever
  // server process holds it.
  void beginExclusive(std::int64_t lock) override {
    script("BEGIN");
    query("SELECT pg_advisory_xact_lock($1)", {lock});
  }
  void commit() override { script("COMMIT"); }
  void rollback() override { script("ROLLBACK"); }

 private:
  // Throws unless the result is a success; the result is freed on the way out.
  void check(PGresult* result) {
    const ExecStatusType status = PQresultStatus(result);
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return;
    const char* state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
    const bool lost = !result || PQstatus(conn_) != CONNECTION_OK || isConnectionLoss(state);
    // Only the primary message: the detail lines can quote the values of a row.
    const char* primary = PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY);
    std::string message = primary ? primary : firstLine(PQerrorMessage(conn_));
    PQclear(result);
    if (lost) throw StorageUnavailable("lost the database connection: " + message);
    throw StorageError(message);
  }

  PGconn* conn_ = nullptr;
};

PostgresBackend::PostgresBackend(std::string uri) : uri_(std::move(uri)) {
  // Connect once now, so a wrong address or password shows at start-up.
  const Lease first = acquire();
}

PostgresBackend::~PostgresBackend() = default;

SqlBackend::Lease PostgresBackend::acquire() {
  std::unique_ptr<PostgresConnection> connection;
  {
    std::lock_guard lock(mutex_);
    while (!idle_.empty() && !connection) {
      connection = std::move(idle_.back());
      idle_.pop_back();
      // Dropped by the server while idle (a restart, an administrator): discard it.
      if (!connection->reusable()) connection.reset();
    }
  }
  if (!connection) connection = std::make_unique<PostgresConnection>(uri_);
  PostgresConnection* raw = connection.release();
  return Lease(*raw, [this, raw] { release(raw); });
}

void PostgresBackend::release(PostgresConnection* connection) {
  std::unique_ptr<PostgresConnection> owned(connection);
  if (!owned || !owned->reusable()) return;
  std::lock_guard lock(mutex_);
  if (idle_.size() < kMaxIdle) idle_.push_back(std::move(owned));
}

}  // namespace account
