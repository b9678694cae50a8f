#pragma once
// CSV export of what a range shows: one line per shown point, times in ISO 8601 UTC, the
// unit of each column in the header, absent readings as empty cells. Aggregated ranges add
// the minimum and maximum of each series. Works without the window: the monitor tab calls
// it after its file dialog, scripts call it with a path of their own.
#include <string>
#include <vector>

#include "history/history_range.h"

namespace polarune::app::history {

// The text of the file.
std::string csvText(const RangeData& data, const std::vector<Metric>& metrics);

// "2026-12-15T10:42:58.123Z"
std::string isoUtc(std::int64_t utcMs);

// Writes the file whole or not at all (through a temporary file and a rename). On failure
// `error` (when given) says why.
bool writeCsv(const RangeData& data, const std::vector<Metric>& metrics, const std::string& path,
              std::string* error = nullptr);

}  // namespace polarune::app::history
