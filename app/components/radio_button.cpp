#include "components/radio_button.h"
#include "components/app_style.h"
#include "components/palette_roles.h"

#include <QFontMetrics>
#include <QPainter>

namespace polarune::app {

RadioButton::RadioButton(QStringList labels, int selectedIndex, std::function<void(int)> onChanged,
                         QWidget* parent)
    : QWidget(parent),
      labels_(std::move(labels)),
      selectedIndex_(selectedIndex),
      onChanged_(std::move(onChanged)) {
  setObjectName("radioButton");
  setFixedSize(sizeHint());
  rebuild();
}

void RadioButton::setLabels(QStringList labels) {
  labels_ = std::move(labels);
  rebuild();
}

void RadioButton::setSelectedIndex(int index) {
  selectedIndex_ = index;
  rebuild();
}

QPushButton* RadioButton::itemButton(int index) const {
  return index >= 0 && index < buttons_.size() ? buttons_[index] : nullptr;
}

void RadioButton::rebuild() {
  items_.clear();
  for (int i = 0; i < labels_.size(); ++i) {
    items_.push_back({i == selectedIndex_, labels_[i]});
  }
  const int n = static_cast<int>(items_.size());
  // With no labels there is nothing to lay out (and nothing to divide by).
  itemWidth_ = n > 0 ? (kBoxWidth - kGap * (n + 1)) / n : 0;
  if (buttons_.size() != n) {
    // The owner often rebuilds from inside on-changed, while a button is still delivering
    // its click: old buttons are let go later, never deleted under their own signal.
    for (QPushButton* b : buttons_) {
      b->hide();
      b->deleteLater();
    }
    buttons_.clear();
    // New buttons would come last in the window's tab order; they belong where the
    // selector sits, after the control before it (Qt orders only widgets that take focus).
    QWidget* before = previousInFocusChain();
    while (before != this && (before->focusPolicy() == Qt::NoFocus || isAncestorOf(before))) {
      before = before->previousInFocusChain();
    }
    for (int i = 0; i < n; ++i) {
      auto* b = new QPushButton(this);
      b->setObjectName(QString("radioItem%1Button").arg(i));
      b->setCursor(Qt::PointingHandCursor);
      connect(b, &QPushButton::clicked, this, [this, i] { tap(i); });
      b->show();
      setTabOrder(before, b);
      before = b;
      buttons_.push_back(b);
    }
  }
  // Equal space around each item: the width left over is shared out evenly between them.
  const double spare = n > 0 ? static_cast<double>(kBoxWidth - itemWidth_ * n) / n : 0;
  fontPixels_.fill(kFontPixels, n);
  for (int i = 0; i < n; ++i) {
    buttons_[i]->setGeometry(static_cast<int>(spare / 2 + i * (itemWidth_ + spare)), kGap,
                             itemWidth_, kItemHeight);
    fitLabel(i);
  }
  restyle();
}

void RadioButton::fitLabel(int index) {
  QPushButton* b = buttons_[index];
  const QString& label = items_[index].buttonText;
  const int room = std::max(0, itemWidth_ - kTextPadding);
  QFont f = b->font();
  int px = kFontPixels;
  for (;; --px) {
    f.setPixelSize(px);
    if (px == kMinFontPixels || QFontMetrics(f).horizontalAdvance(label) <= room) {
      break;
    }
  }
  fontPixels_[index] = px;
  const QString shown = QFontMetrics(f).elidedText(label, Qt::ElideRight, room);
  b->setText(shown);
  b->setToolTip(shown == label ? QString() : label);
}

void RadioButton::restyle() {
  for (int i = 0; i < buttons_.size(); ++i) {
    setStyleRole(buttons_[i], items_[i].isSelected ? "segmentOn" : "segmentOff");
    // After the role: a new polish puts back the font the style sheet first saw.
    QFont f = buttons_[i]->font();
    f.setPixelSize(fontPixels_.value(i, kFontPixels));
    buttons_[i]->setFont(f);
  }
}

void RadioButton::tap(int index) {
  for (RadioModel& item : items_) {
    item.isSelected = false;
  }
  items_[index].isSelected = true;
  restyle();
  if (onChanged_) {
    onChanged_(index);
  }
}

void RadioButton::paintEvent(QPaintEvent*) {
  if (items_.isEmpty()) {
    return;
  }
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(palette::kSegmentTrack);
  p.drawRoundedRect(rect(), 4, 4);
}

}  // namespace polarune::app
