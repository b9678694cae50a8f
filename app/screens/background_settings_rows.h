#pragma once

// The advanced settings' rows for a program people leave running: keep running in the
// background when the window is closed, start at login (the real state of the autostart
// file), what the cooler is switched to when the program ends, and whether it is also
// switched to it before the machine sleeps. Stored outside
// "KConfig" (control/background_settings.h); everything off by default.

#include "common/subscription.h"

#include <QWidget>

class QComboBox;
class QLabel;

namespace polarune::app {

class ToggleSwitch;

class BackgroundSettingsRows : public QWidget {
  Q_OBJECT

 public:
  explicit BackgroundSettingsRows(QWidget* parent = nullptr);

  // Texts and states afresh (the autostart switch reads the file).
  void refresh();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void setKeepRunning(bool on);
  void setStartAtLogin(bool on);
  void setExitMode(int index);
  void setHandOverBeforeSleep(bool on);

  ToggleSwitch* keepRunning_;
  ToggleSwitch* startAtLogin_;
  QComboBox* exitMode_;
  ToggleSwitch* sleepHandOver_;
  QLabel* keepRunningTitle_;
  QLabel* startAtLoginTitle_;
  QLabel* startAtLoginPath_;
  QLabel* exitModeTitle_;
  QLabel* sleepHandOverTitle_;
  Subscription events_;
};

}  // namespace polarune::app
