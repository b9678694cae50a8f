/*
 * Lets the user choose or edit the pump and fan power curves while a chart above them shows the
 * result. A row's callback stores a newly chosen scheme in the global Config, then redraw reloads
 * both rows from Config and the tables and hands their lists to the chart. Saving links the custom
 * rows into Config, stores it and leaves the page, while going back only leaves. The constructor
 * has to build the widgets before its closing redraw, which uses them.
 */
#include "screens/water_fan_control.h"

#include "common/global.h"
#include "common/my_localizations.h"
#include "components/app_style.h"
#include "components/chart_common.h"
#include "components/pop_route.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace polarune::app {

namespace {

// The row of `table` at `scheme`; null for a scheme outside the table (the chart then draws
// no line rather than reading a row that is not there).
CurveList rowAt(CurveTable table, int scheme) {
  // Only the chart's first lists come through here; later draws take them from the two point rows.
  return scheme >= 0 && scheme < Const::kSchemes ? Const::table(table)[scheme] : nullptr;
}

QLabel* sectionLabel(QWidget* parent, const char* name) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  QFont f = label->font();
  f.setPointSize(12);
  f.setBold(true);
  label->setFont(f);
  return label;
}

// Sets only look and size: the button's text comes from redraw, and the caller connects the click.
QPushButton* actionButton(QWidget* parent, const char* name, bool primary) {
  auto* b = new QPushButton(parent);
  b->setObjectName(name);
  b->setCursor(Qt::PointingHandCursor);
  b->setMinimumSize(96, 34);
  setStyleRole(b, primary ? "primary" : "secondary");
  return b;
}

}  // namespace

WaterFanControl::WaterFanControl(QWidget* parent) : QWidget(parent) {
  setObjectName("waterFanControl");
  Config& config = Global::instance().config;
  // Runs before the chart and rows are made, so the first lists they read already include the
  // stored custom curves.
  Const::applyPowerCustomRows(config);

  auto* scroll = new QScrollArea(this);
  scroll->setObjectName("waterFanControlScrollArea");
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* body = new QWidget(scroll);
  body->setObjectName("waterFanControlBody");
  auto* layout = new QVBoxLayout(body);
  layout->setContentsMargins(12, 8, 12, 8);
  layout->setSpacing(6);

  // The fan list comes first and the pump list second, the same order as in setRows.
  chart_ = new WaterFanPowerLineChart(rowAt(CurveTable::tempDiffModeFanPower, config.fanScheme),
                                      rowAt(CurveTable::tempDiffModeWaterPower, config.waterScheme),
                                      chart::defaultCpuTempers(), body);
  chart_->setMinimumHeight(280);
  layout->addWidget(chart_);

  // A scheme choice takes effect in memory at once; only "保存" stores it.
  waterLabel_ = sectionLabel(body, "waterPowerLabel");
  // The first callback must store the scheme before it redraws, because redraw reads the scheme
  // back from Config. The second has nothing to store there, so it only redraws.
  waterRow_ = new CurvePointRow(
      [this](int scheme) {
        Global::instance().config.waterScheme = scheme;
        redraw();
      },
      [this] { redraw(); }, body);
  waterRow_->setObjectName("waterPointRow");
  waterRow_->setCap(kMaxPower);
  fanLabel_ = sectionLabel(body, "fanPowerLabel");
  fanRow_ = new CurvePointRow(
      [this](int scheme) {
        Global::instance().config.fanScheme = scheme;
        redraw();
      },
      [this] { redraw(); }, body);
  fanRow_->setObjectName("fanPointRow");
  fanRow_->setCap(kMaxPower);
  layout->addWidget(waterLabel_);
  layout->addWidget(waterRow_);
  layout->addSpacing(6);
  layout->addWidget(fanLabel_);
  layout->addWidget(fanRow_);
  layout->addStretch(1);
  // Done once body has its layout, which QScrollArea needs for the content to show.
  scroll->setWidget(body);

  backButton_ = actionButton(this, "backButton", false);
  saveButton_ = actionButton(this, "saveButton", true);
  connect(backButton_, &QPushButton::clicked, this, [this] { PopRoute::pop(this); });
  connect(saveButton_, &QPushButton::clicked, this, [this] { save(); });
  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(12, 4, 12, 10);
  buttons->addStretch(1);
  // The saved powers travel with the automatic control's next command; the mark shows
  // whether the cooler follows it.
  applied_ = new AppliedMark(AppliedMark::kAutomatic, this);
  buttons->addWidget(applied_);
  buttons->addSpacing(8);
  buttons->addWidget(backButton_);
  buttons->addSpacing(8);
  buttons->addWidget(saveButton_);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  // The stretch gives spare height to the scroll area, so the buttons stay in view below it,
  // however long the content is.
  outer->addWidget(scroll, 1);
  outer->addLayout(buttons);
  redraw();
}

// Sets the texts as well as the data, so one call also brings the page into a newly chosen
// language.
void WaterFanControl::redraw() {
  const Config& config = Global::instance().config;
  waterLabel_->setText(app::tr("水泵功率"));
  fanLabel_->setText(app::tr("风扇功率"));
  backButton_->setText(app::tr("返回"));
  saveButton_->setText(app::tr("保存"));
  applied_->refresh();
  waterRow_->retranslate();
  fanRow_->retranslate();
  waterRow_->showRow(CurveTable::tempDiffModeWaterPower, config.waterScheme);
  fanRow_->showRow(CurveTable::tempDiffModeFanPower, config.fanScheme);
  // Comes after both showRow calls, so the chart takes its lists from rows that already follow the
  // current schemes.
  chart_->setRows(fanRow_->row(), waterRow_->row());
}

void WaterFanControl::save() {
  Global& global = Global::instance();
  Config& config = global.config;
  // The custom rows themselves become the stored lists, so later edits stay shared with them.
  if (config.waterScheme == Const::kCustomScheme) {
    // With a preset chosen this is skipped, and Config keeps the custom list it already holds.
    config.waterPowerCtl = Const::tempDiffModeWaterPower()[Const::kCustomScheme];
  }
  if (config.fanScheme == Const::kCustomScheme) {
    config.fanPowerCtl = Const::tempDiffModeFanPower()[Const::kCustomScheme];
  }
  // Has to follow the assignments above, so that the newly linked lists are part of what is
  // stored.
  global.saveConfig();
  PopRoute::pop(this);
}

}  // namespace polarune::app
