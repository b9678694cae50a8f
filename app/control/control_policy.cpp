/*
 * Decides what the automatic control should send, without sending it. decideAutoControl() waits
 * for a full sample window, averages its newest samples and passes the mean to the rule of the
 * cooler's protocol. The old rule maps temperature bands to a mode; the new one looks up powers
 * and a target by temperature column. The result also says which windows the caller must empty.
 */
#include "control/control_policy.h"

#include <algorithm>
#include <numeric>

#include "protocol/cpu_range.h"

namespace polarune::app {

std::optional<double> recentAverage(const std::vector<double>& samples) {
  const std::size_t n = std::min(samples.size(), kAveragedSamples);
  if (n == 0) return std::nullopt;
  // With 60 samples the sum starts at index 55. The 0.0 start value keeps the sum in double; an
  // int 0 would cut off fractions.
  return std::accumulate(samples.end() - static_cast<std::ptrdiff_t>(n), samples.end(), 0.0) /
         static_cast<double>(n);
}

namespace {

// The band of the simple band control: unlike the old protocol's mode switch, where the
// expert band wins, a later band wins here (document over entertainment over expert).
std::optional<int> differenceBand(const Config& settings, double t) {
  std::optional<int> band;
  // The tests run from weakest to strongest, each overwriting the last. With expert from 60 and
  // entertainment 50 to 70, 65 gives 1 here but 2 in oldProtocolMode(). All limits are exclusive,
  // so a temperature exactly on one lies outside that band.
  if (t > settings.startExpert()) band = 2;
  if (t > settings.startEntertainment() && t < settings.endEntertainment()) band = 1;
  if (t > settings.startDoc() && t < settings.endDoc()) band = 0;
  return band;
}

}  // namespace

std::optional<ModeSwitchDecision> oldProtocolMode(const Config& settings, double t) {
  if (t > settings.startExpert()) return ModeSwitchDecision{2};
  if (t > settings.startEntertainment() && t < settings.endEntertainment()) {
    return ModeSwitchDecision{1};
  }
  if (t > settings.startDoc() && t < settings.endDoc()) return ModeSwitchDecision{0};
  return std::nullopt;
}

std::optional<AutoTargetDecision> newProtocolTarget(const Config& settings, double t,
                                                    CurveLookup lookup, std::string* whyNone) {
  const int column = protocol::cpuRangeColumn(t);
  const auto water = lookup(CurveTable::tempDiffModeWaterPower, settings.waterScheme, column);
  const auto fan = lookup(CurveTable::tempDiffModeFanPower, settings.fanScheme, column);
  // The powers come from the curves for band control too, so a bad pump or fan scheme stops both
  // kinds.
  if (!water || !fan) {
    if (whyNone) {
      *whyNone = "automatic control: no pump or fan scheme " +
                 std::to_string(settings.waterScheme) + "/" + std::to_string(settings.fanScheme);
    }
    return std::nullopt;
  }
  AutoTargetDecision decision{1, 0, *water, *fan, false};
  if (settings.modeIndex == -1) {
    // Simple band control: the difference of the band t lies in, 0 between the bands.
    const auto band = differenceBand(settings, t);
    decision.target = band ? settings.modeDifference(*band) : 0;
    decision.byBands = true;
    return decision;
  }
  if (settings.modeIndex < 0 || settings.modeIndex > 2) return std::nullopt;
  const auto target =
      lookup(Const::targetTableOfKind(settings.modeIndex), settings.schemeIndex, column);
  if (!target) {
    if (whyNone)
      *whyNone = "automatic control: no target scheme " + std::to_string(settings.schemeIndex);
    return std::nullopt;
  }
  // Index 0, 1 or 2 becomes kind 1, 2 or 3; the index itself picked the target table above.
  decision.kind = settings.modeIndex + 1;
  decision.target = *target;
  return decision;
}

ControlDecision decideAutoControl(const ControlInputs& in) {
  ControlDecision decision;
  if (in.oldWindow.size() >= kOldProtocolWindow) {
    if (in.status.lastMode == kOldAutomaticMode && in.status.version == 0) {
      if (const auto t = recentAverage(in.oldWindow)) {
        if (auto mode = oldProtocolMode(in.settings, *t)) decision.command = *mode;
      }
    }
    // Set even if the mode or version did not match, so a cooler switched to automatic mode later
    // waits for a fresh window.
    decision.emptyOldWindow = true;
  }
  if (in.newWindow.size() >= kNewProtocolWindow) {
    // The old branch needs version 0 and this one a version above 0, so at most one of them sets
    // the command.
    if (in.status.lastMode == kNewAutomaticMode && in.status.version > 0) {
      if (const auto t = recentAverage(in.newWindow)) {
        if (auto target = newProtocolTarget(in.settings, *t, in.lookup, &decision.whyNone)) {
          decision.command = *target;
        }
      }
    }
    decision.emptyNewWindow = true;
  }
  return decision;
}

}  // namespace polarune::app
