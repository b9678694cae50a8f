/*
 * Presses the focused button on Enter or Return through one event filter on the application
 * object, which sees key events before their receivers do. Returning false lets the event travel
 * on as usual. Only a key press that ends in click() is consumed.
 */
#include "components/button_keys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>

namespace polarune::app {

namespace {

class ButtonKeys : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) {
      return false;
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    // The keypad's Enter carries KeypadModifier, so that bit is masked out; Shift, Ctrl or Alt and
    // a held key's repeats pass through.
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
        (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || key->isAutoRepeat()) {
      return false;
    }
    auto* button = qobject_cast<QAbstractButton*>(watched);
    if (!button || button != QApplication::focusWidget() || !button->isEnabled() ||
        qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button)) {
      return false;
    }
    if (auto* push = qobject_cast<QPushButton*>(button);
        push && (push->autoDefault() || push->isDefault())) {
      return false;  // Qt presses it itself
    }
    button->click();
    return true;
  }
};

}  // namespace

void installButtonKeys() {
  static ButtonKeys* filter = nullptr;
  // Without an application object filter stays null, so a later call can still install it.
  if (!filter && QApplication::instance()) {
    filter = new ButtonKeys(QApplication::instance());
    QApplication::instance()->installEventFilter(filter);
  }
}

}  // namespace polarune::app
