/*
 * Sets the page inside a named panel within a frame whose top margin stays free, and pushes that
 * frame as a route.
 */
#include "components/util_push.h"

#include <QVBoxLayout>

namespace polarune::app {

PopRoute* pushPage(QWidget* context, QWidget* page) {
  auto* frame = new QWidget;
  frame->setObjectName("subPageFrame");
  auto* outer = new QVBoxLayout(frame);
  outer->setContentsMargins(0, 150, 0, 0);
  outer->setSpacing(0);
  auto* panel = new QWidget(frame);
  panel->setObjectName("subPagePanel");
  panel->setAttribute(Qt::WA_StyledBackground, true);
  // Its white comes from the style sheet, by this name.
  auto* inner = new QVBoxLayout(panel);
  inner->setContentsMargins(0, 0, 0, 0);
  // The layout makes the page a child of the panel, so it lives and dies with the frame.
  inner->addWidget(page);
  outer->addWidget(panel);
  return PopRoute::push(context, frame);
}

}  // namespace polarune::app
