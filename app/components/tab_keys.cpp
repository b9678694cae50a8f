/*
 * Creates window-wide shortcuts whose handlers change the current index of a tab bar. Each handler
 * first checks that the bar still exists, that there is a tab to go to and that no pop-up page
 * lies above it.
 */
#include "components/tab_keys.h"

#include "components/pop_route.h"

#include <QKeySequence>
#include <QPointer>
#include <QShortcut>
#include <QTabBar>
#include <QWidget>

namespace polarune::app {

namespace {

QShortcut* shortcut(QWidget* scope, const QList<QKeySequence>& keys) {
  auto* s = new QShortcut(scope);
  s->setKeys(keys);
  s->setContext(Qt::WindowShortcut);
  return s;
}

// A pop-up page over the window takes the keys: the tabs under it stay.
bool covered(QWidget* scope) { return !PopRoute::routes(scope).isEmpty(); }

}  // namespace

void addTabKeys(QWidget* scope, QTabBar* tabs) {
  const QPointer<QTabBar> bar(tabs);
  const auto move = [bar](int by) {
    if (bar && bar->count() > 0 && !covered(bar.data())) {
      // Adding the count keeps the sum from going negative: with 4 tabs, stepping back from 0
      // gives (0 - 1 + 4) % 4 = 3.
      bar->setCurrentIndex((bar->currentIndex() + by + bar->count()) % bar->count());
    }
  };
  QObject::connect(shortcut(scope, {QKeySequence(Qt::CTRL | Qt::Key_Tab)}), &QShortcut::activated,
                   tabs, [move] { move(1); });
  // Shift+Tab arrives as Backtab on X11 and as Tab elsewhere.
  QObject::connect(shortcut(scope, {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab),
                                    QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab)}),
                   &QShortcut::activated, tabs, [move] { move(-1); });
  for (int i = 0; i < 9; ++i) {
    QObject::connect(shortcut(scope, {QKeySequence(Qt::CTRL | (Qt::Key_1 + i))}),
                     &QShortcut::activated, tabs, [bar, i] {
                       // i is zero-based, so Ctrl+1 selects index 0; a digit beyond the last tab
                       // does nothing.
                       if (bar && i < bar->count() && !covered(bar.data())) {
                         bar->setCurrentIndex(i);
                       }
                     });
  }
}

}  // namespace polarune::app
