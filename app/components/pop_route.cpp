#include "components/pop_route.h"
#include "components/palette_roles.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace polarune::app {

PopRoute::PopRoute(QWidget* window, QWidget* content)
    : QWidget(window),
      content_(content),
      effect_(new QGraphicsOpacityEffect(this)),
      fade_(new QPropertyAnimation(effect_, "opacity", this)) {
  setObjectName("popRoute");
  setAttribute(Qt::WA_StyledBackground, false);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(content_);
  setGeometry(window->rect());
  window->installEventFilter(this);
  effect_->setOpacity(0);
  setGraphicsEffect(effect_);
  fade_->setDuration(kTransitionMs);
  fade_->setStartValue(0.0);
  fade_->setEndValue(1.0);
  connect(fade_, &QPropertyAnimation::finished, this, [this] {
    if (closing_) {
      deleteLater();
    } else {
      // Fully shown: drop the effect so the page's editors draw directly.
      setGraphicsEffect(nullptr);
      effect_ = nullptr;
    }
  });
  focusBefore_ = QApplication::focusWidget();
  raise();
  show();
  // The first control; a scroll area around the controls (an invisible tab stop) only when
  // the page has nothing else.
  QWidget* first = nullptr;
  QWidget* firstScrollArea = nullptr;
  for (QWidget* w = nextInFocusChain(); w != this && !first; w = w->nextInFocusChain()) {
    if (!isControl(w)) {
      continue;
    }
    if (!qobject_cast<QAbstractScrollArea*>(w)) {
      first = w;
    } else if (!firstScrollArea) {
      firstScrollArea = w;
    }
  }
  if (!first) {
    first = firstScrollArea;
  }
  if (first) {
    first->setFocus(Qt::PopupFocusReason);
  } else {
    // A page without controls still holds the focus, so Escape reaches it.
    setFocusPolicy(Qt::StrongFocus);
    setFocus(Qt::PopupFocusReason);
  }
  fade_->start();
}

PopRoute* PopRoute::push(QWidget* context, QWidget* content) {
  return new PopRoute(context->window(), content);
}

QVector<PopRoute*> PopRoute::routes(QWidget* context) {
  QVector<PopRoute*> open;
  for (PopRoute* r : context->window()->findChildren<PopRoute*>(Qt::FindDirectChildrenOnly)) {
    if (!r->closing_) {
      open.push_back(r);
    }
  }
  return open;
}

bool PopRoute::pop(QWidget* context) {
  const QVector<PopRoute*> open = routes(context);
  if (open.isEmpty()) {
    return false;
  }
  open.back()->close();
  return true;
}

void PopRoute::close() {
  closing_ = true;
  emit popped();
  setAttribute(Qt::WA_TransparentForMouseEvents);
  // Back to where the keyboard was: the page underneath, or the route below this one.
  const QWidget* focus = QApplication::focusWidget();
  if (!focus || focus == this || isAncestorOf(focus)) {
    if (focusBefore_ && focusBefore_->isVisible() && focusBefore_->isEnabled()) {
      focusBefore_->setFocus(Qt::PopupFocusReason);
    } else if (focus) {
      window()->setFocus(Qt::PopupFocusReason);
    }
  }
  fade_->stop();
  if (!effect_) {
    effect_ = new QGraphicsOpacityEffect(this);
    setGraphicsEffect(effect_);
    fade_->setTargetObject(effect_);
  }
  fade_->setStartValue(effect_->opacity());
  fade_->setEndValue(0.0);
  fade_->start();
}

bool PopRoute::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) {
    setGeometry(parentWidget()->rect());
  }
  return QWidget::eventFilter(watched, event);
}

void PopRoute::keyPressEvent(QKeyEvent* event) {
  // Keys the page's controls left alone arrive here; only the top route closes.
  const QVector<PopRoute*> open = routes(this);
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && !closing_ &&
      !open.isEmpty() && open.back() == this) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

bool PopRoute::isControl(const QWidget* w) const {
  return w != this && isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() &&
         w->isVisibleTo(this) && !w->focusProxy();
}

QWidget* PopRoute::nextControl(QWidget* from, bool next) const {
  for (QWidget* w = next ? from->nextInFocusChain() : from->previousInFocusChain(); w != from;
       w = next ? w->nextInFocusChain() : w->previousInFocusChain()) {
    if (isControl(w)) {
      return w;
    }
  }
  return nullptr;
}

bool PopRoute::focusNextPrevChild(bool next) {
  // Tab stays on the page: the window underneath is dimmed and out of reach.
  QWidget* from = QApplication::focusWidget();
  if (!from || !isAncestorOf(from)) {
    from = this;
  }
  if (QWidget* to = nextControl(from, next)) {
    to->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  }
  return true;
}

void PopRoute::paintEvent(QPaintEvent*) {
  // A dimmed backdrop keeps the page underneath visible while making the route stand out.
  QPainter p(this);
  p.fillRect(rect(), palette::kScrim);
}

}  // namespace polarune::app
