#include "control/control_loop.h"

#include "common/events.h"
#include "common/global.h"
#include "common/local_mac_method.h"
#include "common/log_util.h"
#include "control/control_signals.h"
#include "protocol/frame_handler.h"

#include <string>

namespace polarune::app {

namespace {

long long wholeSecondsSince(ControlClock::TimePoint then) {
  return std::chrono::duration_cast<std::chrono::seconds>(ControlClock::current().now() - then)
      .count();
}

}  // namespace

ControlLoop::ControlLoop()
    : lastDisconnectTime_(ControlClock::current().now()), lastScanTime_(lastDisconnectTime_) {}

ControlLoop::~ControlLoop() { *alive_ = false; }

void ControlLoop::start() {
  if (timer_) return;
  timer_ = ControlClock::current().every(kTickPeriod, [this] { tick(); });
  NativeMethod& native = NativeMethod::instance();
  if (Global::instance().isMacOS()) {
    subscriptions_.push_back(LocalMacMethod::instance().modeChange().listen(
        [](const int& mode) { NativeMethod::instance().switchMode(mode); }));
  }
  subscriptions_.push_back(
      native.scanResult().listen([this](const ScanResult& r) { onScanResult(r); }));
  subscriptions_.push_back(
      native.connected().listen([this](const std::string& name) { onConnected(name); }));
  subscriptions_.push_back(
      native.disConnected().listen([this](const NoArguments&) { onDisConnected(); }));
  subscriptions_.push_back(
      native.bleReceive().listen([this](const std::vector<int>& f) { onBleReceive(f); }));
}

void ControlLoop::suspend() {
  if (suspended_) return;
  suspended_ = true;
  ++epoch_;
  timer_.reset();
  Global& global = Global::instance();
  global.tempers.clear();
  global.newModeSecondTempers.clear();
  global.cmdCount.clear();
}

void ControlLoop::resume() {
  if (!suspended_) return;
  suspended_ = false;
  Global& global = Global::instance();
  global.tempers.clear();
  global.newModeSecondTempers.clear();
  global.cmdCount.clear();
  lastDisconnectTime_ = ControlClock::current().now();
  timer_ = ControlClock::current().every(kTickPeriod, [this] { tick(); });
  tick();
}

bool ControlLoop::reconnectNow() {
  Global& global = Global::instance();
  NativeMethod& native = NativeMethod::instance();
  const std::string autoName = global.config.autoConnectName();
  if (!global.config.autoConnect() || autoName.empty()) return false;
  if (global.scanResultList.empty()) {
    native.scan();
    lastScanTime_ = ControlClock::current().now();
  }
  native.connect(autoName);
  lastDisconnectTime_ = ControlClock::current().now();
  return true;
}

void ControlLoop::tick() {
  Global& global = Global::instance();
  NativeMethod& native = NativeMethod::instance();
  ControlSignals::instance().beat.publish(0);
  // The tick does not wait for the reading; a failed reading runs no handler.
  native.cpuTemper([this, alive = alive_, epoch = epoch_](std::optional<double> t) {
    if (t && *alive && epoch == epoch_) cpuHandler(*t);
  });
  eventBus.fire(UpdateBottomBarEvent{});
  eventBus.fire(TemperChangeEvent{});
  if (global.isMacOS()) LocalMacMethod::instance().updateFan(global.fan);

  // Link watchdog: status frames and connect calls empty cmdCount, so ten ticks (15 s)
  // without a frame while connected mean the link is gone even if the bridge never said so.
  global.cmdCount.push_back(1);
  if (global.cmdCount.size() >= kWatchdogTicks && !global.blueConnectName.empty()) {
    const std::string dropped = global.blueConnectName;
    dropSilentLink();
    ControlSignals::instance().watchdogDrop.publish(WatchdogDrop{dropped});
  }
}

void ControlLoop::dropSilentLink() {
  Global& global = Global::instance();
  if (global.blueConnectName.empty()) return;
  global.cmdCount.clear();
  const std::string dropped = global.blueConnectName;
  NativeMethod::instance().disConnect();
  // The cooler tells its firmware numbers once per connection, and that frame can be lost
  // (a connection made while the cooler is silent): kept for the same cooler's return, as
  // they pick the frame its ambient and water readings come from.
  firmwareOf_ = {dropped, global.fan.firmwareVersion1, global.fan.firmwareVersion2};
  global.fan = Fan();
}

void ControlLoop::cpuHandler(double t) {
  Global& global = Global::instance();
  NativeMethod& native = NativeMethod::instance();
  global.fan.cpuTemp = t;
  global.tempers.push_back(t);
  global.newModeSecondTempers.push_back(t);
  // The automatic control waits while the link is paused for a reconnect; watchers hear of
  // every reading either way, once the step is done.
  if (keepLinkAlive()) native.autoControlStep();
  ControlSignals::instance().tick.publish(LoopTick{t});
}

bool ControlLoop::keepLinkAlive() {
  Global& global = Global::instance();
  NativeMethod& native = NativeMethod::instance();
  const std::string autoName = global.config.autoConnectName();
  if (global.config.autoConnect() && !autoName.empty()) {
    const long long s = wholeSecondsSince(lastDisconnectTime_);
    if (s < kReconnectPauseSeconds) {
      LogUtil::print(std::to_string(kReconnectPauseSeconds - s) + "s connect");
      return false;
    }
    if (global.blueConnectName.empty()) {
      LogUtil::print("蓝牙自动连接已开启,尝试自动连接 " + autoName);
      if (global.scanResultList.empty() &&
          wholeSecondsSince(lastScanTime_) > kReconnectPauseSeconds) {
        LogUtil::print("蓝牙自动连接,列表为空 尝试scan");
        native.scan();
        lastScanTime_ = ControlClock::current().now();
      }
      native.connect(autoName);
    }
  }
  return true;
}

void ControlLoop::onBleReceive(const std::vector<int>& frame) {
  FrameHandler::handle(frame, frameCount_);
}

void ControlLoop::onScanResult(const ScanResult& devices) {
  Global& global = Global::instance();
  global.scanResultList.clear();
  std::vector<std::string> names;
  // The connected cooler first: it may be missing from the scan (a connected device stops
  // advertising). When the scan has it too, that entry is the same cooler: listed once.
  const std::string& connected = global.blueConnectName;
  if (!connected.empty()) names.push_back(connected);
  bool connectedSeen = false;
  for (const auto& [id, name] : devices) {
    if (name.empty()) continue;
    if (!connected.empty() && name == connected && !connectedSeen) {
      connectedSeen = true;
      continue;
    }
    names.push_back(name);
  }
  global.scanResultList = std::move(names);
  eventBus.fire(BleScanResultEvent{});
}

void ControlLoop::onConnected(const std::string& name) {
  Global& global = Global::instance();
  // A new link starts like the first: its first frame brings the start-up queries again,
  // and the readings of the last link are not this one's.
  frameCount_ = 0;
  global.fan.envTemp.reset();
  global.fan.hotTemp.reset();
  if (!global.fan.firmwareVersion1 && firmwareOf_.coolerName == name) {
    global.fan.firmwareVersion1 = firmwareOf_.first;
    global.fan.firmwareVersion2 = firmwareOf_.second;
  }
  global.config.blueAutoConnectName = name;
  global.blueConnectName = name;
  eventBus.fire(BleConnectedEvent(name));
  global.saveConfig();
  ControlSignals::instance().link.publish(LinkChanged{true, name});
}

void ControlLoop::onDisConnected() {
  lastDisconnectTime_ = ControlClock::current().now();
  Global::instance().blueConnectName.clear();
  eventBus.fire(BleDisConnectedEvent{});
  ControlSignals::instance().link.publish(LinkChanged{false, {}});
}

}  // namespace polarune::app
