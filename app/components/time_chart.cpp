/*
 * Turns recorded history into a chart description: line series, min/max bands, axes, event
 * markers, sleep spans and tooltips. timeChart() does the assembly and draws on the other
 * functions for colours, names, label places and spans. It walks the rows once per shown metric,
 * and the temperatures met on the way decide the left axis afterwards. Bands are stored ahead of
 * lines in one series list, and the tooltip relies on that order to find the metric behind an
 * index.
 */
#include "components/time_chart.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "common/my_localizations.h"
#include "components/chart_common.h"
#include "components/palette_roles.h"

namespace polarune::app::chart {

using history::Metric;
using history::Range;

namespace {

constexpr std::int64_t kMinuteMs = 60'000;
// A point with this y value marks a break in a line; the tooltip skips such points.
constexpr double kGap = std::numeric_limits<double>::quiet_NaN();

struct MarkerStyle {
  const char* kind;
  const char* key;
  // A reference, not a copy: the table reads the palette's colour at the moment of use.
  const QColor& color;
};

// Event kinds without an entry here, such as "asleep" and "awake", get no marker.
const MarkerStyle kMarkers[] = {
    {"connect", "已连接", palette::kEventConnect},
    {"disconnect", "已断开", palette::kEventDisconnect},
    {"watchdog", "连接超时", palette::kEventWatchdog},
    {"mode", "模式切换", palette::kEventMode},
    {"alert", "警报", palette::kEventAlert},
    {"recovery", "已恢复", palette::kEventConnect},
};

// Points further apart than this are not joined: the history has a hole there.
double gapAfter(const history::RangeData& data) {
  // Two and a half points, but at least 5 s: points 1 s apart allow 5 s, points 60 s apart allow
  // 150 s.
  return std::max(5000.0, 2.5 * static_cast<double>(data.pointMs));
}

}  // namespace

// Pairs "asleep" with the next "awake" and expects the events in time order. For a range of 0 to
// 100 with awake at 20 and asleep at 60, the result is 0 to 20 and 60 to 100.
QVector<Span> sleepSpans(const std::vector<history::Event>& events, double fromMs, double toMs) {
  QVector<Span> spans;
  // A night that began before the shown range starts at its left edge. (A plain flag and
  // time rather than an optional: GCC's -O2 warns of the optional's value as maybe unset.)
  bool asleep = false;
  double asleepAt = 0;
  bool seenAny = false;
  for (const history::Event& e : events) {
    const double t = static_cast<double>(e.timeMs);
    if (e.kind == "asleep") {
      // A repeated "asleep" keeps the time of the first one.
      if (!asleep) asleepAt = t;
      asleep = true;
      seenAny = true;
    } else if (e.kind == "awake") {
      // An "awake" with no open sleep reaches back to the left edge only if it is the first sleep
      // event seen. Later it gives from == t, and the test below adds no span.
      const double from = asleep ? asleepAt : (seenAny ? t : fromMs);
      if (t > from) spans.push_back({from, t, palette::kSleepBand, app::tr("睡眠")});
      asleep = false;
      seenAny = true;
    }
  }
  // Still asleep as far as the history knows (the program ended during the night).
  if (asleep && toMs > asleepAt) {
    spans.push_back({asleepAt, toMs, palette::kSleepBand, app::tr("睡眠")});
  }
  return spans;
}

QColor seriesColor(Metric m) {
  switch (m) {
    case Metric::Cpu:
      return palette::kSeriesCpu;
    case Metric::Water:
      return palette::kSeriesWater;
    case Metric::Ambient:
      return palette::kSeriesAmbient;
    case Metric::PlateLeft:
      return palette::kSeriesPlateLeft;
    case Metric::PlateRight:
      return palette::kSeriesPlateRight;
    case Metric::Pump:
      return palette::kSeriesPump;
    case Metric::Fan:
      return palette::kSeriesFan;
  }
  return palette::kText;
}

// Returns the untranslated key; seriesName() translates it at each call.
const char* seriesKey(Metric m) {
  switch (m) {
    case Metric::Cpu:
      return "电脑温度";
    case Metric::Water:
      return "水温";
    case Metric::Ambient:
      return "环境温度";
    case Metric::PlateLeft:
      return "左冷凌板";
    case Metric::PlateRight:
      return "右冷凌板";
    case Metric::Pump:
      return "水泵功率";
    case Metric::Fan:
      return "风扇功率";
  }
  return "";
}

QString seriesName(Metric m) { return app::tr(seriesKey(m)); }

std::int64_t liveRoomMs(Range r) {
  // One point's width (a few seconds for the raw range): the newest point, drawn at the
  // middle of its span, always lands, and the axis ends at most that far past now.
  return std::max<std::int64_t>(history::planOf(r).pointMs, 5000);
}

QVector<double> timeLabelPlaces(Range r, std::int64_t fromMs, std::int64_t toMs) {
  // Each range must set either step or days: a step of 0 with days at 0 would divide by zero
  // below.
  std::int64_t step = 0;
  int days = 0;
  switch (r) {
    case Range::FiveMinutes:
      step = kMinuteMs;
      break;
    case Range::OneHour:
      step = 10 * kMinuteMs;
      break;
    case Range::OneDay:
      step = 3 * history::kHourMs;
      break;
    case Range::OneWeek:
      days = 1;
      break;
    case Range::OneMonth:
      days = 5;
      break;
  }
  QVector<double> places;
  // Counted from the local midnight before the range, so labels fall on round local times.
  const QDateTime midnight(QDateTime::fromMSecsSinceEpoch(fromMs).date(), QTime(0, 0));
  if (days == 0) {
    const std::int64_t base = midnight.toMSecsSinceEpoch();
    // Rounds the start up to the next multiple of step: from 10:03 with 10-minute steps, the first
    // label is at 10:10.
    for (std::int64_t t = base + ((fromMs - base + step - 1) / step) * step; t <= toMs; t += step) {
      places.push_back(static_cast<double>(t));
    }
    return places;
  }
  // addDays() moves by calendar days, so labels stay on local midnight across a clock change,
  // which adding 24 hours would not ensure. The first midnight usually lies before the range and
  // is skipped.
  for (QDateTime day = midnight; day.toMSecsSinceEpoch() <= toMs; day = day.addDays(days)) {
    if (day.toMSecsSinceEpoch() >= fromMs)
      places.push_back(static_cast<double>(day.toMSecsSinceEpoch()));
  }
  return places;
}

QString timeLabel(Range r, double ms) {
  const QDateTime t = QDateTime::fromMSecsSinceEpoch(std::llround(ms));
  return t.toString(r == Range::OneWeek || r == Range::OneMonth ? "MM-dd" : "HH:mm");
}

Description timeChart(const history::RangeData& data, const std::vector<Metric>& shown,
                      std::int64_t axisEndMs) {
  const history::RangePlan plan = history::planOf(data.range);
  Description d;
  d.animate = false;
  d.aspectRatio = 0;
  d.padding = 8;
  d.leftBand = 44;
  d.rightBand = 40;
  d.bottomBand = 12;
  d.x.min = static_cast<double>(axisEndMs - plan.spanMs);
  d.x.max = static_cast<double>(axisEndMs);
  d.x.labelValues = timeLabelPlaces(data.range, axisEndMs - plan.spanMs, axisEndMs);
  // Copied so that the label function, which outlives this call, holds no reference to data.
  const Range range = data.range;
  d.bottomLabel = [range](double v) { return timeLabel(range, v); };

  // Temperatures decide the left axis, in tens, at least 20 degrees tall.
  double lo = std::numeric_limits<double>::max();
  double hi = std::numeric_limits<double>::lowest();
  // Row times mark the start of a point's span; half of it moves the point to the middle.
  const double half = static_cast<double>(data.pointMs) / 2;
  const double gap = gapAfter(data);
  std::vector<Metric> series;  // the metric of each line series, in order
  QVector<Series> bands;
  QVector<Series> lines;
  for (Metric m : shown) {
    Series line;
    line.colors = {seriesColor(m)};
    line.width = history::isPower(m) ? 1.5 : 2;
    line.curved = false;
    line.dots = false;
    line.axis = history::isPower(m) ? 1 : 0;
    // Copied before the name, unit and reading are set, so the band goes without them.
    Series band = line;
    // A screen reader gets each line's latest reading; the bands add nothing to it.
    line.name = seriesName(m);
    line.unit = history::isPower(m) ? kPercent : kCelsius;
    line.reading = Reading::Point;
    band.width = 0;
    band.area = AreaFill::Band;
    band.areaColors = {seriesColor(m)};
    band.areaOpacity = 0.18;
    double lastX = -std::numeric_limits<double>::max();
    for (const history::Row& r : data.rows) {
      const auto& s = r[m];
      // A row without this metric adds no point; the line breaks only if the distance to the next
      // reading exceeds the gap.
      if (!s) continue;
      const double x = static_cast<double>(r.timeMs) + half;
      if (!line.points.isEmpty() && x - lastX > gap) {
        // The break goes into the line and both band edges alike, so the upper and lower edges
        // keep the same number of points.
        line.points.push_back({x, kGap});
        band.points.push_back({x, kGap});
        band.lower.push_back({x, kGap});
      }
      lastX = x;
      line.points.push_back({x, s->avg});
      band.points.push_back({x, s->max});
      band.lower.push_back({x, s->min});
      if (!history::isPower(m)) {
        // Aggregated data also draws the band, so the axis must hold its extremes; otherwise the
        // plotted averages are enough.
        lo = std::min(lo, data.aggregated ? s->min : s->avg);
        hi = std::max(hi, data.aggregated ? s->max : s->avg);
      }
    }
    if (data.aggregated) bands.push_back(band);
    lines.push_back(line);
    series.push_back(m);
  }
  d.series = bands + lines;
  const int bandCount = static_cast<int>(bands.size());

  // Still crossed over means no temperature was found, so a default range is used.
  if (lo > hi) {
    lo = 20;
    hi = 60;
  }
  // Readings from 31 to 33 give 30 to 50, since the 20-degree minimum wins over the rounded 40.
  d.y.min = std::floor(lo / 10) * 10;
  d.y.max = std::max(d.y.min + 20, std::ceil(hi / 10) * 10);
  // With readings from 22 to 40, the rounded top equals the highest reading, so 40 becomes 50.
  if (d.y.max == hi) d.y.max += 10;  // keep the top line off the edge
  d.y.gridStep = 10;
  for (double v = d.y.min; v <= d.y.max; v += 10) d.y.labelValues.push_back(v);
  d.leftLabel = [](double v) { return QString::number(std::lround(v)) + "℃"; };
  Axis power;
  power.min = 0;
  power.max = 100;
  power.gridStep = 25;
  power.labelValues = {0, 25, 50, 75, 100};
  d.y2 = power;
  d.rightLabel = [](double v) { return QString::number(std::lround(v)) + "%"; };

  for (const history::Event& e : data.events) {
    for (const MarkerStyle& style : kMarkers) {
      if (e.kind != style.kind) continue;
      QString text = app::tr(style.key);
      if (!e.text.empty()) text += " " + QString::fromStdString(e.text);
      d.markers.push_back({static_cast<double>(e.timeMs), style.color, text});
    }
  }

  d.spans = sleepSpans(data.events, d.x.min, d.x.max);

  const bool aggregated = data.aggregated;
  // Bands and breaks give no tooltip line. With three aggregated metrics bandCount is 3, so index
  // 4 is the line of series[1]. The captures are copies, because the function is called after
  // timeChart() has returned.
  d.tooltip = [series, bandCount](int index, QPointF p) -> std::optional<TooltipLine> {
    if (index < bandCount || std::isnan(p.y())) return std::nullopt;
    const Metric m = series[static_cast<std::size_t>(index - bandCount)];
    return TooltipLine{
        seriesName(m) + " " + QString::number(p.y(), 'f', 1) + (history::isPower(m) ? "%" : "℃"),
        seriesColor(m)};
  };
  d.name = app::tr("监控");
  // Aggregated points cover a longer span, so their title leaves out the seconds.
  d.tooltipTitle = [aggregated](double x) {
    return QDateTime::fromMSecsSinceEpoch(std::llround(x))
        .toString(aggregated ? "yyyy-MM-dd HH:mm" : "yyyy-MM-dd HH:mm:ss");
  };
  return d;
}

}  // namespace polarune::app::chart
