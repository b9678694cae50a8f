// The BLE layer's C functions against the simulated backend: enumeration records, opening,
// the GATT layout, writes reaching the device model, notifications, closing, bad handles.
#include <cstring>

#include "inbox.h"
#include "wchble_fixture.h"

namespace {

using polarune::wchble::sim::cooler;
using polarune::wchble::sim::openHandleCount;

// Scans and returns name and identifier pairs in the order reported. The status is optional
// because most callers only look at the list.
std::vector<std::pair<std::string, std::string>> enumerate(const char* filter,
                                                           uint8_t* status = nullptr) {
  std::vector<WCHBLEDeviceRecord> records(WCHBLE_MAX_DEVICES);
  // Filling with 0xff leaves no zero bytes behind, so a string the layer forgot to terminate shows
  // up as garbage instead of looking correct by chance.
  std::memset(records.data(), 0xff, records.size() * sizeof(WCHBLEDeviceRecord));
  // Starts at a wrong value on purpose: the layer must set the count itself, to 0 when it finds
  // nothing and also when the scan fails.
  int32_t count = 20;
  const uint8_t s = WCHBLEEnumDevice(kScanMs, filter, records.data(), &count);
  if (status) *status = s;
  std::vector<std::pair<std::string, std::string>> found;
  // Read the records as raw 524-byte blocks: name at offset 0, identifier at offset 260.
  const auto* raw = reinterpret_cast<const char*>(records.data());
  for (int32_t i = 0; i < count; ++i) {
    const char* record = raw + i * WCHBLE_RECORD_SIZE;
    // The length is bounded by the field, so a missing terminator cannot make the read run past
    // the name or the identifier.
    found.emplace_back(std::string(record, strnlen(record, 260)),
                       std::string(record + 260, strnlen(record + 260, 100)));
  }
  return found;
}

using Found = std::vector<std::pair<std::string, std::string>>;

// An empty filter matches everything, and a name matches all coolers that carry it. The cooler
// that refuses to open is still listed, since scanning does not connect.
TEST_F(WchbleTest, EnumerationReportsEveryCoolerInRecordLayout) {
  EXPECT_EQ(WCHBLEIsBluetoothOpened(), 1);
  // Set to the opposite of the expected result, so a status that is never written fails the check.
  uint8_t status = 1;
  EXPECT_EQ(enumerate("", &status), (Found{{"Cooler-A", "AA:BB:CC:DD:EE:01"},
                                           {"Cooler-B", "AA:BB:CC:DD:EE:02"},
                                           {"Cooler-A", "AA:BB:CC:DD:EE:03"},
                                           {"Locked", "AA:BB:CC:DD:EE:04"},
                                           {"Stubborn", "AA:BB:CC:DD:EE:05"}}));
  EXPECT_EQ(status, 0);
  EXPECT_EQ(enumerate("Cooler-A"),
            (Found{{"Cooler-A", "AA:BB:CC:DD:EE:01"}, {"Cooler-A", "AA:BB:CC:DD:EE:03"}}));
}

TEST_F(WchbleTest, EnumerationOfAnEmptyWorldFindsNothing) {
  // Replaces the world that SetUp loaded.
  ASSERT_TRUE(polarune::wchble::sim::loadWorld(R"({"coolers": []})"));
  uint8_t status = 1;
  EXPECT_TRUE(enumerate("", &status).empty());
  EXPECT_EQ(status, 0);
}

// An unavailable radio is an error with a nonzero status, unlike the empty world above, which is a
// successful scan. Switching it back on is enough to open again, without a new scan.
TEST_F(WchbleTest, RadioOffFindsAndOpensNothing) {
  polarune::wchble::sim::setRadio(false);
  EXPECT_EQ(WCHBLEIsBluetoothOpened(), 0);
  uint8_t status = 0;
  EXPECT_TRUE(enumerate("", &status).empty());
  EXPECT_NE(status, 0);
  EXPECT_EQ(open("AA:BB:CC:DD:EE:01"), nullptr);
  polarune::wchble::sim::setRadio(true);
  EXPECT_NE(open("AA:BB:CC:DD:EE:01"), nullptr);
}

TEST_F(WchbleTest, OpenFailsForUnknownAndFailingDevices) {
  // In turn an unknown identifier, an empty one, a cooler with failOpen set, and an existing
  // identifier in lower case: identifiers are compared with regard to case.
  for (const char* id : {"AA:BB:CC:DD:EE:99", "", "AA:BB:CC:DD:EE:04", "aa:bb:cc:dd:ee:01"}) {
    EXPECT_EQ(open(id), nullptr) << id;
  }
  EXPECT_EQ(WCHBLEOpenDevice(nullptr, nullptr), nullptr);
  // A failed open must not leave a handle behind.
  EXPECT_EQ(openHandleCount(), 0);
}

// Walks one session in the order a client uses: open, look up the service and its characteristics,
// subscribe, write, close.
TEST_F(WchbleTest, SessionOpensFindsTheCoolerServiceWritesAndCloses) {
  WCHBLEHandle h = open("AA:BB:CC:DD:EE:01");
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(openHandleCount(), 1);

  uint16_t uuids[WCHBLE_MAX_UUIDS] = {};
  int32_t count = 20;
  ASSERT_EQ(WCHBLEGetAllServicesUUID(h, uuids, &count), 0);
  EXPECT_NE(std::find(uuids, uuids + count, 0xAE00), uuids + count);
  // The same array and count are used again, so this call must replace the service list left by
  // the previous one.
  ASSERT_EQ(WCHBLEGetCharacteristicByUUID(h, 0xAE00, uuids, &count), 0);
  EXPECT_EQ(std::vector<uint16_t>(uuids, uuids + count), (std::vector<uint16_t>{0xAE02, 0xAE10}));
  EXPECT_NE(WCHBLEGetCharacteristicByUUID(h, 0xAE99, uuids, &count), 0);

  Inbox& inbox = this->inbox();
  // Notifications come from 0xAE02 and writes go to 0xAE10; using either for the other purpose is
  // refused, as the next line and the later write to 0xAE02 show.
  ASSERT_EQ(WCHBLERegisterReadNotify(h, 0xAE00, 0xAE02, &Inbox::deliver, &inbox), 0);
  EXPECT_NE(WCHBLERegisterReadNotify(h, 0xAE00, 0xAE10, &Inbox::deliver, &inbox), 0);
  // Both frames arrive without any write, so subscribing alone is enough to receive them.
  ASSERT_TRUE(inbox.waitForKind(194));
  ASSERT_TRUE(inbox.waitForKind(192));
  EXPECT_EQ(inbox.firstOfKind(192).at(2), 3);  // generation
  EXPECT_EQ(inbox.firstOfKind(192).at(3), 4);  // automatic mode, as the world says

  ASSERT_EQ(write(h, {0x4e, 0x00, 0x01, 0x01}), 0);
  // A write of zero bytes is valid and reaches the cooler, where it is logged as an empty command.
  ASSERT_EQ(write(h, {}), 0);
  EXPECT_NE(WCHBLEWriteCharacteristic(h, 0xAE00, 0xAE02, 1, nullptr, 0), 0);
  // The answer carries the same kind as the query: 0x4e is 78 in decimal.
  ASSERT_TRUE(inbox.waitForKind(78));
  // Exactly the two accepted writes are logged, in order; the one refused by the layer never got
  // to the cooler.
  EXPECT_EQ(cooler("AA:BB:CC:DD:EE:01")->commandLog(),
            (std::vector<std::vector<uint8_t>>{{0x4e, 0x00, 0x01, 0x01}, {}}));

  EXPECT_EQ(close(h), 0);
  EXPECT_EQ(openHandleCount(), 0);
  EXPECT_FALSE(cooler("AA:BB:CC:DD:EE:01")->connected());
}

// A rejected write must fail for the caller and also leave the cooler untouched, with nothing
// logged and no change of state.
TEST_F(WchbleTest, RejectedWriteReportsFailure) {
  WCHBLEHandle h = open("AA:BB:CC:DD:EE:05");
  ASSERT_NE(h, nullptr);
  EXPECT_NE(write(h, {0x60, 0x00, 0x01, 0x88}), 0);
  EXPECT_TRUE(cooler("AA:BB:CC:DD:EE:05")->commandLog().empty());

  // Faults can also be injected while the cooler runs.
  WCHBLEHandle a = open("AA:BB:CC:DD:EE:01");
  // Changes the configuration of a cooler that is already open, so the fault applies to the
  // existing handle without reconnecting.
  ASSERT_TRUE(polarune::wchble::sim::withCooler(
      "AA:BB:CC:DD:EE:01", [](polarune::coolersim::Cooler& c) { c.config().rejectWrites = true; }));
  EXPECT_NE(write(a, {0x60, 0x00, 0x01, 0x88}), 0);
  // The same bytes put a cooler that accepts writes into standby, so this shows the command had no
  // effect.
  EXPECT_FALSE(cooler("AA:BB:CC:DD:EE:01")->standby());
}

TEST_F(WchbleTest, HandlesThatAreNotOpenAreRejected) {
  // Closing through the fixture also removes the handle from its list, so TearDown does not close
  // it a second time.
  WCHBLEHandle closed = open("AA:BB:CC:DD:EE:01");
  ASSERT_NE(closed, nullptr);
  ASSERT_EQ(close(closed), 0);
  int local = 0;
  uint16_t uuids[WCHBLE_MAX_UUIDS];
  int32_t count = 20;
  const uint8_t query[] = {0x4e, 0x00, 0x01, 0x01};
  Inbox& inbox = this->inbox();
  // Three kinds of bad handle: null, an address the layer never gave out, and one that was valid
  // until it was closed.
  for (WCHBLEHandle h : {WCHBLEHandle{nullptr}, WCHBLEHandle{&local}, closed}) {
    EXPECT_NE(WCHBLEGetAllServicesUUID(h, uuids, &count), 0);
    EXPECT_NE(WCHBLEGetCharacteristicByUUID(h, 0xAE00, uuids, &count), 0);
    EXPECT_NE(WCHBLERegisterReadNotify(h, 0xAE00, 0xAE02, &Inbox::deliver, &inbox), 0);
    // Switching notifications off needs an open handle just as switching them on does.
    EXPECT_NE(WCHBLERegisterReadNotify(h, 0xAE00, 0xAE02, nullptr, nullptr), 0);
    EXPECT_NE(WCHBLEWriteCharacteristic(h, 0xAE00, 0xAE10, 1, query, 4), 0);
    EXPECT_NE(WCHBLECloseDevice(h), 0);
  }
  EXPECT_EQ(count, 20) << "a rejected call leaves the count alone";
  EXPECT_TRUE(cooler("AA:BB:CC:DD:EE:01")->commandLog().empty());
}

TEST_F(WchbleTest, BadArgumentsAreRejected) {
  WCHBLEHandle h = open("AA:BB:CC:DD:EE:01");
  ASSERT_NE(h, nullptr);
  int32_t count = 0;
  uint16_t uuids[WCHBLE_MAX_UUIDS];
  const uint8_t byte = 0x60;
  EXPECT_NE(WCHBLEGetAllServicesUUID(h, nullptr, &count), 0);
  EXPECT_NE(WCHBLEGetAllServicesUUID(h, uuids, nullptr), 0);
  // A null buffer is refused when a length is given, and so is a negative length with a valid
  // buffer.
  EXPECT_NE(WCHBLEWriteCharacteristic(h, 0xAE00, 0xAE10, 1, nullptr, 4), 0);
  EXPECT_NE(WCHBLEWriteCharacteristic(h, 0xAE00, 0xAE10, 1, &byte, -1), 0);
  EXPECT_NE(WCHBLEEnumDevice(kScanMs, "", nullptr, &count), 0);
  // Any non-null value will do here; the identifier is that of a cooler that opens, so only the
  // reserved argument can cause the failure.
  int dummy = 0;
  EXPECT_EQ(WCHBLEOpenDevice("AA:BB:CC:DD:EE:02", &dummy), nullptr) << "reserved must be NULL";
  EXPECT_TRUE(cooler("AA:BB:CC:DD:EE:01")->commandLog().empty());
}

// The identifier, not the name, tells devices apart: frames, commands and state of one must not
// show up at the other.
TEST_F(WchbleTest, TwoCoolersOfOneNameAreTwoDevices) {
  WCHBLEHandle first = open("AA:BB:CC:DD:EE:01");
  WCHBLEHandle second = open("AA:BB:CC:DD:EE:03");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  EXPECT_EQ(openHandleCount(), 2);
  // The fixture keeps inboxes in a deque, so this reference stays valid when the next line adds
  // another. The layer holds the address as its callback context.
  Inbox& a = inbox();
  Inbox& b = inbox();
  ASSERT_EQ(WCHBLERegisterReadNotify(first, 0xAE00, 0xAE02, &Inbox::deliver, &a), 0);
  ASSERT_EQ(WCHBLERegisterReadNotify(second, 0xAE00, 0xAE02, &Inbox::deliver, &b), 0);
  ASSERT_TRUE(a.waitForKind(194));
  ASSERT_TRUE(b.waitForKind(194));
  // The device information frame carries the identifier: each handle hears its own cooler.
  EXPECT_EQ(a.firstOfKind(194).at(6), 0x01);
  EXPECT_EQ(b.firstOfKind(194).at(6), 0x03);
  ASSERT_EQ(write(second, {0x60, 0x00, 0x01, 0x88}), 0);
  EXPECT_TRUE(cooler("AA:BB:CC:DD:EE:03")->standby());
  EXPECT_FALSE(cooler("AA:BB:CC:DD:EE:01")->standby());
  EXPECT_EQ(close(first), 0);
  // Closing one handle leaves the other open; TearDown closes that one.
  EXPECT_EQ(openHandleCount(), 1);
}

// Uses two handles on the same cooler, so the listening one serves as proof that an answer was
// sent at all.
TEST_F(WchbleTest, NoNotificationsAfterTheyAreSwitchedOff) {
  WCHBLEHandle quiet = open("AA:BB:CC:DD:EE:01");
  WCHBLEHandle listening = open("AA:BB:CC:DD:EE:01");
  ASSERT_NE(quiet, nullptr);
  ASSERT_NE(listening, nullptr);
  Inbox& q = inbox();
  Inbox& l = inbox();
  ASSERT_EQ(WCHBLERegisterReadNotify(quiet, 0xAE00, 0xAE02, &Inbox::deliver, &q), 0);
  ASSERT_EQ(WCHBLERegisterReadNotify(listening, 0xAE00, 0xAE02, &Inbox::deliver, &l), 0);
  // A null callback ends the subscription of this handle only.
  ASSERT_EQ(WCHBLERegisterReadNotify(quiet, 0xAE00, 0xAE02, nullptr, nullptr), 0);
  // Counted after switching off, because frames sent on subscribing may already have arrived.
  const auto before = q.frames().size();
  // The answer goes to every handle of the cooler that listens; once the listening one has
  // it, the switched-off one would have had it too.
  ASSERT_EQ(write(quiet, {0x4e, 0x00, 0x01, 0x01}), 0);
  ASSERT_TRUE(l.waitForKind(78));
  EXPECT_EQ(q.frames().size(), before);
  EXPECT_TRUE(q.firstOfKind(78).empty());
}

}  // namespace

namespace {

// The signal strength the simulated layer serves for a cooler: its world list in turn.
TEST_F(WchbleTest, SignalStrengthComesFromTheWorldInTurn) {
  ASSERT_TRUE(polarune::wchble::sim::loadWorld(
      R"({"coolers": [{"name": "Near", "id": "AA:BB:CC:DD:EE:41", "rssi": [-60, -72]},
                      {"name": "Far", "id": "AA:BB:CC:DD:EE:42", "rssi": -91}]})"));
  using polarune::wchble::sim::nextRssi;
  std::vector<int> near;
  // The third reading of a list of two wraps round to the first value, -60.
  for (int i = 0; i < 3; ++i) near.push_back(nextRssi("AA:BB:CC:DD:EE:41").value());
  EXPECT_EQ(near, (std::vector<int>{-60, -72, -60}));
  EXPECT_EQ(nextRssi("AA:BB:CC:DD:EE:42"), -91);
  EXPECT_EQ(nextRssi("AA:BB:CC:DD:EE:42"), -91);
  // An unknown identifier gives no value rather than a default strength.
  EXPECT_FALSE(nextRssi("AA:BB:CC:DD:EE:99"));

  // A scan reports the strength it heard, which WCHBLEGetRssi then gives for that cooler.
  std::vector<WCHBLEDeviceRecord> records(WCHBLE_MAX_DEVICES);
  int32_t count = 0;
  ASSERT_EQ(WCHBLEEnumDevice(10, "", records.data(), &count), 0);
  ASSERT_EQ(count, 2);
  // The cooler checked here has a constant strength, so the result does not depend on how many
  // readings were taken from its list before.
  int16_t rssi = 0;
  ASSERT_EQ(WCHBLEGetRssi("AA:BB:CC:DD:EE:42", &rssi), 0);
  EXPECT_EQ(rssi, -91);
  EXPECT_NE(WCHBLEGetRssi("AA:BB:CC:DD:EE:99", &rssi), 0);
}

}  // namespace
