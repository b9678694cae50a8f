/*
 * Draws a button that crossfades between its label and a spinner. Two animations drive the
 * painting: fade_ moves look_ between the looks, while spin_ supplies the arc's angle, and each
 * new value asks for a repaint. setLoading keeps the flag, the enabled state and both animations
 * in step.
 */
#include "components/loading_button.h"
#include "components/palette_roles.h"

#include "components/focus_ring.h"

#include <QPainter>

namespace polarune::app {

LoadingButton::LoadingButton(const QString& content, bool loading, std::function<void()> onPressed,
                             QWidget* parent)
    : QAbstractButton(parent), onPressed_(std::move(onPressed)) {
  setObjectName("loadingButton");
  setText(content);
  setCursor(Qt::PointingHandCursor);
  fade_.setDuration(kFadeMs);
  fade_.setEasingCurve(QEasingCurve::InOutCubic);
  connect(&fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    look_ = v.toDouble();
    update();
  });
  spin_.setDuration(1000);
  spin_.setStartValue(0.0);
  spin_.setEndValue(360.0);
  spin_.setLoopCount(-1);
  connect(&spin_, &QVariantAnimation::valueChanged, this, [this] { update(); });
  // The callback is read at each click, so a later setOnPressed takes effect; an empty one is
  // skipped, as calling it would throw.
  connect(this, &QAbstractButton::clicked, this, [this] {
    if (!loading_ && onPressed_) {
      onPressed_();
    }
  });
  loading_ = loading;
  // The first look is set directly, so a new button appears without a fade.
  look_ = loading ? 1 : 0;
  setEnabled(!loading);
  if (loading) {
    spin_.start();
  }
}

void LoadingButton::setLoading(bool loading) {
  if (loading == loading_) {
    return;
  }
  loading_ = loading;
  setEnabled(!loading);
  fade_.stop();
  // Starting from the current look avoids a jump when the state flips during a fade, for example
  // at 0.4.
  fade_.setStartValue(look_);
  fade_.setEndValue(loading ? 1.0 : 0.0);
  fade_.start();
  if (loading) {
    spin_.start();
  } else {
    // The arc stands still at its last angle while it fades out.
    spin_.stop();
  }
}

QSize LoadingButton::sizeHint() const {
  const QFontMetrics fm(font());
  return {std::max(fm.horizontalAdvance(text()) + 32, 64), std::max(fm.height() + 16, 36)};
}

void LoadingButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  QColor background = palette::kPrimary;
  if (isDown()) {
    background = background.darker(115);
  } else if (underMouse() && isEnabled()) {
    background = background.lighter(110);
  }
  p.setBrush(background);
  p.drawRoundedRect(rect(), 5, 5);
  paintFocusRing(p, this, QRectF(rect()).adjusted(2, 2, -2, -2), 4, kFocusRingOnPrimary);
  if (look_ < 1) {
    p.setOpacity(1 - look_);
    p.setPen(palette::kOnPrimary);
    p.drawText(rect(), Qt::AlignCenter, text());
  }
  if (look_ > 0) {
    p.setOpacity(look_);
    const double d = kSpinnerSize - 3;
    const QRectF arc(rect().center().x() - d / 2 + 0.5, rect().center().y() - d / 2 + 0.5, d, d);
    QPen pen(palette::kOnPrimary, 3);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // QPainter counts angles in sixteenths of a degree, counterclockwise. The minus sign makes the
    // spinner turn clockwise: 90 degrees becomes -1440. The 270-degree span leaves a quarter open.
    const int start = static_cast<int>(-spin_.currentValue().toDouble() * 16);
    p.drawArc(arc, start, 270 * 16);
  }
}

}  // namespace polarune::app
