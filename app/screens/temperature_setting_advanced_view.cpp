/*
 * Keeps one chart above the point fields and has both show the same curve row. showKind() sets the
 * cap, loads the row into the fields and then hands that row to the chart, either the present one
 * or a new one of the kind's class. A committed point runs the owner's callback, which can lead
 * back into showKind(), so a repeated call for the same kind has to be cheap and keep the chart.
 */
#include "screens/temperature_setting_advanced_view.h"

#include "common/my_localizations.h"
#include "components/chart_common.h"
#include "components/util_push.h"
#include "screens/power_line_chart.h"
#include "screens/temperature_difference_line_chart.h"
#include "screens/temperature_line_chart.h"
#include "screens/water_fan_control.h"

#include <QHBoxLayout>

namespace polarune::app {

TemperatureSettingAdvancedView::TemperatureSettingAdvancedView(std::function<void(int)> onScheme,
                                                               std::function<void()> onCommitted,
                                                               QWidget* parent)
    : QWidget(parent),
      onCommitted_(std::move(onCommitted)),
      layout_(new QVBoxLayout(this)),
      points_(new CurvePointRow(
          std::move(onScheme), [this] { onCommitted_(); }, this)),
      powerLink_(new QPushButton(this)) {
  setObjectName("temperatureSettingAdvancedView");
  layout_->setContentsMargins(12, 0, 12, 8);
  layout_->setSpacing(8);
  points_->setObjectName("targetPointRow");
  layout_->addWidget(points_);
  powerLink_->setObjectName("powerDetailsButton");
  powerLink_->setFlat(true);
  powerLink_->setCursor(Qt::PointingHandCursor);
  connect(powerLink_, &QPushButton::clicked, this, [this] { pushPage(this, new WaterFanControl); });
  auto* linkRow = new QHBoxLayout;
  linkRow->addWidget(powerLink_);
  linkRow->addStretch(1);
  layout_->addLayout(linkRow);
  layout_->addStretch(1);
  retranslate();
}

void TemperatureSettingAdvancedView::retranslate() {
  powerLink_->setText(app::tr("水泵风扇功率详细设置>>"));
  points_->retranslate();
}

void TemperatureSettingAdvancedView::showKind(int kind, int scheme, bool freshChart) {
  // With kind 0 or 1 a typed 55 is stored as 40; with kind 2 it stays 55.
  points_->setCap(kind == 2 ? std::nullopt : std::optional<int>(kMaxTemperatureTarget));
  points_->showRow(Const::targetTableOfKind(kind), scheme);
  const CurveList row = points_->row();
  if (chart_ && chartKind_ == kind && !freshChart) {
    if (auto* c = qobject_cast<TemperatureDifferenceLineChart*>(chart_)) {
      c->setValues(row);
    } else if (auto* t = qobject_cast<TemperatureLineChart*>(chart_)) {
      t->setValues(row);
    } else if (auto* p = qobject_cast<PowerLineChart*>(chart_)) {
      p->setValues(row);
    }
    return;
  }
  // deleteLater() leaves the old chart alive until the event loop runs again, so it is hidden
  // first and does not show beside its successor.
  if (chart_) {
    chart_->hide();
    chart_->deleteLater();
  }
  const std::vector<int>& x = chart::defaultCpuTempers();
  switch (kind) {
    case 1:
      chart_ = new TemperatureLineChart(row, x, this);
      break;
    case 2:
      chart_ = new PowerLineChart(row, x, this);
      break;
    default:
      chart_ = new TemperatureDifferenceLineChart(row, x, this);
      break;
  }
  chart_->setMinimumHeight(260);
  chartKind_ = kind;
  // Index 0 puts the chart above the point row, which the constructor has already added.
  layout_->insertWidget(0, chart_);
}

}  // namespace polarune::app
