// Starts polarune-account-server as a child process on a free loopback port with a fresh
// database of the chosen backend (or another server's database), and talks to it over HTTP.
#pragma once

#include <httplib.h>
#include <sys/types.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "test_backends.h"

struct ApiReply {
  int httpStatus = 0;
  nlohmann::ordered_json body;  // the envelope
};

// The envelope's "code", or -1 when it has none.
inline int codeOf(const ApiReply& r) { return r.body.value("code", -1); }

class ServerProcess {
 public:
  explicit ServerProcess(Backend backend = Backend::Sqlite,
                         std::vector<std::string> extraArgs = {});
  // A further server on an existing database (a file path or a postgresql:// URI).
  ServerProcess(const std::string& database, std::vector<std::string> extraArgs = {});
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  int port() const { return port_; }
  const std::string& database() const { return db_; }
  std::string log() const;

  ApiReply post(const std::string& path, const std::string& body, const std::string& token = "",
                const httplib::Headers& extraHeaders = {});
  ApiReply post(const std::string& path, const nlohmann::ordered_json& body,
                const std::string& token = "", const httplib::Headers& extraHeaders = {});
  httplib::Result get(const std::string& pathAndQuery);

  // Stops the server with SIGTERM as an operator would; its exit status (-1 if a signal
  // ended it). The object then talks to no server.
  int stop();

  // Registers a user and logs in; the token.
  std::string registerAndLogin(const std::string& name, const std::string& email,
                               const std::string& phone, const std::string& password);

 private:
  std::filesystem::path dir_;
  void launch(const std::vector<std::string>& extraArgs);

  std::string db_;
  pid_t pid_ = -1;
  int port_ = 0;
};

// Runs the server's executable with the arguments to completion; exit code, stdout, stderr.
struct CommandResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};
CommandResult runServerCommand(const std::vector<std::string>& args, const std::string& input = "");

// The five fields the app adds to every request.
nlohmann::ordered_json withCommonFields(nlohmann::ordered_json body);
