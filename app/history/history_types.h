#pragma once
// What the history keeps: one sample per loop tick, events, and the rows of the aggregated
// tiers. Times are UTC milliseconds since the epoch. A reading that does not exist (no cooler
// connected, or no status frame yet) is nullopt and is stored as NULL, never as 0.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace polarune::app::history {

enum class Metric { Cpu, Water, Ambient, PlateLeft, PlateRight, Pump, Fan };
inline constexpr int kMetricCount = 7;
inline constexpr std::array<Metric, kMetricCount> kAllMetrics{
    Metric::Cpu,        Metric::Water, Metric::Ambient, Metric::PlateLeft,
    Metric::PlateRight, Metric::Pump,  Metric::Fan};

// The column name ("cpu", "water", "ambient", "plate_left", "plate_right", "pump", "fan").
std::string_view metricName(Metric m);
// "°C" for temperatures, "%" for the two powers.
std::string_view metricUnit(Metric m);
bool isPower(Metric m);
std::optional<Metric> metricFromName(std::string_view name);

struct Sample {
  std::int64_t timeMs = 0;
  std::array<std::optional<double>, kMetricCount> values{};
  std::optional<int> mode;
  bool connected = false;

  std::optional<double>& operator[](Metric m) { return values[static_cast<int>(m)]; }
  const std::optional<double>& operator[](Metric m) const { return values[static_cast<int>(m)]; }
};

struct Event {
  std::int64_t timeMs = 0;
  std::string kind;  // "connect", "disconnect", "watchdog", "mode", "auto_command", "alert", ...
  std::string text;
  std::optional<double> value;
};

// min / avg / max of one metric over a span; absent when the span held no reading of it.
struct Stat {
  double min = 0;
  double avg = 0;
  double max = 0;
};

// One row of a tier: the span [timeMs, timeMs + width) with its statistics. A raw sample is
// a row of width 0 whose min, avg and max are its reading.
struct Row {
  std::int64_t timeMs = 0;
  int count = 0;  // samples behind the row
  std::array<std::optional<Stat>, kMetricCount> stats{};
  std::optional<int> mode;  // the last one seen
  bool connected = false;   // connected at any time in the span

  std::optional<Stat>& operator[](Metric m) { return stats[static_cast<int>(m)]; }
  const std::optional<Stat>& operator[](Metric m) const { return stats[static_cast<int>(m)]; }
};

// The tiers kept on disk: raw samples for an hour, 10-second rows for a day, 1-minute rows
// for 30 days.
enum class Tier { Raw, TenSeconds, OneMinute };
inline constexpr std::int64_t kHourMs = 3'600'000;
inline constexpr std::int64_t kDayMs = 24 * kHourMs;
std::int64_t tierWidthMs(Tier t);    // 0, 10 000, 60 000
std::int64_t tierKeepMs(Tier t);     // 1 h, 24 h, 30 d
std::string_view tierTable(Tier t);  // "samples", "agg_10s", "agg_1m"

}  // namespace polarune::app::history
