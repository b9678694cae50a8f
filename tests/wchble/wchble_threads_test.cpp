// The BLE layer under concurrent use: callbacks that call back into the layer, closing from
// inside a callback, and writes, opens and closes from several threads while notifications
// flow. Run under TSan by `make tsan`.
#include <atomic>
#include <thread>

#include "inbox.h"
#include "wchble_fixture.h"

namespace {

using polarune::wchble::sim::cooler;
using polarune::wchble::sim::openHandleCount;

TEST_F(WchbleTest, CallbackMayWriteThroughTheLayer) {
  WCHBLEHandle h = open("AA:BB:CC:DD:EE:01");
  ASSERT_NE(h, nullptr);
  Inbox& inbox = this->inbox();
  std::atomic<bool> asked{false};
  inbox.onFrame([&](const Frame& f) {
    if (f.at(0) == 0xc0 && !asked.exchange(true)) {
      const uint8_t query[] = {0x4e, 0x00, 0x01, 0x01};
      EXPECT_EQ(WCHBLEWriteCharacteristic(h, 0xAE00, 0xAE10, 1, query, 4), 0);
    }
  });
  ASSERT_EQ(WCHBLERegisterReadNotify(h, 0xAE00, 0xAE02, &Inbox::deliver, &inbox), 0);
  EXPECT_TRUE(inbox.waitForKind(78));
  EXPECT_EQ(close(h), 0);  // before `asked` goes away
}

TEST_F(WchbleTest, CallbackMayCloseItsOwnDeviceAndHearsNothingMore) {
  WCHBLEHandle h = WCHBLEOpenDevice("AA:BB:CC:DD:EE:01", nullptr);
  WCHBLEHandle witness = open("AA:BB:CC:DD:EE:01");
  ASSERT_NE(h, nullptr);
  ASSERT_NE(witness, nullptr);
  Inbox& closing = inbox();
  Inbox& other = inbox();
  closing.onFrame([&](const Frame&) { EXPECT_EQ(WCHBLECloseDevice(h), 0); });
  ASSERT_EQ(WCHBLERegisterReadNotify(h, 0xAE00, 0xAE02, &Inbox::deliver, &closing), 0);
  ASSERT_EQ(WCHBLERegisterReadNotify(witness, 0xAE00, 0xAE02, &Inbox::deliver, &other), 0);
  // Both handles get the device information and a status frame in the same second; once the
  // witness has the status frame, the closed handle would have had it before.
  ASSERT_TRUE(other.waitForKind(0xc0));
  EXPECT_EQ(closing.frames().size(), 1u);
  EXPECT_EQ(openHandleCount(), 1);
  const uint8_t query[] = {0x4e, 0x00, 0x01, 0x01};
  EXPECT_NE(WCHBLEWriteCharacteristic(h, 0xAE00, 0xAE10, 1, query, 4), 0);
}

TEST_F(WchbleTest, ConcurrentWritesOpensAndClosesWhileNotifying) {
  WCHBLEHandle shared = open("AA:BB:CC:DD:EE:01");
  ASSERT_NE(shared, nullptr);
  Inbox& inbox = this->inbox();
  ASSERT_EQ(WCHBLERegisterReadNotify(shared, 0xAE00, 0xAE02, &Inbox::deliver, &inbox), 0);

  constexpr int kWriters = 4;
  constexpr int kWritesEach = 200;
  std::vector<std::thread> threads;
  for (int w = 0; w < kWriters; ++w) {
    threads.emplace_back([&] {
      const uint8_t query[] = {0x4e, 0x00, 0x01, 0x01};
      for (int i = 0; i < kWritesEach; ++i) {
        EXPECT_EQ(WCHBLEWriteCharacteristic(shared, 0xAE00, 0xAE10, 1, query, 4), 0);
      }
    });
  }
  // Another client opens, listens to and closes the other cooler of the same name, over and over.
  threads.emplace_back([] {
    for (int i = 0; i < 50; ++i) {
      WCHBLEHandle h = WCHBLEOpenDevice("AA:BB:CC:DD:EE:03", nullptr);
      ASSERT_NE(h, nullptr);
      Inbox local;
      EXPECT_EQ(WCHBLERegisterReadNotify(h, 0xAE00, 0xAE02, &Inbox::deliver, &local), 0);
      const uint8_t read[] = {0x81, 0x00, 0x00};
      EXPECT_EQ(WCHBLEWriteCharacteristic(h, 0xAE00, 0xAE10, 1, read, 3), 0);
      EXPECT_EQ(WCHBLECloseDevice(h), 0);  // `local` goes away right after: no callback may follow
    }
  });
  for (auto& t : threads) t.join();

  EXPECT_EQ(cooler("AA:BB:CC:DD:EE:01")->commandLog().size(),
            static_cast<std::size_t>(kWriters * kWritesEach));
  EXPECT_EQ(cooler("AA:BB:CC:DD:EE:03")->commandLog().size(), 50u);
  EXPECT_EQ(openHandleCount(), 1);
  ASSERT_TRUE(inbox.waitForKind(78));
}

}  // namespace
