/*
 * Records each POST and answers it with the responder set at that moment. Requests are handled on
 * the HTTP library's threads while the test sets responders and reads the record, so mutex_ guards
 * both.
 */
#include "loopback_server.h"

#include <stdexcept>

LoopbackServer::LoopbackServer() {
  server_.Post(".*", [this](const httplib::Request& req, httplib::Response& res) {
    Responder responder;
    {
      std::lock_guard lock(mutex_);
      Received r{req.path, req.body, req.get_header_value("Content-Type"), std::nullopt};
      if (req.has_header("token")) r.token = req.get_header_value("token");
      received_.push_back(std::move(r));
      responder = responder_;
    }
    // Called on a copy after the lock is released, so a slow responder does not block the test,
    // and one that calls received() does not deadlock.
    if (responder) responder(req, res);
  });
  port_ = server_.bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("cannot bind a loopback port");
  // Bound already, so connections made before the thread runs wait in the backlog.
  thread_ = std::thread([this] { server_.listen_after_bind(); });
}

LoopbackServer::~LoopbackServer() {
  // Stopping makes listen_after_bind return; without it join() would wait forever.
  server_.stop();
  thread_.join();
}

void LoopbackServer::respond(Responder responder) {
  std::lock_guard lock(mutex_);
  responder_ = std::move(responder);
}

void LoopbackServer::respondWith(const std::string& body) {
  respond([body](const httplib::Request&, httplib::Response& res) {
    res.set_content(body, "application/json");
  });
}

std::vector<LoopbackServer::Received> LoopbackServer::received() const {
  std::lock_guard lock(mutex_);
  return received_;
}
