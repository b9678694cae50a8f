#pragma once
// Folding rows into wider spans: the chart shows a month as some hundred points, and the
// samples still in memory join the tier rows read from the file.
#include <cstdint>
#include <vector>

#include "history/history_types.h"

namespace polarune::app::history {

// A raw sample as a row of one sample (min = avg = max = its reading).
Row rowOf(const Sample& s);

// Rows folded into spans of widthMs starting at multiples of widthMs, oldest first: min of
// the minima, max of the maxima, the average weighted by each row's sample count, the last
// mode, connected if any row was. Rows must be sorted by time. widthMs 0 returns them as
// they are.
std::vector<Row> fold(const std::vector<Row>& rows, std::int64_t widthMs);

}  // namespace polarune::app::history
