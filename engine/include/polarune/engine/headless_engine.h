#pragma once
// An engine without widgets or Qt event loop, for tests and tools: it owns a real platform
// thread and real registrars, and runs the UI side's tasks (replies, incoming calls) on
// whichever thread pumps it, which plays the UI thread.
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "polarune/engine/binary_messenger.h"
#include "polarune/engine/plugin_registrar.h"
#include "polarune/engine/task_runner.h"

namespace polarune::engine {

class HeadlessEngine {
 public:
  HeadlessEngine();   // starts the platform thread
  ~HeadlessEngine();  // destroys the registrars (plug-in teardown runs), then stops the thread
  HeadlessEngine(const HeadlessEngine&) = delete;
  HeadlessEngine& operator=(const HeadlessEngine&) = delete;

  BinaryMessenger* uiMessenger();
  TaskRunner* platformTaskRunner();
  // The registrar handle for one plug-in name, made on first request.
  PolarunePluginRegistrarRef registrarFor(const std::string& pluginName);

  // Runs queued UI-side tasks on the calling thread until `done` returns true or the
  // timeout passes; returns done(). A test's way to wait for replies and incoming calls.
  bool runUiTasksUntil(const std::function<bool()>& done,
                       std::chrono::milliseconds timeout = std::chrono::seconds(5));
  // Runs the UI-side tasks queued so far, without waiting for more.
  void runPendingUiTasks();
  // Waits until every task posted to the platform thread so far has run.
  void drainPlatformThread();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace polarune::engine
