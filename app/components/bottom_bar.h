#pragma once

// The status band along the bottom of the main window: the cooler's temperatures and
// powers, the CPU temperature, a marker while an alert is active and the mode name, redrawn
// on every tick of the home page and whenever the alerts change.

#include "common/subscription.h"
#include "components/applied_mark.h"
#include "components/layout_fence.h"
#include "components/status_cell.h"

#include <QLabel>
#include <QVector>
#include <QWidget>

namespace polarune::app {

// A fence: a new value in a cell re-places the bar's own row, not the whole window.
class BottomBar : public LayoutFence {
  Q_OBJECT

 public:
  explicit BottomBar(QWidget* parent = nullptr);

  // Reads Global.fan and the mode name afresh.
  void refresh();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QVector<StatusCell*> cells_;
  QLabel* alertMarker_;
  QLabel* modeName_;
  AppliedMark* applied_;  // whether the cooler follows the automatic command
  Subscription subscription_;
  Subscription alertSubscription_;
  Subscription sleepSubscription_;
};

}  // namespace polarune::app
