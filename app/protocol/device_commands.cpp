/*
 * Builds the cooler's commands as hex text, mostly from fixed templates with a difference or a
 * parameter block spliced in, and for automatic mode from a twenty-byte array. A mode or type
 * picks its template by index after a range check. Bad input yields empty text or no value, which
 * callers must not send.
 */
#include "protocol/device_commands.h"

#include <array>

#include "common/util.h"
#include "models/algorithm.h"
#include "protocol/hex_text.h"

namespace polarune::app::protocol {

namespace {

// Stricter than the check for storing, which has no lower bound: -1 may be stored but is not
// sendable.
bool isSendableDifference(int difference) {
  return difference >= 0 && difference <= kMaxModeDifference;
}

}  // namespace

bool isValidModeDifference(int difference) { return difference <= kMaxModeDifference; }

std::string blockReadCommand(int mode) {
  static constexpr std::array<const char*, 3> kReads = {"810000", "820000", "830000"};
  return mode >= 0 && mode < 3 ? kReads[mode] : "";
}

std::string blockWriteCommand(int mode, const Algorithm& block) {
  static constexpr std::array<const char*, 3> kWrites = {"810003", "820003", "830003"};
  // Three head bytes plus the block's bytes 3 to 19 make a twenty-byte command.
  return mode >= 0 && mode < 3 ? kWrites[mode] + block.toHex() : "";
}

std::optional<std::string> temperDiffSwitchCommand(int type, int difference) {
  static constexpr std::array<const char*, 3> kHeads = {"81000201", "82000201", "83000201"};
  if (type < 1 || type > 3 || !isSendableDifference(difference)) return std::nullopt;
  // Types count from 1 and the table from 0: type 2 takes "82000201".
  return kHeads[type - 1] + Util::intToHex(difference) + "02002a000002640000040030";
}

std::optional<std::string> oldModeSwitchCommand(int mode, int difference) {
  struct Frame {
    const char* head;
    const char* tail;
  };
  static constexpr std::array<Frame, 3> kFrames = {{
      {"400010500a00", "64323701025a04500600"},
      {"410010500600", "64323701026404500600"},
      {"420010320600", "64323701026404500600"},
  }};
  if (mode < 0 || mode > 2 || !isSendableDifference(difference)) return std::nullopt;
  return kFrames[mode].head + Util::intToHex(difference) + kFrames[mode].tail;
}

// Bytes not set here stay zero. The powers sit at 7 and 12, two past their algorithm numbers at 5
// and 10, as Algorithm::toHex places the parameter of algorithm 2.
std::string autoModeCommand(int target, int water, int fan, int kind) {
  std::array<int, 20> bytes{};
  bytes[0] = 0x84;
  bytes[1] = 0;
  bytes[2] = 2;
  bytes[3] = kind;
  bytes[4] = target;
  bytes[5] = 2;  // pump: power algorithm
  bytes[7] = water;
  bytes[10] = 2;  // fan: power algorithm
  bytes[12] = fan;
  bytes[15] = 4;
  bytes[16] = 0;
  bytes[17] = 30;
  return bytesToHex(bytes);
}

}  // namespace polarune::app::protocol
