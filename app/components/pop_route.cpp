#include "components/pop_route.h"
#include "components/palette_roles.h"

#include <QEvent>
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
  raise();
  show();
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

void PopRoute::paintEvent(QPaintEvent*) {
  // A dimmed backdrop keeps the page underneath visible while making the route stand out.
  QPainter p(this);
  p.fillRect(rect(), palette::kScrim);
}

}  // namespace polarune::app
