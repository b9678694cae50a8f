#pragma once
// A widget that lays out its children with a box layout it does not install on itself.
//
// A layout installed on a widget tells the widget's parent to lay out again each time it has
// laid out itself, whether the widget's size hint changed or not. A label whose text changes
// at every loop tick (a reading, the link's health) would so lay out its whole page, or the
// whole window, every 1.5 s. Inside a fence, a child's change re-places the fence's own
// children only; the parent hears of it when the fence's size hint or minimum size changed.
#include <QBoxLayout>
#include <QSize>
#include <QWidget>

class QEvent;
class QResizeEvent;

namespace polarune::app {

class LayoutFence : public QWidget {
  Q_OBJECT

 public:
  explicit LayoutFence(QBoxLayout::Direction direction, QWidget* parent = nullptr);

  // Add the children here, as to any box layout (their parent must be the fence).
  QBoxLayout* box() { return &box_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void place();

  QBoxLayout::Direction direction_;
  QBoxLayout box_;
  QSize shownHint_;
  QSize shownMinimum_;
};

}  // namespace polarune::app
