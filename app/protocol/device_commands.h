#pragma once
// The cooler's commands as hex text, built byte for byte. Pure functions: nothing here
// sends; NativeMethod's device operations pick the command and hand it to cmd(hex).
#include <optional>
#include <string>

namespace polarune::app {
struct Algorithm;
}

namespace polarune::app::protocol {

inline constexpr const char* kPowerQuery = "4e000101";  // answered by kind 78
inline constexpr const char* kStandby = "60000188";
inline constexpr const char* kFactoryReset = "a20001";

// A mode difference travels as one byte. Negative values are a setting of their own (the
// mode switch is skipped), so every value up to 255 may be stored; 256 and above can never
// be sent and must be refused where it is entered.
inline constexpr int kMaxModeDifference = 255;
bool isValidModeDifference(int difference);

// Read the parameter block of mode 0 document, 1 entertainment, 2 expert: "810000" ...
// Empty for any other mode.
std::string blockReadCommand(int mode);

// Write `block` as the parameter block of `mode` (0 to 2) and switch the cooler to it.
// Empty for any other mode.
std::string blockWriteCommand(int mode, const Algorithm& block);

// New protocol: switch to type 1 document, 2 entertainment, 3 expert with temperature
// difference control. None for another type, or a difference outside 0 to 255.
std::optional<std::string> temperDiffSwitchCommand(int type, int difference);

// Old protocol: switch to mode 0 document, 1 entertainment, 2 expert. None for another mode,
// or a difference outside 0 to 255.
std::optional<std::string> oldModeSwitchCommand(int mode, int difference);

// New protocol automatic mode: `kind` 1 temperature difference, 2 temperature, 3 power, with
// the target and the pump and fan powers (each taken modulo 256).
std::string autoModeCommand(int target, int water, int fan, int kind);

}  // namespace polarune::app::protocol
