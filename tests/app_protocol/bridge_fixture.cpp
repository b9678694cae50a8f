#include "bridge_fixture.h"

#include <utility>

namespace polarune::app {

using engine::MethodCall;
using engine::MethodResult;
using engine::Value;

BridgeFixture::BridgeFixture()
    : bridge_(PolarunePluginRegistrarGetMessenger(engine.registrarFor("bridge")), "local") {}

void BridgeFixture::SetUp() {
  global.reset();
  bridge_.setMethodCallHandler(
      [this](const MethodCall& call, std::unique_ptr<MethodResult> result) {
        if (call.method == "cmd") {
          const auto* args = call.arguments.get<engine::ValueMap>();
          const auto it = args ? args->find("hex") : engine::ValueMap::const_iterator();
          const std::string hex = args && it != args->end() && it->second.is<std::string>()
                                      ? *it->second.get<std::string>()
                                      : "<malformed cmd>";
          {
            std::lock_guard lock(mutex_);
            sent_.push_back(hex);
          }
          result->success(Value(writeCommand ? writeCommand(hex) : true));
        } else if (call.method == "getConnectedBleName") {
          result->success(Value(connectedName_));
        } else {
          result->notImplemented();
        }
      });
  native.attach(engine.uiMessenger());
}

void BridgeFixture::TearDown() {
  native.detach();
  global.reset();
}

std::vector<std::string> BridgeFixture::sent() {
  engine.drainPlatformThread();
  std::lock_guard lock(mutex_);
  return std::exchange(sent_, {});
}

void BridgeFixture::deliverReplies() {
  engine.drainPlatformThread();
  engine.runPendingUiTasks();
}

}  // namespace polarune::app
