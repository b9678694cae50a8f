#pragma once

// The segmented selector: a row of buttons of which at most one is shown selected. It keeps
// no choice of its own: the owner passes the selected index and stores what on-changed
// reports, then sets the index again.

#include <QPushButton>
#include <QStringList>
#include <QVector>
#include <QWidget>

#include <functional>

namespace polarune::app {

struct RadioModel {
  bool isSelected = false;
  QString buttonText;
};

class RadioButton : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kBoxWidth = 400;
  static constexpr int kItemHeight = 34;
  static constexpr int kGap = 4;
  // Label size: 18 px, shrunk step by step down to 12 px for a label too long for its item;
  // past that the label is cut with "…" and shown whole in its tooltip.
  static constexpr int kFontPixels = 18;
  static constexpr int kMinFontPixels = 12;
  static constexpr int kTextPadding = 8;  // inside an item, both sides together

  RadioButton(QStringList labels, int selectedIndex, std::function<void(int)> onChanged,
              QWidget* parent = nullptr);

  // Each rebuilds the items from the labels and the selected index.
  void setLabels(QStringList labels);
  void setSelectedIndex(int index);
  void setOnChanged(std::function<void(int)> onChanged) { onChanged_ = std::move(onChanged); }

  const QVector<RadioModel>& items() const { return items_; }
  int itemWidth() const { return itemWidth_; }
  QPushButton* itemButton(int index) const;

  QSize sizeHint() const override { return {kBoxWidth, kItemHeight + 2 * kGap}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void rebuild();
  void restyle();
  void tap(int index);
  void fitLabel(int index);

  QStringList labels_;
  int selectedIndex_;
  std::function<void(int)> onChanged_;
  QVector<RadioModel> items_;
  QVector<QPushButton*> buttons_;
  QVector<int> fontPixels_;
  int itemWidth_ = 0;
};

}  // namespace polarune::app
