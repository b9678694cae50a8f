#pragma once

// How the main window and the running control part: the tray icon, closing into the
// background, a start with no window (--background) and the safe exit. It takes over the
// close of the top-level window that holds the app:
//
// - closed by the user (the window manager's close) with "keep running" on: the window hides
//   and the control goes on; with no tray icon to come back through, it is minimized
//   instead and one line says why;
// - otherwise (the setting off, quit from the tray, SIGTERM/SIGINT through the runner's
//   close()): the program ends, after the safe exit (control/safe_exit.h).
//
// The tray icon is there while "keep running" is on or the program was started with
// --background, once a tray host is found (background/tray_host_wait.h).

#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

namespace polarune::app {

class TrayHostWait;
class TrayIcon;

class BackgroundMode : public QObject {
 public:
  static constexpr const char* kBackgroundArgument = "--background";

  // `window`: the top-level window; `startHidden`: started with --background (the runner
  // has not shown the window).
  BackgroundMode(QWidget* window, bool startHidden);
  ~BackgroundMode() override;

  // The one made at start-up, or nullptr.
  static BackgroundMode* instance();

  // The settings changed: makes or removes the tray icon.
  void settingsChanged();

  // nullptr while there is none.
  TrayIcon* tray() const { return tray_; }
  bool windowShown() const;
  void showWindow();
  void toggleWindow();
  // Ends the program the way the tray's "quit" does.
  void quit();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool trayWanted() const;
  void onTrayHost(bool found, const QString& why);

  QPointer<QWidget> window_;
  bool startHidden_;
  TrayHostWait* wait_ = nullptr;
  TrayIcon* tray_ = nullptr;
  bool noTrayReported_ = false;
  bool exiting_ = false;
  bool letClose_ = false;
};

}  // namespace polarune::app
