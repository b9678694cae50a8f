// "connect": the walk over the last scan's records on a worker thread.
#include <cstring>
#include <vector>

#include "ble_bridge.h"
#include "ble_state.h"
#include "console.h"
#include "ui_link.h"

namespace thermlink {

using polarune::engine::Value;
using polarune::engine::ValueMap;

namespace {

bool NameMatches(const BleDeviceRecord& record, const std::string& wanted) {
  return strnlen(record.name, sizeof record.name) == wanted.size() &&
         std::memcmp(record.name, wanted.data(), wanted.size()) == 0;
}

// The scan list as the last completed scan left it. Taken under the scan lock and released
// before the connect lock is taken, so the two are never held together.
std::vector<BleDeviceRecord> CopyScanList(std::int32_t& deviceCount) {
  BleBridgeState& bridge = BleBridge();
  std::lock_guard lock(bridge.scanLock);
  deviceCount = bridge.scan.deviceCount;
  const int count = ClampCount(deviceCount, WCHBLE_MAX_DEVICES);
  return std::vector<BleDeviceRecord>(bridge.scan.records, bridge.scan.records + count);
}

// A device left open by an earlier connect that did not complete would otherwise stay
// connected with nothing owning it: switch its notifications off and close it first.
void CloseEarlierDevice(BleConnection& connection) {
  if (connection.device == nullptr) return;
  if (connection.notificationsOn) {
    WCHBLERegisterReadNotify(connection.device, connection.notify.service,
                             connection.notify.characteristic, nullptr, &connection.notify);
  }
  WCHBLECloseDevice(connection.device);
  connection.device = nullptr;
  connection.notify = {};
  connection.write = {};
  connection.notificationsOn = false;
}

// Opens one record's device, looks up the cooler's endpoints and switches notifications on.
// Returns false when a step failed (the device, once opened, stays recorded).
bool OpenRecord(BleConnection& connection, const BleDeviceRecord& record) {
  CloseEarlierDevice(connection);
  char id[WCHBLE_ID_SIZE] = {};
  std::memcpy(id, record.id, sizeof id);
  connection.device = WCHBLEOpenDevice(id, nullptr);
  WCHBLEHandle device = connection.device;
  if (device == nullptr) return false;

  if (WCHBLEGetAllServicesUUID(device, connection.services, &connection.serviceCount) != 0) {
    return false;
  }
  const int services = ClampCount(connection.serviceCount, WCHBLE_MAX_UUIDS);
  for (int s = 0; s < services; ++s) {
    if (connection.services[s] != kCoolerService) continue;
    if (WCHBLEGetCharacteristicByUUID(device, kCoolerService, connection.characteristics,
                                      &connection.characteristicCount) != 0) {
      PrintLine("获取特征失败！");
      return false;
    }
    const int characteristics = ClampCount(connection.characteristicCount, WCHBLE_MAX_UUIDS);
    for (int c = 0; c < characteristics; ++c) {
      const std::uint16_t uuid = connection.characteristics[c];
      if (uuid == kNotifyCharacteristic) {
        connection.notify = {device, kCoolerService, kNotifyCharacteristic};
        if (WCHBLERegisterReadNotify(device, kCoolerService, kNotifyCharacteristic, OnBleNotify,
                                     &connection.notify) != 0) {
          PrintLine("打开订阅失败！");
          return false;
        }
        connection.notificationsOn = true;
      }
      if (uuid == kWriteCharacteristic) {
        connection.write = {device, kCoolerService, kWriteCharacteristic};
      }
    }
  }
  // A device without the cooler's service or endpoints still counts as connected.
  std::memcpy(connection.connectedName, record.name, sizeof connection.connectedName);
  std::memcpy(connection.connectedId, record.id, sizeof connection.connectedId);
  UiLink::instance().post(
      "connected", Value(ValueMap{{"name", Value(FieldText(record.name, sizeof record.name))}}));
  return true;
}

}  // namespace

void StartConnect(const std::string& name) {
  RunDetachedWorker([name] { ConnectWorker(name); });
}

void ConnectWorker(const std::string& wantedName) {
  std::int32_t deviceCount = 0;
  const std::vector<BleDeviceRecord> records = CopyScanList(deviceCount);

  BleBridgeState& bridge = BleBridge();
  std::lock_guard lock(bridge.connectLock);
  BleConnection& connection = bridge.connection;
  if (connection.connectedName[0] != '\0') {
    PrintLine("ble is connect ");
    return;
  }
  PrintLine("scannum length " + std::to_string(deviceCount));
  // The first record of that name opens; the walk ends there whether it completed or failed,
  // so one connect opens one device and frames never come from two coolers at once.
  for (const BleDeviceRecord& record : records) {
    if (NameMatches(record, wantedName)) {
      OpenRecord(connection, record);
      return;
    }
  }
}

}  // namespace thermlink
