#include "polarune/engine/plugin_registrar.h"

#include <map>
#include <mutex>

#include "registrar_handle.h"

extern "C" {

polarune::engine::BinaryMessenger* PolarunePluginRegistrarGetMessenger(
    PolarunePluginRegistrarRef registrar) {
  return registrar ? registrar->messenger : nullptr;
}

polarune::engine::TaskRunner* PolarunePluginRegistrarGetPlatformTaskRunner(
    PolarunePluginRegistrarRef registrar) {
  return registrar ? registrar->runner : nullptr;
}

void PolarunePluginRegistrarSetDestructionHandler(PolarunePluginRegistrarRef registrar,
                                                  PolaruneRegistrarDestroyedCallback callback) {
  if (registrar) registrar->onDestroyed.store(callback);
}

}  // extern "C"

namespace polarune::engine {
namespace {

std::mutex& wrappersMutex() {
  static auto* mutex = new std::mutex;
  return *mutex;
}

// Never destroyed: wrappers left at exit belong to an engine that was never shut down, and
// deleting their plug-ins during static destruction would run teardown against dead state.
std::map<PolarunePluginRegistrarRef, std::unique_ptr<PluginRegistrar>>& wrappers() {
  static auto* map = new std::map<PolarunePluginRegistrarRef, std::unique_ptr<PluginRegistrar>>;
  return *map;
}

void onRegistrarDestroyed(PolarunePluginRegistrarRef handle) {
  std::unique_ptr<PluginRegistrar> dead;
  {
    std::lock_guard lock(wrappersMutex());
    auto it = wrappers().find(handle);
    if (it == wrappers().end()) return;
    dead = std::move(it->second);
    wrappers().erase(it);
  }
  // The plug-ins are deleted here, outside the lock, so their destructors may register anew.
}

}  // namespace

PluginRegistrar::PluginRegistrar(PolarunePluginRegistrarRef handle) : handle_(handle) {}

PluginRegistrar::~PluginRegistrar() {
  // Newest first, the reverse of construction.
  while (!plugins_.empty()) plugins_.pop_back();
}

BinaryMessenger* PluginRegistrar::messenger() const {
  return PolarunePluginRegistrarGetMessenger(handle_);
}

TaskRunner* PluginRegistrar::platformTaskRunner() const {
  return PolarunePluginRegistrarGetPlatformTaskRunner(handle_);
}

void PluginRegistrar::addPlugin(std::unique_ptr<Plugin> plugin) {
  if (plugin) plugins_.push_back(std::move(plugin));
}

PluginRegistrarManager& PluginRegistrarManager::instance() {
  static PluginRegistrarManager manager;
  return manager;
}

PluginRegistrar* PluginRegistrarManager::registrarFor(PolarunePluginRegistrarRef handle) {
  if (!handle) return nullptr;
  std::lock_guard lock(wrappersMutex());
  auto& slot = wrappers()[handle];
  if (!slot) {
    slot = std::make_unique<PluginRegistrar>(handle);
    PolarunePluginRegistrarSetDestructionHandler(handle, &onRegistrarDestroyed);
  }
  return slot.get();
}

}  // namespace polarune::engine
