#pragma once
// A stand-in for the native side of channel "local" on a real headless engine: it records
// every call the app makes (on the platform thread, as the real plug-in sees them), answers
// from a table of replies, and can call the app's incoming methods.
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <QCoreApplication>

#include "polarune/engine/headless_engine.h"
#include "polarune/engine/method_channel.h"

namespace polarune::app::test {

// The Qt application object the store and keyring need; made once per test process.
inline QCoreApplication& qtApp() {
  static int argc = 1;
  static char name[] = "app_core_test";
  static char* argv[] = {name, nullptr};
  static QCoreApplication* app = QCoreApplication::instance() ? QCoreApplication::instance()
                                                              : new QCoreApplication(argc, argv);
  return *app;
}

class FakeBridge {
 public:
  // What a method answers: a value, or (when `noReply`) nothing at all.
  struct Answer {
    engine::Value value;
    bool error = false;
    bool noReply = false;
  };

  explicit FakeBridge(engine::HeadlessEngine& engine, const std::string& channel = "local")
      : engine_(engine) {
    auto* registrar = engine.registrarFor("fake_bridge_" + channel);
    auto* messenger = PolarunePluginRegistrarGetMessenger(registrar);
    engine.platformTaskRunner()->post([this, messenger, channel] {
      channel_ = std::make_unique<engine::MethodChannel>(messenger, channel);
      channel_->setMethodCallHandler(
          [this](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
            Answer answer;
            bool known = false;
            {
              std::lock_guard lock(mutex_);
              calls_.push_back(call);
              auto it = answers_.find(call.method);
              if (it != answers_.end()) {
                answer = it->second;
                known = true;
              }
            }
            if (!known) {
              result->notImplemented();
            } else if (answer.error) {
              result->error("failed", "fake failure");
            } else if (!answer.noReply) {
              result->success(answer.value);
            }
          });
    });
    engine.drainPlatformThread();
  }

  ~FakeBridge() {
    engine_.platformTaskRunner()->post([this] { channel_.reset(); });
    engine_.drainPlatformThread();
  }

  void answer(const std::string& method, engine::Value value) {
    std::lock_guard lock(mutex_);
    answers_[method] = Answer{std::move(value), false, false};
  }
  void fail(const std::string& method) {
    std::lock_guard lock(mutex_);
    answers_[method] = Answer{{}, true, false};
  }
  void leaveUnanswered(const std::string& method) {
    std::lock_guard lock(mutex_);
    answers_[method] = Answer{{}, false, true};
  }

  // The bridge's usual answers for the start-up queries.
  void answerStartUp(const std::string& platform = "Linux 6.1") {
    answer("getPlatformVersion", platform);
    answer("getVersion", "1.0.0");
    answer("getBuildVersion", "21091508");
  }

  std::vector<engine::MethodCall> calls() {
    engine_.drainPlatformThread();
    std::lock_guard lock(mutex_);
    return calls_;
  }
  std::vector<std::string> callNames() {
    std::vector<std::string> names;
    for (const auto& c : calls()) names.push_back(c.method);
    return names;
  }
  void clearCalls() {
    engine_.drainPlatformThread();
    std::lock_guard lock(mutex_);
    calls_.clear();
  }

  // Calls the app from the platform thread, as the plug-in does.
  void callApp(const std::string& method, engine::Value arguments) {
    engine_.platformTaskRunner()->post(
        [this, method, arguments] { channel_->invokeMethod(method, arguments); });
    engine_.drainPlatformThread();
  }

 private:
  engine::HeadlessEngine& engine_;
  std::unique_ptr<engine::MethodChannel> channel_;
  std::mutex mutex_;
  std::vector<engine::MethodCall> calls_;
  std::map<std::string, Answer> answers_;
};

// Pumps the engine's UI tasks and Qt's events (the keyring answers through Qt) until `done`.
inline bool pumpUntil(engine::HeadlessEngine& engine, const std::function<bool()>& done,
                      std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    engine.runUiTasksUntil(done, std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace polarune::app::test
