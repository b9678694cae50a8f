/*
 * Runs the account server's executable, either as a background server that tests talk to over HTTP
 * or as a command run to its end. A ServerProcess makes its own temporary folder, settles on a
 * database, forks, and learns the port from the first line the child writes to server.log;
 * requests can go out only after that. Stopping reaps the child, and the destructor then removes
 * the folder. runServerCommand uses pipes instead of a log file and hands back the exit code and
 * both outputs.
 */
#include "server_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;

namespace {

// The result points into the strings of `args`, which must therefore stay alive and unchanged
// until execv. The closing null is how execv finds the end of the list.
std::vector<char*> argvOf(std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  return argv;
}

fs::path freshDir() {
  std::string pattern = (fs::temp_directory_path() / "account-server-test-XXXXXX").string();
  // mkdtemp creates the folder and writes its real name over the X's, so `pattern` is the path
  // afterwards.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

}  // namespace

// dir_ is declared before db_ in the class and so is initialised first; freshDatabase needs the
// folder to exist.
ServerProcess::ServerProcess(Backend backend, std::vector<std::string> extraArgs)
    : dir_(freshDir()), db_(freshDatabase(backend, dir_)) {
  launch(extraArgs);
}

// The folder here holds only this server's log. If the database is a file in another
// ServerProcess's folder, that object must outlive this one, since its destructor removes the
// file.
ServerProcess::ServerProcess(const std::string& database, std::vector<std::string> extraArgs)
    : dir_(freshDir()), db_(database) {
  launch(extraArgs);
}

void ServerProcess::launch(const std::vector<std::string>& extraArgs) {
  // Port 0 lets the system pick a free port, so servers running side by side do not collide.
  std::vector<std::string> args = {ACCOUNT_SERVER_BINARY, "--port", "0", "--db", db_};
  args.insert(args.end(), extraArgs.begin(), extraArgs.end());
  const fs::path logPath = dir_ / "server.log";
  pid_ = fork();
  if (pid_ == 0) {
    const int fd = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Both streams go to the file that log() reads, so an error message shows up there too.
    dup2(fd, STDOUT_FILENO);
    dup2(fd, STDERR_FILENO);
    auto argv = argvOf(args);
    execv(argv[0], argv.data());
    // Reached only when execv fails. _exit skips the exit handlers and stdio buffers copied from
    // the test program.
    _exit(127);
  }
  // The first line names the port; wait for it (or for the child to die).
  for (int i = 0; i < 600 && port_ == 0; ++i) {
    const std::string text = log();
    // Waiting for the newline keeps a half-written port from being read, such as 412 out of 41234.
    const auto eol = text.find('\n');
    if (eol != std::string::npos) {
      const std::string first = text.substr(0, eol);
      if (first.rfind("listening on http://127.0.0.1:", 0) != 0) {
        throw std::runtime_error("unexpected first line: " + first);
      }
      port_ = std::stoi(first.substr(first.rfind(':') + 1));
      break;
    }
    // WNOHANG only looks whether the child has ended. If it has, it is reaped here, so pid_ must
    // be cleared.
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = -1;
      throw std::runtime_error("server exited: " + text);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // The loop gives up after 600 waits of 50 ms, about 30 seconds.
  if (port_ == 0) throw std::runtime_error("server printed no port");
}

ServerProcess::~ServerProcess() {
  // The server must be gone before its log, and perhaps its database, are deleted. The error_code
  // keeps a failed removal from throwing out of the destructor.
  stop();
  std::error_code ec;
  fs::remove_all(dir_, ec);
}

int ServerProcess::stop() {
  // Makes a second call, such as the destructor's after a test's own, harmless: kill() with -1
  // would signal every process this user may signal.
  if (pid_ <= 0) return -1;
  kill(pid_, SIGTERM);
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ServerProcess::log() const {
  std::ifstream in(dir_ / "server.log");
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

ApiReply ServerProcess::post(const std::string& path, const std::string& body,
                             const std::string& token, const httplib::Headers& extraHeaders) {
  // A client per call means that threads posting to the same server share no connection.
  httplib::Client client("127.0.0.1", port_);
  client.set_read_timeout(60, 0);  // password hashing under sanitizers is slow
  httplib::Headers headers = extraHeaders;
  if (!token.empty()) headers.emplace("token", token);
  auto res = client.Post(path, headers, body, "application/json; charset=utf-8");
  if (!res) throw std::runtime_error("no answer from server for " + path);
  ApiReply reply;
  reply.httpStatus = res->status;
  // With exceptions off, a body that is not JSON becomes a discarded value instead of throwing
  // here.
  reply.body = nlohmann::ordered_json::parse(res->body, nullptr, false);
  return reply;
}

ApiReply ServerProcess::post(const std::string& path, const nlohmann::ordered_json& body,
                             const std::string& token, const httplib::Headers& extraHeaders) {
  return post(path, body.dump(), token, extraHeaders);
}

httplib::Result ServerProcess::get(const std::string& pathAndQuery) {
  httplib::Client client("127.0.0.1", port_);
  return client.Get(pathAndQuery);
}

std::string ServerProcess::registerAndLogin(const std::string& name, const std::string& email,
                                            const std::string& phone, const std::string& password) {
  auto reg = post(
      "/m/api/register",
      withCommonFields(
          {{"userName", name}, {"email", email}, {"phoneNumber", phone}, {"password", password}}));
  if (reg.body.value("code", -1) != 0) throw std::runtime_error("register failed");
  auto login = post("/m/api/login", withCommonFields({{"username", name}, {"password", password}}));
  if (login.body.value("code", -1) != 0) throw std::runtime_error("login failed");
  return login.body["data"]["token"].get<std::string>();
}

CommandResult runServerCommand(const std::vector<std::string>& args, const std::string& input) {
  int in[2], out[2], err[2];
  if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) throw std::runtime_error("pipe failed");
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    // If the child kept its copy of this write end, its own standard input would never come to an
    // end.
    close(in[1]);
    close(out[0]);
    close(err[0]);
    std::vector<std::string> all = {ACCOUNT_SERVER_BINARY};
    all.insert(all.end(), args.begin(), args.end());
    auto argv = argvOf(all);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(in[0]);
  // While the parent holds a write end open, the reads below would never see the end of the
  // output.
  close(out[1]);
  close(err[1]);
  if (!input.empty() && write(in[1], input.data(), input.size()) < 0) {
    throw std::runtime_error("write failed");
  }
  // Tells the command that its input is complete.
  close(in[1]);
  CommandResult result;
  char buf[4096];
  // Both are short (a line, a usage text): reading one to its end, then the other, cannot
  // fill the other's pipe.
  for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) result.out.append(buf, n);
  for (ssize_t n; (n = read(err[0], buf, sizeof buf)) > 0;) result.err.append(buf, n);
  close(out[0]);
  close(err[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// An empty `{}` argument arrives as JSON null, and the first assignment by key turns it into an
// object.
nlohmann::ordered_json withCommonFields(nlohmann::ordered_json body) {
  body["version"] = "1.0.0";
  body["build"] = "2110121025";
  body["dev_version"] = 0;
  body["serial_number"] = "1765770000000";
  body["platform"] = "Linux 6.1";
  return body;
}
