/*
 * Drives the plug-in through a headless engine while a test plays the UI end of its channel.
 * Construction hooks console output before it registers the plug-in, then installs a handler that
 * stores each incoming call and answers it with an empty success. Tests send with call(), let
 * background work finish with settle() or waitForCalls(), and then read what was stored. Stored
 * calls have no lock, so read them on the thread that pumps the UI side; console lines are guarded
 * by a mutex.
 */
#include "bridge_client.h"

#include <algorithm>
#include <optional>

#include "ble_bridge.h"
#include "console.h"
#include "thermlink/thermlink.h"

namespace thermlink::test {

using polarune::engine::HeadlessEngine;
using polarune::engine::MethodCall;
using polarune::engine::MethodReply;
using polarune::engine::UiMethodChannel;
using polarune::engine::Value;
using polarune::engine::ValueMap;

BridgeClient::BridgeClient() : engine_(std::make_unique<HeadlessEngine>()) {
  // The observer holds its own reference to the line store instead of `this`, so the store
  // outlives a late print.
  SetConsoleObserver([lines = lines_](const std::string& line) {
    std::lock_guard lock(lines->mutex);
    lines->lines.push_back(line);
  });
  ThermlinkRegisterWithRegistrar(engine_->registrarFor("thermlink"));
  channel_ = std::make_unique<UiMethodChannel>(engine_->uiMessenger(), "local");
  channel_->setMethodCallHandler([this](const MethodCall& call) {
    incoming_.push_back(call);
    return MethodReply::success(Value());
  });
}

BridgeClient::~BridgeClient() {
  // The channel goes before the engine whose messenger it was built on. The observer is removed
  // last, so lines printed during teardown are still recorded.
  channel_.reset();
  engine_.reset();
  SetConsoleObserver({});
}

MethodReply BridgeClient::call(const std::string& method, const Value& arguments) {
  std::optional<MethodReply> reply;
  channel_->invokeMethod(method, arguments, [&reply](const MethodReply& r) { reply = r; });
  engine_->runUiTasksUntil([&reply] { return reply.has_value(); });
  // If pumping ends without an answer, the caller gets noReply instead of an empty optional.
  return reply.value_or(MethodReply::noReply());
}

void BridgeClient::settle() {
  // The order follows a message's path: workers finish, the platform thread passes on what they
  // queued, then the UI side handles it.
  WaitForBleWorkers();
  engine_->drainPlatformThread();
  engine_->runPendingUiTasks();
}

bool BridgeClient::waitForCalls(const std::string& method, std::size_t count) {
  return engine_->runUiTasksUntil([&] { return calls(method).size() >= count; });
}

std::vector<Value> BridgeClient::calls(const std::string& method) const {
  std::vector<Value> found;
  for (const MethodCall& call : incoming_) {
    if (call.method == method) found.push_back(call.arguments);
  }
  return found;
}

std::vector<std::string> BridgeClient::lines() const {
  std::lock_guard lock(lines_->mutex);
  return lines_->lines;
}

std::size_t BridgeClient::countLines(const std::string& line) const {
  std::lock_guard lock(lines_->mutex);
  return static_cast<std::size_t>(std::count(lines_->lines.begin(), lines_->lines.end(), line));
}

Value NameArgument(const std::string& name) { return Value(ValueMap{{"name", Value(name)}}); }

}  // namespace thermlink::test

namespace polarune::engine {

void PrintTo(const Value& value, std::ostream* out) {
  struct Printer {
    std::ostream* out;
    void operator()(std::monostate) const { *out << "null"; }
    void operator()(bool v) const { *out << (v ? "true" : "false"); }
    void operator()(std::int32_t v) const { *out << v; }
    // The suffix separates types that would print alike: 5 is 32-bit, 5L is 64-bit and 5d is a
    // double.
    void operator()(std::int64_t v) const { *out << v << "L"; }
    void operator()(double v) const { *out << v << "d"; }
    void operator()(const std::string& v) const { *out << '"' << v << '"'; }
    void operator()(const ByteList& v) const { *out << "bytes[" << v.size() << "]"; }
    void operator()(const ValueList& v) const {
      *out << '[';
      for (std::size_t i = 0; i < v.size(); ++i) {
        if (i) *out << ", ";
        PrintTo(v[i], out);
      }
      *out << ']';
    }
    void operator()(const ValueMap& v) const {
      *out << '{';
      bool first = true;
      for (const auto& [key, item] : v) {
        if (!first) *out << ", ";
        first = false;
        *out << '"' << key << "\": ";
        PrintTo(item, out);
      }
      *out << '}';
    }
  };
  std::visit(Printer{out}, static_cast<const Value::variant&>(value));
}

}  // namespace polarune::engine
