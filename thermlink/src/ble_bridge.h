#pragma once
// The Bluetooth LE bridge: the channel operations behind "scan", "connect", "disconnect",
// "cmd" and "getConnectedBleName", the workers they start and the notification callback.
//
// Threads and locks. The platform thread runs StartScan, StartConnect, Disconnect, WriteHex and
// ConnectedName; each "scan" and "connect" runs on a new detached worker; OnBleNotify runs on
// the BLE layer's notification thread. Three locks, never nested:
//   - the scan lock, held by ScanWorker for its whole run, and briefly by ConnectWorker to
//     copy the scan list before it starts, so a connect never reads a list that a scan is
//     refilling;
//   - the connect lock, held by ConnectWorker for its whole run, and by the platform-thread
//     operations (Disconnect, WriteHex, ConnectedName) and teardown for theirs, so the
//     connection record is only ever read or changed by one thread at a time. While a connect
//     is opening a device, these operations wait for it and then see its outcome;
//   - the notification lock, held by OnBleNotify for one notification.
#include <cstdint>
#include <optional>
#include <string>

#include "wchble.h"

namespace thermlink {

inline constexpr std::uint16_t kCoolerService = 0xAE00;
inline constexpr std::uint16_t kNotifyCharacteristic = 0xAE02;
inline constexpr std::uint16_t kWriteCharacteristic = 0xAE10;

// Notifications longer than this are dropped with a diagnostic line: a frame cut short would
// be a corrupted frame.
inline constexpr std::int32_t kMaxNotificationBytes = 1030;

using BleDeviceRecord = WCHBLEDeviceRecord;

// "scan": false (nothing started) when the system radio is off; otherwise starts ScanWorker.
bool StartScan();
void ScanWorker();

// "connect": starts ConnectWorker with a copy of the name.
void StartConnect(const std::string& name);
void ConnectWorker(const std::string& wantedName);

// "disconnect": sends "disConnected" and returns true, or returns false (state unchanged)
// when the notifications of the open device could not be switched off.
bool Disconnect();

// "cmd": true only when the bytes were written.
bool WriteHex(const std::string& hex);

void OnBleNotify(void* context, const std::uint8_t* data, std::int32_t length);

// The connected device's name, "" when no connection was completed.
std::string ConnectedName();
// "getRssi": the connected device's signal strength in dBm as the last scan saw it; nullopt
// when no device is connected or the backend reported none.
std::optional<int> ConnectedRssi();

// Plug-in teardown: waits for running workers (they may still be opening a device or
// enumerating), then closes the open device, if any.
void ShutDownBleBridge();

// Waits until no scan or connect worker is running. Teardown's fence; tests use it to know
// that a worker has finished.
void WaitForBleWorkers();

}  // namespace thermlink
