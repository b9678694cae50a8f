#pragma once

// The heading over a group of rows on a settings page: the page's own font, 15 % larger.

#include <QLabel>

namespace polarune::app {

QLabel* sectionHeading(const QString& text, QWidget* parent);

}  // namespace polarune::app
