#include "screens/bluetooth_list2.h"

#include "common/global.h"
#include "common/my_localizations.h"
#include "common/native_method.h"
#include "components/app_style.h"
#include "components/custom_app_bar.h"
#include "components/layout_fence.h"
#include "components/loading_button.h"
#include "components/palette_roles.h"
#include "control/control_clock.h"
#include "history/history_service.h"
#include "screens/bluetooth_list2_icons.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>

namespace polarune::app {

namespace {

constexpr int kFabSize = 56;
constexpr int kFabMargin = 16;

}  // namespace

BluetoothList2::BluetoothList2(QWidget* parent)
    : QWidget(parent),
      body_(new QWidget),
      rows_(new QVBoxLayout(body_)),
      scroll_(new QScrollArea(this)),
      refresh_(new QToolButton(this)) {
  setObjectName("bluetoothList2");
  auto* header = new QWidget;
  header->setFixedHeight(20);
  auto* appBar = new CustomAppBar(QSize(840, 98), header, this);

  body_->setObjectName("deviceListBody");
  rows_->setContentsMargins(0, 0, 0, kFabSize + kFabMargin);
  rows_->setSpacing(0);
  rows_->addStretch(1);
  scroll_->setObjectName("deviceListScrollArea");
  scroll_->setWidget(body_);
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(appBar);
  layout->addWidget(scroll_, 1);

  refresh_->setObjectName("refreshButton");
  refresh_->setIcon(refreshIcon(28, palette::kOnPrimary));
  refresh_->setIconSize(QSize(28, 28));
  refresh_->setFixedSize(kFabSize, kFabSize);
  refresh_->setCursor(Qt::PointingHandCursor);
  setStyleRole(refresh_, "fab");
  connect(refresh_, &QToolButton::clicked, this, [] { NativeMethod::instance().scan(); });
  refresh_->raise();
  redraw();
}

BluetoothList2::~BluetoothList2() = default;

void BluetoothList2::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A window shown again after being minimised is not a new opening.
  if (!event->spontaneous()) open();
}

void BluetoothList2::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  if (!event->spontaneous()) close();
}

void BluetoothList2::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  refresh_->move(width() - kFabSize - kFabMargin, height() - kFabSize - kFabMargin);
}

void BluetoothList2::open() {
  if (state_) return;
  state_ = std::make_shared<BluetoothListState2>();
  state_->subscription = eventBus.on([this](const Event& e) { eventHandle(e); });
  std::weak_ptr<BluetoothListState2> weak = state_;
  NativeMethod::instance().getConnectedBleName([this, weak](std::optional<std::string> name) {
    if (!name) return;  // an error leaves the known name as it was
    Global::instance().blueConnectName = *name;
    if (weak.lock()) redraw();
  });
  // Scans even if the screen has closed in the meantime.
  ControlClock::current().after(kScanDelay, [] { NativeMethod::instance().scan(); });
  redraw();
}

void BluetoothList2::close() { state_.reset(); }

void BluetoothList2::eventHandle(const Event& event) {
  if (dynamic_cast<const BleScanResultEvent*>(&event)) {
    if (state_) redraw();
  } else if (const auto* connected = dynamic_cast<const BleConnectedEvent*>(&event)) {
    if (state_) {
      state_->connecting[connected->bleName] = false;
      redraw();
    }
  } else if (dynamic_cast<const BleDisConnectedEvent*>(&event)) {
    Global::instance().blueConnectName.clear();
    if (state_) redraw();
  } else if (dynamic_cast<const TemperChangeEvent*>(&event)) {
    // Every tick: the connected cooler's link health under its name.
    if (state_ && linkHealth_) {
      linkHealth_->setSegments(history::HistoryService::instance().linkHealth().summarySegments());
    }
  }
}

void BluetoothList2::redraw() {
  refresh_->setAccessibleName(app::tr("扫描设备"));
  // Rows may be redrawn from their own button's handler: let go of them later, not now.
  linkHealth_ = nullptr;
  while (rows_->count() > 1) {
    QLayoutItem* item = rows_->takeAt(0);
    if (QWidget* w = item->widget()) {
      w->hide();
      w->setObjectName(QString());  // gone for anyone looking widgets up by name
      w->deleteLater();
    }
    delete item;
  }
  int at = 0;
  QWidget* before = scroll_;
  for (const std::string& name : Global::instance().scanResultList) {
    if (name.empty()) continue;
    QWidget* r = row(name);
    rows_->insertWidget(at++, r);
    // New rows would come last in the tab order: down the list, then the refresh button
    // floating over its end.
    for (auto* button : r->findChildren<QAbstractButton*>()) {
      setTabOrder(before, button);
      before = button;
    }
  }
  setTabOrder(before, refresh_);
}

QWidget* BluetoothList2::row(const std::string& name) {
  auto* r = new QWidget(body_);
  r->setObjectName("deviceRow");
  r->setMinimumHeight(72);
  auto* layout = new QHBoxLayout(r);
  layout->setContentsMargins(8, 6, 8, 6);
  layout->setSpacing(0);

  auto* icon = new QLabel(r);
  icon->setObjectName("bluetoothIconLabel");
  icon->setPixmap(bluetoothIcon(46, palette::kPrimary));
  icon->setFixedSize(46, 46);
  layout->addWidget(icon);
  layout->addSpacing(12);

  // Fenced: the link health below the connected cooler's name changes at every tick, and
  // must not lay out the whole list again each time.
  auto* column = new LayoutFence(QBoxLayout::TopToBottom, r);
  QBoxLayout* texts = column->box();
  texts->setContentsMargins(0, 0, 0, 0);
  texts->setSpacing(2);
  auto* title = new QLabel(QString::fromStdString(name), column);
  title->setObjectName("deviceNameLabel");
  texts->addWidget(title);
  if (name == Global::instance().blueConnectName) {
    // The second line of the connected cooler carries its link health.
    auto* health = new SegmentedLine(column);
    health->setObjectName("linkHealthLabel");
    health->setSegments(history::HistoryService::instance().linkHealth().summarySegments());
    linkHealth_ = health;
    texts->addWidget(health);
  } else {
    auto* subtitle = new QLabel(column);
    subtitle->setObjectName("deviceSubtitleLabel");
    texts->addWidget(subtitle);
  }
  layout->addWidget(column);
  layout->addStretch(1);

  if (name == Global::instance().blueConnectName) {
    auto* button = new QPushButton(app::tr("断开"), r);
    button->setObjectName("disconnectButton");
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumWidth(95);
    connect(button, &QPushButton::clicked, this, &BluetoothList2::disconnectDevice);
    layout->addWidget(button);
  } else {
    const bool busy = state_ && state_->isConnecting(name);
    auto* button = new LoadingButton(
        app::tr("连接"), busy, [this, name] { connectTo(name); }, r);
    button->setObjectName("connectButton");
    button->setFixedWidth(95);
    layout->addWidget(button);
  }
  return r;
}

void BluetoothList2::connectTo(const std::string& name) {
  if (!state_) return;
  state_->connecting[name] = true;
  redraw();
  NativeMethod::instance().connect(name);
  // A connect that fails is never reported: the busy look ends after 3 seconds anyway.
  std::weak_ptr<BluetoothListState2> weak = state_;
  ControlClock::current().after(kConnectBusy, [this, weak, name] {
    auto state = weak.lock();
    if (!state) return;
    state->connecting[name] = false;
    redraw();
  });
}

void BluetoothList2::disconnectDevice() {
  std::weak_ptr<BluetoothListState2> weak = state_;
  NativeMethod::instance().disConnect([this, weak](bool ok) {
    if (!ok) return;
    // With automatic reconnect off, the cooler's last mode is forgotten with the link.
    if (Global::instance().config.blueAutoConnect != true) Global::instance().fan.lastMode = 0;
    if (weak.lock()) redraw();
  });
}

}  // namespace polarune::app
