#pragma once
// Keeps the window's colour scheme where the user's appearance choice and the desktop put it:
// on a change of the choice (update()) or of the desktop portal's preference (the watcher's
// publication), it decides (appearance/scheme_choice.h) and switches
// (ColourScheme). The program's composition root starts it with the process's watcher.
#include <QObject>

namespace polarune::app {

class DesktopSchemeWatcher;

class SchemeFollower : public QObject {
 public:
  static SchemeFollower& instance();

  // Follows `watcher` (may be null: no portal is asked) and applies the scheme at once.
  void start(DesktopSchemeWatcher* watcher);
  // Decides again (the stored appearance choice changed).
  void update();

 private:
  SchemeFollower() = default;
  DesktopSchemeWatcher* watcher_ = nullptr;
};

}  // namespace polarune::app
