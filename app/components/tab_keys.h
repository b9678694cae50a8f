#pragma once

// Tab switching from the keyboard anywhere inside a page: Ctrl+Tab goes to the next tab,
// Ctrl+Shift+Tab to the one before (both wrap around), Ctrl+1 … Ctrl+9 straight to that tab.

class QTabBar;
class QWidget;

namespace polarune::app {

// The keys act anywhere in the window that holds `scope` (the focus may sit on the window
// itself at start), except while a pop-up page covers it.
void addTabKeys(QWidget* scope, QTabBar* tabs);

}  // namespace polarune::app
