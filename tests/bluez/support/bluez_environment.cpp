/*
 * Points the BLE layer at a chosen bus through environment variables, then initialises it. The
 * variables must be set before WCHBLEInit, and the private bus must be running first because its
 * address is one of them.
 */
#include "bluez_environment.h"

#include <stdlib.h>

#include "wchble.h"

namespace polarune::testing {

namespace {
std::unique_ptr<PrivateBus> theBus;
}

void initLayerOnBus(const std::string& systemBusAddress) {
  ::setenv("DBUS_SYSTEM_BUS_ADDRESS", systemBusAddress.c_str(), 1);
  // Unset selects the real backends: BlueZ.
  ::unsetenv("POLARUNE_SIM_WORLD");
  ::setenv("POLARUNE_BLUEZ_CONNECT_TIMEOUT_MS", kConnectTimeoutMs, 1);
  WCHBLEInit();
}

void BluezEnvironment::SetUp() {
  theBus = std::make_unique<PrivateBus>(policy_);
  initLayerOnBus(theBus->address());
}

void BluezEnvironment::TearDown() { theBus.reset(); }

// Valid only between SetUp and TearDown, since theBus is null outside them.
const PrivateBus& BluezEnvironment::bus() { return *theBus; }

}  // namespace polarune::testing
