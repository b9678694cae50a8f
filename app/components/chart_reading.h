#pragma once

// What a screen reader is told of a chart description: its points as a table (the x value,
// then one column per series read as a column) and, in words, its live points and levels.
// Plain functions of the description, so the accessible chart reads whatever is shown.

#include "components/line_chart_data.h"

namespace polarune::app::chart {

// The indexes of the series read as table columns, in drawing order.
QVector<int> columnSeries(const Description& d);
// One row per point of the first column series; none without column series.
int tableRowCount(const Description& d);
// 1 (the x values) + the column series; 0 without column series.
int tableColumnCount(const Description& d);
// Column 0: the x name; then the series' names.
QString columnTitle(const Description& d, int column);
// A value with its unit ("40 °C", "22.5 %"), or the x as the chart's tooltip title shows it;
// empty outside the table or for a gap.
QString cellText(const Description& d, int row, int column);
// The point series (their latest point, with its x) and levels in words, "; " between them.
QString readout(const Description& d);
// A whole number without decimals, anything else with one.
QString readingNumber(double value);

}  // namespace polarune::app::chart
