// The platform-thread operations on the connection record: "disconnect", "cmd",
// "getConnectedBleName", and the plug-in's teardown.
#include <algorithm>
#include <cstring>

#include "ble_bridge.h"
#include "ble_state.h"
#include "console.h"
#include "hex_text.h"
#include "ui_link.h"

namespace thermlink {

using polarune::engine::Value;

namespace {

// The caller holds the connect lock and has already closed the device; only the record is cleared
// here. The empty name lets ConnectWorker open a device again, since it refuses while
// connectedName is set.
void ForgetDevice(BleConnection& connection) {
  connection.device = nullptr;
  connection.notify = {};
  connection.write = {};
  connection.notificationsOn = false;
  std::memset(connection.connectedName, 0, sizeof connection.connectedName);
  std::memset(connection.connectedId, 0, sizeof connection.connectedId);
}

}  // namespace

bool Disconnect() {
  BleBridgeState& bridge = BleBridge();
  {
    // The inner block releases the connect lock before the event is sent, so sending never happens
    // with the record locked.
    std::lock_guard lock(bridge.connectLock);
    BleConnection& connection = bridge.connection;
    if (connection.device != nullptr) {
      // Only a registered characteristic is unregistered: a device whose lookup failed before
      // notifications were on can still be closed.
      if (connection.notificationsOn &&
          WCHBLERegisterReadNotify(connection.device, connection.notify.service,
                                   connection.notify.characteristic, nullptr,
                                   &connection.notify) != 0) {
        PrintLine("close notify error");
        // The handle and the name stay recorded, so a later call can try again.
        return false;
      }
      WCHBLECloseDevice(connection.device);
      ForgetDevice(connection);
    }
  }
  // Reached with no open device too, so a disconnect with nothing to close still sends the event.
  UiLink::instance().sendNow("disConnected", Value(""));
  return true;
}

bool WriteHex(const std::string& hex) {
  std::string problem;
  // Parsed before the lock is taken, so a malformed text is refused without waiting for a running
  // connect.
  std::optional<std::vector<std::uint8_t>> bytes = ParseHexCommand(hex, &problem);
  if (!bytes) {
    PrintLine("cmd refused, nothing written: " + problem);
    return false;
  }
  std::uint8_t buffer[kMaxCommandBytes] = {};
  // Fits because ParseHexCommand refuses more than two characters per byte of kMaxCommandBytes.
  std::copy(bytes->begin(), bytes->end(), buffer);

  BleBridgeState& bridge = BleBridge();
  std::lock_guard lock(bridge.connectLock);
  const GattEndpoint& write = bridge.connection.write;
  // Not checked for a connection: with no device the layer gets a null handle and refuses.
  const std::uint8_t status =
      WCHBLEWriteCharacteristic(bridge.connection.device, write.service, write.characteristic, 1,
                                buffer, static_cast<std::int32_t>(bytes->size()));
  if (status != 0) {
    PrintLine("写入特征值失败！");
    return false;
  }
  return true;
}

std::optional<int> ConnectedRssi() {
  BleBridgeState& bridge = BleBridge();
  std::lock_guard lock(bridge.connectLock);
  // The name is tested, not the handle: a device whose lookup failed stays open with an empty
  // name.
  if (bridge.connection.connectedName[0] == '\0') return std::nullopt;
  // One byte longer than the field, so an identifier that fills it still ends in NUL.
  char id[WCHBLE_ID_SIZE + 1] = {};
  std::memcpy(id, bridge.connection.connectedId, WCHBLE_ID_SIZE);
  std::int16_t rssi = 0;
  if (WCHBLEGetRssi(id, &rssi) != 0) return std::nullopt;
  return rssi;
}

std::string ConnectedName() {
  BleBridgeState& bridge = BleBridge();
  std::lock_guard lock(bridge.connectLock);
  return FieldText(bridge.connection.connectedName, sizeof bridge.connection.connectedName);
}

void WaitForBleWorkers() { BleBridge().workers.waitIdle(); }

void ShutDownBleBridge() {
  // Must come before the lock: ConnectWorker needs the connect lock to finish, so waiting while
  // holding it would never end.
  WaitForBleWorkers();
  BleBridgeState& bridge = BleBridge();
  std::lock_guard lock(bridge.connectLock);
  if (bridge.connection.device != nullptr) {
    WCHBLECloseDevice(bridge.connection.device);
    ForgetDevice(bridge.connection);
  }
}

}  // namespace thermlink
