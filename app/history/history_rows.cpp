/*
 * Groups time-sorted rows into spans of equal width in one pass: each row either joins the last
 * output row or opens a new one. The running weights belong to that last row alone, which is why
 * the order matters; unsorted rows could open the same span twice.
 */
#include "history/history_rows.h"

#include <algorithm>

namespace polarune::app::history {

namespace {

// Rounds down below zero as well, where division truncates upward: with width 10, -5 gives
// quotient 0, is corrected to -1 and starts at -10.
std::int64_t spanStart(std::int64_t t, std::int64_t width) {
  const std::int64_t q = t / width;
  return (t < 0 && q * width != t ? q - 1 : q) * width;
}

// Adds `r` into `into` (same span); avgWeight keeps per-metric sample counts for the average.
void merge(Row& into, std::array<double, kMetricCount>& weight, const Row& r) {
  into.count += r.count;
  for (int i = 0; i < kMetricCount; ++i) {
    if (!r.stats[i]) continue;
    const double w = std::max(1, r.count);
    if (!into.stats[i]) {
      into.stats[i] = r.stats[i];
      weight[i] = w;
      continue;
    }
    Stat& s = *into.stats[i];
    s.min = std::min(s.min, r.stats[i]->min);
    s.max = std::max(s.max, r.stats[i]->max);
    // An average of 40 over 3 samples joined by 44 over 1 becomes (120 + 44) / 4 = 41.
    s.avg = (s.avg * weight[i] + r.stats[i]->avg * w) / (weight[i] + w);
    weight[i] += w;
  }
  if (r.mode) into.mode = r.mode;
  into.connected = into.connected || r.connected;
}

}  // namespace

Row rowOf(const Sample& s) {
  Row r;
  r.timeMs = s.timeMs;
  r.count = 1;
  for (int i = 0; i < kMetricCount; ++i) {
    if (s.values[i]) r.stats[i] = Stat{*s.values[i], *s.values[i], *s.values[i]};
  }
  r.mode = s.mode;
  r.connected = s.connected;
  return r;
}

std::vector<Row> fold(const std::vector<Row>& rows, std::int64_t widthMs) {
  if (widthMs <= 0) return rows;
  std::vector<Row> out;
  std::array<double, kMetricCount> weight{};
  for (const Row& r : rows) {
    const std::int64_t start = spanStart(r.timeMs, widthMs);
    if (out.empty() || out.back().timeMs != start) {
      Row fresh;
      fresh.timeMs = start;
      out.push_back(fresh);
      weight.fill(0);
    }
    merge(out.back(), weight, r);
  }
  return out;
}

}  // namespace polarune::app::history
