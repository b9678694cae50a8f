// fake-bluez: a stand-in for bluetoothd on a private D-Bus bus, serving the simulated
// coolers of a world file through BlueZ's own object layout, so the BlueZ backend can be
// driven end to end without a radio. Prints "fake-bluez ready" once it owns org.bluez.
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include <sdbus-c++/sdbus-c++.h>

#include "address.h"
#include "fake_adapter.h"
#include "fake_control.h"
#include "options.h"
#include "simworld/world.h"

using namespace polarune::fakebluez;
using Clock = std::chrono::steady_clock;

namespace {

// The bridge reads the CPU temperature every 1.5 s; the world's readings follow that pace.
constexpr std::chrono::milliseconds kReadingPeriod{1500};

std::string addressFor(const polarune::coolersim::CoolerConfig& cooler, std::size_t index) {
  if (auto address = normalisedAddress(cooler.id)) return *address;
  char made[18];
  std::snprintf(made, sizeof made, "F0:0D:00:00:00:%02X", static_cast<unsigned>(index & 0xFF));
  std::fprintf(stderr, "fake-bluez: cooler id \"%s\" is not an address; it appears as %s\n",
               cooler.id.c_str(), made);
  return made;
}

// Serves the bus on this one thread and moves the coolers' clocks between messages, so the
// objects need no locks.
void serve(sdbus::IConnection& bus, FakeAdapter& adapter, const polarune::sim::World& world,
           std::chrono::milliseconds tick) {
  auto nextTick = Clock::now() + tick;
  Clock::duration sinceReading{};
  std::size_t reading = 0;
  for (;;) {
    while (bus.processPendingRequest()) {
    }
    const auto data = bus.getEventLoopPollData();
    const auto untilTick =
        std::chrono::duration_cast<std::chrono::milliseconds>(nextTick - Clock::now()).count();
    int timeout = static_cast<int>(std::max<long long>(untilTick, 0));
    if (const int busTimeout = data.getPollTimeout(); busTimeout >= 0)
      timeout = std::min(timeout, busTimeout);
    pollfd fd{data.fd, data.events, 0};
    ::poll(&fd, 1, timeout);
    if (Clock::now() < nextTick) continue;
    nextTick += tick;
    sinceReading += tick;
    if (sinceReading >= kReadingPeriod) {
      sinceReading = {};
      reading = (reading + 1) % world.cpuTemperatures.size();
    }
    adapter.tick(tick, world.cpuTemperatures[reading]);
  }
}

}  // namespace

int main(int argc, char** argv) {
  auto options = parseOptions(argc, argv);
  if (!options) return 2;
  const polarune::sim::World world = options->world == "demo"
                                         ? polarune::sim::demoWorld()
                                         : polarune::sim::readWorldFile(options->world);
  try {
    auto bus = sdbus::createSessionBusConnectionWithAddress(options->busAddress);
    bus->addObjectManager("/", sdbus::floating_slot);
    FakeAdapter adapter(*bus, world.radio && !options->radioOff);
    for (std::size_t i = 0; i < world.coolers.size(); ++i) {
      const auto address = addressFor(world.coolers[i], i);
      adapter.addDevice(address, world.coolers[i],
                        DeviceFaults{options->neverResolve.count(address) > 0,
                                     options->stallConnect.count(address) > 0});
    }
    FakeControl control(*bus, adapter);
    // The name last, so that a client never sees a half-built tree.
    bus->requestName("org.bluez");
    std::printf("fake-bluez ready\n");
    std::fflush(stdout);
    serve(*bus, adapter, world, std::chrono::milliseconds(options->tickMs));
  } catch (const sdbus::Error& error) {
    // Also the normal end: the bus went away.
    std::fprintf(stderr, "fake-bluez: %s: %s\n", error.getName().c_str(),
                 error.getMessage().c_str());
    return 1;
  }
}
