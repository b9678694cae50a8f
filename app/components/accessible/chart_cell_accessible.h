/*
 * Keeps a row, a column and a weak link to the chart, and no copy of the value.
 */
#pragma once

// One cell of a chart's table: a value with its unit, placed where its point is drawn.

#include <QAccessible>
#include <QPointer>

namespace polarune::app {

class LineChart;

// The second base is not derived from QAccessibleInterface, so callers reach it through
// interface_cast().
class ChartCellAccessible : public QAccessibleInterface, public QAccessibleTableCellInterface {
 public:
  ChartCellAccessible(LineChart* chart, int row, int column);

  // Turns false by itself when the chart is destroyed, even if the cell is still registered.
  bool isValid() const override { return !chart_.isNull(); }
  // A cell is no object of its own; the chart owns it.
  QObject* object() const override { return nullptr; }
  QWindow* window() const override;
  QAccessibleInterface* focusChild() const override { return nullptr; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessibleInterface* parent() const override;
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QString text(QAccessible::Text t) const override;
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override;
  QAccessible::Role role() const override { return QAccessible::Cell; }
  QAccessible::State state() const override;
  void* interface_cast(QAccessible::InterfaceType t) override;

  // QAccessibleTableCellInterface
  int columnExtent() const override { return 1; }
  // No header cells exist as nodes; the column's title is given as the cell's description instead.
  QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
  int columnIndex() const override { return column_; }
  int rowExtent() const override { return 1; }
  QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
  int rowIndex() const override { return row_; }
  bool isSelected() const override { return false; }
  // Cells are direct children of the chart, so the table and the parent are the same interface.
  QAccessibleInterface* table() const override { return parent(); }

 private:
  // Becomes null when the chart is deleted, so it must be tested before each use.
  QPointer<LineChart> chart_;
  // Both numbers count from 0 and never change; the cell shows whatever the chart now has at that
  // place.
  int row_;
  int column_;
};

}  // namespace polarune::app
