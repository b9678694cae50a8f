/*
 * Shows the alert rules with their switches and thresholds, two values the rules share, and the
 * alert log. buildRules() creates one Field per number, each with its own getter, setter and
 * range, so that commit() and refresh() can treat them alike. An accepted edit goes through
 * editSettings() to AlertMonitor, and the monitor's changed signal brings refresh() back to update
 * the widgets. The log list is rebuilt separately whenever an entry is added. switches_ holds the
 * shown rules in the order of kAlertRules, and refresh() relies on that.
 */
#include "screens/alerts_page.h"

#include "alerts/alert_action_texts.h"
#include "alerts/alert_monitor.h"
#include "alerts/alert_texts.h"
#include "common/my_localizations.h"
#include "components/app_style.h"
#include "components/my_text_field.h"
#include "components/section_heading.h"
#include "components/util_push.h"
#include "screens/advanced_setting.h"
#include "screens/alert_actions_page.h"
#include "screens/sync_config_page.h"

#include <QDateTime>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace polarune::app {

namespace {

// "link-lost" -> "linkLost": the rule's part of its widgets' object names.
QString camelCaseId(AlertRule rule) {
  // split() gives at least one part even without a hyphen, so front() has something to return and
  // a one-word id comes out unchanged.
  const QStringList parts =
      QString::fromUtf8(alertRuleId(rule).data(), static_cast<qsizetype>(alertRuleId(rule).size()))
          .split('-');
  QString out = parts.front();
  for (qsizetype i = 1; i < parts.size(); ++i) out += parts[i].left(1).toUpper() + parts[i].mid(1);
  return out;
}

QString unitOf(AlertRule rule) {
  return alertRuleCountsSeconds(rule) ? app::tr("秒") : QStringLiteral("°C");
}

// "95 °C", "20 s": a value of the rule with its unit.
QString withUnit(AlertRule rule, double v) { return alertNumber(v) + " " + unitOf(rule); }

// "<time>  <rule>  Raised  95 °C (limit 90 °C)"; the condensation rule's value is how far a
// plate is below the room, and says so.
QString logLine(const AlertLogEntry& e) {
  const QString time =
      QDateTime::fromMSecsSinceEpoch(e.timeMs).toLocalTime().toString("yyyy-MM-dd HH:mm:ss");
  // A test entry is labelled as a test whatever its raised flag says.
  const QString event = e.test ? app::tr("试运行") : e.raised ? app::tr("触发") : app::tr("恢复");
  // An entry with an action records a command's run, not a reading. Its value can be an exit code,
  // which the lines below would print as a temperature or a time, for example 1 as "1 °C".
  if (!e.action.empty()) {
    return time + "  " + alertTitle(e.rule) + "  " + event + "  " + alertActionSummary(e);
  }
  QString value = withUnit(e.rule, e.value);
  if (e.rule == AlertRule::Condensation) value = app::tr("冷凌板比环境低%1").arg(value);
  return time + "  " + alertTitle(e.rule) + "  " + event + "  " +
         app::tr("%1（阈值 %2）").arg(value, withUnit(e.rule, e.threshold));
}

// Applies one edit of the settings; the monitor stores them and looks again.
void editSettings(const std::function<void(AlertSettings&)>& edit) {
  // Works on a copy, because the monitor hands out its settings as const and takes changes only as
  // a whole through setSettings().
  AlertSettings s = AlertMonitor::instance().settings();
  edit(s);
  AlertMonitor::instance().setSettings(s);
}

const AlertSettings& settings() { return AlertMonitor::instance().settings(); }

}  // namespace

// The order matters: refresh() walks the switches and fields that buildRules() creates, and
// refreshLog() needs log_, so both run last. The log can be absent, in which case only the
// monitor's changes are followed.
AlertsPage::AlertsPage(QWidget* parent) : QWidget(parent) {
  setObjectName("alertsPage");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 12, 24, 80);
  layout->setSpacing(8);
  layout->addWidget(sectionHeading(app::tr("告警"), this));
  layout->addWidget(buildRules());
  notice_ = new QLabel(this);
  notice_->setObjectName("alertInputNotice");
  setStyleRole(notice_, "error");
  notice_->hide();
  layout->addWidget(notice_);
  layout->addWidget(sectionHeading(app::tr("告警记录"), this));
  log_ = new QListWidget(this);
  log_->setObjectName("alertLogList");
  log_->setSelectionMode(QAbstractItemView::NoSelection);
  layout->addWidget(log_, 1);
  addSubPageBackButton(this);

  AlertMonitor& monitor = AlertMonitor::instance();
  subscriptions_.push_back(monitor.changed.listen([this](const int&) { refresh(); }));
  if (AlertLog* log = monitor.log()) {
    subscriptions_.push_back(log->added.listen([this](const AlertLogEntry&) { refreshLog(); }));
  }
  refresh();
  refreshLog();
}

QWidget* AlertsPage::buildRules() {
  auto* box = new QWidget(this);
  auto* grid = new QGridLayout(box);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(16);
  grid->setColumnStretch(0, 1);
  int row = 0;
  // addField() appends to fields_, so fields_.back() is this row's field from there on. Rows
  // without a switch leave column 1 empty, which keeps the fields of all rows aligned in column 2.
  auto addRow = [&](const QString& title, QWidget* toggle, const char* fieldName, Field f,
                    const QString& unit, QWidget* actions = nullptr) {
    grid->addWidget(new QLabel(title, box), row, 0);
    if (toggle) grid->addWidget(toggle, row, 1);
    addField(box, fieldName, std::move(f));
    // A screen reader names the row's switch and field by the row's title.
    if (toggle) toggle->setAccessibleName(title);
    fields_.back().field->lineEdit()->setAccessibleName(title);
    fields_.back().field->lineEdit()->setAccessibleDescription(unit);
    fields_.back().field->setFixedWidth(90);
    grid->addWidget(fields_.back().field, row, 2);
    grid->addWidget(new QLabel(unit, box), row, 3);
    if (actions) {
      grid->addWidget(actions, row, 4);
      // Made before the field, but read after it: Tab follows the row left to right.
      QWidget::setTabOrder(fields_.back().field->lineEdit(), actions);
    }
    ++row;
  };
  AlertMonitor& monitor = AlertMonitor::instance();
  for (AlertRule rule : kAlertRules) {
    // A rule left out here gets no entry in switches_. refresh() makes the same test to keep its
    // index in step, so the two conditions must change together.
    if (rule == AlertRule::NotFollowing && !monitor.notFollowingKnown) continue;
    auto* toggle = new ToggleSwitch(box);
    toggle->setObjectName(camelCaseId(rule) + "Switch");
    // clicked comes only from the user's action. refresh() calls setChecked(), which emits toggled
    // but not clicked, so showing a state never stores it again.
    connect(toggle, &ToggleSwitch::clicked, this,
            [rule](bool on) { editSettings([&](AlertSettings& s) { s.of(rule).enabled = on; }); });
    switches_.push_back(toggle);
    // The rule's sound and commands, on a page of their own.
    auto* actions = new QPushButton(app::tr("动作…"), box);
    actions->setObjectName(camelCaseId(rule) + "ActionsButton");
    actions->setAccessibleName(alertTitle(rule) + " " + app::tr("动作…"));
    connect(actions, &QPushButton::clicked, this,
            [this, rule] { pushPage(this, new AlertActionsPage(rule)); });
    const AlertValueRange range = thresholdRange(rule);
    // Kept in a variable because addRow() takes a plain character pointer, which must stay valid
    // during the call.
    const std::string name = (camelCaseId(rule) + "ThresholdField").toStdString();
    addRow(alertTitle(rule), toggle, name.c_str(),
           Field{nullptr, [rule] { return settings().of(rule).threshold; },
                 [rule](double v) {
                   editSettings([&](AlertSettings& s) { s.of(rule).threshold = v; });
                 },
                 range.min, range.max},
           unitOf(rule), actions);
  }
  // The two shared values have no switch. They add to fields_ but not to switches_, so positions
  // in the two lists must not be taken as equal in general.
  addRow(app::tr("持续时间"), nullptr, "warmUpField",
         Field{nullptr, [] { return settings().warmUpSeconds; },
               [](double v) { editSettings([&](AlertSettings& s) { s.warmUpSeconds = v; }); },
               kWarmUpRange.min, kWarmUpRange.max},
         app::tr("秒"));
  addRow(app::tr("回差"), nullptr, "hysteresisField",
         Field{nullptr, [] { return settings().hysteresis; },
               [](double v) { editSettings([&](AlertSettings& s) { s.hysteresis = v; }); },
               kHysteresisRange.min, kHysteresisRange.max},
         QStringLiteral("°C"));
  return box;
}

void AlertsPage::addField(QWidget* parent, const char* name, Field f) {
  f.field = new MyTextField(alertNumber(f.get()), {}, KeyboardType::SignedDecimal, nullptr, nullptr,
                            parent);
  f.field->setObjectName(name);
  fields_.push_back(std::move(f));
  // The handlers keep the index, not a reference: a later push_back() can move the vector's
  // elements and would leave a reference dangling. The index stays right because fields are only
  // ever appended.
  const std::size_t index = fields_.size() - 1;
  fields_[index].field->setOnFocusLost([this, index](const QString&) { commit(fields_[index]); });
  connect(fields_[index].field->lineEdit(), &QLineEdit::returnPressed, this,
          [this, index] { commit(fields_[index]); });
}

void AlertsPage::commit(Field& f) {
  // The result is empty both for text that is not a number and for a number outside the range.
  // With limits of 60 and 100, for example, "abc" and "120" are refused alike.
  const auto v = parseAlertValue(f.field->text().toStdString(), {f.min, f.max});
  if (!v) {
    // Refused: the old value stays, and the notice says what would be taken.
    f.field->setText(alertNumber(f.get()));
    notice_->setText(app::tr("请输入%1到%2之间的数字").arg(alertNumber(f.min), alertNumber(f.max)));
    notice_->show();
    return;
  }
  notice_->hide();
  // Leaving a field commits it even if nothing was typed, so an equal value is not set again; that
  // would store the settings and make the monitor look again for nothing.
  if (*v != f.get()) f.set(*v);
  // Reads the value back from the settings, so the field shows what is in force, in the usual
  // number format.
  f.field->setText(alertNumber(f.get()));
}

void AlertsPage::refresh() {
  const AlertSettings& s = settings();
  // Counts the rules shown, not all rules: when one is skipped, the next rule takes its place in
  // switches_.
  std::size_t i = 0;
  for (AlertRule rule : kAlertRules) {
    if (rule == AlertRule::NotFollowing && !AlertMonitor::instance().notFollowingKnown) continue;
    switches_[i]->setChecked(s.of(rule).enabled);
    switches_[i]->update();
    ++i;
  }
  for (Field& f : fields_) {
    // A change can arrive while the user is typing, and the focused field must not lose that text.
    // commit() rewrites its own field, so an edit confirmed with Enter is still shown as stored.
    if (!f.field->lineEdit()->hasFocus()) f.field->setText(alertNumber(f.get()));
  }
}

void AlertsPage::refreshLog() {
  log_->clear();
  AlertLog* log = AlertMonitor::instance().log();
  // A missing log and an empty one look the same to the user: a single placeholder line.
  if (!log || log->entries().empty()) {
    log_->addItem(app::tr("暂无告警"));
    return;
  }
  // Walks the entries backwards, so the last one recorded is at the top of the list.
  for (auto it = log->entries().rbegin(); it != log->entries().rend(); ++it) {
    log_->addItem(logLine(*it));
    // A command's whole kept output, where the line shows only its start.
    if (!it->action.empty())
      log_->item(log_->count() - 1)->setToolTip(QString::fromStdString(it->detail));
  }
}

}  // namespace polarune::app
