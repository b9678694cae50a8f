#pragma once
// The automatic control's decision, in one place: from the settings, the curve tables, the
// cooler's status and the CPU temperature samples to the one command to send, if any.
// Nothing here sends, logs or changes state; NativeMethod sends what is decided and the
// caller empties the sample windows the decision used.
//
// Old-protocol coolers are switched between their three modes by temperature band, once a
// minute and a half of samples is in; new-protocol coolers get a target and pump and fan
// powers looked up in the curve tables every five samples. Both act on the mean of the five
// most recent samples and only while the cooler is in automatic mode.
#include <cstddef>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "common/const.h"
#include "models/config.h"
#include "models/fan.h"

namespace polarune::app {

// Old protocol: switch to one of the cooler's own modes, 0 document, 1 entertainment, 2 expert.
struct ModeSwitchDecision {
  int mode = 0;
};

// New protocol: the automatic-mode command's target of control kind `kind` (1 temperature
// difference, 2 temperature, 3 power) and the pump and fan powers. `byBands` when the simple
// band settings chose the target instead of a curve.
struct AutoTargetDecision {
  int kind = 1;
  int target = 0;
  int water = 0;
  int fan = 0;
  bool byBands = false;
};

using AutoCommand = std::variant<ModeSwitchDecision, AutoTargetDecision>;

// One cell of a curve table (table, scheme row, column); nullopt outside the table.
using CurveLookup = std::optional<int> (*)(CurveTable table, int scheme, int column);

inline constexpr std::size_t kAveragedSamples = 5;
inline constexpr std::size_t kOldProtocolWindow = 60;  // 90 s at one sample per 1.5 s tick
inline constexpr std::size_t kNewProtocolWindow = 5;   // 7.5 s
inline constexpr int kOldAutomaticMode = 3;            // Fan.lastMode of an old cooler
inline constexpr int kNewAutomaticMode = 4;            // and of a new one

// Mean of the five most recent samples (fewer when the list is shorter); none when empty.
std::optional<double> recentAverage(const std::vector<double>& samples);

// Old protocol at CPU temperature t: the mode of the band t lies in; none between the bands.
std::optional<ModeSwitchDecision> oldProtocolMode(const Config& settings, double t);

// New protocol at CPU temperature t. None when the control kind is unknown or a scheme lies
// outside its table (a hand-edited settings text); for the latter `whyNone` gets a line.
std::optional<AutoTargetDecision> newProtocolTarget(const Config& settings, double t,
                                                    CurveLookup lookup = &Const::value,
                                                    std::string* whyNone = nullptr);

struct ControlInputs {
  const Config& settings;
  const Fan& status;
  const std::vector<double>& oldWindow;  // Global.tempers
  const std::vector<double>& newWindow;  // Global.newModeSecondTempers
  CurveLookup lookup = &Const::value;
};

struct ControlDecision {
  std::optional<AutoCommand> command;
  // A full window is used up whether or not it led to a command.
  bool emptyOldWindow = false;
  bool emptyNewWindow = false;
  std::string whyNone;  // why a full window gave no command, where a setting is at fault
};

// The periodic step, run after each CPU sample was appended to both windows.
ControlDecision decideAutoControl(const ControlInputs& in);

}  // namespace polarune::app
