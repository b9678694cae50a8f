// Bodies of the account server's answers, through the whole client road: a loopback HTTP
// server answers the user-info refresh with the input as a 200 response, Request reads the
// envelope, and a successful "data" goes through acceptServerUser into Global and the
// preference store. Every exchange must end, whatever the body.
#include <httplib.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "common/global.h"
#include "common/native_method.h"
#include "common/request.h"
#include "common/storage_manager.h"
#include "common/util.h"

using namespace polarune::app;

namespace {

// Answers every POST with the body of the current input.
class ReplyServer {
 public:
  ReplyServer() {
    server_.Post(".*", [this](const httplib::Request&, httplib::Response& res) {
      std::lock_guard lock(mutex_);
      res.set_content(body_, "application/json");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) std::abort();
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    thread_.detach();  // serves until the process ends
  }
  std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }
  void setBody(std::string body) {
    std::lock_guard lock(mutex_);
    body_ = std::move(body);
  }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::string body_;
};

// The application object, a preference store in a temporary folder (no keyring) and the
// server, made on the first input and kept to the end.
ReplyServer& setUp() {
  static ReplyServer* server = [] {
    static int argc = 1;
    static char name[] = "fuzz_account_reply";
    static char* argv[] = {name, nullptr};
    new QCoreApplication(argc, argv);
    static QTemporaryDir dir;
    if (!dir.isValid()) std::abort();
    StorageOptions options;
    options.iniPath = dir.filePath("polarune.ini").toStdString();
    options.useKeyring = false;
    QEventLoop loop;
    bool open = false;
    StorageManager::init(
        [&] {
          open = true;
          loop.quit();
        },
        options);
    if (!open) loop.exec();
    auto* s = new ReplyServer();
    NativeMethod::instance().setString(Request::kBaseUrlKey, s->baseUrl());
    return s;
  }();
  return *server;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ReplyServer& server = setUp();
  server.setBody(std::string(reinterpret_cast<const char*>(data), size));

  Global& global = Global::instance();
  global.reset();
  User user;
  user.token = "fuzz-token";
  global.user = user;

  QEventLoop loop;
  Request::instance().setEndedHook([&loop] { loop.quit(); });
  Util::loadUserInfo({});
  if (Request::instance().outstanding() != 1) std::abort();
  loop.exec();
  Request::instance().setEndedHook({});
  if (Request::instance().outstanding() != 0) std::abort();
  return 0;
}
