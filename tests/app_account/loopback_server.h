// A small HTTP server on a free loopback port, run on its own thread, answering every POST
// with what the test asks for and recording what it received.
#pragma once

#include <httplib.h>

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class LoopbackServer {
 public:
  struct Received {
    std::string path;
    std::string body;
    std::string contentType;
    std::optional<std::string> token;
  };
  using Responder = std::function<void(const httplib::Request&, httplib::Response&)>;

  LoopbackServer();
  ~LoopbackServer();

  std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }
  // Answers every following request; runs on the server's thread.
  void respond(Responder responder);
  // Answers every following request with HTTP 200 and this body.
  void respondWith(const std::string& body);
  std::vector<Received> received() const;

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  mutable std::mutex mutex_;
  Responder responder_;
  std::vector<Received> received_;
};
