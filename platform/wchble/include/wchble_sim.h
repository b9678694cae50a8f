#pragma once
// Test hooks of the BLE layer's simulated backend. Each call switches the layer to the
// simulated backend if another one was active.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "coolersim/cooler.h"
#include "simworld/world.h"

namespace polarune::wchble::sim {

// Replaces the active world (and its CPU readings) and closes every open handle: the
// previous world's coolers are gone. False, and nothing changes, when the text does not
// parse; *problem then says why.
bool loadWorld(std::string_view json, std::string* problem = nullptr);
// Reads a world file as POLARUNE_SIM_WORLD would: a broken file gives the fallback world
// (no coolers, radio on) and a line on standard error.
void loadWorldFile(const std::string& path);
void setWorld(polarune::sim::World world);

// Handles opened and not yet closed.
int openHandleCount();

void setRadio(bool on);

// A copy of the cooler's model as it is now (state, command log); nullopt for an unknown id.
std::optional<coolersim::Cooler> cooler(const std::string& id);
// Runs `change` on the live model under the backend's lock, e.g. to inject a fault. It must
// not call the BLE layer. False for an unknown id.
bool withCooler(const std::string& id, const std::function<void(coolersim::Cooler&)>& change);

// The cooler's next signal strength in dBm (its world "rssi", one value per call in turn);
// nullopt for an unknown id. What a scan or a connected link would report for it.
std::optional<int> nextRssi(const std::string& id);

}  // namespace polarune::wchble::sim
