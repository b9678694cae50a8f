#pragma once

// A chart as a screen reader gets it: a table of its points (see chart_reading.h) named after
// the chart, with its live points and levels as the description. A chart without table
// columns (the history chart) is a plain chart node with that name and description. Cells
// are made when first asked for and read the chart's current description, so they follow
// every redraw.

#include <QAccessibleWidget>
#include <QPointer>

#include <map>
#include <utility>

namespace polarune::app {

class LineChart;

class ChartAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
 public:
  explicit ChartAccessible(LineChart* chart);
  ~ChartAccessible() override;

  QAccessible::Role role() const override;
  QString text(QAccessible::Text t) const override;
  int childCount() const override;
  QAccessibleInterface* child(int index) const override;
  int indexOfChild(const QAccessibleInterface* child) const override;
  void* interface_cast(QAccessible::InterfaceType t) override;

  // QAccessibleTableInterface
  QAccessibleInterface* caption() const override { return nullptr; }
  QAccessibleInterface* summary() const override { return nullptr; }
  QAccessibleInterface* cellAt(int row, int column) const override;
  int rowCount() const override;
  int columnCount() const override;
  QString columnDescription(int column) const override;
  QString rowDescription(int row) const override;
  int selectedCellCount() const override { return 0; }
  int selectedColumnCount() const override { return 0; }
  int selectedRowCount() const override { return 0; }
  QList<QAccessibleInterface*> selectedCells() const override { return {}; }
  QList<int> selectedColumns() const override { return {}; }
  QList<int> selectedRows() const override { return {}; }
  bool isColumnSelected(int) const override { return false; }
  bool isRowSelected(int) const override { return false; }
  bool selectRow(int) override { return false; }
  bool selectColumn(int) override { return false; }
  bool unselectRow(int) override { return false; }
  bool unselectColumn(int) override { return false; }
  void modelChange(QAccessibleTableModelChangeEvent*) override {}

  LineChart* chart() const;

 private:
  // Tells screen readers what a new description changed: the readout, and the cells whose
  // text is not what they last read.
  void announce();

  mutable std::map<std::pair<int, int>, QAccessible::Id> cells_;
  mutable std::map<std::pair<int, int>, QString> announced_;
  QMetaObject::Connection described_;
};

}  // namespace polarune::app
