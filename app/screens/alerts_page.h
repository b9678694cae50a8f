#pragma once

// The alerts: per rule an on/off switch and a threshold, the warm-up time and hysteresis the
// temperature rules share, and the log of raises and recoveries, newest first. Opened over
// the advanced settings and closed with its back button. A value that is not a number or
// lies outside its range is refused where it was typed: the field shows the old value again
// and a notice says what is accepted.

#include "common/subscription.h"

#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QListWidget;

namespace polarune::app {

class MyTextField;
class ToggleSwitch;

class AlertsPage : public QWidget {
  Q_OBJECT

 public:
  explicit AlertsPage(QWidget* parent = nullptr);

 private:
  struct Field {
    MyTextField* field = nullptr;
    std::function<double()> get;
    std::function<void(double)> set;
    double min = 0;
    double max = 0;
  };

  QWidget* buildRules();
  void addField(QWidget* parent, const char* name, Field f);
  void commit(Field& f);
  void refreshLog();
  void refresh();

  std::vector<Field> fields_;
  std::vector<ToggleSwitch*> switches_;
  QLabel* notice_ = nullptr;
  QListWidget* log_ = nullptr;
  std::vector<Subscription> subscriptions_;
};

}  // namespace polarune::app
