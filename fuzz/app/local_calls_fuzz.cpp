// Bytes the bridge sends the app on channel "local", taken as one whole message: the app's
// channel decodes the call, NativeMethod turns "bleReceive", "scanResult", "connected" and
// "disConnected" into the values its listeners see, and received frames go on to the frame
// handler, as on the home page. A frame that reaches a listener holds only byte values.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "bridge_stand_in.h"
#include "common/global.h"
#include "common/native_method.h"
#include "protocol/frame_handler.h"

using namespace polarune::app;

namespace {

struct Listeners {
  Listeners() {
    NativeMethod& native = NativeMethod::instance();
    frames = native.bleReceive().listen([this](const std::vector<int>& frame) {
      for (int b : frame) {
        if (b < 0 || b > 255) std::abort();
      }
      FrameHandler::handle(frame, frameCount);
    });
    scans = native.scanResult().listen([](const ScanResult& result) {
      for (const auto& entry : result) Global::instance().scanResultList.push_back(entry.first);
    });
    connections = native.connected().listen(
        [](const std::string& name) { Global::instance().blueConnectName = name; });
    disconnections = native.disConnected().listen(
        [](const NoArguments&) { Global::instance().blueConnectName.clear(); });
  }

  int frameCount = 0;
  Subscription frames, scans, connections, disconnections;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto& bridge = fuzz::BridgeStandIn::instance();
  static Listeners* listeners = new Listeners();  // kept: the views hold it until the end
  Global::instance().reset();
  listeners->frameCount = 0;

  std::vector<std::uint8_t> message(data, data + size);
  bridge.engine().platformTaskRunner()->post([&bridge, message = std::move(message)]() mutable {
    bridge.nativeMessenger()->send("local", std::move(message), [](auto) {});
  });
  bridge.settle();
  bridge.settle();  // the app's empty answer back to the bridge
  bridge.takeCommands();
  return 0;
}
