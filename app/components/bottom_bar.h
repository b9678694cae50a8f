#pragma once

// The status band along the bottom of the main window: the cooler's temperatures and
// powers, the CPU temperature, a marker while an alert is active and the mode name, redrawn
// on every tick of the home page and whenever the alerts change.

#include "common/subscription.h"
#include "components/applied_mark.h"
#include "components/status_cell.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSize>
#include <QVector>
#include <QWidget>

namespace polarune::app {

class BottomBar : public QWidget {
  Q_OBJECT

 public:
  explicit BottomBar(QWidget* parent = nullptr);

  // Reads Global.fan and the mode name afresh.
  void refresh();

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void placeRow();

  // The row is not installed on the bar: a layout installed on a widget tells the widget's
  // parent to lay out again each time it is done itself, so every new value in a cell (at
  // every loop tick) would lay out the whole window. The bar places the row itself and tells
  // its parent only when its own size hint changed.
  QHBoxLayout row_;
  QSize shownHint_;
  QSize shownMinimum_;
  QVector<StatusCell*> cells_;
  QLabel* alertMarker_;
  QLabel* modeName_;
  AppliedMark* applied_;  // whether the cooler follows the automatic command
  Subscription subscription_;
  Subscription alertSubscription_;
  Subscription sleepSubscription_;
};

}  // namespace polarune::app
