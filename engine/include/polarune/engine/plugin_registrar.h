#pragma once
// Plug-in registration. The engine hands a plug-in an opaque C handle for "its" registrar;
// the C++ wrapper (one per handle, made by PluginRegistrarManager) gives the plug-in the
// native-side messenger and platform task runner, owns the plug-in objects and deletes them
// when the engine reports the registrar's destruction.
#include <memory>
#include <vector>

#include "polarune/engine/binary_messenger.h"
#include "polarune/engine/task_runner.h"

extern "C" {
typedef struct PolarunePluginRegistrar* PolarunePluginRegistrarRef;
typedef void (*PolaruneRegistrarDestroyedCallback)(PolarunePluginRegistrarRef registrar);

// The native-side messenger of the engine the registrar belongs to.
polarune::engine::BinaryMessenger* PolarunePluginRegistrarGetMessenger(
    PolarunePluginRegistrarRef registrar);
// The engine's platform thread.
polarune::engine::TaskRunner* PolarunePluginRegistrarGetPlatformTaskRunner(
    PolarunePluginRegistrarRef registrar);
// Called once when the engine destroys the registrar (engine shut-down).
void PolarunePluginRegistrarSetDestructionHandler(PolarunePluginRegistrarRef registrar,
                                                  PolaruneRegistrarDestroyedCallback callback);
}

namespace polarune::engine {

// Base class of plug-in objects; its only virtual operation is the destructor.
class Plugin {
 public:
  virtual ~Plugin() = default;
};

class PluginRegistrar {
 public:
  explicit PluginRegistrar(PolarunePluginRegistrarRef handle);
  virtual ~PluginRegistrar();  // deletes the owned plug-ins
  PluginRegistrar(const PluginRegistrar&) = delete;
  PluginRegistrar& operator=(const PluginRegistrar&) = delete;

  BinaryMessenger* messenger() const;
  TaskRunner* platformTaskRunner() const;
  void addPlugin(std::unique_ptr<Plugin> plugin);

 private:
  PolarunePluginRegistrarRef handle_;
  std::vector<std::unique_ptr<Plugin>> plugins_;
};

// Keeps one PluginRegistrar per handle and deletes it when the engine destroys the handle.
class PluginRegistrarManager {
 public:
  static PluginRegistrarManager& instance();
  // The wrapper for `handle`, made on first request; installs the destruction notification.
  PluginRegistrar* registrarFor(PolarunePluginRegistrarRef handle);
};

}  // namespace polarune::engine
