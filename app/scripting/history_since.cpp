/*
 * Loads a stored range that reaches back to the asked time, drops what is older and writes the
 * rest as CSV.
 */
#include "scripting/history_since.h"

#include <algorithm>
#include <vector>

#include "history/history_csv.h"
#include "history/history_range.h"

namespace polarune::app::history {

bool exportCsvSince(HistoryStore& store, std::int64_t sinceMs, const std::string& path,
                    std::string* error) {
  const std::int64_t now = store.now();
  // Kept when no span reaches back to `sinceMs`; the export then covers less than was asked.
  Range range = Range::OneMonth;
  for (Range r : kAllRanges) {
    if (planOf(r).spanMs >= now - sinceMs) {
      range = r;
      break;
    }
  }
  RangeData data = loadRange(store, range, now);
  std::erase_if(data.rows, [&](const Row& row) { return row.timeMs < sinceMs; });
  std::erase_if(data.events, [&](const Event& e) { return e.timeMs < sinceMs; });
  // The later start wins, so a range that begins after `sinceMs` keeps its own start.
  data.fromMs = std::max(data.fromMs, sinceMs);
  const std::vector<Metric> all(kAllMetrics.begin(), kAllMetrics.end());
  return writeCsv(data, all, path, error);
}

}  // namespace polarune::app::history
