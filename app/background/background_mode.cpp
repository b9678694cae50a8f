/*
 * Filters the close events of the main window and keeps a tray icon in step with the settings.
 * settingsChanged() starts a wait for a tray host, and onTrayHost() then makes the icon or brings
 * a hidden window back minimized. A close either puts the window away or sets off the safe exit;
 * when that has to wait, the close is refused and repeated later with letClose_ set.
 */
#include "background/background_mode.h"

#include "background/tray_host_wait.h"
#include "background/tray_icon.h"
#include "common/log_util.h"
#include "control/background_settings.h"
#include "control/safe_exit.h"

#include <QCloseEvent>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

namespace polarune::app {

namespace {

BackgroundMode* current = nullptr;

}  // namespace

BackgroundMode::BackgroundMode(QWidget* window, bool startHidden)
    : QObject(window), window_(window), startHidden_(startHidden) {
  current = this;
  window->installEventFilter(this);
  settingsChanged();
}

BackgroundMode::~BackgroundMode() {
  if (current == this) current = nullptr;
  // No parent is passed when it is made, so it is deleted by hand.
  delete tray_;
}

BackgroundMode* BackgroundMode::instance() { return current; }

bool BackgroundMode::trayWanted() const {
  return startHidden_ || BackgroundSettings::current().keepRunning;
}

void BackgroundMode::settingsChanged() {
  if (!trayWanted()) {
    delete tray_;
    tray_ = nullptr;
    return;
  }
  // A wait already running is left alone, even if the setting was turned off and on meanwhile;
  // onTrayHost() asks trayWanted() again before making the icon.
  if (tray_ || wait_) return;
  wait_ = new TrayHostWait(
      TrayHostWait::kLimit, [this](bool found, QString why) { onTrayHost(found, why); }, this);
}

void BackgroundMode::onTrayHost(bool found, const QString& why) {
  // This runs inside the wait's own callback, so the object may only be deleted later.
  wait_->deleteLater();
  wait_ = nullptr;
  // Without a StatusNotifierItem host Qt may still find an X11 tray.
  if (found || QSystemTrayIcon::isSystemTrayAvailable()) {
    if (trayWanted() && !tray_) {
      tray_ = new TrayIcon(
          {[this] { return windowShown(); }, [this] { toggleWindow(); }, [this] { quit(); }});
      LogUtil::info("tray icon shown");
    }
    return;
  }
  if (!noTrayReported_) {
    noTrayReported_ = true;
    LogUtil::info("no tray icon (" + why.toStdString() +
                  "): the window is minimized instead of hidden");
  }
  // Never an invisible process with no way back.
  if (window_ && window_->isHidden() && !exiting_) window_->showMinimized();
}

// A minimized window counts as not shown, so toggleWindow() brings it up instead of hiding it.
bool BackgroundMode::windowShown() const {
  return window_ && window_->isVisible() && !window_->isMinimized();
}

void BackgroundMode::showWindow() {
  if (!window_) return;
  // Clears just the minimized flag, so a maximized window comes back maximized.
  window_->setWindowState(window_->windowState() & ~Qt::WindowMinimized);
  window_->show();
  window_->raise();
  window_->activateWindow();
}

void BackgroundMode::toggleWindow() {
  if (!window_) return;
  if (windowShown()) {
    window_->hide();
  } else {
    showWindow();
  }
  if (tray_) tray_->refresh();
}

void BackgroundMode::quit() {
  if (window_) window_->close();
}

bool BackgroundMode::eventFilter(QObject* watched, QEvent* event) {
  if (watched != window_ || event->type() != QEvent::Close || letClose_) return false;
  auto* close = static_cast<QCloseEvent*>(event);
  // The safe exit is still running: a further close must not start it twice or end the program
  // early.
  if (exiting_) {
    close->ignore();
    return true;
  }
  const BackgroundSettings settings = BackgroundSettings::current();
  // Only the user's close keeps the program: quit from the tray and the termination
  // signals reach the window through close(), which is not spontaneous.
  if (close->spontaneous() && settings.keepRunning) {
    close->ignore();
    if (tray_ && tray_->icon()->isVisible()) {
      window_->hide();
      LogUtil::info("window hidden: the control goes on in the tray");
    } else {
      window_->showMinimized();
      LogUtil::info("no tray icon: the window is minimized instead of hidden");
    }
    if (tray_) tray_->refresh();
    return true;
  }
  exiting_ = true;
  const bool pending = SafeExit::start(settings.exitMode, [this] {
    // From the event loop, never inside the close being handled.
    QTimer::singleShot(0, this, [this] {
      letClose_ = true;
      if (window_) window_->close();
    });
  });
  // Nothing to wait for: returning false lets this same close go through.
  if (!pending) {
    letClose_ = true;
    return false;
  }
  close->ignore();
  return true;
}

}  // namespace polarune::app
