#include "control/controller.h"

#include "common/global.h"
#include "common/native_method.h"
#include "common/util.h"
#include "control/control_loop.h"
#include "control/control_signals.h"

namespace {
constexpr int kStandbyMode = 8;  // the cooler's number for standby in its status frames
}

namespace polarune::app {

Controller& Controller::instance() {
  static Controller* controller = new Controller;  // never destroyed: outlives every view
  return *controller;
}

void Controller::start() {
  if (loop_) return;
  loop_ = std::make_unique<ControlLoop>();
  loop_->start();
}

void Controller::stop() { loop_.reset(); }

void Controller::suspend() {
  if (loop_) loop_->suspend();
}

void Controller::resume() {
  if (loop_) loop_->resume();
}

ControlState Controller::state() const {
  const Global& global = Global::instance();
  ControlState s;
  s.running = running();
  s.connectedName = global.blueConnectName;
  s.autoConnect = global.config.autoConnect();
  s.autoConnectName = global.config.autoConnectName();
  s.generation = global.fan.version;
  s.hasStatus = global.fan.mode != -1;
  s.modeKey = Util::getModeName(global.fan);
  s.lastMode = global.fan.lastMode;
  s.cpuTemperature = global.fan.cpuTemp;
  s.waterTemperature = global.fan.hotTemp;
  return s;
}

void Controller::switchMode(int mode) {
  ControlSignals::instance().handChoice.publish(HandChoice{mode + 1});
  NativeMethod::instance().switchMode(mode);
}

void Controller::switchForRule(int coolerMode) {
  NativeMethod& native = NativeMethod::instance();
  if (coolerMode >= 1 && coolerMode <= 4) {
    native.switchMode(coolerMode - 1);
  } else if (coolerMode == kStandbyMode) {
    Global& global = Global::instance();
    if (global.fan.version > 0) global.fan.lastMode = kStandbyMode;
    native.sendStandby();
  }
}

std::optional<int> Controller::coolerMode() const {
  const Fan& fan = Global::instance().fan;
  if (fan.mode == -1) return std::nullopt;
  // Old coolers count their modes from 0 (3 = automatic).
  return fan.version == 0 ? fan.lastMode + 1 : fan.lastMode;
}

void Controller::connect(const std::string& name) {
  const std::string target = name.empty() ? Global::instance().config.autoConnectName() : name;
  if (!target.empty()) NativeMethod::instance().connect(target);
}

void Controller::disconnect() { NativeMethod::instance().disConnect(); }

}  // namespace polarune::app
