/*
 * Builds a bar of fixed height that stretches in width and is filled to its edges by one content
 * widget; a null content leaves it empty.
 */
#include "components/custom_app_bar.h"

#include <QVBoxLayout>

namespace polarune::app {

CustomAppBar::CustomAppBar(QSize preferredSize, QWidget* content, QWidget* parent)
    : QWidget(parent), preferredSize_(preferredSize), content_(content) {
  setObjectName("customAppBar");
  setFixedHeight(preferredSize.height());
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  if (content_) {
    layout->addWidget(content_);
  }
}

}  // namespace polarune::app
