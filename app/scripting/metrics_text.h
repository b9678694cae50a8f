#pragma once
// The program's state as Prometheus metrics (the text exposition format 0.0.4): what
// `polarune-ctl metrics` prints and the metrics endpoint serves. Every family has its HELP
// and TYPE lines and a unit in its name; a reading the program does not have is left out,
// never written as 0. Names (docs/scripting.md):
//
//   polarune_connected                              gauge  1 while a cooler is connected
//   polarune_cpu_temperature_celsius                gauge
//   polarune_water_temperature_celsius              gauge
//   polarune_ambient_temperature_celsius            gauge
//   polarune_plate_temperature_celsius{plate}       gauge  plate="left" | "right"
//   polarune_pump_power_percent                     gauge
//   polarune_fan_power_percent                      gauge
//   polarune_mode{mode}                             gauge  1 for the current mode
//   polarune_link_status_frames_last_minute         gauge
//   polarune_link_last_frame_age_seconds            gauge
//   polarune_link_connected_since_timestamp_seconds gauge
//   polarune_link_reconnects_today                  gauge
//   polarune_link_failed_commands_total             counter
//   polarune_link_rssi_dbm                          gauge
//   polarune_applied_state{state}                   gauge  1 for the current state, 0 others
//   polarune_alert_active{alert}                    gauge  per rule, 1 while raised
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace polarune::app {

struct MetricsSnapshot {
  bool connected = false;
  std::optional<double> cpuCelsius;
  std::optional<double> waterCelsius;
  std::optional<double> ambientCelsius;
  std::optional<double> leftPlateCelsius;
  std::optional<double> rightPlateCelsius;
  std::optional<int> pumpPercent;
  std::optional<int> fanPercent;
  std::string mode;  // "document", "entertainment", "expert", "auto"; "" unknown
  int framesLastMinute = 0;
  std::optional<double> lastFrameAgeSeconds;
  std::optional<double> connectedSinceSeconds;  // UTC seconds since the epoch
  int reconnectsToday = 0;
  int failedCommands = 0;
  std::optional<int> rssiDbm;
  std::string appliedState;                          // one of appliedStates
  std::vector<std::string> appliedStates;            // every state name, in order
  std::vector<std::pair<std::string, bool>> alerts;  // rule id, active
};

std::string prometheusText(const MetricsSnapshot& s);

// The content type of the text format.
inline constexpr const char* kMetricsContentType = "text/plain; version=0.0.4; charset=utf-8";

}  // namespace polarune::app
