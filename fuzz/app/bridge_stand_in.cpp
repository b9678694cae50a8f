/*
 * Puts a recording bridge behind a real engine, so calls and replies cross between the platform
 * thread and the caller's. The handler fills commands_ under mutex_, and settle() and
 * takeCommands() first drain the platform thread.
 */
#include "bridge_stand_in.h"

#include <memory>
#include <utility>

#include "common/native_method.h"

namespace polarune::app::fuzz {

using engine::MethodCall;
using engine::MethodResult;
using engine::Value;

BridgeStandIn& BridgeStandIn::instance() {
  // Never destroyed: NativeMethod keeps a channel on this engine's messenger to the end.
  static BridgeStandIn* bridge = new BridgeStandIn();
  return *bridge;
}

// channel_ is built from engine_'s messenger, so engine_ must stay declared before it.
BridgeStandIn::BridgeStandIn()
    : channel_(PolarunePluginRegistrarGetMessenger(engine_.registrarFor("bridge")), "local") {
  channel_.setMethodCallHandler(
      [this](const MethodCall& call, std::unique_ptr<MethodResult> result) {
        if (call.method == "cmd") {
          const auto* args = call.arguments.get<engine::ValueMap>();
          const auto it = args ? args->find("hex") : engine::ValueMap::const_iterator();
          std::lock_guard lock(mutex_);
          commands_.push_back(args && it != args->end() && it->second.is<std::string>()
                                  ? *it->second.get<std::string>()
                                  : "<malformed cmd>");
          result->success(Value(true));
        } else if (call.method == "getConnectedBleName") {
          result->success(Value(std::string("Cooler-7")));
        } else {
          result->notImplemented();
        }
      });
  // Attached last, when the channel already has its handler to answer the app.
  NativeMethod::instance().attach(engine_.uiMessenger());
}

void BridgeStandIn::settle() {
  // The order matters: draining lets the bridge answer, then the UI tasks bring those replies to
  // the app. A call sent by such a task needs another settle().
  engine_.drainPlatformThread();
  engine_.runPendingUiTasks();
}

std::vector<std::string> BridgeStandIn::takeCommands() {
  // Calls still queued for the bridge are recorded first; their replies wait for settle().
  engine_.drainPlatformThread();
  std::lock_guard lock(mutex_);
  return std::exchange(commands_, {});
}

engine::BinaryMessenger* BridgeStandIn::nativeMessenger() {
  return PolarunePluginRegistrarGetMessenger(engine_.registrarFor("bridge"));
}

}  // namespace polarune::app::fuzz
