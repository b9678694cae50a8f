// Notifications of the cooler's notify characteristic, on the BLE layer's thread.
#include "ble_bridge.h"
#include "ble_state.h"
#include "console.h"
#include "ui_link.h"

namespace thermlink {

using polarune::engine::Value;
using polarune::engine::ValueList;

void OnBleNotify(void* /*context*/, const std::uint8_t* data, std::int32_t length) {
  // A length of zero passes, even with a null pointer, and posts an empty list.
  if (length < 0 || (length > 0 && data == nullptr)) {
    PrintLine("notification dropped: no bytes");
    return;
  }
  if (length > kMaxNotificationBytes) {
    PrintLine("notification dropped: " + std::to_string(length) + " bytes, more than " +
              std::to_string(kMaxNotificationBytes));
    return;
  }
  BleBridgeState& bridge = BleBridge();
  // Held until the post returns, so one notification is converted and posted at a time.
  std::lock_guard lock(bridge.notifyLock);
  ValueList bytes;
  bytes.reserve(static_cast<std::size_t>(length));
  // Unsigned bytes widen without a sign: 0xC0 is posted as 192, not as -64.
  for (std::int32_t i = 0; i < length; ++i) bytes.emplace_back(static_cast<std::int32_t>(data[i]));
  UiLink::instance().post("bleReceive", Value(std::move(bytes)));
}

}  // namespace thermlink
