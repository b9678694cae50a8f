#include "polarune/engine/view_controller.h"

namespace polarune::engine {
ViewController::ViewController(int width, int height, const EngineProject& project) {
  engine_ = Engine::create(project, &error_);
  if (!engine_) return;
  view_ = new QWidget();
  view_->setObjectName("engineView");
  view_->setFocusPolicy(Qt::StrongFocus);
  view_->resize(width, height);
}

ViewController::~ViewController() {
  delete view_.data();  // a view already deleted by its parent window is null here
  engine_.reset();
}

}  // namespace polarune::engine
