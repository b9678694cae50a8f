/*
 * Maps a push button back to its entry in the parent selector, and takes label and checked state
 * from that entry. The position is looked up at each question, so it stays right if the items
 * change.
 */
#include "components/accessible/radio_item_accessible.h"

#include "components/radio_button.h"

#include <QPushButton>

namespace polarune::app {

RadioItemAccessible::RadioItemAccessible(QPushButton* item)
    : QAccessibleWidget(item, QAccessible::RadioButton) {}

RadioButton* RadioItemAccessible::group() const {
  return qobject_cast<RadioButton*>(widget()->parentWidget());
}

int RadioItemAccessible::index() const {
  const RadioButton* g = group();
  for (int i = 0; g && i < g->items().size(); ++i) {
    if (g->itemButton(i) == widget()) return i;
  }
  // Also the result when the parent is no RadioButton; callers may therefore use group() unchecked
  // once the index is 0 or more.
  return -1;
}

QString RadioItemAccessible::text(QAccessible::Text t) const {
  const int i = index();
  if (t == QAccessible::Name && i >= 0) {
    return widget()->accessibleName().isEmpty() ? group()->items()[i].buttonText
                                                : widget()->accessibleName();
  }
  return QAccessibleWidget::text(t);
}

QAccessible::State RadioItemAccessible::state() const {
  QAccessible::State st = QAccessibleWidget::state();
  const int i = index();
  st.checkable = true;
  st.checked = i >= 0 && group()->items()[i].isSelected;
  return st;
}

QStringList RadioItemAccessible::actionNames() const {
  // Press goes in front of the actions the base class offers.
  return QStringList{pressAction()} + QAccessibleWidget::actionNames();
}

void RadioItemAccessible::doAction(const QString& actionName) {
  if (actionName == pressAction()) {
    // click() takes the path of a real press, signals included, and does nothing on a disabled
    // button.
    static_cast<QPushButton*>(widget())->click();
    return;
  }
  QAccessibleWidget::doAction(actionName);
}

}  // namespace polarune::app
