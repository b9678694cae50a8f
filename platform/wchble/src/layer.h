#pragma once
// The BLE layer's process-wide state: the active backend and the registry of open handles.
// Shared by the C functions and the simulation test hooks.
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "wchble_backend.h"

namespace polarune::wchble {

struct Layer {
  std::mutex mutex;
  std::shared_ptr<Backend>
      backend;  // shared: a call in flight keeps it alive while a hook replaces it
  // A handle is the address of its Connection; only addresses in here are ever dereferenced.
  std::unordered_map<const void*, std::shared_ptr<Connection>> handles;
  // The signal strength of each device identifier at the last scan that reported one.
  std::unordered_map<std::string, int> rssi;
};

// The one layer. Never destroyed: the notification thread may outlive static destructors.
Layer& layer();

// The backend POLARUNE_SIM_WORLD selects (created on first use).
std::shared_ptr<Backend> activeBackend();

// Installs `backend` and closes every open handle (outside the layer's lock).
void replaceBackend(std::shared_ptr<Backend> backend);

}  // namespace polarune::wchble
