/*
 * Wraps the C-style WCHBLE calls so that tests get vectors and pairs instead of filling buffers.
 * The listing helpers hand the layer an array and the address of a count, then take that count as
 * the number of entries to copy out. The scan reports its status beside the devices, while the two
 * UUID lists turn a failure into an empty list.
 */
#pragma once
// The WCHBLE calls the tests make most, in a form that reads well in assertions.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "wchble.h"

namespace polarune::testing {

struct Scan {
  std::uint8_t status = 0;
  std::vector<std::pair<std::string, std::string>> devices;  // (name, id) in record order
};

inline Scan scan(const char* filter = "", std::uint32_t ms = 200) {
  std::vector<WCHBLEDeviceRecord> records(WCHBLE_MAX_DEVICES);
  std::int32_t count = 20;
  Scan result;
  result.status = WCHBLEEnumDevice(ms, filter, records.data(), &count);
  for (std::int32_t i = 0; i < count; ++i)
    result.devices.emplace_back(records[i].name, records[i].id);
  return result;
}

inline std::vector<std::uint16_t> services(WCHBLEHandle device) {
  std::uint16_t uuids[WCHBLE_MAX_UUIDS];
  std::int32_t count = 20;
  if (WCHBLEGetAllServicesUUID(device, uuids, &count) != 0) return {};
  return {uuids, uuids + count};
}

inline std::vector<std::uint16_t> characteristics(WCHBLEHandle device, std::uint16_t service) {
  std::uint16_t uuids[WCHBLE_MAX_UUIDS];
  std::int32_t count = 20;
  if (WCHBLEGetCharacteristicByUUID(device, service, uuids, &count) != 0) return {};
  return {uuids, uuids + count};
}

// Service 0xAE00 and characteristic 0xAE10 are fixed, so callers choose only the bytes; the
// layer's status comes back unchanged.
inline std::uint8_t write(WCHBLEHandle device, const std::vector<std::uint8_t>& bytes) {
  return WCHBLEWriteCharacteristic(device, 0xAE00, 0xAE10, 1, bytes.data(),
                                   static_cast<std::int32_t>(bytes.size()));
}

}  // namespace polarune::testing
