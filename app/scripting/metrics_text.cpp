/*
 * Formats a snapshot as Prometheus text. prometheusText() walks the snapshot in a fixed order and
 * hands each family to a Writer, which appends to one string that is moved out at the end. Values
 * without a label go through gauge(), which drops an empty optional; labelled ones are collected
 * as pairs first, because a family's header lines may appear just once, ahead of its samples.
 */
#include "scripting/metrics_text.h"

#include <QString>

namespace polarune::app {

namespace {

// Twelve significant digits keep an epoch time usable: 1700000000.25 comes out as 1700000000.25,
// where the default six would give 1.7e+09. The decimal point does not depend on the locale.
std::string number(double v) { return QString::number(v, 'g', 12).toStdString(); }

// A label value as the format wants it: backslash, quote and newline escaped.
std::string labelValue(const std::string& v) {
  std::string out;
  for (char c : v) {
    if (c == '\\' || c == '"') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else {
      out += c;
    }
  }
  return out;
}

// Collects the output; take() empties it, so it comes last.
class Writer {
 public:
  // One family; `samples` of (labels, value). Nothing at all when there is no sample.
  void family(const char* name, const char* type, const char* help,
              const std::vector<std::pair<std::string, double>>& samples) {
    if (samples.empty()) return;
    out_ += std::string("# HELP ") + name + " " + help + "\n";
    out_ += std::string("# TYPE ") + name + " " + type + "\n";
    for (const auto& [labels, value] : samples) {
      out_ += name;
      // Left plate at 31.5 gives polarune_plate_temperature_celsius{plate="left"} 31.5; with empty
      // labels the braces are left out too.
      if (!labels.empty()) out_ += "{" + labels + "}";
      out_ += " " + number(value) + "\n";
    }
  }
  void gauge(const char* name, const char* help, std::optional<double> v) {
    if (v) family(name, "gauge", help, {{"", *v}});
  }
  std::string take() { return std::move(out_); }

 private:
  std::string out_;
};

// Keeps an absent value absent, so gauge() skips it instead of writing 0.
std::optional<double> widen(std::optional<int> v) {
  if (v) return static_cast<double>(*v);
  return std::nullopt;
}

// Makes one name="value" pair without braces, which family() adds.
std::string label(const char* name, const std::string& value) {
  return std::string(name) + "=\"" + labelValue(value) + "\"";
}

}  // namespace

std::string prometheusText(const MetricsSnapshot& s) {
  Writer w;
  w.gauge("polarune_connected", "Whether a cooler is connected (1) or not (0).",
          s.connected ? 1 : 0);
  w.gauge("polarune_cpu_temperature_celsius", "The CPU temperature in degrees Celsius.",
          s.cpuCelsius);
  w.gauge("polarune_water_temperature_celsius",
          "The cooler's water temperature in degrees Celsius.", s.waterCelsius);
  w.gauge("polarune_ambient_temperature_celsius",
          "The ambient temperature the cooler measures, in degrees Celsius.", s.ambientCelsius);
  // With one plate known the family has one sample; with none it vanishes, header included.
  std::vector<std::pair<std::string, double>> plates;
  if (s.leftPlateCelsius) plates.emplace_back(label("plate", "left"), *s.leftPlateCelsius);
  if (s.rightPlateCelsius) plates.emplace_back(label("plate", "right"), *s.rightPlateCelsius);
  w.family("polarune_plate_temperature_celsius", "gauge",
           "A cold plate's temperature in degrees Celsius.", plates);
  w.gauge("polarune_pump_power_percent", "The pump's power in percent.", widen(s.pumpPercent));
  w.gauge("polarune_fan_power_percent", "The fans' power in percent.", widen(s.fanPercent));
  if (!s.mode.empty()) {
    w.family("polarune_mode", "gauge", "The cooler's current mode (1 for the mode named).",
             {{label("mode", s.mode), 1}});
  }
  // The frame count is a plain int and would show as 0 without a cooler, so the connection has to
  // be checked here rather than left to an empty optional.
  if (s.connected) {
    w.gauge("polarune_link_status_frames_last_minute",
            "Status frames read from the cooler in the last minute.", s.framesLastMinute);
    w.gauge("polarune_link_last_frame_age_seconds", "Seconds since the cooler's last status frame.",
            s.lastFrameAgeSeconds);
    w.gauge("polarune_link_connected_since_timestamp_seconds",
            "When the link to the cooler came up, UTC seconds since the epoch.",
            s.connectedSinceSeconds);
    w.gauge("polarune_link_rssi_dbm", "The cooler's signal strength in dBm.", widen(s.rssiDbm));
  }
  // Outside the check above: these two counts keep their meaning while no cooler is connected.
  w.gauge("polarune_link_reconnects_today", "Reconnects of the link since local midnight.",
          s.reconnectsToday);
  w.family("polarune_link_failed_commands_total", "counter",
           "Commands the Bluetooth bridge failed to write since the program started.",
           {{"", static_cast<double>(s.failedCommands)}});
  std::vector<std::pair<std::string, double>> applied;
  for (const std::string& state : s.appliedStates) {
    // One sample per known state, so a series falls to 0 when its state ends rather than
    // disappearing.
    applied.emplace_back(label("state", state), state == s.appliedState ? 1 : 0);
  }
  w.family("polarune_applied_state", "gauge",
           "Whether the cooler took what was sent last (1 for the current state).", applied);
  std::vector<std::pair<std::string, double>> alerts;
  for (const auto& [id, active] : s.alerts) {
    alerts.emplace_back(label("alert", id), active ? 1 : 0);
  }
  w.family("polarune_alert_active", "gauge", "Whether an alert is raised (1) or not (0).", alerts);
  return w.take();
}

}  // namespace polarune::app
