// The BLE layer's BlueZ backend against a second, independent stand-in for BlueZ:
// python-dbusmock's bluez5 template (Debian python3-dbusmock, hence the system
// interpreter), which has adapters and devices but no GATT.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sdbus-c++/sdbus-c++.h>

#include <thread>

#include "ble_calls.h"
#include "bluez_environment.h"
#include "child_process.h"
#include "wchble.h"

namespace polarune::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::Pair;

const auto* const environment = ::testing::AddGlobalTestEnvironment(new BluezEnvironment);

class DbusmockBluez {
 public:
  DbusmockBluez()
      : process_({"/usr/bin/python3", "-m", "dbusmock", "--system", "--template", "bluez5"},
                 {"DBUS_SYSTEM_BUS_ADDRESS=" + BluezEnvironment::bus().address()}),
        connection_(
            sdbus::createSessionBusConnectionWithAddress(BluezEnvironment::bus().address())) {
    auto bus = sdbus::createProxy(*connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool owned = false;
    while (!owned && std::chrono::steady_clock::now() < deadline) {
      bus->callMethod("NameHasOwner")
          .onInterface("org.freedesktop.DBus")
          .withArguments(std::string("org.bluez"))
          .storeResultsTo(owned);
      if (!owned) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!owned) throw std::runtime_error("dbusmock did not take org.bluez");
  }

  std::string call(const char* method, std::vector<std::string> args) {
    auto mock = sdbus::createProxy(*connection_, "org.bluez", "/");
    auto call = mock->createMethodCall("org.bluez.Mock", method);
    for (const auto& a : args) call << a;
    auto reply = mock->callMethod(call);
    std::string path;
    reply >> path;
    return path;
  }

 private:
  ChildProcess process_;
  std::unique_ptr<sdbus::IConnection> connection_;
};

TEST(BluezOnDbusmock, AdapterDevicesAndAnUnresolvedOpen) {
  DbusmockBluez mock;
  // No adapter yet: the radio counts as off.
  EXPECT_EQ(WCHBLEIsBluetoothOpened(), 0);

  mock.call("AddAdapter", {"hci0", "polarune-test"});
  mock.call("AddDevice", {"hci0", "11:22:33:44:55:66", "Mock Cooler"});
  EXPECT_EQ(WCHBLEIsBluetoothOpened(), 1);
  const Scan found = scan();
  EXPECT_EQ(found.status, 0);
  EXPECT_THAT(found.devices, ElementsAre(Pair("Mock Cooler", "11:22:33:44:55:66")));

  // The template connects but never resolves services: the open gives up after its bound.
  EXPECT_EQ(WCHBLEOpenDevice("11:22:33:44:55:66", nullptr), nullptr);
}

}  // namespace
}  // namespace polarune::testing
