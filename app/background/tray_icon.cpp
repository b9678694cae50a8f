#include "background/tray_icon.h"

#include "common/events.h"
#include "common/global.h"
#include "common/my_localizations.h"
#include "components/colour_scheme.h"
#include "components/number_text.h"
#include "components/palette_roles.h"
#include "control/control_signals.h"
#include "control/controller.h"
#include "control/status_notes.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QPainter>
#include <QSystemTrayIcon>

namespace polarune::app {

namespace {

const char* const kModeKeys[3] = {"文档模式", "娱乐模式", "专家模式"};

const QColor& fillOf(TrayIcon::Look look) {
  switch (look) {
    case TrayIcon::Look::Cooling:
      return palette::kTrayCooling;
    case TrayIcon::Look::NotConnected:
      return palette::kTrayIdle;
    case TrayIcon::Look::Alert:
      break;
  }
  return palette::kTrayAlert;
}

}  // namespace

// The program's mark in the colour of the state; an alert adds a "!". The panel may be light or
// dark: the fill stands out from a light one, the light ring around it from a dark one.
QIcon TrayIcon::drawIcon(Look look) {
  QIcon icon;
  for (int size : {16, 22, 32, 48, 64}) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(palette::kTrayRing);
    p.drawEllipse(QRectF(0, 0, size, size));
    const qreal ring = std::max(1.5, size / 14.0);
    p.setBrush(fillOf(look));
    p.drawEllipse(QRectF(ring, ring, size - 2 * ring, size - 2 * ring));
    p.setPen(QPen(palette::kOnTray, std::max(1.5, size / 10.0), Qt::SolidLine, Qt::RoundCap));
    if (look == TrayIcon::Look::Alert) {
      p.drawLine(QPointF(size / 2.0, size * 0.25), QPointF(size / 2.0, size * 0.58));
      p.drawPoint(QPointF(size / 2.0, size * 0.75));
    } else {
      // Three blades of a fan.
      const QPointF c(size / 2.0, size / 2.0);
      for (int i = 0; i < 3; ++i) {
        p.save();
        p.translate(c);
        p.rotate(120 * i);
        p.drawLine(QPointF(0, 0), QPointF(0, -size * 0.3));
        p.restore();
      }
    }
    p.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}

TrayIcon::TrayIcon(Window window, QObject* parent)
    : QObject(parent),
      window_(std::move(window)),
      icon_(new QSystemTrayIcon(this)),
      menu_(new QMenu),
      shownLook_(Look::NotConnected) {
  menu_->setObjectName("trayMenu");
  showAction_ = menu_->addAction(QString());
  showAction_->setObjectName("trayShowAction");
  connect(showAction_, &QAction::triggered, this, [this] { window_.toggle(); });
  menu_->addSeparator();
  auto* modes = new QActionGroup(this);
  // Nothing is checked while no cooler is connected.
  modes->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
  for (int mode = 0; mode < 3; ++mode) {
    QAction* a = menu_->addAction(QString());
    a->setObjectName(QStringLiteral("trayMode%1").arg(mode));
    a->setCheckable(true);
    a->setActionGroup(modes);
    connect(a, &QAction::triggered, this, [this, mode] {
      Controller::instance().switchMode(mode);
      refresh();
    });
    modeActions_[mode] = a;
  }
  menu_->addSeparator();
  linkAction_ = menu_->addAction(QString());
  linkAction_->setObjectName("trayLinkAction");
  connect(linkAction_, &QAction::triggered, this, [] {
    Controller& c = Controller::instance();
    if (c.state().connectedName.empty()) {
      c.connect();
    } else {
      c.disconnect();
    }
  });
  menu_->addSeparator();
  quitAction_ = menu_->addAction(QString());
  quitAction_->setObjectName("trayQuitAction");
  connect(quitAction_, &QAction::triggered, this, [this] { window_.quit(); });
  connect(menu_, &QMenu::aboutToShow, this, [this] { refresh(); });
  icon_->setContextMenu(menu_);
  connect(icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
    if (r == QSystemTrayIcon::Trigger) window_.toggle();
  });

  // Redrawn with the status bar (every tick), on link changes, language changes and notes.
  events_ = eventBus.on([this](const Event& e) {
    if (dynamic_cast<const UpdateBottomBarEvent*>(&e) || dynamic_cast<const LangChangeEvent*>(&e) ||
        dynamic_cast<const BleConnectedEvent*>(&e) ||
        dynamic_cast<const BleDisConnectedEvent*>(&e)) {
      refresh();
    }
  });
  link_ = ControlSignals::instance().link.listen([this](const LinkChanged&) { refresh(); });
  notes_ = StatusNotes::instance().changed.listen([this](int) { refresh(); });

  icon_->setIcon(drawIcon(shownLook_));
  onColourSchemeChange(this,
                       [](TrayIcon* tray) { tray->icon_->setIcon(drawIcon(tray->shownLook_)); });
  refresh();
  icon_->show();
}

TrayIcon::~TrayIcon() {
  icon_->hide();
  // Qt mirrors each action of a tray menu in a D-Bus menu item that it frees only when the
  // action leaves the menu, not when the menu is deleted; taking the actions out first frees
  // them instead of leaking one item per entry at every exit.
  icon_->setContextMenu(nullptr);
  menu_->clear();
  delete menu_;
}

TrayIcon::Look TrayIcon::look() const {
  if (StatusNotes::instance().hasAlert()) return Look::Alert;
  return Controller::instance().state().connectedName.empty() ? Look::NotConnected : Look::Cooling;
}

QString TrayIcon::toolTipText() const {
  const ControlState s = Controller::instance().state();
  QStringList lines;
  lines << (s.connectedName.empty() ? app::tr("设备未连接")
                                    : QString::fromStdString(s.connectedName));
  lines << app::tr("CPU温度") + " " + shortestDecimal(s.cpuTemperature) + " ℃";
  if (!s.connectedName.empty()) {
    const QString water =
        s.waterTemperature ? QString::number(*s.waterTemperature) : QStringLiteral("--");
    lines << app::tr("水温") + " " + water + " ℃";
    lines << app::tr(s.modeKey.c_str());
  }
  for (const auto& [key, note] : StatusNotes::instance().notes()) {
    lines << QString::fromStdString(note.text);
  }
  return lines.join('\n');
}

void TrayIcon::refresh() {
  const ControlState s = Controller::instance().state();
  const bool connected = !s.connectedName.empty();

  const Look now = look();
  if (now != shownLook_) {
    shownLook_ = now;
    icon_->setIcon(drawIcon(now));
  }
  const QString tip = toolTipText();
  // Only a change goes out: over D-Bus every new tooltip is a signal to the panel.
  if (icon_->toolTip() != tip) icon_->setToolTip(tip);

  showAction_->setText(window_.shown() ? app::tr("隐藏窗口") : app::tr("显示窗口"));
  // The cooler's own modes: 1..3 on new coolers, 0..2 on old ones.
  const int current = s.generation == 0 ? s.lastMode : s.lastMode - 1;
  for (int mode = 0; mode < 3; ++mode) {
    QAction* a = modeActions_[mode];
    a->setText(app::tr(kModeKeys[mode]));
    a->setEnabled(connected);
    a->setChecked(connected && s.hasStatus && current == mode);
  }
  if (connected) {
    linkAction_->setText(app::tr("断开") + " " + QString::fromStdString(s.connectedName));
    linkAction_->setEnabled(true);
  } else {
    linkAction_->setText(app::tr("连接") + (s.autoConnectName.empty()
                                                ? QString()
                                                : " " + QString::fromStdString(s.autoConnectName)));
    linkAction_->setEnabled(!s.autoConnectName.empty());
  }
  quitAction_->setText(app::tr("退出程序"));
}

}  // namespace polarune::app
