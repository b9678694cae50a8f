/*
 * Answers an app's method calls from a table and logs them. Each call arrives on the platform
 * thread, where it is logged and its answer looked up under the mutex; tests fill the table and
 * read the log under the same mutex. The channel is touched only by tasks posted to the platform
 * thread, each followed by a drain so that the task has run before the method returns.
 */
#include "stand_in_bridge.h"

#include <utility>

namespace polarune::test {

using engine::MethodCall;
using engine::MethodResult;
using engine::Value;

StandInBridge::StandInBridge(engine::HeadlessEngine& engine, const std::string& channel)
    : engine_(engine) {
  auto* messenger = PolarunePluginRegistrarGetMessenger(engine.registrarFor("stand_in_" + channel));
  // Made and used on the platform thread only, like a plug-in's channel.
  engine.platformTaskRunner()->post([this, messenger, channel] {
    channel_ = std::make_unique<engine::MethodChannel>(messenger, channel);
    channel_->setMethodCallHandler(
        [this](const MethodCall& call, std::unique_ptr<MethodResult> result) {
          const Answer answer = answerTo(call);
          switch (answer.kind) {
            case Answer::Kind::Value:
              result->success(answer.value);
              break;
            case Answer::Kind::Error:
              result->error("failed", "stand-in failure");
              break;
            case Answer::Kind::NotImplemented:
              result->notImplemented();
              break;
            case Answer::Kind::NoReply:
              break;
          }
        });
  });
  // Without this wait the constructor could return before the channel has its handler.
  engine.drainPlatformThread();
}

StandInBridge::~StandInBridge() {
  // The task uses this object, so the drain below must finish before the members go away.
  engine_.platformTaskRunner()->post([this] { channel_.reset(); });
  engine_.drainPlatformThread();
}

StandInBridge::Answer StandInBridge::answerTo(const MethodCall& call) {
  Answering answering;
  {
    std::lock_guard lock(mutex_);
    // Logged before an answer is chosen, so failed and unanswered calls are in the log as well.
    calls_.push_back(call);
    // A table entry wins over the general answer, even one holding an empty function, which ends
    // as not implemented.
    if (auto it = answers_.find(call.method); it != answers_.end()) {
      answering = it->second;
    } else if (otherAnswer_) {
      return Answer{*otherAnswer_};
    }
  }
  // Runs on a copy after the lock is released, so the function may itself change the table without
  // deadlocking on mutex_.
  if (!answering) return Answer{Value(), Answer::Kind::NotImplemented};
  return answering(call);
}

void StandInBridge::answer(const std::string& method, Value value) {
  answerWith(method, [value = std::move(value)](const MethodCall&) { return Answer{value}; });
}

void StandInBridge::answerWith(const std::string& method, Answering answering) {
  std::lock_guard lock(mutex_);
  answers_[method] = std::move(answering);
}

void StandInBridge::fail(const std::string& method) {
  answerWith(method, [](const MethodCall&) { return Answer{Value(), Answer::Kind::Error}; });
}

void StandInBridge::leaveUnanswered(const std::string& method) {
  answerWith(method, [](const MethodCall&) { return Answer{Value(), Answer::Kind::NoReply}; });
}

void StandInBridge::answerOthers(Value value) {
  std::lock_guard lock(mutex_);
  otherAnswer_ = std::move(value);
}

void StandInBridge::answerStartUp(const std::string& platform) {
  answer("getPlatformVersion", platform);
  answer("getVersion", "1.0.0");
  answer("getBuildVersion", "21091508");
}

std::vector<MethodCall> StandInBridge::calls() {
  // Drained before locking: the handler needs mutex_ too, and waiting for it with the lock held
  // would never end.
  engine_.drainPlatformThread();
  std::lock_guard lock(mutex_);
  return calls_;
}

std::vector<std::string> StandInBridge::callNames() {
  std::vector<std::string> names;
  for (const auto& c : calls()) names.push_back(c.method);
  return names;
}

void StandInBridge::clearCalls() {
  engine_.drainPlatformThread();
  std::lock_guard lock(mutex_);
  calls_.clear();
}

std::vector<MethodCall> StandInBridge::takeCalls() {
  std::lock_guard lock(mutex_);
  return std::exchange(calls_, {});
}

void StandInBridge::callApp(const std::string& method, Value arguments) {
  engine_.platformTaskRunner()->post([this, method, arguments = std::move(arguments)] {
    channel_->invokeMethod(method, arguments);
  });
  engine_.drainPlatformThread();
}

std::optional<std::string> textArgument(const MethodCall& call, const std::string& key) {
  const auto* args = call.arguments.get<engine::ValueMap>();
  if (!args) return std::nullopt;
  const auto it = args->find(key);
  // A value of another type, such as a number, is treated like a missing key.
  if (it == args->end() || !it->second.is<std::string>()) return std::nullopt;
  return *it->second.get<std::string>();
}

}  // namespace polarune::test
