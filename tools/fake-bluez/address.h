#pragma once
// Bluetooth device addresses as BlueZ writes them, and the object paths it derives.
#include <optional>
#include <string>
#include <string_view>

namespace polarune::fakebluez {

// "aa:bb:cc:dd:ee:01" -> "AA:BB:CC:DD:EE:01"; nullopt for anything else.
std::optional<std::string> normalisedAddress(std::string_view text);

// "AA:BB:CC:DD:EE:01" under "/org/bluez/hci0" -> "/org/bluez/hci0/dev_AA_BB_CC_DD_EE_01".
std::string devicePath(const std::string& adapterPath, const std::string& address);

}  // namespace polarune::fakebluez
