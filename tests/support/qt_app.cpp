/*
 * Supplies the Qt application object and a polling loop that lets Qt and the headless engine take
 * turns until a condition holds.
 */
#include "qt_app.h"

namespace polarune::test {

QCoreApplication& qtApp() {
  // QCoreApplication keeps a reference to argc and uses argv later, so both must outlive this
  // call.
  static int argc = 1;
  static char name[] = "polarune_test";
  static char* argv[] = {name, nullptr};
  static QCoreApplication* app = QCoreApplication::instance() ? QCoreApplication::instance()
                                                              : new QCoreApplication(argc, argv);
  return *app;
}

bool pumpUntil(engine::HeadlessEngine& engine, const std::function<bool()>& done,
               std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    engine.runUiTasksUntil(done, std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace polarune::test
