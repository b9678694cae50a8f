// The BLE layer with its BlueZ backend, through the C functions, against fake-bluez serving
// the demo world's coolers on a private bus.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "ble_calls.h"
#include "bluez_environment.h"
#include "fake_bluez.h"
#include "notify_recorder.h"
#include "wchble.h"

namespace polarune::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;
using ::testing::UnorderedElementsAre;
using Frame = NotifyRecorder::Frame;

// Registered during static initialisation, so the environment is set up before the first test
// runs. GoogleTest owns the object and deletes it.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new BluezEnvironment);

const std::vector<std::uint8_t> kPowerQuery{0x4e, 0x00, 0x01, 0x01};

bool isStatusFrame(const Frame& f) { return !f.empty() && f[0] == 192; }
// 78 is 0x4e, the first byte of kPowerQuery, so a report is known by the same leading byte as its
// query. The empty check comes first because f[0] needs at least one byte.
bool isPowerReport(const Frame& f) { return !f.empty() && f[0] == 78; }

// Holds the fake BlueZ of one test. SetUp does not start it: each test calls start() itself, so
// that it can choose the options, and may call it again to get a fresh fake with an empty call
// record.
class BluezBackend : public ::testing::Test {
 protected:
  void start(std::vector<std::string> options = {}) {
    fake.reset();  // the one before must let go of org.bluez first
    fake = std::make_unique<FakeBluez>(BluezEnvironment::bus(), std::move(options));
  }
  std::unique_ptr<FakeBluez> fake;
};

TEST_F(BluezBackend, ScanDiscoversTheCoolersOverLe) {
  start();
  EXPECT_EQ(WCHBLEIsBluetoothOpened(), 1);
  const Scan found = scan();
  EXPECT_EQ(found.status, 0);
  EXPECT_THAT(found.devices,
              UnorderedElementsAre(Pair("Polarune-X1", kX1), Pair("Polarune-S2", kS2),
                                   Pair("Polarune-Classic", kClassic)));
  // The order counts: the filter has to be set before discovery starts, and the scan must not
  // leave discovery running.
  EXPECT_THAT(fake->calls("hci0"),
              ElementsAre("SetDiscoveryFilter Transport=le", "StartDiscovery", "StopDiscovery"));
}

TEST_F(BluezBackend, ScanKeepsTheSignalStrengthBluezReports) {
  start();
  ASSERT_EQ(scan().status, 0);
  std::int16_t rssi = 0;
  ASSERT_EQ(WCHBLEGetRssi(kX1.c_str(), &rssi), 0);
  // fake-bluez serves Device1.RSSI from the demo world, Polarune-X1's readings in turn.
  EXPECT_THAT(static_cast<int>(rssi), ::testing::AnyOfArray({-52, -55, -53, -57, -54}));
  EXPECT_NE(WCHBLEGetRssi("AA:BB:CC:00:00:00", &rssi), 0);  // never heard
  // A missing place for the result is an error code, even for a cooler that was heard.
  EXPECT_NE(WCHBLEGetRssi(kX1.c_str(), nullptr), 0);
}

TEST_F(BluezBackend, ScanKeepsTheDevicesWhoseNameContainsTheFilter) {
  start();
  struct Case {
    const char* filter;
    std::vector<std::pair<std::string, std::string>> expected;
  };
  const Case cases[] = {
      {"S2", {{"Polarune-S2", kS2}}},
      {"Classic", {{"Polarune-Classic", kClassic}}},
      {"no such cooler", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.filter);
    const Scan found = scan(c.filter);
    EXPECT_EQ(found.status, 0);
    // Compared as a plain list, which is enough because no filter here matches more than one
    // cooler.
    EXPECT_EQ(found.devices, c.expected);
  }
}

TEST_F(BluezBackend, OpenedCoolerNotifiesAndReceivesCommandsUntilClosed) {
  start();
  ASSERT_EQ(scan().status, 0);
  WCHBLEHandle cooler = WCHBLEOpenDevice(kX1.c_str(), nullptr);
  ASSERT_NE(cooler, nullptr);
  // The vendor service with a 128-bit UUID has no 16-bit form and is left out.
  EXPECT_THAT(services(cooler), ElementsAre(0x180A, 0xAE00));
  EXPECT_THAT(characteristics(cooler, 0xAE00), ElementsAre(0xAE02, 0xAE10));

  // Its address is handed over as the callback's context, so the recorder must live until
  // notifications are switched off or the device is closed.
  NotifyRecorder recorder;
  ASSERT_EQ(WCHBLERegisterReadNotify(cooler, 0xAE00, 0xAE02, &NotifyRecorder::callback, &recorder),
            0);
  // Frames arrive on another thread, so the test waits for a matching one instead of looking at
  // once.
  EXPECT_TRUE(recorder.waitFor(isStatusFrame));

  const std::vector<std::uint8_t> blockWrite{0x40, 0x00, 0x10, 0x50, 0x0A, 0x00};
  ASSERT_EQ(write(cooler, kPowerQuery), 0);
  EXPECT_TRUE(recorder.waitFor(isPowerReport));
  ASSERT_EQ(write(cooler, blockWrite), 0);
  EXPECT_THAT(fake->writes(kX1), ElementsAre(kPowerQuery, blockWrite));
  // Callbacks must not run on the thread that makes the C calls; a callback therefore has to guard
  // whatever it shares with the caller.
  for (const auto& thread : recorder.threads()) EXPECT_NE(thread, std::this_thread::get_id());

  // A null callback switches the notifications off. The count is taken only after this returns,
  // since frames may still come in before that.
  ASSERT_EQ(WCHBLERegisterReadNotify(cooler, 0xAE00, 0xAE02, nullptr, nullptr), 0);
  const auto received = recorder.frames().size();
  // The cooler answers this one; were notifications still on, the answer would be
  // delivered before the write's reply.
  ASSERT_EQ(write(cooler, kPowerQuery), 0);
  EXPECT_EQ(recorder.frames().size(), received);

  EXPECT_EQ(WCHBLECloseDevice(cooler), 0);
  // The third write follows StopNotify because it was sent after switching off. Closing then adds
  // only Disconnect, with no second StopNotify.
  EXPECT_THAT(fake->calls(kX1),
              ElementsAre("Connect", "StartNotify", "WriteValue request", "WriteValue request",
                          "StopNotify", "WriteValue request", "Disconnect"));
}

TEST_F(BluezBackend, ClosingWithNotificationsOnStopsThemFirst) {
  start();
  ASSERT_EQ(scan().status, 0);
  WCHBLEHandle cooler = WCHBLEOpenDevice(kClassic.c_str(), nullptr);
  ASSERT_NE(cooler, nullptr);
  NotifyRecorder recorder;
  ASSERT_EQ(WCHBLERegisterReadNotify(cooler, 0xAE00, 0xAE02, &NotifyRecorder::callback, &recorder),
            0);
  EXPECT_EQ(WCHBLECloseDevice(cooler), 0);
  // Compare the test above, where notifications were already off: here the close itself has to
  // send StopNotify, and before Disconnect, while the connection still exists.
  EXPECT_THAT(fake->calls(kClassic),
              ElementsAre("Connect", "StartNotify", "StopNotify", "Disconnect"));
}

TEST_F(BluezBackend, NoCallbackAfterSwitchingOffWhileAnotherProgramStillWatches) {
  start();
  ASSERT_EQ(scan().status, 0);
  WCHBLEHandle cooler = WCHBLEOpenDevice(kX1.c_str(), nullptr);
  ASSERT_NE(cooler, nullptr);
  NotifyRecorder recorder;
  ASSERT_EQ(WCHBLERegisterReadNotify(cooler, 0xAE00, 0xAE02, &NotifyRecorder::callback, &recorder),
            0);
  ASSERT_TRUE(recorder.waitFor(isStatusFrame));
  fake->watchAsAnotherClient(kX1);

  ASSERT_EQ(WCHBLERegisterReadNotify(cooler, 0xAE00, 0xAE02, nullptr, nullptr), 0);
  // BlueZ goes on notifying for the other program, and every notification is a bus-wide
  // Value change; this process must not pass any of them on any more.
  EXPECT_TRUE(fake->notifying(kX1));
  const auto received = recorder.frames().size();
  // The query makes the cooler answer, so there is a frame that would be counted if this process
  // still passed it on.
  ASSERT_EQ(write(cooler, kPowerQuery), 0);
  EXPECT_EQ(recorder.frames().size(), received);
  EXPECT_EQ(WCHBLECloseDevice(cooler), 0);
}

TEST_F(BluezBackend, RadioOffReportsClosedAndNothingOpens) {
  struct Case {
    const char* name;
    bool offAtStart;
  };
  for (const Case c : {Case{"adapter powered off from the start", true},
                       Case{"adapter switched off after a scan", false}}) {
    SCOPED_TRACE(c.name);
    if (c.offAtStart) {
      start({"--radio-off"});
    } else {
      start();
      // The scan makes the coolers known first, so in this case the open below fails because of
      // the radio and not for want of a device.
      ASSERT_EQ(scan().status, 0);
      fake->setPowered(false);
    }
    EXPECT_EQ(WCHBLEIsBluetoothOpened(), 0);
    const Scan found = scan();
    EXPECT_NE(found.status, 0);
    EXPECT_THAT(found.devices, IsEmpty());
    EXPECT_EQ(WCHBLEOpenDevice(kX1.c_str(), nullptr), nullptr);
  }
}

TEST_F(BluezBackend, OpenGivesUpAfterTheBoundedWaitAndDisconnects) {
  // The two faults hold up different steps: one connects but never gets its services resolved, the
  // other stalls in Connect itself.
  for (const char* fault : {"--never-resolve", "--stall-connect"}) {
    SCOPED_TRACE(fault);
    start({fault, kS2});
    ASSERT_EQ(scan().status, 0);
    EXPECT_EQ(WCHBLEOpenDevice(kS2.c_str(), nullptr), nullptr);
    // Disconnect is expected even though no handle was returned: the caller has nothing to close,
    // so the failed open must end the attempt itself.
    EXPECT_THAT(fake->calls(kS2), ElementsAre("Connect", "Disconnect"));
    // The backend is not left stuck: a healthy cooler still opens.
    WCHBLEHandle other = WCHBLEOpenDevice(kX1.c_str(), nullptr);
    EXPECT_NE(other, nullptr);
    WCHBLECloseDevice(other);
  }
}

TEST_F(BluezBackend, CoolerVanishingMidConnectionFailsCallsButNeverHangs) {
  start();
  ASSERT_EQ(scan().status, 0);
  WCHBLEHandle cooler = WCHBLEOpenDevice(kX1.c_str(), nullptr);
  ASSERT_NE(cooler, nullptr);
  NotifyRecorder recorder;
  ASSERT_EQ(WCHBLERegisterReadNotify(cooler, 0xAE00, 0xAE02, &NotifyRecorder::callback, &recorder),
            0);
  ASSERT_TRUE(recorder.waitFor(isStatusFrame));

  // The device goes while the handle is open and notifications are on. The handle stays valid for
  // calls, which fail or succeed as below, and still has to be closed.
  fake->removeDevice(kX1);
  EXPECT_NE(write(cooler, kPowerQuery), 0);
  // Its notifications are over either way, so switching them off succeeds.
  EXPECT_EQ(WCHBLERegisterReadNotify(cooler, 0xAE00, 0xAE02, nullptr, nullptr), 0);
  EXPECT_EQ(WCHBLECloseDevice(cooler), 0);

  // Back in range: found again and opened again.
  EXPECT_THAT(scan("X1").devices, ElementsAre(Pair("Polarune-X1", kX1)));
  cooler = WCHBLEOpenDevice(kX1.c_str(), nullptr);
  ASSERT_NE(cooler, nullptr);
  EXPECT_EQ(write(cooler, kPowerQuery), 0);
  EXPECT_EQ(WCHBLECloseDevice(cooler), 0);
}

TEST_F(BluezBackend, BluezGoneFailsEveryCallWithOneDiagnostic) {
  start();
  ASSERT_EQ(scan().status, 0);
  fake->stop();
  ::testing::internal::CaptureStdout();
  // Three rounds of three checks meet the same missing service, yet the message may appear once in
  // all. Capturing starts after the stop, so earlier output does not count.
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(WCHBLEIsBluetoothOpened(), 0);
    EXPECT_NE(scan().status, 0);
    EXPECT_EQ(WCHBLEOpenDevice(kX1.c_str(), nullptr), nullptr);
  }
  const std::string out = ::testing::internal::GetCapturedStdout();
  const std::string line = "BlueZ is not running";
  const auto first = out.find(line);
  EXPECT_NE(first, std::string::npos) << out;
  // Searching from one past the first hit finds a repeat. Had there been no hit, npos + 1 would
  // wrap to 0 and this check would pass, so the one above is needed as well.
  EXPECT_EQ(out.find(line, first + 1), std::string::npos) << out;
}

}  // namespace
}  // namespace polarune::testing
