#pragma once
// The time ranges the monitor tab offers and how each is read: which tier, and how wide one
// shown point is, so that every range shows some hundreds of points however long it is.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "history/history_store.h"

namespace polarune::app::history {

enum class Range { FiveMinutes, OneHour, OneDay, OneWeek, OneMonth };
inline constexpr Range kAllRanges[] = {Range::FiveMinutes, Range::OneHour, Range::OneDay,
                                       Range::OneWeek, Range::OneMonth};

struct RangePlan {
  std::int64_t spanMs;
  Tier tier;
  std::int64_t pointMs;  // width of one shown point; 0 = every raw sample
};

RangePlan planOf(Range r);
// "5m", "1h", "24h", "7d", "30d" (the names scripts use).
std::string_view rangeName(Range r);
std::optional<Range> rangeFromName(std::string_view name);

// What a range shows, read once: rows (folded to the plan's point width) and events.
struct RangeData {
  Range range = Range::FiveMinutes;
  std::int64_t fromMs = 0;
  std::int64_t toMs = 0;
  std::int64_t pointMs = 0;
  bool aggregated = false;  // rows carry min / max spans worth a band
  std::vector<Row> rows;
  std::vector<Event> events;
};

// The range ending at nowMs.
RangeData loadRange(HistoryStore& store, Range r, std::int64_t nowMs);

}  // namespace polarune::app::history
