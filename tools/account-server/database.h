// The account store: users, login sessions, each user's uploaded settings and the counts of
// failed logins, in SQLite (a file) or PostgreSQL (a postgresql:// URI). Everything a
// request depends on lives here, so several server processes on one PostgreSQL database
// give the same answers. Safe to call from the server's worker threads; the admin commands
// open the same database. A database that cannot be reached throws StorageUnavailable.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sql_backend.h"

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

// Consecutive failed logins under one throttle key, and when the last one happened.
struct FailureCount {
  int failures = 0;
  std::int64_t lastFailureMs = 0;  // milliseconds since the Unix epoch
};

// One key a login attempt is counted under, with how long a count makes it wait.
struct AttemptKey {
  std::string key;
  // Milliseconds still to wait at `nowMs` after the failures counted so far; 0 for none.
  std::function<std::int64_t(const FailureCount&, std::int64_t nowMs)> waitLeftMs;
  // A count whose last failure is older than this starts over.
  std::int64_t restartAfterMs = 0;
  // Whether the attempt is counted under this key now, or only checked against its wait.
  bool count = true;
};

class Database {
 public:
  using Clock = std::chrono::system_clock;

  // Opens the database the option names (a file path or a postgresql:// URI) and brings its
  // schema up to date.
  explicit Database(const std::string& location);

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

  // Sessions are kept by token digest, so the database never holds a usable token.
  void addSession(const std::string& tokenDigest, std::int64_t userId, Clock::time_point expires);
  std::optional<UserRow> userForSession(const std::string& tokenDigest, Clock::time_point now);
  void removeExpiredSessions(Clock::time_point now);

  // Replaces the user's settings in one statement: concurrent uploads never mix.
  void storeConfig(std::int64_t userId, const std::string& json);
  std::optional<std::string> loadConfig(std::int64_t userId);

  std::optional<FailureCount> failureCount(const std::string& key);
  // Counts one more failure at `nowMs`; a count whose last failure is older than
  // `restartAfterMs` starts over at one.
  void addFailure(const std::string& key, std::int64_t nowMs, std::int64_t restartAfterMs);
  void clearFailures(const std::string& key);
  // Reserves one login attempt under all the keys in one transaction that every server
  // process on the database takes in turn: when none of them has a wait left, counts a
  // failure under each key marked `count` (a success clears it) and answers 0; otherwise
  // counts nothing and answers the longest wait left in milliseconds. So attempts sent at once get
  // no more password checks than attempts sent one after another.
  std::int64_t reserveAttempt(const std::vector<AttemptKey>& keys, std::int64_t nowMs);

  // The secret stored under the name, shared by every server on the database; the first to
  // ask stores `fresh`.
  std::string sharedSecret(const std::string& name, const std::string& fresh);
  // Forgets counts whose last failure is before `beforeMs`, then the oldest ones while more
  // than `maxKeys` remain.
  void pruneFailures(std::int64_t beforeMs, std::int64_t maxKeys);

 private:
  std::unique_ptr<SqlBackend> backend_;
};

}  // namespace account
