#include "scripting/metrics_server.h"

#include <dlfcn.h>

#include <chrono>

#include "common/beside_module.h"
#include "common/log_util.h"
#include "scripting/metrics_http.h"

namespace polarune::app {

namespace {

std::mutex& moduleMutex() {
  static std::mutex m;
  return m;
}

std::string& modulePath() {
  static std::string path;
  return path;
}

// The module's entry. A module once loaded stays for the run: nothing it made may outlive
// its code. nullptr with `error` set when it cannot be loaded.
MakeMetricsHttp loadModule(std::string& path, std::string& error) {
  std::lock_guard lock(moduleMutex());
  static MakeMetricsHttp make = nullptr;
  static std::string loadedFrom;
  if (modulePath().empty()) modulePath() = besideThisModule(kMetricsHttpModuleName);
  path = modulePath();
  if (path.empty()) {
    path = kMetricsHttpModuleName;
    error = "the program's folder is not known";
    return nullptr;
  }
  if (make && loadedFrom == path) return make;
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = ::dlerror();
    error = why ? why : "not loadable";
    return nullptr;
  }
  auto entry = reinterpret_cast<MakeMetricsHttp>(::dlsym(handle, kMakeMetricsHttpSymbol));
  if (!entry) {
    error = std::string("no ") + kMakeMetricsHttpSymbol;
    return nullptr;
  }
  make = entry;
  loadedFrom = path;
  return make;
}

}  // namespace

void MetricsServer::setModulePath(std::string path) {
  std::lock_guard lock(moduleMutex());
  modulePath() = std::move(path);
}

MetricsServer::MetricsServer() = default;

MetricsServer::~MetricsServer() { stop(); }

void MetricsServer::publish(std::string text) {
  std::lock_guard lock(mutex_);
  text_ = std::move(text);
}

std::string MetricsServer::snapshot() const {
  std::lock_guard lock(mutex_);
  return text_;
}

bool MetricsServer::start(int port) {
  stop();
  std::string path, error;
  const MakeMetricsHttp make = loadModule(path, error);
  if (!make) {
    LogUtil::info("metrics: cannot load " + path + " (" + error + "); the metrics endpoint is off");
    return false;
  }
  server_.reset(make([this] { return snapshot(); }));
  const int bound = server_->bind(port);
  if (bound <= 0) {
    LogUtil::info("metrics: cannot listen on " + std::string(kMetricsHost) + ":" +
                  std::to_string(port) + " (taken or not allowed); the metrics endpoint is off");
    server_.reset();
    return false;
  }
  port_ = bound;
  listenEnded_ = false;
  thread_ = std::thread([this] {
    server_->serve();
    listenEnded_ = true;
  });
  LogUtil::info("metrics: serving http://" + std::string(kMetricsHost) + ":" +
                std::to_string(port_) + kMetricsPath);
  return true;
}

void MetricsServer::stop() {
  if (!thread_.joinable()) return;
  // stop() only reaches a server that is already listening; until then, wait for it (the
  // socket is bound, so this is the time the thread takes to start).
  while (!server_->listening() && !listenEnded_) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  server_->stop();
  thread_.join();
  server_.reset();
  port_ = 0;
}

}  // namespace polarune::app
