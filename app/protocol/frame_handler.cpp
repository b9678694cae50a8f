#include "protocol/frame_handler.h"

#include <string>

#include "common/events.h"
#include "common/global.h"
#include "common/log_util.h"
#include "common/mode_block.h"
#include "common/native_method.h"
#include "control/control_signals.h"
#include "protocol/frame_parsing.h"

namespace polarune::app {

namespace {

using namespace protocol;

// From this first firmware number on, the ambient and water temperatures come from the
// new-protocol status frame instead of the old one.
constexpr double kNewTemperatureSourceFirmware = 7.5;

bool newTemperatureSource(const Fan& fan) {
  return fan.firmwareVersion1 && *fan.firmwareVersion1 >= kNewTemperatureSourceFirmware;
}

void oldStatus(FrameView f, Global& global) {
  if (f[2] != 17 && f[2] != 18) return;  // other sub-kinds carry no status
  Fan& fan = global.fan;
  global.cmdCount.clear();
  fan.panelTemp = f[14];
  if (fan.version == 0) {  // a new-protocol cooler reports its mode in kind 192
    fan.mode = f[13];
    fan.lastMode = f[13];
  }
  fan.docTemp = f[3];
  fan.movieTemp = f[4];
  fan.experTemp = f[5];
  if (!newTemperatureSource(fan)) {
    fan.envTemp = f[16];
    fan.hotTemp = f[17];
  }
  fan.letftPanelTemp = f[10];
  fan.rightPanelTemp = f[11];
}

void newStatus(FrameView f, Global& global) {
  Fan& fan = global.fan;
  global.cmdCount.clear();
  if (fan.version != f[2]) eventBus.fire(DeviceVerChangeEvent());
  // One a second from a talking cooler: a debug line.
  if (LogUtil::debuggable) LogUtil::v("ver " + std::to_string(fan.version));
  fan.version = f[2];
  fan.mode = f[3];
  fan.lastMode = f[3];
  fan.letftPanelTemp = f[4];
  fan.rightPanelTemp = f[5];
  if (newTemperatureSource(fan)) {
    fan.envTemp = f[8];
    fan.hotTemp = f[9];
  }
  fan.waterPower = f[13];
  fan.fanPower = f[14];
}

void parameterBlock(int mode, FrameView f, Global& global) {
  blockOfMode(global, mode) = parsingAlgorithm(f);
  eventBus.fire(FanDataReadEvent());
}

}  // namespace

void FrameHandler::handle(std::span<const int> frame, int& frameCount) {
  Global& global = Global::instance();
  NativeMethod& native = NativeMethod::instance();

  if (global.blueConnectName.empty()) {
    // A cooler that talks is connected even if its "connected" call was missed.
    native.getConnectedBleName([](std::optional<std::string> name) {
      if (name) eventBus.fire(BleConnectedEvent(*name));
    });
  }
  if (frameCount == 0) {
    native.sendPowerQuery();
    for (int mode = 0; mode < 3; ++mode) native.sendBlockRead(mode);
  }

  // A frame too short for its kind is not read at all. It still counts as a received frame
  // (the cooler is talking, and the start-up queries above must not repeat), but it does not
  // empty Global.cmdCount: only a status frame that could be read shows the status is live,
  // so a cooler that sends nothing but broken frames is still disconnected by the watchdog
  // and reconnected.
  if (!hasRequiredLength(frame)) {
    // Built only when it is printed: a cooler sends several frames a second.
    if (LogUtil::debuggable) {
      LogUtil::v("frame ignored: " + std::to_string(frame.size()) + " bytes" +
                 (frame.empty() ? std::string() : " for kind " + std::to_string(frame[0])));
    }
  } else {
    switch (frame[0]) {
      case kOldStatusFrame:
        oldStatus(frame, global);
        break;
      case kPowerReportFrame:
        global.fan.power = powerOfFrame(frame);
        break;
      case kNewStatusFrame:
        newStatus(frame, global);
        break;
      case kDeviceInfoFrame:  // b1 to b6: a device identifier the program does not use
        global.fan.firmwareVersion1 = firmwareNumber(frame[7], frame[8]);
        global.fan.firmwareVersion2 = firmwareNumber(frame[9], frame[10]);
        break;
      default:
        if (const auto mode = blockModeOfFrame(frame[0])) parameterBlock(*mode, frame, global);
        break;
    }
  }
  ++frameCount;
  if (hasRequiredLength(frame)) ControlSignals::instance().frameRead.publish(FrameRead{frame[0]});
}

}  // namespace polarune::app
