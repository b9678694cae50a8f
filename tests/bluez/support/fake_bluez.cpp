/*
 * Starts the fake-bluez program on a private bus and turns test requests into D-Bus calls to it
 * over one connection of the test's own. The log queries go to a control object, while power,
 * removal and notification requests use BlueZ's own interfaces on the adapter and characteristic
 * paths. The constructor returns only after the program has reported that it is ready, so calls
 * can follow at once.
 */
#include "fake_bluez.h"

#include <map>
#include <stdexcept>

namespace polarune::testing {

namespace {
constexpr const char* kControl = "org.polarune.FakeBluez1";
constexpr const char* kAdapter = "org.bluez.Adapter1";
constexpr const char* kCharacteristic = "org.bluez.GattCharacteristic1";

// D-Bus path elements admit no colons, so AA:BB:CC:DD:EE:01 becomes
// /org/bluez/hci0/dev_AA_BB_CC_DD_EE_01.
std::string devicePath(const std::string& address) {
  std::string tail = address;
  for (char& c : tail) {
    if (c == ':') c = '_';
  }
  return "/org/bluez/hci0/dev_" + tail;
}

// Where fake-bluez serves a cooler's 0xAE02.
std::string notifyPath(const std::string& address) {
  return devicePath(address) + "/service0010/char0011";
}

}  // namespace

FakeBluez::FakeBluez(const PrivateBus& bus, std::vector<std::string> options)
    : connection_(sdbus::createSessionBusConnectionWithAddress(bus.address())) {
  std::vector<std::string> argv{POLARUNE_FAKE_BLUEZ, "--bus", bus.address()};
  argv.insert(argv.end(), options.begin(), options.end());
  process_ = std::make_unique<ChildProcess>(argv);
  auto line = process_->readLine(std::chrono::seconds(10));
  // Throwing here still stops the child, because process_ is already built and its destructor
  // runs.
  if (!line || *line != "fake-bluez ready") throw std::runtime_error("fake-bluez did not start");
}

std::vector<std::string> FakeBluez::calls(const std::string& who) {
  auto proxy = sdbus::createProxy(*connection_, "org.bluez", "/org/polarune/FakeBluez");
  std::vector<std::string> calls;
  proxy->callMethod("Calls").onInterface(kControl).withArguments(who).storeResultsTo(calls);
  return calls;
}

std::vector<std::vector<std::uint8_t>> FakeBluez::writes(const std::string& address) {
  auto proxy = sdbus::createProxy(*connection_, "org.bluez", "/org/polarune/FakeBluez");
  std::vector<std::vector<std::uint8_t>> writes;
  proxy->callMethod("Writes").onInterface(kControl).withArguments(address).storeResultsTo(writes);
  return writes;
}

void FakeBluez::setPowered(bool on) {
  auto proxy = sdbus::createProxy(*connection_, "org.bluez", "/org/bluez/hci0");
  proxy->setProperty("Powered").onInterface(kAdapter).toValue(on);
}

void FakeBluez::removeDevice(const std::string& address) {
  auto proxy = sdbus::createProxy(*connection_, "org.bluez", "/org/bluez/hci0");
  proxy->callMethod("RemoveDevice")
      .onInterface(kAdapter)
      .withArguments(sdbus::ObjectPath(devicePath(address)));
}

void FakeBluez::watchAsAnotherClient(const std::string& address) {
  auto proxy = sdbus::createProxy(*connection_, "org.bluez", notifyPath(address));
  // The proxy goes away on return but connection_ stays open, so this client remains on the bus
  // after the call.
  proxy->callMethod("StartNotify").onInterface(kCharacteristic);
}

bool FakeBluez::notifying(const std::string& address) {
  auto proxy = sdbus::createProxy(*connection_, "org.bluez", notifyPath(address));
  return proxy->getProperty("Notifying").onInterface(kCharacteristic).get<bool>();
}

}  // namespace polarune::testing
