// The curve points from the keyboard: the arrow and page keys step the focused point and
// commit it on the same road as a typed value, so its cap and its row are the typed ones.
#include "screens/temperature_setting_number.h"
#include "screens/temperature_setting_points.h"

#include <QKeyEvent>
#include <QLineEdit>

#include <limits>

namespace polarune::app {

namespace {

int stepOf(int key) {
  switch (key) {
    case Qt::Key_Up:
      return 1;
    case Qt::Key_Down:
      return -1;
    case Qt::Key_PageUp:
      return 10;
    case Qt::Key_PageDown:
      return -10;
    default:
      return 0;
  }
}

}  // namespace

bool CurvePointRow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) {
    return QWidget::eventFilter(watched, event);
  }
  const auto* key = static_cast<QKeyEvent*>(event);
  const int delta = stepOf(key->key());
  if (delta == 0 || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
    return QWidget::eventFilter(watched, event);
  }
  for (int i = 0; i < fields_.size(); ++i) {
    if (fields_[i]->lineEdit() == watched) {
      step(i, delta);
      // Taken even on a locked row: the page keys would otherwise scroll the page away.
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void CurvePointRow::step(int i, int delta) {
  if (!row_ || scheme_ != Const::kCustomScheme) {
    return;
  }
  // From the text being typed when it is a number, else from the point's value.
  const QString text = fields_[i]->text();
  const std::optional<int> typed = text.isEmpty() ? 0 : parseWholeNumber(text);
  const int from = typed ? *typed : shownValue(i).value_or(0);
  // A step past int's ends would wrap around; there it does nothing.
  const long long next = static_cast<long long>(from) + delta;
  if (next > std::numeric_limits<int>::max() || next < std::numeric_limits<int>::min()) {
    return;
  }
  commit(i, QString::number(next));
  // The field shows what was stored, the capped value when the step went past the cap.
  if (row_ && i < static_cast<int>(row_->size())) {
    fields_[i]->setText(QString::number((*row_)[i]));
  }
}

}  // namespace polarune::app
