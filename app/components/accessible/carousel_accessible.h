#pragma once

// The banner strip as a screen reader gets it: a picture named "Banner" whose description
// says which picture of how many is shown, and whether it has arrived.

#include <QAccessibleWidget>

namespace polarune::app {

class Carousel;

class CarouselAccessible : public QAccessibleWidget {
 public:
  explicit CarouselAccessible(Carousel* carousel);

  QString text(QAccessible::Text t) const override;
};

}  // namespace polarune::app
