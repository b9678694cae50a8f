#include "components/accessible/accessible_factory.h"

#include "components/accessible/carousel_accessible.h"
#include "components/accessible/chart_accessible.h"
#include "components/accessible/radio_item_accessible.h"
#include "components/carousel.h"
#include "components/line_chart.h"
#include "components/radio_button.h"
#include "components/segmented_line.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPushButton>

namespace polarune::app {

namespace {

// Asked for each class of an object, most derived first; qobject_cast answers on the first.
QAccessibleInterface* create(const QString&, QObject* object) {
  if (auto* chart = qobject_cast<LineChart*>(object)) {
    return new ChartAccessible(chart);
  }
  if (auto* carousel = qobject_cast<Carousel*>(object)) {
    return new CarouselAccessible(carousel);
  }
  if (auto* line = qobject_cast<SegmentedLine*>(object)) {
    // Read out as a label is: its text is its accessible name.
    return new QAccessibleWidget(line, QAccessible::StaticText);
  }
  if (auto* item = qobject_cast<QPushButton*>(object);
      item && qobject_cast<RadioButton*>(item->parentWidget())) {
    return new RadioItemAccessible(item);
  }
  return nullptr;
}

}  // namespace

void installAccessibleInterfaces() {
  static const bool installed = [] {
    QAccessible::installFactory(create);
    return true;
  }();
  (void)installed;
}

}  // namespace polarune::app
