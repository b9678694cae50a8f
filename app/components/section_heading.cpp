/*
 * Builds a heading label by scaling its font's point size, 10 to 11.5.
 */
#include "components/section_heading.h"

namespace polarune::app {

QLabel* sectionHeading(const QString& text, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  QFont f = l->font();
  f.setPointSizeF(f.pointSizeF() * 1.15);
  l->setFont(f);
  return l;
}

}  // namespace polarune::app
