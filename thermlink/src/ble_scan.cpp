// "scan": the radio check on the platform thread and the enumeration on a worker.
#include <cstring>

#include "ble_bridge.h"
#include "ble_state.h"
#include "console.h"
#include "ui_link.h"

namespace thermlink {

using polarune::engine::Value;
using polarune::engine::ValueMap;

bool StartScan() {
  if (WCHBLEIsBluetoothOpened() == 0) {
    PrintLine("请先打开系统蓝牙！");
    return false;
  }
  RunDetachedWorker(ScanWorker);
  return true;
}

void ScanWorker() {
  BleBridgeState& bridge = BleBridge();
  std::lock_guard lock(bridge.scanLock);
  BleScanList& scan = bridge.scan;
  std::memset(scan.records, 0, sizeof scan.records);
  char noFilter[WCHBLE_ID_SIZE] = {};
  WCHBLEEnumDevice(1000, noFilter, scan.records, &scan.deviceCount);

  // Keyed by identifier; a second device with an identifier already present is dropped.
  ValueMap found;
  const int count = ClampCount(scan.deviceCount, WCHBLE_MAX_DEVICES);
  for (int i = 0; i < count; ++i) {
    const BleDeviceRecord& record = scan.records[i];
    found.try_emplace(FieldText(record.id, sizeof record.id),
                      ValueMap{{"name", Value(FieldText(record.name, sizeof record.name))}});
  }
  UiLink::instance().post("scanResult", Value(std::move(found)));
}

}  // namespace thermlink
