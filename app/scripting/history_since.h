#pragma once
// CSV export of the history from a given time to now, for scripts that ask by time rather
// than by the monitor tab's ranges: the narrowest range that reaches back far enough, without
// its rows from before `sinceMs`.
#include <cstdint>
#include <string>

#include "history/history_store.h"

namespace polarune::app::history {

bool exportCsvSince(HistoryStore& store, std::int64_t sinceMs, const std::string& path,
                    std::string* error = nullptr);

}  // namespace polarune::app::history
