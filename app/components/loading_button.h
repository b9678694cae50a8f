#pragma once

// A button with a busy state: while loading it cannot be pressed and shows a white spinner
// in place of its label; the change between the two looks fades over 200 ms.

#include <QAbstractButton>
#include <QVariantAnimation>

#include <functional>

namespace polarune::app {

class LoadingButton : public QAbstractButton {
  Q_OBJECT

 public:
  static constexpr int kFadeMs = 200;
  static constexpr int kSpinnerSize = 20;

  LoadingButton(const QString& content, bool loading, std::function<void()> onPressed,
                QWidget* parent = nullptr);

  void setLoading(bool loading);
  bool isLoading() const { return loading_; }
  void setOnPressed(std::function<void()> onPressed) { onPressed_ = std::move(onPressed); }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool loading_ = false;
  std::function<void()> onPressed_;
  // 0 shows the label, 1 the spinner; animated between the two.
  double look_ = 0;
  QVariantAnimation fade_;
  QVariantAnimation spin_;
};

}  // namespace polarune::app
