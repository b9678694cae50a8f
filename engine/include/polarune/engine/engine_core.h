#pragma once
// The part of an engine that both the Qt engine and HeadlessEngine share: the platform
// thread, the two messengers and the plug-in registrars. Where UI-side work runs is left to
// the owner, which hands in a poster that queues a task onto its UI thread.
//
// Shut-down order (shutdown(), also run by the destructor, from the UI thread):
//   1. on the platform thread, after every task queued before it: the messengers close (later
//      messages and replies in either direction are dropped, handlers are released), then
//      every registrar's destruction handler runs, so plug-in teardown is serialised with the
//      plug-in's own handlers;
//   2. the platform thread stops; tasks still queued are dropped.
// The messengers and the task runner must not be used after the engine is destroyed.
#include <functional>
#include <memory>
#include <string>

#include "polarune/engine/binary_messenger.h"
#include "polarune/engine/plugin_registrar.h"
#include "polarune/engine/task_runner.h"

namespace polarune::engine {

class EngineCore {
 public:
  using UiPoster = std::function<void(std::function<void()> task)>;

  // `postToUi` must be safe to call from any thread until shutdown() returns.
  explicit EngineCore(UiPoster postToUi);
  ~EngineCore();
  EngineCore(const EngineCore&) = delete;
  EngineCore& operator=(const EngineCore&) = delete;

  BinaryMessenger* uiMessenger();
  BinaryMessenger* nativeMessenger();
  TaskRunner* platformTaskRunner();
  PolarunePluginRegistrarRef registrarFor(const std::string& pluginName);

  // Runs `task` on the platform thread and returns when it has run (at once when called on
  // the platform thread itself, or when the thread has stopped).
  void runOnPlatformThreadAndWait(std::function<void()> task);
  void shutdown();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace polarune::engine
