#pragma once
// The engine inside the main window: the platform thread, the registrars, the app module
// and the UI side's delivery on the Qt main thread. Create it on the Qt main thread with a
// QApplication in place; every UI-side reply and incoming call is queued onto that thread.
//
// System notices reach the app on the UI-side channel "polarune/system" as method calls
// without a reply: "fontsChanged" (no arguments) when the system or application fonts changed.
#include <memory>
#include <string>

#include "polarune/engine/app_entry.h"
#include "polarune/engine/binary_messenger.h"
#include "polarune/engine/engine_project.h"
#include "polarune/engine/plugin_registrar.h"
#include "polarune/engine/task_runner.h"

class QWidget;

namespace polarune::engine {

class Engine {
 public:
  static constexpr const char* kSystemChannel = "polarune/system";

  // Loads the app module named by the project and resolves its entry point. On failure
  // returns null and sets `error` to one line that names the module file.
  static std::unique_ptr<Engine> create(const EngineProject& project, std::string* error);
  // Destroys the registrars (plug-in teardown, on the platform thread), then stops the
  // platform thread. UI-side work still queued is dropped. The app module stays loaded:
  // its process-wide objects live until the process ends.
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  BinaryMessenger* uiMessenger();
  TaskRunner* platformTaskRunner();
  PolarunePluginRegistrarRef registrarFor(const std::string& pluginName);

  // Runs the app's entry point on the calling (UI) thread with `root` as the widget to
  // draw into; once only. False, with one line in `error`, when the app did not start.
  bool runApp(QWidget* root, std::string* error);

  // Tells the app that fonts changed ("fontsChanged" on the system channel).
  void reloadSystemFonts();

 private:
  Engine();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace polarune::engine
