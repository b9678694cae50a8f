#pragma once
// The monitor tab's chart as data: a time axis over one of the history's ranges, one line
// per chosen series (temperatures on the left axis, the two powers on the right one), min /
// max bands where a point stands for a span, events as markers, a hover readout with the
// time. Gaps in the history (the program not running, a clock jump) stay gaps.
#include <QColor>
#include <QString>

#include <cstdint>
#include <vector>

#include "components/line_chart_data.h"
#include "history/history_range.h"

namespace polarune::app::chart {

QColor seriesColor(history::Metric m);
// The series' name in the current language.
QString seriesName(history::Metric m);
// The translation key of the series' name.
const char* seriesKey(history::Metric m);

// Where the time labels of a range go between fromMs and toMs (local time: whole minutes,
// ten minutes, three hours, days, five days), and their text ("HH:mm" or "MM-dd").
QVector<double> timeLabelPlaces(history::Range r, std::int64_t fromMs, std::int64_t toMs);
QString timeLabel(history::Range r, double ms);

// How far past now the axis reaches, so live points have room to land: one point's width,
// at least 5 s.
std::int64_t liveRoomMs(history::Range r);

// The machine's nights among `events` ("asleep" to the next "awake") as bands between
// fromMs and toMs; an "awake" with no "asleep" before it in the range starts at fromMs.
QVector<Span> sleepSpans(const std::vector<history::Event>& events, double fromMs, double toMs);

// The description of `data` for the shown series, with the x axis [axisEndMs - span,
// axisEndMs].
Description timeChart(const history::RangeData& data, const std::vector<history::Metric>& shown,
                      std::int64_t axisEndMs);

}  // namespace polarune::app::chart
