/*
 * Maps each selectable range to a span, a tier and a point width, and loads it from the store.
 * loadRange reads rows and events over the same bounds and passes the rows through fold with the
 * plan's point width.
 */
#include "history/history_range.h"

#include "history/history_rows.h"

namespace polarune::app::history {

RangePlan planOf(Range r) {
  constexpr std::int64_t minute = 60'000;
  // Wider ranges get wider points, which keeps counts similar: a day at two minutes gives 720, a
  // week at fifteen 672.
  switch (r) {
    case Range::FiveMinutes:
      return {5 * minute, Tier::Raw, 0};
    case Range::OneHour:
      return {kHourMs, Tier::TenSeconds, 10'000};
    case Range::OneDay:
      return {kDayMs, Tier::OneMinute, 2 * minute};
    case Range::OneWeek:
      return {7 * kDayMs, Tier::OneMinute, 15 * minute};
    case Range::OneMonth:
      return {30 * kDayMs, Tier::OneMinute, kHourMs};
  }
  return {5 * minute, Tier::Raw, 0};
}

std::string_view rangeName(Range r) {
  switch (r) {
    case Range::FiveMinutes:
      return "5m";
    case Range::OneHour:
      return "1h";
    case Range::OneDay:
      return "24h";
    case Range::OneWeek:
      return "7d";
    case Range::OneMonth:
      return "30d";
  }
  return "5m";
}

std::optional<Range> rangeFromName(std::string_view name) {
  for (Range r : kAllRanges) {
    if (rangeName(r) == name) return r;
  }
  return std::nullopt;
}

RangeData loadRange(HistoryStore& store, Range r, std::int64_t nowMs) {
  const RangePlan plan = planOf(r);
  RangeData d;
  d.range = r;
  // The upper bound is exclusive, so one millisecond is added to include a sample taken exactly at
  // nowMs.
  d.toMs = nowMs + 1;
  d.fromMs = d.toMs - plan.spanMs;
  d.pointMs = plan.pointMs;
  d.aggregated = plan.tier != Tier::Raw;
  d.rows = fold(store.rows(plan.tier, d.fromMs, d.toMs), plan.pointMs);
  d.events = store.events(d.fromMs, d.toMs);
  return d;
}

}  // namespace polarune::app::history
