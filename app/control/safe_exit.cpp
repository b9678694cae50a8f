/*
 * Stops the loop, sends the exit mode, and lets the bridge's answer or the time limit, whichever
 * comes first, run the caller's function.
 */
#include "control/safe_exit.h"

#include "common/global.h"
#include "common/log_util.h"
#include "common/native_method.h"
#include "control/control_clock.h"
#include "control/controller.h"

#include <memory>
#include <string>

namespace polarune::app {

bool SafeExit::start(const BackgroundSettings::ExitMode& mode, std::function<void()> done) {
  // No more ticks: an automatic-mode command after the exit mode would undo it.
  Controller::instance().stop();
  const std::string cooler = Global::instance().blueConnectName;
  if (!mode || cooler.empty()) return false;
  // Shared by the answer and the time limit, so the second to arrive finds the function emptied
  // and returns.
  auto pending = std::make_shared<std::function<void()>>(std::move(done));
  auto finish = [pending](const std::string& line) {
    if (!*pending) return;
    LogUtil::info(line);
    // Taken out before the call, so a finish reached from inside it does nothing.
    auto d = std::move(*pending);
    *pending = nullptr;
    d();
  };
  const std::string what = "exit mode " + std::to_string(*mode) + " for " + cooler;
  NativeMethod::instance().switchMode(*mode, [finish, what](bool written) {
    finish(what + (written ? ": written" : ": not written"));
  });
  ControlClock::current().after(kLimit, [finish, what] { finish(what + ": no answer in time"); });
  return true;
}

}  // namespace polarune::app
