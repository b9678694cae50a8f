#pragma once

// The tray icon: a view of the running control. Its look tells connected-and-cooling, not
// connected and an active alert apart; its tooltip holds the cooler's name, the CPU and
// water temperatures, the mode and the lines of StatusNotes; a left click shows or hides the
// window; its menu shows/hides the window, switches the cooler's own modes (the same
// switchMode the screens use, only while connected), connects or disconnects the
// auto-connect cooler and quits.

#include "common/subscription.h"

#include <QIcon>
#include <QObject>
#include <QString>

#include <array>
#include <functional>

class QAction;
class QMenu;
class QSystemTrayIcon;

namespace polarune::app {

class TrayIcon : public QObject {
 public:
  enum class Look { Cooling, NotConnected, Alert };

  struct Window {
    std::function<bool()> shown;  // the window is on screen (not hidden, not minimized)
    std::function<void()> toggle;
    std::function<void()> quit;
  };

  TrayIcon(Window window, QObject* parent = nullptr);
  ~TrayIcon() override;

  // Redraws look, tooltip and menu from the control's state.
  void refresh();

  Look look() const;
  QString toolTipText() const;
  // The icon of a look, drawn in the colour roles of the scheme in use.
  static QIcon drawIcon(Look look);
  QSystemTrayIcon* icon() const { return icon_; }
  QMenu* menu() const { return menu_; }

 private:
  Window window_;
  QSystemTrayIcon* icon_;
  QMenu* menu_;
  QAction* showAction_;
  std::array<QAction*, 3> modeActions_{};
  QAction* linkAction_;
  QAction* quitAction_;
  Look shownLook_;
  Subscription events_;
  Subscription link_;
  Subscription notes_;
};

}  // namespace polarune::app
