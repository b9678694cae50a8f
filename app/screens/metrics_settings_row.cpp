/*
 * Builds a settings row whose switch and port box pass each change straight to MetricsService.
 * After a change, and whenever the row is shown, refresh() reads the settings back, so the widgets
 * show what the service holds and not merely what was clicked.
 */
#include "screens/metrics_settings_row.h"

#include "common/my_localizations.h"
#include "components/app_style.h"
#include "screens/advanced_setting.h"
#include "scripting/metrics_service.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

namespace polarune::app {

MetricsSettingsRow::MetricsSettingsRow(QWidget* parent)
    : QWidget(parent),
      title_(new QLabel(this)),
      address_(new QLabel(this)),
      port_(new QSpinBox(this)),
      serve_(new ToggleSwitch(this)) {
  setObjectName("metricsTile");
  setMinimumHeight(56);
  auto* h = new QHBoxLayout(this);
  h->setContentsMargins(50, 6, 16, 6);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  QFont f = title_->font();
  f.setPointSizeF(f.pointSizeF() * 1.15);
  title_->setFont(f);
  title_->setWordWrap(true);
  texts->addWidget(title_);
  setStyleRole(address_, "secondary");
  address_->setWordWrap(true);
  texts->addWidget(address_);
  h->addLayout(texts, 1);
  port_->setObjectName("metricsPortSpin");
  port_->setRange(1024, 65535);
  // Without keyboard tracking the value is reported when typing ends, by Enter or loss of focus,
  // so entering 9100 does not apply a shorter number on the way.
  port_->setKeyboardTracking(false);
  h->addWidget(port_);
  serve_->setObjectName("metricsSwitch");
  h->addWidget(serve_);
  connect(serve_, &ToggleSwitch::clicked, this, [this](bool on) {
    MetricsService::instance().setServe(on);
    refresh();
  });
  connect(port_, &QSpinBox::valueChanged, this, [this](int port) {
    if (port == MetricsService::portSetting()) return;
    MetricsService::instance().setPort(port);
    refresh();
  });
  refresh();
}

void MetricsSettingsRow::showEvent(QShowEvent* event) {
  refresh();
  QWidget::showEvent(event);
}

void MetricsSettingsRow::refresh() {
  const int port = MetricsService::portSetting();
  title_->setText(app::tr("提供 Prometheus 指标"));
  address_->setText(app::tr("仅本机可读：") + QString("http://127.0.0.1:%1/metrics").arg(port));
  {
    // setValue() clamps to the box's range: a stored 80 would become 1024 and, with signals on, be
    // written back as a new setting just by showing the row.
    const QSignalBlocker block(port_);
    port_->setValue(port);
  }
  port_->setAccessibleName(app::tr("端口"));
  serve_->setChecked(MetricsService::serveSetting());
  serve_->setAccessibleName(title_->text());
  serve_->update();
}

}  // namespace polarune::app
