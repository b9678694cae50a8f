#include "components/bottom_bar.h"

#include "alerts/alert_monitor.h"
#include "common/events.h"
#include "common/global.h"
#include "common/my_localizations.h"
#include "common/util.h"
#include "components/app_style.h"
#include "components/number_text.h"
#include "components/palette_roles.h"
#include "components/status_cell.h"
#include "components/widget_texts.h"
#include "control/control_signals.h"
#include "control/sleep_hand_over.h"
#include "rules/rule_service.h"

#include <QHBoxLayout>
#include <QPainter>

namespace polarune::app {

namespace {

struct Cell {
  const char* name;
  const char* label;
  // Read out after the value (the cell itself shows none): "Water 29 °C".
  const char* unit;
};

constexpr Cell kCells[] = {
    {"leftPanelTemperLabel", "左冷凌板", "°C"}, {"rightPanelTemperLabel", "右冷凌板", "°C"},
    {"envTemperLabel", "环境温度", "°C"},       {"hotTemperLabel", "水温", "°C"},
    {"fanPowerLabel", "风扇功率", "%"},         {"waterPowerLabel", "水泵功率", "%"},
    {"cpuTemperLabel", "CPU温度", "°C"},
};

}  // namespace

BottomBar::BottomBar(QWidget* parent)
    : LayoutFence(QBoxLayout::LeftToRight, parent),
      alertMarker_(new QLabel(this)),
      modeName_(new QLabel(this)) {
  setObjectName("bottomBar");
  QBoxLayout* layout = box();
  layout->setContentsMargins(4, 4, 4, 4);
  layout->setSpacing(0);
  for (const Cell& c : kCells) {
    auto* label = new StatusCell(this);
    label->setObjectName(c.name);
    setStyleRole(label, "statusCell");
    // Equal shares of the width whatever the texts' lengths.
    label->setMinimumWidth(1);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(label, 1);
    cells_.push_back(label);
  }
  // Shown while an alert is active; its tooltip says which and why.
  alertMarker_->setObjectName("alertMarker");
  alertMarker_->setText(QStringLiteral("⚠"));
  alertMarker_->hide();
  layout->addWidget(alertMarker_, 0);
  alertSubscription_ = AlertMonitor::instance().changed.listen([this](const int&) { refresh(); });
  // No ticks over the night: the bar redraws when the sleep phase moves on.
  sleepSubscription_ =
      ControlSignals::instance().sleep.listen([this](const SleepChanged&) { refresh(); });
  modeName_->setObjectName("modeNameLabel");
  setStyleRole(modeName_, "statusCell");
  layout->addWidget(modeName_, 0);
  applied_ = new AppliedMark(AppliedMark::kAutomatic, this);
  layout->addWidget(applied_, 0);
  subscription_ = eventBus.on([this](const Event& e) {
    if (typeid(e) == typeid(UpdateBottomBarEvent)) {
      refresh();
    }
  });
  refresh();
}

void BottomBar::refresh() {
  const Fan& fan = Global::instance().fan;
  // A reading the cooler has not given (yet) is shown as unknown, never as 0.
  const auto known = [](const std::optional<int>& v) {
    return v ? QString::number(*v) : QStringLiteral("--");
  };
  const QString values[] = {
      QString::number(fan.letftPanelTemp),
      QString::number(fan.rightPanelTemp),
      known(fan.envTemp),
      known(fan.hotTemp),
      QString::number(fan.fanPower),
      QString::number(fan.waterPower),
      shortestDecimal(fan.cpuTemp),
  };
  for (qsizetype i = 0; i < cells_.size(); ++i) {
    cells_[i]->setParts(app::tr(kCells[i].label), values[i]);
    // A narrow window shortens a cell's label; the whole text stays readable on hover.
    setToolTipIfNew(cells_[i], cells_[i]->text());
    setAccessibleNameIfNew(cells_[i], cells_[i]->text() + " " + QString::fromUtf8(kCells[i].unit));
  }
  // Handing over before sleep or reconnecting after wake says more than the last mode; else
  // the rule in force, when a rule chose the mode.
  const QString sleep = SleepHandOver::phaseShortText(SleepHandOver::instance().phase());
  const std::string rule = rules::RuleService::instance().activeRuleName();
  if (!sleep.isEmpty()) {
    modeName_->setText(sleep);
  } else {
    modeName_->setText(rule.empty()
                           ? app::tr(Util::getModeName())
                           : app::tr("%1（规则：%2）")
                                 .arg(app::tr(Util::getModeName()), QString::fromStdString(rule)));
  }
  const QString alerts = AlertMonitor::instance().summary();
  setToolTipIfNew(alertMarker_, alerts);
  setAccessibleNameIfNew(alertMarker_, app::tr("告警"));
  setAccessibleDescriptionIfNew(alertMarker_, alerts);
  alertMarker_->setVisible(!alerts.isEmpty());
  applied_->refresh();
}

void BottomBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette::kStatusBar);
}

}  // namespace polarune::app
