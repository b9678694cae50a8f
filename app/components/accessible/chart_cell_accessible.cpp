/*
 * Computes each answer from the chart's current description, using the row and column fixed at
 * construction. Once the chart is gone, the answers are empty, null or invisible.
 */
#include "components/accessible/chart_cell_accessible.h"

#include "components/chart_reading.h"
#include "components/line_chart.h"

#include <cmath>

#include <QWidget>
#include <QWindow>

namespace polarune::app {

ChartCellAccessible::ChartCellAccessible(LineChart* chart, int row, int column)
    : chart_(chart), row_(row), column_(column) {}

QWindow* ChartCellAccessible::window() const {
  // windowHandle() belongs to the top-level widget and is null until that has a native window.
  return chart_ ? chart_->window()->windowHandle() : nullptr;
}

QAccessibleInterface* ChartCellAccessible::parent() const {
  return chart_ ? QAccessible::queryAccessibleInterface(chart_.data()) : nullptr;
}

QString ChartCellAccessible::text(QAccessible::Text t) const {
  if (!chart_) return {};
  const chart::Description& d = chart_->description();
  switch (t) {
    case QAccessible::Name:
      return chart::cellText(d, row_, column_);
    case QAccessible::Description:
      return chart::columnTitle(d, column_);
    default:
      return {};
  }
}

QRect ChartCellAccessible::rect() const {
  if (!chart_) return {};
  const chart::Description& d = chart_->description();
  const QVector<int> columns = chart::columnSeries(d);
  if (columns.isEmpty()) return {};
  // Where the point is drawn: the x cell on the first column's point, a value on its own.
  const int index = column_ == 0 ? columns.front() : columns.value(column_ - 1, columns.front());
  // Column 2 uses the second entry of columns, as column 0 is the x value. A column beyond the
  // current list falls back to the first series.
  const chart::Series& s = d.series[index];
  // The row may lie past the end of this series, and a NaN marks a point without a value; neither
  // has a place on screen.
  if (row_ >= s.points.size() || std::isnan(s.points[row_].y())) return {};
  const QPointF at = chart_->currentLayout().map(s.points[row_], s.axis);
  const QPoint global = chart_->mapToGlobal(at.toPoint());
  // A point has no area, so it gets a 10 by 10 square around it.
  return {global - QPoint(5, 5), QSize(10, 10)};
}

QAccessible::State ChartCellAccessible::state() const {
  QAccessible::State st;
  st.readOnly = true;
  st.invisible = !chart_ || !chart_->isVisible();
  return st;
}

void* ChartCellAccessible::interface_cast(QAccessible::InterfaceType t) {
  return t == QAccessible::TableCellInterface ? static_cast<QAccessibleTableCellInterface*>(this)
                                              : nullptr;
}

}  // namespace polarune::app
