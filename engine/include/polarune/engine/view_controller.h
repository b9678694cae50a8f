#pragma once
// Makes the engine and the view the app draws into. The view is a plain QWidget that takes
// keyboard focus. Destroying the controller
// destroys the view (and the app's widgets in it) first, then the engine, which tears the
// plug-ins down.
#include <memory>
#include <string>

#include <QPointer>
#include <QWidget>

#include "polarune/engine/engine.h"

namespace polarune::engine {

class ViewController {
 public:
  // On failure engine() and view() are null and error() holds one line.
  ViewController(int width, int height, const EngineProject& project);
  ~ViewController();
  ViewController(const ViewController&) = delete;
  ViewController& operator=(const ViewController&) = delete;

  Engine* engine() const { return engine_.get(); }
  QWidget* view() const { return view_.data(); }
  const std::string& error() const { return error_; }

 private:
  std::unique_ptr<Engine> engine_;
  QPointer<QWidget> view_;
  std::string error_;
};

}  // namespace polarune::engine
