// A throw-away PostgreSQL server for the tests: initdb into a temporary folder and pg_ctl,
// listening only on a socket in that folder. PostgreSQL refuses to run as root, so when
// the tests run as root the server runs as the unprivileged user "nobody".
#pragma once

#include <filesystem>
#include <string>
#include <vector>

class PostgresCluster {
 public:
  // The one cluster of this test program, started on first use; null when it cannot run
  // here (see unavailableReason).
  static PostgresCluster* shared();
  static const std::string& unavailableReason();
  // True when PostgreSQL is simply not installed (the tests skip); false when it is but
  // did not start (the tests fail).
  static bool notInstalled();

  ~PostgresCluster();
  PostgresCluster(const PostgresCluster&) = delete;
  PostgresCluster& operator=(const PostgresCluster&) = delete;

  // A new, empty database; its postgresql:// URI.
  std::string createDatabase();
  // Runs SQL on a database as the cluster's superuser; the first column of the first row.
  std::string run(const std::string& databaseUri, const std::string& sql);

  // Stops and starts the server, to take the database away from running account servers.
  void stop();
  void start();

 private:
  explicit PostgresCluster(std::filesystem::path binDir);
  void runAsOwner(const std::vector<std::string>& args);
  std::string uri(const std::string& database) const;

  std::filesystem::path binDir_;
  std::filesystem::path dir_;
  bool running_ = false;
  int databases_ = 0;
};
