#include "database.h"

#include <ctime>

namespace account {

namespace {

constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS users (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  user_name TEXT NOT NULL DEFAULT '',
  phone TEXT NOT NULL DEFAULT '',
  email TEXT NOT NULL DEFAULT '',
  password_hash TEXT NOT NULL,
  type INTEGER NOT NULL DEFAULT 0,
  status INTEGER NOT NULL DEFAULT 0,
  control INTEGER NOT NULL DEFAULT 0,
  device_id TEXT,
  create_time TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS users_user_name ON users(user_name);
CREATE INDEX IF NOT EXISTS users_phone ON users(phone);
CREATE INDEX IF NOT EXISTS users_email ON users(email);
CREATE TABLE IF NOT EXISTS sessions (
  token_digest TEXT PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  expires_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS configs (
  user_id INTEGER PRIMARY KEY REFERENCES users(id) ON DELETE CASCADE,
  config_json TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
)sql";

constexpr const char* kUserColumns =
    "id, user_name, phone, email, password_hash, type, status, control, device_id, create_time";

constexpr const char* kSessionUserColumns =
    "u.id, u.user_name, u.phone, u.email, u.password_hash, u.type, u.status, u.control, "
    "u.device_id, u.create_time";

UserRow readUser(const SqliteStatement& s) {
  UserRow u;
  u.id = s.integer(0);
  u.userName = s.text(1);
  u.phone = s.text(2);
  u.email = s.text(3);
  u.passwordHash = s.text(4);
  u.type = s.integer(5);
  u.status = s.integer(6);
  u.control = s.integer(7);
  u.deviceId = s.optionalText(8);
  u.createTime = s.text(9);
  return u;
}

std::string nowText() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
  return buf;
}

std::int64_t seconds(Database::Clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}

}  // namespace

Database::Database(const std::string& path) : db_(path) {
  db_.exec("PRAGMA journal_mode=WAL; PRAGMA foreign_keys=ON;");
  migrate();
}

void Database::migrate() {
  std::lock_guard lock(mutex_);
  db_.exec("BEGIN IMMEDIATE");
  try {
    db_.exec(kSchema);
    db_.exec("COMMIT");
  } catch (...) {
    db_.exec("ROLLBACK");
    throw;
  }
}

bool Database::identifierTakenLocked(const std::string& identifier) {
  if (identifier.empty()) return false;
  SqliteStatement s(db_, "SELECT 1 FROM users WHERE user_name = ?1 OR phone = ?1 OR email = ?1");
  s.bind(1, identifier);
  return s.step();
}

bool Database::identifierTaken(const std::string& identifier) {
  std::lock_guard lock(mutex_);
  return identifierTakenLocked(identifier);
}

std::optional<std::int64_t> Database::insertUser(const NewUser& user) {
  std::lock_guard lock(mutex_);
  // Check and insert under one lock so two registrations cannot claim the same name.
  for (const auto* id : {&user.userName, &user.phone, &user.email}) {
    if (identifierTakenLocked(*id)) return std::nullopt;
  }
  SqliteStatement s(db_,
                    "INSERT INTO users (user_name, phone, email, password_hash, create_time) "
                    "VALUES (?1, ?2, ?3, ?4, ?5)");
  s.bind(1, user.userName).bind(2, user.phone).bind(3, user.email).bind(4, user.passwordHash);
  s.bind(5, nowText());
  s.run();
  return db_.lastInsertId();
}

std::optional<UserRow> Database::findByIdentifier(const std::string& identifier) {
  if (identifier.empty()) return std::nullopt;
  std::lock_guard lock(mutex_);
  SqliteStatement s(db_, std::string("SELECT ") + kUserColumns +
                             " FROM users WHERE user_name = ?1 OR phone = ?1 OR email = ?1 "
                             "ORDER BY id LIMIT 1");
  s.bind(1, identifier);
  if (!s.step()) return std::nullopt;
  return readUser(s);
}

std::vector<UserRow> Database::listUsers() {
  std::lock_guard lock(mutex_);
  SqliteStatement s(db_, std::string("SELECT ") + kUserColumns + " FROM users ORDER BY id");
  std::vector<UserRow> out;
  while (s.step()) out.push_back(readUser(s));
  return out;
}

bool Database::setControl(std::int64_t userId, std::int64_t control) {
  std::lock_guard lock(mutex_);
  SqliteStatement s(db_, "UPDATE users SET control = ?1 WHERE id = ?2");
  s.bind(1, control).bind(2, userId);
  s.run();
  return db_.changes() > 0;
}

void Database::setDeviceId(std::int64_t userId, const std::string& deviceId) {
  std::lock_guard lock(mutex_);
  SqliteStatement s(db_, "UPDATE users SET device_id = ?1 WHERE id = ?2");
  s.bind(1, deviceId).bind(2, userId);
  s.run();
}

void Database::addSession(const std::string& tokenDigest, std::int64_t userId,
                          Clock::time_point expires) {
  std::lock_guard lock(mutex_);
  SqliteStatement s(db_,
                    "INSERT INTO sessions (token_digest, user_id, expires_at) VALUES (?1, ?2, ?3)");
  s.bind(1, tokenDigest).bind(2, userId).bind(3, seconds(expires));
  s.run();
}

std::optional<UserRow> Database::userForSession(const std::string& tokenDigest,
                                                Clock::time_point now) {
  std::lock_guard lock(mutex_);
  const std::string sql = std::string("SELECT ") + kSessionUserColumns +
                          " FROM sessions s JOIN users u ON u.id = s.user_id"
                          " WHERE s.token_digest = ?1 AND s.expires_at > ?2";
  SqliteStatement s(db_, sql);
  s.bind(1, tokenDigest).bind(2, seconds(now));
  if (!s.step()) return std::nullopt;
  return readUser(s);
}

void Database::removeExpiredSessions(Clock::time_point now) {
  std::lock_guard lock(mutex_);
  SqliteStatement s(db_, "DELETE FROM sessions WHERE expires_at <= ?1");
  s.bind(1, seconds(now));
  s.run();
}

void Database::storeConfig(std::int64_t userId, const std::string& json) {
  std::lock_guard lock(mutex_);
  SqliteStatement s(db_,
                    "INSERT INTO configs (user_id, config_json, updated_at) VALUES (?1, ?2, ?3) "
                    "ON CONFLICT(user_id) DO UPDATE SET config_json = excluded.config_json, "
                    "updated_at = excluded.updated_at");
  s.bind(1, userId).bind(2, json).bind(3, nowText());
  s.run();
}

std::optional<std::string> Database::loadConfig(std::int64_t userId) {
  std::lock_guard lock(mutex_);
  SqliteStatement s(db_, "SELECT config_json FROM configs WHERE user_id = ?1");
  s.bind(1, userId);
  if (!s.step()) return std::nullopt;
  return s.text(0);
}

}  // namespace account
