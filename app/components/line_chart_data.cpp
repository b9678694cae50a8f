/*
 * Picks the axis values that get labels and blends two chart descriptions for an animation;
 * without explicit label values an axis is labelled at its whole numbers.
 */
#include "components/line_chart_data.h"

#include <cmath>

namespace polarune::app::chart {

QVector<int> labelSteps(const Axis& axis) {
  QVector<int> steps;
  // Rounding inwards keeps every step inside the axis: min 0.5 and max 3.2 give 1, 2 and 3.
  for (int i = static_cast<int>(std::ceil(axis.min)); i <= static_cast<int>(std::floor(axis.max));
       ++i) {
    steps.push_back(i);
  }
  return steps;
}

QVector<double> labelPlaces(const Axis& axis) {
  if (!axis.labelValues.isEmpty()) {
    return axis.labelValues;
  }
  QVector<double> places;
  for (int i : labelSteps(axis)) {
    places.push_back(i);
  }
  return places;
}

QString oneDecimal(double value) { return QString::number(value, 'f', 1); }

Description interpolate(const Description& from, const Description& to, double t) {
  Description out = to;
  if (t >= 1) {
    return out;
  }
  for (qsizetype s = 0; s < out.series.size() && s < from.series.size(); ++s) {
    const QVector<QPointF>& a = from.series[s].points;
    QVector<QPointF>& b = out.series[s].points;
    // Points are paired by index, so a series whose count changed jumps to its new shape,
    // areaLineY included.
    if (a.size() != b.size()) {
      continue;
    }
    for (qsizetype i = 0; i < b.size(); ++i) {
      b[i] = a[i] + (b[i] - a[i]) * t;
    }
    out.series[s].areaLineY =
        from.series[s].areaLineY + (to.series[s].areaLineY - from.series[s].areaLineY) * t;
  }
  return out;
}

}  // namespace polarune::app::chart
