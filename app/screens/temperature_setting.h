#pragma once

// The home page's "联机控制" tab: how the automatic control turns the CPU temperature into
// pump and fan settings. The simple view switches the cooler's three modes by CPU-temperature
// range; the advanced view (a connected device of version 1 or more, a logged-in user with
// the advanced permission) drives one control kind by a ten-point curve. The kind and scheme
// chosen here live only in the screen until "应用" stores them and starts the control.

#include "common/events.h"
#include "components/applied_mark.h"
#include "components/radio_button.h"
#include "models/config.h"
#include "screens/temperature_setting_advanced_view.h"
#include "screens/temperature_setting_simple_view.h"

#include <QPushButton>
#include <QStackedWidget>
#include <QWidget>

namespace polarune::app {

class TemperatureSetting : public QWidget {
  Q_OBJECT

 public:
  // Making: kind -1 (simple view), scheme 0, the range fields filled from the settings.
  explicit TemperatureSetting(QWidget* parent = nullptr);

  // Redraws on DeviceVerChangeEvent, so the kind selector follows the device's version.
  void eventHandle(const Event& event);
  // The curve row of the current kind and scheme (the table row itself), after showing it in
  // the point fields; empty for the simple view and for a kind or scheme without a row.
  CurveList getTemperatureValues();

  int controlKind() const { return kind_; }
  int scheme() const { return scheme_; }
  TemperatureSettingSimpleView* simpleView() const { return simple_; }
  TemperatureSettingAdvancedView* advancedView() const { return advanced_; }
  RadioButton* kindSelector() const { return kindSelector_; }

 protected:
  // Shown as the current tab: opening. Hidden: closing.
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void open();
  void load();
  void redraw();
  QStringList kindLabels() const;
  // What the simple view says runs instead of its ranges, or "".
  QString inForceNote() const;
  void switchToAdvanced();
  void advancedAfterRefresh();
  void switchToSimple();
  void apply();

  int kind_ = -1;
  int scheme_ = 0;
  bool open_ = false;
  bool freshChart_ = false;
  QPushButton* versionButton_;
  RadioButton* kindSelector_;
  QStackedWidget* content_;
  TemperatureSettingSimpleView* simple_;
  TemperatureSettingAdvancedView* advanced_;
  QWidget* empty_;
  QPushButton* applyButton_;
  AppliedMark* applied_;
  QLabel* decision_;
  Subscription subscription_;
  Subscription decisionSubscription_;
};

}  // namespace polarune::app
