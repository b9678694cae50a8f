// The account store: users, login sessions and each user's uploaded settings, in one SQLite
// file. Safe to call from the server's worker threads; the admin command opens the same file.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "sqlite_statement.h"

namespace account {

struct UserRow {
  std::int64_t id = 0;
  std::string userName;
  std::string phone;
  std::string email;
  std::string passwordHash;
  std::int64_t type = 0;
  std::int64_t status = 0;
  std::int64_t control = 0;
  std::optional<std::string> deviceId;
  std::string createTime;
};

struct NewUser {
  std::string userName;
  std::string phone;
  std::string email;
  std::string passwordHash;
};

class Database {
 public:
  using Clock = std::chrono::system_clock;

  explicit Database(const std::string& path);

  // True when the text is already some user's name, phone number or e-mail.
  bool identifierTaken(const std::string& identifier);
  // Adds the user unless one of its non-empty identifiers is taken; the id, or none.
  std::optional<std::int64_t> insertUser(const NewUser& user);
  // Finds the user whose name, phone number or e-mail is the text.
  std::optional<UserRow> findByIdentifier(const std::string& identifier);
  std::vector<UserRow> listUsers();
  // Sets the advanced-control level; false when no such user.
  bool setControl(std::int64_t userId, std::int64_t control);
  void setDeviceId(std::int64_t userId, const std::string& deviceId);

  // Sessions are kept by token digest, so the file never holds a usable token.
  void addSession(const std::string& tokenDigest, std::int64_t userId, Clock::time_point expires);
  std::optional<UserRow> userForSession(const std::string& tokenDigest, Clock::time_point now);
  void removeExpiredSessions(Clock::time_point now);

  void storeConfig(std::int64_t userId, const std::string& json);
  std::optional<std::string> loadConfig(std::int64_t userId);

 private:
  void migrate();
  bool identifierTakenLocked(const std::string& identifier);

  std::mutex mutex_;
  SqliteConnection db_;
};

}  // namespace account
