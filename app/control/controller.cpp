/*
 * Gives views, scripts and rules one road to the cooler: requests are checked against Global and
 * passed on to NativeMethod, while the periodic loop is created and dropped here. A switch by hand
 * publishes its HandChoice before the command goes out; a switch by rule publishes none. Modes
 * arrive in two countings, the switch's 0..3 and the cooler's 1..4, so the methods shift by one
 * between them.
 */
#include "control/controller.h"

#include <algorithm>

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

// Destroying the loop is what stops it; the empty pointer also makes running() false and turns
// suspend() and resume() into no-ops.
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

std::string Controller::switchMode(int mode) {
  const Global& global = Global::instance();
  if (global.blueConnectName.empty()) return "no cooler is connected";
  if (global.fan.mode == -1) {
    return "the cooler has not reported its status yet; try again in a few seconds";
  }
  NativeMethod& native = NativeMethod::instance();
  if (mode == kAutomatic) {
    // Goes out as 4, the cooler's number, and before the command is tried, so the choice stands
    // even when there is nothing to send.
    ControlSignals::instance().handChoice.publish(HandChoice{kAutomatic + 1});
    if (!native.switchToAutomatic()) {
      return "the automatic control has nothing to send for the current settings and CPU "
             "temperature";
    }
    return {};
  }
  if (mode < 0 || mode > 2) return "no such mode";
  const int difference = global.config.modeDifference(mode);
  if (difference < 0) return "this mode's temperature difference is set to skip the switch";
  if (!NativeMethod::isValidModeDifference(difference)) {
    return "this mode's temperature difference does not fit the command";
  }
  // Published only once the checks have passed, so a refused own mode does not make the rules give
  // way. Mode 2 goes out as 3.
  ControlSignals::instance().handChoice.publish(HandChoice{mode + 1});
  native.switchMode(mode);
  return {};
}

// Unlike switchMode this checks no connection and reports nothing back; a number outside 1..4 and
// 8 has no effect.
void Controller::switchForRule(int coolerMode) {
  NativeMethod& native = NativeMethod::instance();
  if (coolerMode == kAutomatic + 1) {
    // The same road as a switch to automatic by hand: commanded at once, not when a sample
    // window next fills (a status frame would take the mode back before then).
    native.switchToAutomatic();
  } else if (coolerMode >= 1 && coolerMode <= 3) {
    native.switchMode(coolerMode - 1);
  } else if (coolerMode == kStandbyMode) {
    Global& global = Global::instance();
    // Old coolers count from 0 and have coolerMode() add one, so the standby number is stored only
    // for new ones, where coolerMode() then gives 8 without waiting for a status frame.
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

std::string Controller::connect(const std::string& name) {
  const Global& global = Global::instance();
  const std::string target = name.empty() ? global.config.autoConnectName() : name;
  if (target.empty()) return "no cooler named and none remembered for auto-connect";
  // Tested before the search, so a cooler that is already connected counts as success even when
  // the last scan does not list it.
  if (global.blueConnectName == target) return {};
  const auto& found = global.scanResultList;
  if (std::find(found.begin(), found.end(), target) == found.end()) {
    NativeMethod::instance().scan();
    return "no cooler named \"" + target + "\" was found by the last scan; scanning now, try " +
           "again in a few seconds";
  }
  NativeMethod::instance().connect(target);
  return {};
}

void Controller::disconnect() { NativeMethod::instance().disConnect(); }

}  // namespace polarune::app
