#pragma once

// The advanced settings' row of the metrics endpoint: a switch (off by default) and the port
// of http://127.0.0.1:<port>/metrics, applied at once (scripting/metrics_service.h).

#include <QWidget>

class QLabel;
class QSpinBox;

namespace polarune::app {

class ToggleSwitch;

class MetricsSettingsRow : public QWidget {
  Q_OBJECT

 public:
  explicit MetricsSettingsRow(QWidget* parent = nullptr);
  void refresh();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QLabel* title_;
  QLabel* address_;
  QSpinBox* port_;
  ToggleSwitch* serve_;
};

}  // namespace polarune::app
