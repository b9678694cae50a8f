#pragma once
// What the opaque registrar handle holds: the engine's native-side messenger and platform
// thread, and the destruction handler installed by the plug-in side.
#include <atomic>

#include "polarune/engine/plugin_registrar.h"

struct PolarunePluginRegistrar {
  PolarunePluginRegistrar(polarune::engine::BinaryMessenger* messenger,
                          polarune::engine::TaskRunner* runner)
      : messenger(messenger), runner(runner) {}

  // Runs the destruction handler, once.
  void notifyDestroyed() {
    if (auto callback = onDestroyed.exchange(nullptr)) callback(this);
  }

  polarune::engine::BinaryMessenger* const messenger;
  polarune::engine::TaskRunner* const runner;
  std::atomic<PolaruneRegistrarDestroyedCallback> onDestroyed{nullptr};
};
