// The BLE layer on BlueZ when the system bus does not let this user talk to BlueZ, as on a
// system whose policy admits only the bluetooth group.
#include <gtest/gtest.h>

#include "ble_calls.h"
#include "bluez_environment.h"
#include "fake_bluez.h"
#include "wchble.h"

namespace polarune::testing {
namespace {

const auto* const environment =
    ::testing::AddGlobalTestEnvironment(new BluezEnvironment(PrivateBus::Policy::RefuseBluez));

TEST(BluezRefused, RefusedAccessFailsEveryCallWithOneDiagnostic) {
  FakeBluez fake(BluezEnvironment::bus());
  ::testing::internal::CaptureStdout();
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(WCHBLEIsBluetoothOpened(), 0);
    EXPECT_NE(scan().status, 0);
    EXPECT_EQ(WCHBLEOpenDevice(kX1.c_str(), nullptr), nullptr);
  }
  const std::string out = ::testing::internal::GetCapturedStdout();
  const std::string line = "permission refused";
  const auto first = out.find(line);
  EXPECT_NE(first, std::string::npos) << out;
  EXPECT_EQ(out.find(line, first + 1), std::string::npos) << out;
}

}  // namespace
}  // namespace polarune::testing
