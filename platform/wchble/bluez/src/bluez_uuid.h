#pragma once
// BlueZ names every service and characteristic by its full 128-bit UUID text; the layer's
// callers speak 16-bit UUIDs. Only UUIDs built on the Bluetooth base UUID have a 16-bit form.
#include <cstdint>
#include <optional>
#include <string_view>

namespace polarune::wchble::bluez {

// "0000ae00-0000-1000-8000-00805f9b34fb" (either letter case) -> 0xAE00; anything that is
// not a 16-bit UUID on the Bluetooth base (a vendor 128-bit UUID, a 32-bit one, malformed
// text) -> nullopt.
std::optional<std::uint16_t> uuid16FromText(std::string_view text);

}  // namespace polarune::wchble::bluez
