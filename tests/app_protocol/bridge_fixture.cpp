#include "bridge_fixture.h"

namespace polarune::app {

using engine::MethodCall;
using engine::Value;
using Answer = test::StandInBridge::Answer;

namespace {

constexpr const char* kMalformedCmd = "<malformed cmd>";

}  // namespace

void BridgeFixture::SetUp() {
  global.reset();
  // The handler looks at writeCommand on each call, so a test may set or change it after SetUp.
  bridge_.answerWith("cmd", [this](const MethodCall& call) {
    const std::string hex = test::textArgument(call, "hex").value_or(kMalformedCmd);
    return Answer{Value(writeCommand ? writeCommand(hex) : true)};
  });
  bridge_.answer("getConnectedBleName", "Cooler-7");
  native.attach(engine.uiMessenger());
}

void BridgeFixture::TearDown() {
  native.detach();
  global.reset();
}

std::vector<std::string> BridgeFixture::sent() {
  engine.drainPlatformThread();
  std::vector<std::string> texts;
  for (const MethodCall& call : bridge_.takeCalls()) {
    if (call.method == "cmd")
      texts.push_back(test::textArgument(call, "hex").value_or(kMalformedCmd));
  }
  return texts;
}

void BridgeFixture::deliverReplies() {
  engine.drainPlatformThread();
  engine.runPendingUiTasks();
}

}  // namespace polarune::app
