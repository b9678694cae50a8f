/*
 * Presents a line chart to assistive technology by translating its current description into a
 * table, or into a single node when it has no columns. Cells are created on request, registered
 * with QAccessible and remembered by id, together with the text last announced for them. When the
 * chart signals a new description, those texts are compared and changed cells are reported.
 */
#include "components/accessible/chart_accessible.h"

#include "components/accessible/chart_cell_accessible.h"
#include "components/chart_reading.h"
#include "components/line_chart.h"

namespace polarune::app {

ChartAccessible::ChartAccessible(LineChart* chart) : QAccessibleWidget(chart, QAccessible::Table) {
  // The chart as context ends the connection if it goes first. This object is no QObject, so the
  // destructor must disconnect for the opposite case.
  described_ = QObject::connect(chart, &LineChart::described, chart, [this] { announce(); });
}

ChartAccessible::~ChartAccessible() {
  QObject::disconnect(described_);
  // Registration handed the cells to QAccessible's cache; deleting by id removes the entry and the
  // cell together.
  for (const auto& [place, id] : cells_) QAccessible::deleteAccessibleInterface(id);
}

void ChartAccessible::announce() {
  QAccessibleEvent readout(widget(), QAccessible::DescriptionChanged);
  QAccessible::updateAccessibility(&readout);
  for (const auto& [place, id] : cells_) {
    QAccessibleInterface* cell = QAccessible::accessibleInterface(id);
    const QString now = cell ? cell->text(QAccessible::Name) : QString();
    auto& before = announced_[place];
    // A cell going from "40" to "41" is reported once; an unchanged one stays silent, which spares
    // the listener a full reread at each redraw.
    if (cell && now != before) {
      before = now;
      QAccessibleEvent renamed(cell, QAccessible::NameChanged);
      QAccessible::updateAccessibility(&renamed);
    }
  }
}

LineChart* ChartAccessible::chart() const { return static_cast<LineChart*>(widget()); }

QAccessible::Role ChartAccessible::role() const {
  // Decided at each call, so the role follows the description rather than the Table passed to the
  // constructor.
  return chart::tableColumnCount(chart()->description()) > 0 ? QAccessible::Table
                                                             : QAccessible::Chart;
}

QString ChartAccessible::text(QAccessible::Text t) const {
  const chart::Description& d = chart()->description();
  switch (t) {
    case QAccessible::Name:
      return widget()->accessibleName().isEmpty() ? d.name : widget()->accessibleName();
    case QAccessible::Description:
      return chart::readout(d);
    default:
      return QAccessibleWidget::text(t);
  }
}

void* ChartAccessible::interface_cast(QAccessible::InterfaceType t) {
  // The table interface is offered only while the role is Table, so the two answers agree.
  if (t == QAccessible::TableInterface && role() == QAccessible::Table) {
    return static_cast<QAccessibleTableInterface*>(this);
  }
  return QAccessibleWidget::interface_cast(t);
}

int ChartAccessible::rowCount() const { return chart::tableRowCount(chart()->description()); }

int ChartAccessible::columnCount() const { return chart::tableColumnCount(chart()->description()); }

QString ChartAccessible::columnDescription(int column) const {
  return chart::columnTitle(chart()->description(), column);
}

QString ChartAccessible::rowDescription(int row) const {
  return chart::cellText(chart()->description(), row, 0);
}

QAccessibleInterface* ChartAccessible::cellAt(int row, int column) const {
  if (row < 0 || column < 0 || row >= rowCount() || column >= columnCount()) return nullptr;
  auto found = cells_.find({row, column});
  if (found == cells_.end()) {
    auto* cell = new ChartCellAccessible(chart(), row, column);
    found = cells_.emplace(std::pair(row, column), QAccessible::registerAccessibleInterface(cell))
                .first;
    // Recording the text now keeps the next announce() from reporting a new cell whose value has
    // not changed.
    announced_[{row, column}] = cell->text(QAccessible::Name);
  }
  return QAccessible::accessibleInterface(found->second);
}

// The cells are the children, row by row.
int ChartAccessible::childCount() const { return rowCount() * columnCount(); }

QAccessibleInterface* ChartAccessible::child(int index) const {
  const int columns = columnCount();
  // Testing columns first avoids dividing by zero. With 3 columns, index 7 is row 2, column 1.
  return columns > 0 && index >= 0 ? cellAt(index / columns, index % columns) : nullptr;
}

int ChartAccessible::indexOfChild(const QAccessibleInterface* child) const {
  // tableCellInterface() is not const, hence the cast. Cells of another chart are turned away by
  // comparing the parent's object.
  auto* cell = const_cast<QAccessibleInterface*>(child)->tableCellInterface();
  if (!cell || child->parent() == nullptr ||
      child->parent()->object() != static_cast<const QObject*>(widget())) {
    return -1;
  }
  return cell->rowIndex() * columnCount() + cell->columnIndex();
}

}  // namespace polarune::app
