/*
 * Turns a chart description into text: a table of the series read as columns, and a sentence for
 * the levels and points. Nothing is cached; each call works out the column series again, so the
 * answers follow the description passed in. The first column series sets the rows and supplies the
 * x values of column 0.
 */
#include "components/chart_reading.h"

#include <cmath>

namespace polarune::app::chart {

namespace {

QString withUnit(const QString& number, const QString& unit) {
  return unit.isEmpty() ? number : number + " " + unit;
}

QString xText(const Description& d, double x) {
  return d.tooltipTitle ? d.tooltipTitle(x) : withUnit(readingNumber(x), d.xUnit);
}

}  // namespace

QString readingNumber(double value) {
  // 40.0 reads "40" and 22.5 goes to oneDecimal(). Infinity and NaN must not reach llround(),
  // which has no defined result for them.
  if (std::isfinite(value) && value == std::round(value)) {
    return QString::number(static_cast<long long>(std::llround(value)));
  }
  return oneDecimal(value);
}

QVector<int> columnSeries(const Description& d) {
  QVector<int> out;
  for (int i = 0; i < d.series.size(); ++i) {
    if (d.series[i].reading == Reading::Column) out.push_back(i);
  }
  return out;
}

int tableRowCount(const Description& d) {
  const QVector<int> columns = columnSeries(d);
  return columns.isEmpty() ? 0 : static_cast<int>(d.series[columns.front()].points.size());
}

int tableColumnCount(const Description& d) {
  const auto n = static_cast<int>(columnSeries(d).size());
  return n == 0 ? 0 : n + 1;
}

QString columnTitle(const Description& d, int column) {
  const QVector<int> columns = columnSeries(d);
  if (column == 0) return columns.isEmpty() ? QString() : d.xName;
  if (column < 0 || column > columns.size()) return {};
  // Column 0 holds the x values, so the series sit one place further on: column 2 is columns[1].
  return d.series[columns[column - 1]].name;
}

QString cellText(const Description& d, int row, int column) {
  const QVector<int> columns = columnSeries(d);
  if (columns.isEmpty() || row < 0 || column < 0 || column > columns.size()) return {};
  const QVector<QPointF>& first = d.series[columns.front()].points;
  if (row >= first.size()) return {};
  if (column == 0) return xText(d, first[row].x());
  const Series& s = d.series[columns[column - 1]];
  // Rows are counted on the first column series; a shorter one leaves its remaining cells empty.
  if (row >= s.points.size() || std::isnan(s.points[row].y())) return {};
  return withUnit(readingNumber(s.points[row].y()), s.unit);
}

QString readout(const Description& d) {
  QStringList parts;
  for (const Series& s : d.series) {
    if (s.reading == Reading::Level && !s.points.isEmpty()) {
      parts << s.name + " " + withUnit(oneDecimal(s.points.front().y()), s.unit);
    } else if (s.reading == Reading::Point) {
      // The latest point: a live series grows to the right, a gap is no reading.
      for (auto p = s.points.crbegin(); p != s.points.crend(); ++p) {
        if (std::isnan(p->y())) continue;
        QString part = s.name + " " + withUnit(oneDecimal(p->y()), s.unit) + ", ";
        part += d.tooltipTitle ? d.tooltipTitle(p->x())
                               : d.xName + " " + withUnit(oneDecimal(p->x()), d.xUnit);
        parts << part;
        break;
      }
    }
  }
  return parts.join("; ");
}

}  // namespace polarune::app::chart
