#pragma once
// Brings the window that holds `widget` to the front: shown, not minimised, raised and given
// the focus. Used by the parts that call the user back (a notification's "open" action).
#include <QPointer>
#include <QWidget>

namespace polarune::app {

inline void showWindowOf(QWidget* widget) {
  if (!widget) return;
  QWidget* window = widget->window();
  window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
  window->show();
  window->raise();
  window->activateWindow();
}

}  // namespace polarune::app
