/*
 * Makes the characteristic lookup fail on demand: while a test holds the atomic flag set, the
 * wrapper returns 1 at once, otherwise it forwards the unchanged arguments to the real function.
 */
#include "lookup_fault.h"

#include <atomic>

#include "wchble.h"

namespace {
std::atomic<bool> gLookupFails{false};
}

namespace thermlink::test {
void SetCharacteristicLookupFails(bool fails) { gLookupFails = fails; }
}  // namespace thermlink::test

extern "C" uint8_t __real_WCHBLEGetCharacteristicByUUID(WCHBLEHandle device, uint16_t serviceUuid,
                                                        uint16_t* uuids, int32_t* count);

extern "C" uint8_t __wrap_WCHBLEGetCharacteristicByUUID(WCHBLEHandle device, uint16_t serviceUuid,
                                                        uint16_t* uuids, int32_t* count) {
  if (gLookupFails) return 1;
  return __real_WCHBLEGetCharacteristicByUUID(device, serviceUuid, uuids, count);
}
