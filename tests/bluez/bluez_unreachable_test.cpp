// The BLE layer on BlueZ when the system bus itself cannot be reached.
#include <gtest/gtest.h>

#include "ble_calls.h"
#include "bluez_environment.h"
#include "wchble.h"

namespace polarune::testing {
namespace {

TEST(BluezUnreachable, NoSystemBusFailsEveryCallWithOneDiagnostic) {
  ::testing::internal::CaptureStdout();
  // No environment is registered in this binary, so the test initialises the layer itself. The
  // capture is already running, so a diagnostic printed during initialisation counts towards the
  // single one allowed.
  initLayerOnBus("unix:path=/nonexistent/polarune-no-bus");
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(WCHBLEIsBluetoothOpened(), 0);
    const Scan found = scan();
    EXPECT_NE(found.status, 0);
    EXPECT_TRUE(found.devices.empty());
    EXPECT_EQ(WCHBLEOpenDevice("AA:BB:CC:DD:EE:01", nullptr), nullptr);
  }
  const std::string out = ::testing::internal::GetCapturedStdout();
  const std::string line = "cannot reach the system D-Bus";
  const auto first = out.find(line);
  EXPECT_NE(first, std::string::npos) << out;
  // Searching from one past the first match makes a repeat of the message fail.
  EXPECT_EQ(out.find(line, first + 1), std::string::npos) << out;
}

}  // namespace
}  // namespace polarune::testing
