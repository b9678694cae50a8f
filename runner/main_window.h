#pragma once
// The one top-level window: it makes the engine and its view, registers the plug-ins,
// embeds the view over the whole client area, starts the app and quits the program when
// it is closed.
#include <memory>
#include <string>

#include <QWidget>

#include "polarune/engine/engine_project.h"
#include "polarune/engine/view_controller.h"

namespace polarune::runner {

class MainWindow final : public QWidget {
 public:
  explicit MainWindow(engine::EngineProject project);
  ~MainWindow() override;

  // Shows the window at `x`,`y` with a client area of `width` x `height` logical pixels (Qt
  // scales them by the screen's DPI) and starts the engine in it. False, with one line in
  // `error`, when the engine or its view could not be made or the app did not start. With
  // `show` false the window is made but not shown (a start in the background).
  bool open(const QString& title, int x, int y, int width, int height, std::string* error,
            bool show = true);
  // Shows the window if hidden or minimized and brings it to the front.
  void bringToFront();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void destroyEngine();

  engine::EngineProject project_;
  std::unique_ptr<engine::ViewController> controller_;
};

}  // namespace polarune::runner
