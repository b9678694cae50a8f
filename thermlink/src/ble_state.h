#pragma once
// The bridge's process-wide records: the scan list, the connection record, their locks and
// the fence that tracks running workers. One copy per process, made at library load.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include "ble_bridge.h"

namespace thermlink {

struct GattEndpoint {
  WCHBLEHandle device = nullptr;
  std::uint16_t service = 0;
  std::uint16_t characteristic = 0;
};

struct BleScanList {
  BleDeviceRecord records[WCHBLE_MAX_DEVICES] = {};
  // Set by each enumeration to the number of records it found and never reset by the bridge;
  // before the first scan a connect therefore walks 20 all-zero records.
  std::int32_t deviceCount = 20;
};

struct BleConnection {
  WCHBLEHandle device = nullptr;  // null when no device is open
  GattEndpoint notify;
  GattEndpoint write;
  bool notificationsOn = false;  // the open device's notify characteristic is registered
  char connectedName[WCHBLE_NAME_SIZE] = {};  // empty until a connection completed
  char connectedId[WCHBLE_ID_SIZE] = {};      // the identifier it was opened by
  std::uint16_t services[WCHBLE_MAX_UUIDS] = {};
  std::int32_t serviceCount = 20;
  std::uint16_t characteristics[WCHBLE_MAX_UUIDS] = {};
  std::int32_t characteristicCount = 20;
};

// Counts the scan and connect workers that are running, so teardown can wait for them.
class WorkerFence {
 public:
  void enter();
  void leave();
  void waitIdle();

 private:
  std::mutex mutex_;
  std::condition_variable idle_;
  int running_ = 0;
};

struct BleBridgeState {
  std::mutex scanLock;
  BleScanList scan;  // guarded by scanLock
  std::mutex connectLock;
  BleConnection connection;  // guarded by connectLock
  std::mutex notifyLock;
  WorkerFence workers;
};

BleBridgeState& BleBridge();

// Starts `work` on a new detached thread counted by the fence.
void RunDetachedWorker(std::function<void()> work);

// The NUL-terminated text at the start of a fixed-size field.
std::string FieldText(const char* field, std::size_t size);

// Only the vendor-facing count is trusted this far: the walk never goes past the list.
int ClampCount(std::int32_t count, int capacity);

}  // namespace thermlink
