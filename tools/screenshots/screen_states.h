#pragma once
// The states the screenshot tool shows: each puts the app's shared state (and, through the
// real buttons, the screens) into one situation before the window is grabbed.
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

namespace polarune::screenshots {

struct ScreenState {
  QString name;
  // Prepares the state; `home` is the home page inside the window.
  std::function<void(QWidget* window, QWidget* home)> prepare;
  int width = 840;
  int height = 720;
};

std::vector<ScreenState> screenStates();

// Fills Global with a connected third-generation cooler in automatic mode and a scan list.
void connectedCooler();

}  // namespace polarune::screenshots
