// The WCHBLE* C functions: argument checks, the handle registry and the record layout; the
// radio work is the active backend's.
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "layer.h"
#include "wchble.h"

using polarune::wchble::activeBackend;
using polarune::wchble::Connection;
using polarune::wchble::layer;

// The build stops if a changed field or padding moves the record's layout: the id must start at
// byte 260.
static_assert(sizeof(WCHBLEDeviceRecord) == WCHBLE_RECORD_SIZE);
static_assert(offsetof(WCHBLEDeviceRecord, id) == 260);

namespace {

constexpr uint8_t kOk = 0;
constexpr uint8_t kFailed = 1;

// The connection behind a handle, or null for a handle that is not open.
std::shared_ptr<Connection> connectionOf(WCHBLEHandle device) {
  auto& l = layer();
  std::lock_guard lock(l.mutex);
  auto it = l.handles.find(device);
  // The caller gets its own shared reference, so a concurrent close cannot destroy the connection
  // in the middle of a call.
  return it == l.handles.end() ? nullptr : it->second;
}

// Cuts to `size` - 1 bytes and always terminates: with size 4, "abcdef" becomes "abc". `size` must
// be at least 1, as 0 - 1 would wrap around. The cut counts bytes and may split a UTF-8 character.
void copyText(char* out, std::size_t size, const std::string& text) {
  const std::size_t n = std::min(text.size(), size - 1);
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

// `count` is output only: the array must have room for WCHBLE_MAX_UUIDS entries, or for as many as
// are found if fewer. Those beyond the limit are dropped without an error.
uint8_t fillUuids(const std::vector<uint16_t>& found, uint16_t* uuids, int32_t* count) {
  const auto n = std::min<std::size_t>(found.size(), WCHBLE_MAX_UUIDS);
  std::copy_n(found.begin(), n, uuids);
  *count = static_cast<int32_t>(n);
  return kOk;
}

}  // namespace

extern "C" {

uint8_t WCHBLEGetRssi(const char* deviceId, int16_t* rssi) {
  if (deviceId == nullptr || rssi == nullptr) return kFailed;
  // Reads at most WCHBLE_ID_SIZE bytes, so an identifier filling its whole field needs no
  // terminator.
  const std::string id(deviceId, strnlen(deviceId, WCHBLE_ID_SIZE));
  auto& l = layer();
  std::lock_guard lock(l.mutex);
  const auto it = l.rssi.find(id);
  // Answers from the last scan's values without using the radio; a device never seen with a signal
  // strength fails.
  if (it == l.rssi.end()) return kFailed;
  *rssi = static_cast<int16_t>(it->second);
  return kOk;
}

uint8_t WCHBLEInit(void) {
  // Makes the backend now rather than in the first call that needs it; which one was chosen does
  // not affect the result.
  activeBackend();
  return kOk;
}

int32_t WCHBLEIsBluetoothOpened(void) { return activeBackend()->radioOn() ? 1 : 0; }

uint8_t WCHBLEEnumDevice(uint32_t scanTimeMs, const char* filterName, WCHBLEDeviceRecord* records,
                         int32_t* count) {
  if (records == nullptr || count == nullptr) return kFailed;
  std::vector<polarune::wchble::FoundDevice> found;
  const std::string filter =
      filterName ? std::string(filterName, strnlen(filterName, WCHBLE_NAME_SIZE)) : "";
  // Scans before the layer's lock is taken, so other calls are not held up for the scan time. The
  // status is returned at the end, after the records and the count are written, even when it
  // reports a failure.
  const uint8_t status =
      activeBackend()->scan(std::chrono::milliseconds{scanTimeMs}, filter, found);
  const auto n = std::min<std::size_t>(found.size(), WCHBLE_MAX_DEVICES);
  for (std::size_t i = 0; i < n; ++i) {
    // Clears the whole record so that no old bytes remain behind the terminators.
    std::memset(&records[i], 0, sizeof(WCHBLEDeviceRecord));
    copyText(records[i].name, WCHBLE_NAME_SIZE, found[i].name);
    copyText(records[i].id, WCHBLE_ID_SIZE, found[i].id);
  }
  {
    auto& l = layer();
    std::lock_guard lock(l.mutex);
    // Covers devices beyond the record limit too. One without a reading keeps its earlier value.
    for (const auto& device : found) {
      if (device.rssi) l.rssi[device.id] = *device.rssi;
    }
  }
  *count = static_cast<int32_t>(n);
  return status;
}

WCHBLEHandle WCHBLEOpenDevice(const char* deviceId, void* reserved) {
  if (deviceId == nullptr || reserved != nullptr) return nullptr;
  const std::string id(deviceId, strnlen(deviceId, WCHBLE_ID_SIZE));
  std::shared_ptr<Connection> connection = activeBackend()->open(id);
  if (!connection) return nullptr;
  auto& l = layer();
  std::lock_guard lock(l.mutex);
  // Taken before the move below, which leaves `connection` empty.
  const void* handle = connection.get();
  l.handles.emplace(handle, std::move(connection));
  return const_cast<void*>(handle);
}

uint8_t WCHBLEGetAllServicesUUID(WCHBLEHandle device, uint16_t* uuids, int32_t* count) {
  auto c = connectionOf(device);
  if (!c || uuids == nullptr || count == nullptr) return kFailed;
  std::vector<uint16_t> found;
  if (c->services(found) != kOk) return kFailed;
  return fillUuids(found, uuids, count);
}

uint8_t WCHBLEGetCharacteristicByUUID(WCHBLEHandle device, uint16_t serviceUuid, uint16_t* uuids,
                                      int32_t* count) {
  auto c = connectionOf(device);
  if (!c || uuids == nullptr || count == nullptr) return kFailed;
  std::vector<uint16_t> found;
  if (c->characteristics(serviceUuid, found) != kOk) return kFailed;
  return fillUuids(found, uuids, count);
}

uint8_t WCHBLERegisterReadNotify(WCHBLEHandle device, uint16_t serviceUuid,
                                 uint16_t characteristicUuid, WCHBLENotifyCallback callback,
                                 void* context) {
  auto c = connectionOf(device);
  if (!c) return kFailed;
  polarune::wchble::NotifyFn fn;
  // A null callback passes an empty function down. Otherwise `context` is handed back as given and
  // stays the caller's to keep alive; the bytes are only borrowed for the call.
  if (callback != nullptr) {
    fn = [callback, context](std::span<const uint8_t> bytes) {
      callback(context, bytes.data(), static_cast<int32_t>(bytes.size()));
    };
  }
  return c->setNotify(serviceUuid, characteristicUuid, std::move(fn)) == kOk ? kOk : kFailed;
}

uint8_t WCHBLEWriteCharacteristic(WCHBLEHandle device, uint16_t serviceUuid,
                                  uint16_t characteristicUuid, uint32_t writeType,
                                  const uint8_t* data, int32_t length) {
  // Rejects negative lengths before the cast to size_t, where -1 would become a huge size. A null
  // `data` is fine with length 0.
  if (length < 0 || (length > 0 && data == nullptr)) return kFailed;
  auto c = connectionOf(device);
  if (!c) return kFailed;
  const std::span<const uint8_t> bytes(data, static_cast<std::size_t>(length));
  // Only a write type of exactly 1 passes true; other values count as false, not as errors.
  return c->write(serviceUuid, characteristicUuid, writeType == 1, bytes) == kOk ? kOk : kFailed;
}

uint8_t WCHBLECloseDevice(WCHBLEHandle device) {
  std::shared_ptr<Connection> c;
  {
    auto& l = layer();
    std::lock_guard lock(l.mutex);
    auto it = l.handles.find(device);
    if (it == l.handles.end()) return kFailed;
    // Moved out first, so erasing the entry does not run the connection's destructor under the
    // lock.
    c = std::move(it->second);
    l.handles.erase(it);
  }
  // Disconnects here, outside the layer's lock, unless a call in flight still holds it.
  c.reset();
  return kOk;
}

}  // extern "C"
