/*
 * Implements the account store as SQL statements run on a connection acquired from the backend for
 * each call. Single statements stand alone, while registration and login throttling read first and
 * write afterwards, so they hold an advisory lock for the whole transaction. Rows arrive as
 * optional text and are converted by position, which ties the column lists to readUser. Session
 * expiry is kept in whole seconds, failure times in milliseconds, and callers supply the current
 * time for both.
 */
#include "database.h"

#include <algorithm>
#include <charconv>

#include "schema_migrations.h"

namespace account {

namespace {

// Advisory lock number under which registrations take turns, so two servers cannot give
// one name to two users.
constexpr std::int64_t kRegistrationLock = 0x706f6c6172756e02;

// Advisory lock number under which login attempts are reserved.
constexpr std::int64_t kThrottleLock = 0x706f6c6172756e03;

// $1 is the key, $2 the present time and $3 the restart age. The CASE reads the row's old time,
// even though the same statement replaces it. With $3 = 1000 and a last failure at 5000, a failure
// at 6000 adds one, while one at 6001 starts again at 1.
constexpr const char* kAddFailure =
    "INSERT INTO login_failures (throttle_key, failures, last_failure_ms) VALUES ($1, 1, $2) "
    "ON CONFLICT (throttle_key) DO UPDATE SET "
    "failures = CASE WHEN $2 - login_failures.last_failure_ms > $3 THEN 1 "
    "ELSE login_failures.failures + 1 END, "
    "last_failure_ms = $2";

// readUser picks these columns by position, so a change in their order or number must be made
// there and in kSessionUserColumns as well.
constexpr const char* kUserColumns =
    "id, user_name, phone, email, password_hash, type, status, control, device_id, create_time";

constexpr const char* kSessionUserColumns =
    "u.id, u.user_name, u.phone, u.email, u.password_hash, u.type, u.status, u.control, "
    "u.device_id, u.create_time";

// A NULL or text that does not start with a number gives 0, because from_chars leaves n untouched
// when it fails.
std::int64_t number(const std::optional<std::string>& text) {
  std::int64_t n = 0;
  if (text) std::from_chars(text->data(), text->data() + text->size(), n);
  return n;
}

UserRow readUser(const SqlRow& r) {
  UserRow u;
  u.id = number(r.at(0));
  u.userName = r.at(1).value_or("");
  u.phone = r.at(2).value_or("");
  u.email = r.at(3).value_or("");
  u.passwordHash = r.at(4).value_or("");
  u.type = number(r.at(5));
  u.status = number(r.at(6));
  u.control = number(r.at(7));
  // Left optional, unlike the text columns above, so a user with no device stored stays distinct
  // from one with an empty device id.
  u.deviceId = r.at(8);
  u.createTime = r.at(9).value_or("");
  return u;
}

// Drops the fraction of a second: an expiry at 10.9 is stored as 10, so a check at 10.2 already
// finds the session expired.
std::int64_t seconds(Database::Clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}

constexpr const char* kFindByIdentifier =
    "SELECT 1 FROM users WHERE user_name = $1 OR phone = $1 OR email = $1 LIMIT 1";

}  // namespace

Database::Database(const std::string& location) : backend_(openSqlBackend(location)) {
  applyMigrations(*backend_, accountMigrations());
}

bool Database::identifierTaken(const std::string& identifier) {
  if (identifier.empty()) return false;
  return !backend_->acquire()->query(kFindByIdentifier, {identifier}).empty();
}

std::optional<std::int64_t> Database::insertUser(const NewUser& user) {
  auto db = backend_->acquire();
  // Check and insert in one turn so two registrations, on any server, cannot claim one name.
  db->beginExclusive(kRegistrationLock);
  // Each identifier is looked up in all three columns, so a new user name equal to somebody's
  // phone number is refused too. Empty ones are skipped; otherwise only one user could go without
  // a phone number or e-mail.
  for (const auto* id : {&user.userName, &user.phone, &user.email}) {
    if (!id->empty() && !db->query(kFindByIdentifier, {*id}).empty()) {
      db->rollback();
      return std::nullopt;
    }
  }
  const auto rows = db->query(
      "INSERT INTO users (user_name, phone, email, password_hash, create_time) "
      "VALUES ($1, $2, $3, $4, $5) RETURNING id",
      {user.userName, user.phone, user.email, user.passwordHash, utcNowText()});
  db->commit();
  return number(rows.at(0).at(0));
}

std::optional<UserRow> Database::findByIdentifier(const std::string& identifier) {
  if (identifier.empty()) return std::nullopt;
  // The lowest id wins should several rows match, which keeps the answer the same from call to
  // call.
  const auto rows = backend_->acquire()->query(
      std::string("SELECT ") + kUserColumns +
          " FROM users WHERE user_name = $1 OR phone = $1 OR email = $1 ORDER BY id LIMIT 1",
      {identifier});
  if (rows.empty()) return std::nullopt;
  return readUser(rows[0]);
}

std::vector<UserRow> Database::listUsers() {
  std::vector<UserRow> out;
  for (const auto& r : backend_->acquire()->query(
           std::string("SELECT ") + kUserColumns + " FROM users ORDER BY id", {})) {
    out.push_back(readUser(r));
  }
  return out;
}

bool Database::setControl(std::int64_t userId, std::int64_t control) {
  // RETURNING makes the UPDATE yield a row for a user that exists, even if the level was already
  // the same; an empty result therefore means an unknown id.
  return !backend_->acquire()
              ->query("UPDATE users SET control = $1 WHERE id = $2 RETURNING id", {control, userId})
              .empty();
}

void Database::setDeviceId(std::int64_t userId, const std::string& deviceId) {
  backend_->acquire()->query("UPDATE users SET device_id = $1 WHERE id = $2", {deviceId, userId});
}

void Database::addSession(const std::string& tokenDigest, std::int64_t userId,
                          Clock::time_point expires) {
  backend_->acquire()->query(
      "INSERT INTO sessions (token_digest, user_id, expires_at) VALUES ($1, $2, $3)",
      {tokenDigest, userId, seconds(expires)});
}

std::optional<UserRow> Database::userForSession(const std::string& tokenDigest,
                                                Clock::time_point now) {
  const auto rows =
      backend_->acquire()->query(std::string("SELECT ") + kSessionUserColumns +
                                     " FROM sessions s JOIN users u ON u.id = s.user_id"
                                     " WHERE s.token_digest = $1 AND s.expires_at > $2",
                                 {tokenDigest, seconds(now)});
  if (rows.empty()) return std::nullopt;
  return readUser(rows[0]);
}

void Database::removeExpiredSessions(Clock::time_point now) {
  backend_->acquire()->query("DELETE FROM sessions WHERE expires_at <= $1", {seconds(now)});
}

void Database::storeConfig(std::int64_t userId, const std::string& json) {
  backend_->acquire()->query(
      "INSERT INTO configs (user_id, config_json, updated_at) VALUES ($1, $2, $3) "
      "ON CONFLICT (user_id) DO UPDATE SET config_json = excluded.config_json, "
      "updated_at = excluded.updated_at",
      {userId, json, utcNowText()});
}

std::optional<std::string> Database::loadConfig(std::int64_t userId) {
  const auto rows =
      backend_->acquire()->query("SELECT config_json FROM configs WHERE user_id = $1", {userId});
  if (rows.empty()) return std::nullopt;
  return rows[0][0].value_or("");
}

std::optional<FailureCount> Database::failureCount(const std::string& key) {
  const auto rows = backend_->acquire()->query(
      "SELECT failures, last_failure_ms FROM login_failures WHERE throttle_key = $1", {key});
  if (rows.empty()) return std::nullopt;
  return FailureCount{static_cast<int>(number(rows[0][0])), number(rows[0][1])};
}

void Database::addFailure(const std::string& key, std::int64_t nowMs, std::int64_t restartAfterMs) {
  // One statement, so failures counted at once by several servers all add up.
  backend_->acquire()->query(kAddFailure, {key, nowMs, restartAfterMs});
}

// Every wait is read before anything is written, all under one lock, so no other reservation can
// slip in between check and count. With waits of 0 and 3000 it returns 3000 and leaves both counts
// as they were.
std::int64_t Database::reserveAttempt(const std::vector<AttemptKey>& keys, std::int64_t nowMs) {
  auto db = backend_->acquire();
  db->beginExclusive(kThrottleLock);
  std::int64_t longest = 0;
  for (const AttemptKey& k : keys) {
    const auto rows = db->query(
        "SELECT failures, last_failure_ms FROM login_failures WHERE throttle_key = $1", {k.key});
    // A key without a row has no failures yet and imposes no wait.
    if (rows.empty()) continue;
    const FailureCount count{static_cast<int>(number(rows[0][0])), number(rows[0][1])};
    longest = std::max(longest, k.waitLeftMs(count, nowMs));
  }
  if (longest > 0) {
    db->rollback();
    return longest;
  }
  for (const AttemptKey& k : keys) {
    // Keys not marked for counting have already had their say through the wait above.
    if (k.count) db->query(kAddFailure, {k.key, nowMs, k.restartAfterMs});
  }
  db->commit();
  return 0;
}

std::string Database::sharedSecret(const std::string& name, const std::string& fresh) {
  auto db = backend_->acquire();
  // When two servers ask at once, the later insert does nothing, and the SELECT then gives both
  // the value that was stored first. Returning fresh directly would leave the servers with
  // different secrets.
  db->query(
      "INSERT INTO server_secrets (name, value) VALUES ($1, $2) ON CONFLICT (name) DO NOTHING",
      {name, fresh});
  return db->query("SELECT value FROM server_secrets WHERE name = $1", {name})
      .at(0)
      .at(0)
      .value_or("");
}

void Database::clearFailures(const std::string& key) {
  backend_->acquire()->query("DELETE FROM login_failures WHERE throttle_key = $1", {key});
}

void Database::pruneFailures(std::int64_t beforeMs, std::int64_t maxKeys) {
  auto db = backend_->acquire();
  db->query("DELETE FROM login_failures WHERE last_failure_ms < $1", {beforeMs});
  const std::int64_t count = number(db->query("SELECT COUNT(*) FROM login_failures", {})[0][0]);
  // A count equal to maxKeys is still allowed.
  if (count <= maxKeys) return;
  // Still too many: drop the oldest half rather than grow without bound.
  db->query(
      "DELETE FROM login_failures WHERE throttle_key IN ("
      "SELECT throttle_key FROM login_failures ORDER BY last_failure_ms LIMIT $1)",
      {count - maxKeys / 2});
}

}  // namespace account
