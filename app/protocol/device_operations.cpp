// NativeMethod's device operations: which command each action sends, built by
// device_commands and handed to cmd(hex).
#include <optional>
#include <string>

#include "common/global.h"
#include "common/log_util.h"
#include "common/mode_block.h"
#include "common/native_method.h"
#include "control/control_signals.h"
#include "protocol/device_commands.h"

namespace polarune::app {

namespace {

// A difference above 255 would need three hex digits in a one-byte slot and shift every
// byte after it; such a command is never sent.
bool refuseOversizedDifference(int difference) {
  // Negative differences also give false, so callers test the sign themselves.
  if (difference <= protocol::kMaxModeDifference) return false;
  LogUtil::info("mode difference " + std::to_string(difference) +
                " does not fit one byte; mode switch not sent");
  return true;
}

}  // namespace

bool NativeMethod::isValidModeDifference(int difference) {
  return protocol::isValidModeDifference(difference);
}

// `done` hears false from here when no command is built; otherwise it is handed to cmd.
void NativeMethod::switchMode(int mode, std::function<void(bool written)> done) {
  Global& global = Global::instance();
  if (global.fan.version == 0) {
    bool sent = false;
    if (mode >= 0 && mode <= 2) {
      const int difference = global.config.modeDifference(mode);
      // The sign is tested first, so a negative difference skips the switch without a log line.
      // Together with the mode check this ensures that the optional dereferenced below holds a
      // command.
      if (difference >= 0 && !refuseOversizedDifference(difference)) {
        cmd(*protocol::oldModeSwitchCommand(mode, difference), done);
        sent = true;
      }
    }
    // Recorded even when nothing was sent, so lastMode tells the mode asked for, not one the
    // cooler confirmed.
    global.fan.lastMode = mode;
    if (!sent && done) done(false);
    return;
  }
  // The new protocol counts from 1: entertainment, mode 1, is stored and sent as type 2.
  global.fan.lastMode = mode + 1;
  switchModeAccordingTemperDiff(mode + 1, std::move(done));
}

void NativeMethod::switchModeAccordingTemperDiff(int type, std::function<void(bool written)> done) {
  // An unknown type becomes -1 and so ends like a skipped switch, with `done` told false. Type 3
  // reads the difference of mode 2.
  const int difference =
      type >= 1 && type <= 3 ? Global::instance().config.modeDifference(type - 1) : -1;
  if (difference < 0 || refuseOversizedDifference(difference)) {
    if (done) done(false);
    return;
  }
  std::string hex = *protocol::temperDiffSwitchCommand(type, difference);
  cmd(hex, std::move(done));
  // The text is moved away only here, after cmd has been given it. The signal goes out once the
  // command is handed over and does not show that it was written.
  ControlSignals::instance().modeSwitchSent.publish(ModeSwitchSent{type, std::move(hex)});
}

void NativeMethod::sendBleCmdByAutoMode(int target, int water, int fan, int kind,
                                        double cpuAverage) {
  std::string hex = protocol::autoModeCommand(target, water, fan, kind);
  // The empty callback means no one here is told whether the write succeeded.
  cmd(hex, {}, kAutoCommandLog);
  ControlSignals::instance().autoCommandSent.publish(
      AutoCommandSent{kind, target, water, fan, std::move(hex), cpuAverage});
}

void NativeMethod::sendPowerQuery() { cmd(protocol::kPowerQuery); }

void NativeMethod::sendBlockRead(int mode) {
  // Without this check another mode would hand cmd an empty text.
  if (mode >= 0 && mode <= 2) cmd(protocol::blockReadCommand(mode));
}

void NativeMethod::sendBlockWrite(int mode) {
  if (mode >= 0 && mode <= 2) {
    // The block is taken from Global at the moment of sending, so edits must be stored there
    // first.
    std::string hex = protocol::blockWriteCommand(mode, blockOfMode(Global::instance(), mode));
    cmd(hex);
    ControlSignals::instance().blockWriteSent.publish(BlockWriteSent{mode, std::move(hex)});
  }
}

void NativeMethod::sendStandby() { cmd(protocol::kStandby); }

void NativeMethod::sendFactoryReset() { cmd(protocol::kFactoryReset); }

}  // namespace polarune::app
