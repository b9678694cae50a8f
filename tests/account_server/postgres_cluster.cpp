/*
 * Runs a throwaway PostgreSQL server for the tests in a temporary folder, reached through a Unix
 * socket there. The first call of shared() finds the programs, then creates and starts the
 * cluster; later calls get the same pointer, or null with the cause kept in a file-level string.
 * The server programs run in a forked child that gives up root, while SQL goes through libpq from
 * the test process itself.
 */
#include "postgres_cluster.h"

#include <fcntl.h>
#include <grp.h>
#include <libpq-fe.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Filled where shared() gives up, and left empty after a successful start.
std::string reason;
bool missing = false;

// The newest PostgreSQL server installation; POLARUNE_PG_BINDIR names another.
fs::path findBinDir() {
  if (const char* dir = std::getenv("POLARUNE_PG_BINDIR")) return dir;
  fs::path best;
  // With an error code, a folder that does not exist gives an empty loop instead of an exception,
  // so the result is an empty path.
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", ec)) {
    const fs::path bin = entry.path() / "bin";
    // Versions are compared as numbers, since as text "9" would sort after "16". The best path
    // ends in "bin", so its version is the parent's name.
    if (fs::exists(bin / "initdb") && fs::exists(bin / "pg_ctl") &&
        (best.empty() || std::stoi(entry.path().filename().string()) >
                             std::stoi(best.parent_path().filename().string()))) {
      best = bin;
    }
  }
  return best;
}

}  // namespace

PostgresCluster* PostgresCluster::shared() {
  // Initialised once per process, so a failure is remembered too and not tried again. The
  // destructor stops the server at normal exit.
  static std::unique_ptr<PostgresCluster> cluster = []() -> std::unique_ptr<PostgresCluster> {
    const fs::path bin = findBinDir();
    if (bin.empty() || !fs::exists(bin / "initdb")) {
      reason =
          "PostgreSQL server programs (initdb, pg_ctl) not found; scripts/install-deps installs "
          "the postgresql package";
      missing = true;
      return nullptr;
    }
    if (geteuid() == 0 && !getpwnam("nobody")) {
      reason = "running as root and there is no user \"nobody\" to run PostgreSQL as";
      return nullptr;
    }
    try {
      return std::unique_ptr<PostgresCluster>(new PostgresCluster(bin));
    } catch (const std::exception& e) {
      reason = std::string("PostgreSQL did not start: ") + e.what();
      return nullptr;
    }
  }();
  return cluster.get();
}

const std::string& PostgresCluster::unavailableReason() { return reason; }

bool PostgresCluster::notInstalled() { return missing; }

PostgresCluster::PostgresCluster(fs::path binDir) : binDir_(std::move(binDir)) {
  // As root the server runs as "nobody", which must reach the folder: /tmp always lets it,
  // where a TMPDIR under /root would not.
  const fs::path base = geteuid() == 0 ? fs::path("/tmp") : fs::temp_directory_path();
  // mkdtemp replaces the X's in place, so the string must be writable and afterwards holds the
  // real name.
  std::string pattern = (base / "account-server-pg-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  dir_ = pattern;
  try {
    if (geteuid() == 0) {
      const passwd* nobody = getpwnam("nobody");
      // mkdtemp makes the folder for its owner alone, here root, so "nobody" could not enter it
      // without this.
      if (chown(dir_.c_str(), nobody->pw_uid, nobody->pw_gid) != 0) {
        throw std::runtime_error("cannot hand the cluster folder to nobody");
      }
    }
    // No durability needed: the data is thrown away after the tests.
    runAsOwner({(binDir_ / "initdb").string(), "-D", (dir_ / "data").string(), "-U", "polarune",
                "--auth=trust", "-E", "UTF8", "--locale=C", "-N", "--no-instructions"});
    start();
  } catch (const std::exception& e) {
    // Keep what initdb and the server said; the folder itself goes.
    std::string log;
    for (const char* name : {"setup.log", "server.log"}) {
      std::ifstream in(dir_ / name);
      log.append(std::istreambuf_iterator<char>(in), {});
    }
    // A constructor that throws gets no destructor call, so the folder has to be removed here.
    std::error_code ec;
    fs::remove_all(dir_, ec);
    throw std::runtime_error(std::string(e.what()) + "\n" + log);
  }
}

PostgresCluster::~PostgresCluster() {
  if (running_) {
    try {
      // An immediate stop skips the orderly shutdown, which is fine for data deleted next. Errors
      // are swallowed because a destructor must not throw.
      runAsOwner({(binDir_ / "pg_ctl").string(), "-D", (dir_ / "data").string(), "-m", "immediate",
                  "stop"});
    } catch (const std::exception&) {
    }
  }
  std::error_code ec;
  fs::remove_all(dir_, ec);
}

// Waits for the program and throws unless it exits with 0; death by a signal counts as failure.
// The first argument must be a path, as execv does not search PATH.
void PostgresCluster::runAsOwner(const std::vector<std::string>& args) {
  const passwd* nobody = geteuid() == 0 ? getpwnam("nobody") : nullptr;
  const std::string log = (dir_ / "setup.log").string();
  const pid_t pid = fork();
  if (pid == 0) {
    if (nobody) {
      // The user id goes last: once it is dropped, the process may no longer change its groups.
      if (setgroups(0, nullptr) != 0 || setgid(nobody->pw_gid) != 0 ||
          setuid(nobody->pw_uid) != 0) {
        _exit(126);
      }
    }
    if (chdir(dir_.c_str()) != 0) _exit(126);
    const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    dup2(fd, STDOUT_FILENO);
    dup2(fd, STDERR_FILENO);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // Returns only on failure. _exit then keeps the child from running the parent's exit handlers
    // or flushing its copied buffers.
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error(args[0] + " failed; see " + log);
  }
}

void PostgresCluster::start() {
  // Socket only, in the private folder: no port to collide with other test runs.
  const std::string options = "-c listen_addresses='' -c unix_socket_directories='" +
                              dir_.string() +
                              "' -c fsync=off -c synchronous_commit=off -c full_page_writes=off";
  // -w waits up to 120 seconds for the server to be ready, so the flag below is set only after a
  // successful start.
  runAsOwner({(binDir_ / "pg_ctl").string(), "-D", (dir_ / "data").string(), "-l",
              (dir_ / "server.log").string(), "-w", "-t", "120", "-o", options, "start"});
  running_ = true;
}

// Keeps the data folder, so start() can bring the same databases back. If pg_ctl fails, the flag
// stays set and the destructor tries again.
void PostgresCluster::stop() {
  runAsOwner(
      {(binDir_ / "pg_ctl").string(), "-D", (dir_ / "data").string(), "-m", "fast", "-w", "stop"});
  running_ = false;
}

// libpq takes a host that begins with a slash as the folder of the Unix socket.
std::string PostgresCluster::uri(const std::string& database) const {
  return "postgresql:///" + database + "?host=" + dir_.string() + "&user=polarune";
}

// Uses a new connection for each call and returns the first column of the first row, or an empty
// string when there are no rows.
std::string PostgresCluster::run(const std::string& databaseUri, const std::string& sql) {
  PGconn* conn = PQconnectdb(databaseUri.c_str());
  if (PQstatus(conn) != CONNECTION_OK) {
    const std::string message = PQerrorMessage(conn);
    PQfinish(conn);
    throw std::runtime_error("cannot connect to the test database: " + message);
  }
  PGresult* result = PQexec(conn, sql.c_str());
  const auto status = PQresultStatus(result);
  std::string value;
  if (status == PGRES_TUPLES_OK && PQntuples(result) > 0) value = PQgetvalue(result, 0, 0);
  // Copied before PQclear, which frees the text the result owns.
  const std::string message = PQresultErrorMessage(result);
  PQclear(result);
  PQfinish(conn);
  if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
    throw std::runtime_error(sql + ": " + message);
  }
  return value;
}

std::string PostgresCluster::createDatabase() {
  // The name is made here, never from outside input.
  const std::string name = "accounts_" + std::to_string(++databases_);
  // CREATE DATABASE needs a connection to some existing database; initdb has made "postgres".
  run(uri("postgres"), "CREATE DATABASE " + name);
  return uri(name);
}
