/*
 * Ties the metric and tier enums to their fixed names, units, widths and keep times through one
 * table and a few switches. Series names must match exactly, so "CPU" finds nothing where "cpu"
 * does.
 */
#include "history/history_types.h"

namespace polarune::app::history {

namespace {
// Indexed by the enum's value, so the order must follow Metric; a swapped pair would give readings
// the wrong name.
constexpr std::array<std::string_view, kMetricCount> kNames{
    "cpu", "water", "ambient", "plate_left", "plate_right", "pump", "fan"};
}

std::string_view metricName(Metric m) { return kNames[static_cast<int>(m)]; }

bool isPower(Metric m) { return m == Metric::Pump || m == Metric::Fan; }

std::string_view metricUnit(Metric m) { return isPower(m) ? "%" : "°C"; }

std::optional<Metric> metricFromName(std::string_view name) {
  for (Metric m : kAllMetrics) {
    if (metricName(m) == name) return m;
  }
  return std::nullopt;
}

std::int64_t tierWidthMs(Tier t) {
  switch (t) {
    case Tier::Raw:
      return 0;
    case Tier::TenSeconds:
      return 10'000;
    case Tier::OneMinute:
      return 60'000;
  }
  return 0;
}

std::int64_t tierKeepMs(Tier t) {
  switch (t) {
    case Tier::Raw:
      return kHourMs;
    case Tier::TenSeconds:
      return kDayMs;
    case Tier::OneMinute:
      // This is 2,592,000,000 ms, too large for a signed 32-bit value; the product is 64-bit
      // because kDayMs is.
      return 30 * kDayMs;
  }
  return 0;
}

std::string_view tierTable(Tier t) {
  switch (t) {
    case Tier::Raw:
      return "samples";
    case Tier::TenSeconds:
      return "agg_10s";
    case Tier::OneMinute:
      return "agg_1m";
  }
  return "samples";
}

}  // namespace polarune::app::history
