#pragma once

// Tab switching from the keyboard anywhere inside a page: Ctrl+Tab goes to the next tab,
// Ctrl+Shift+Tab to the one before (both wrap around), Ctrl+1 … Ctrl+9 straight to that tab.

class QTabBar;
class QWidget;

namespace polarune::app {

// The keys act while the focus is inside `scope` (a pop-up page over it keeps them off).
void addTabKeys(QWidget* scope, QTabBar* tabs);

}  // namespace polarune::app
