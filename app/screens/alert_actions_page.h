#pragma once

// What one alert rule does besides its notification: play the desktop's alert sound, and run
// a command of the user's own when the alert is raised and when it recovers. A command is a
// program (an absolute path) and its arguments, one per line, each passed as typed: nothing is
// split or interpreted by a shell. "Test" runs the raise command as typed now. Opened from the
// alerts page; "Save" stores the sound in the settings and the commands in this machine's
// preferences only, then goes back.

#include "alerts/alert_commands.h"
#include "common/subscription.h"

#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace polarune::app {

class ToggleSwitch;

class AlertActionsPage : public QWidget {
  Q_OBJECT

 public:
  explicit AlertActionsPage(AlertRule rule, QWidget* parent = nullptr);

 private:
  struct CommandFields {
    QLineEdit* program = nullptr;
    QPlainTextEdit* arguments = nullptr;
  };

  QWidget* buildCommand(const QString& title, const char* name, CommandFields& fields);
  // The command as typed; nullopt (with the notice shown) when it cannot be one.
  std::optional<AlertCommand> typed(const CommandFields& fields);
  void save();
  void test();

  AlertRule rule_;
  ToggleSwitch* sound_ = nullptr;
  CommandFields raise_;
  CommandFields recovery_;
  QLabel* notice_ = nullptr;
  QLabel* testResult_ = nullptr;
  QPushButton* testButton_ = nullptr;
  Subscription runs_;
};

}  // namespace polarune::app
