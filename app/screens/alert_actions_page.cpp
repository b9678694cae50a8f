/*
 * Builds the page where one alert rule's sound and its two commands are edited, and lets the raise
 * command be tried out. The constructor fills the fields from AlertMonitor, and nothing is written
 * back until save() has passed both commands through typed(). test() puts the raise fields through
 * the same check but stores nothing. Its result returns through the command runner's finished
 * signal, whose handler shows the outcome and enables the test button again.
 */
#include "screens/alert_actions_page.h"

#include "alerts/alert_action_texts.h"
#include "alerts/alert_monitor.h"
#include "alerts/alert_texts.h"
#include "common/my_localizations.h"
#include "components/app_style.h"
#include "components/pop_route.h"
#include "components/section_heading.h"
#include "screens/advanced_setting.h"
#include "screens/sync_config_page.h"

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace polarune::app {

namespace {

QLabel* heading(const QString& text, QWidget* parent) {
  QLabel* l = sectionHeading(text, parent);
  l->setWordWrap(true);
  return l;
}

// The counterpart of what typed() does with the arguments box. Element 0 is the program and has a
// field of its own, so the loop starts at 1: {"/bin/echo", "a", "b c"} gives the two lines "a" and
// "b c".
QString joinedArguments(const AlertCommand& command) {
  QStringList lines;
  for (std::size_t i = 1; i < command.size(); ++i) lines << QString::fromStdString(command[i]);
  return lines.join('\n');
}

}  // namespace

AlertActionsPage::AlertActionsPage(AlertRule rule, QWidget* parent) : QWidget(parent), rule_(rule) {
  setObjectName("alertActionsPage");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 12, 24, 80);
  layout->setSpacing(8);
  layout->addWidget(heading(alertTitle(rule), this));

  auto* soundRow = new QHBoxLayout;
  soundRow->addWidget(new QLabel(app::tr("提示音"), this), 1);
  sound_ = new ToggleSwitch(this);
  sound_->setObjectName("soundSwitch");
  sound_->setAccessibleName(app::tr("提示音"));
  sound_->setChecked(AlertMonitor::instance().settings().of(rule).sound);
  soundRow->addWidget(sound_);
  layout->addLayout(soundRow);

  const AlertRuleCommands& commands = AlertMonitor::instance().commands().of(rule);
  layout->addWidget(buildCommand(app::tr("触发时运行"), "raise", raise_));
  layout->addWidget(buildCommand(app::tr("恢复时运行"), "recovery", recovery_));
  for (auto [fields, command] :
       {std::pair{&raise_, &commands.raise}, std::pair{&recovery_, &commands.recovery}}) {
    // With no command stored there is no front() to read; both fields stay blank and show their
    // placeholders.
    if (command->empty()) continue;
    fields->program->setText(QString::fromStdString(command->front()));
    fields->arguments->setPlainText(joinedArguments(*command));
  }

  // The translation table's key is this text whole.
  const char* const aboutKey =
      "命令直接启动，不经过 shell；只保存在本机，不会同步。"
      "环境变量：POLARUNE_ALERT_ID、_STATE、_VALUE、_THRESHOLD、_TIME";
  auto* about = new QLabel(app::tr(aboutKey), this);
  about->setObjectName("commandAboutLabel");
  about->setWordWrap(true);
  setStyleRole(about, "secondary");
  layout->addWidget(about);

  notice_ = new QLabel(this);
  notice_->setObjectName("alertActionsNotice");
  notice_->setWordWrap(true);
  setStyleRole(notice_, "error");
  notice_->hide();
  layout->addWidget(notice_);

  auto* buttons = new QHBoxLayout;
  testButton_ = new QPushButton(app::tr("试运行"), this);
  testButton_->setObjectName("testButton");
  auto* saveButton = new QPushButton(app::tr("保存"), this);
  saveButton->setObjectName("saveButton");
  buttons->addWidget(testButton_);
  buttons->addStretch(1);
  buttons->addWidget(saveButton);
  layout->addLayout(buttons);
  testResult_ = new QLabel(this);
  testResult_->setObjectName("testResultLabel");
  testResult_->setWordWrap(true);
  testResult_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(testResult_);
  layout->addStretch(1);
  addSubPageBackButton(this);

  connect(testButton_, &QPushButton::clicked, this, [this] { test(); });
  connect(saveButton, &QPushButton::clicked, this, [this] { save(); });
  if (AlertCommandRunner* runner = AlertMonitor::instance().commandRunner()) {
    runs_ = runner->finished.listen([this](const AlertCommandResult& r) {
      // The signal is shared, so results of real alerts and of other rules' tests are dropped
      // here; they must not touch this page's label or button.
      if (!r.test || r.rule != rule_) return;
      // This entry is never logged. It is filled in only so that alertActionSummary() words the
      // result as it does for the alert log. The detail is the reason when there is one, otherwise
      // the program's output.
      AlertLogEntry e;
      e.action = alertActionOutcomeName(r.outcome);
      e.value = r.exitCode;
      e.outputCut = r.outputCut;
      e.detail = r.reason.empty() ? r.output : r.reason;
      testResult_->setText(alertActionSummary(e));
      testButton_->setEnabled(true);
    });
  }
}

// Hands the two editors back through fields, while box stays their parent. The name is a prefix
// for the object names: "raise" gives "raiseProgramField" and "raiseArgumentsField".
QWidget* AlertActionsPage::buildCommand(const QString& title, const char* name,
                                        CommandFields& fields) {
  auto* box = new QWidget(this);
  auto* grid = new QGridLayout(box);
  grid->setContentsMargins(0, 4, 0, 4);
  grid->setColumnStretch(1, 1);
  grid->addWidget(heading(title, box), 0, 0, 1, 2);
  grid->addWidget(new QLabel(app::tr("程序"), box), 1, 0);
  fields.program = new QLineEdit(box);
  fields.program->setObjectName(QString(name) + "ProgramField");
  fields.program->setPlaceholderText(app::tr("程序的完整路径，如 /usr/bin/notify-send"));
  fields.program->setAccessibleName(title + " " + app::tr("程序"));
  grid->addWidget(fields.program, 1, 1);
  grid->addWidget(new QLabel(app::tr("命令参数"), box), 2, 0, Qt::AlignTop);
  fields.arguments = new QPlainTextEdit(box);
  fields.arguments->setObjectName(QString(name) + "ArgumentsField");
  fields.arguments->setPlaceholderText(app::tr("每行一个参数，原样传给程序"));
  fields.arguments->setAccessibleName(title + " " + app::tr("命令参数"));
  // A plain text editor would otherwise take Tab as a character, which would end up in an argument
  // and keep keyboard users from leaving the box.
  fields.arguments->setTabChangesFocus(true);
  fields.arguments->setFixedHeight(72);
  grid->addWidget(fields.arguments, 2, 1);
  return box;
}

// Has three outcomes that callers must tell apart: a filled command, an empty one when both fields
// are blank (run nothing), and nullopt when the input was refused.
std::optional<AlertCommand> AlertActionsPage::typed(const CommandFields& fields) {
  const QString program = fields.program->text().trimmed();
  const QString arguments = fields.arguments->toPlainText();
  if (program.isEmpty()) {
    // Arguments without a program are refused rather than silently dropped, since an empty command
    // would erase them on saving.
    if (!arguments.trimmed().isEmpty()) {
      notice_->setText(app::tr("请填写程序的完整路径"));
      notice_->show();
      return std::nullopt;
    }
    return AlertCommand{};
  }
  AlertCommand command{program.toStdString()};
  // One argument per line, as typed (a trailing empty line is the end of the text, not an
  // argument).
  QStringList lines = arguments.split('\n');
  // Only one trailing empty line goes: "a\n\nb\n" gives "a", "" and "b", so an empty argument in
  // the middle survives. An empty box splits into one empty line and so ends up with no arguments.
  if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
  for (const QString& line : lines) command.push_back(line.toStdString());
  // The stored form's own check: absolute program, limits on count and length.
  if (!parseAlertCommand(alertCommandText(command)) || QDir::isRelativePath(program)) {
    notice_->setText(
        app::tr("程序须为完整路径（以 / 开头），参数最多 %1 个").arg(kMaxCommandArguments));
    notice_->show();
    return std::nullopt;
  }
  return command;
}

// Both commands are checked before either is stored, so a refusal leaves everything as it was and
// the page open with its notice.
void AlertActionsPage::save() {
  notice_->hide();
  const auto raise = typed(raise_);
  if (!raise) return;
  const auto recovery = typed(recovery_);
  if (!recovery) return;
  AlertMonitor& monitor = AlertMonitor::instance();
  // setCommands() takes the commands of all rules, so a copy of the whole set is changed for this
  // rule only.
  AlertCommands commands = monitor.commands();
  commands.of(rule_) = {*raise, *recovery};
  monitor.setCommands(commands);
  // The settings are written only if the switch differs from them, which spares the monitor a
  // needless change.
  if (monitor.settings().of(rule_).sound != sound_->isChecked()) {
    AlertSettings settings = monitor.settings();
    settings.of(rule_).sound = sound_->isChecked();
    monitor.setSettings(settings);
  }
  PopRoute::pop(this);
}

void AlertActionsPage::test() {
  notice_->hide();
  const auto raise = typed(raise_);
  if (!raise) return;
  // An empty command is valid for save(), where it means run nothing, but there is nothing to try
  // out.
  if (raise->empty()) {
    notice_->setText(app::tr("请填写程序的完整路径"));
    notice_->show();
    return;
  }
  // The waiting state must be set before testCommand(), because the result can arrive during that
  // call. Set afterwards, it would overwrite the result and leave the button disabled.
  testResult_->setText(app::tr("运行中…"));
  testButton_->setEnabled(false);
  // A command that could not start has answered already (and enabled the button again).
  AlertMonitor::instance().testCommand(rule_, *raise);
}

}  // namespace polarune::app
