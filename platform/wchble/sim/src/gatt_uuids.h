#pragma once
// GATT layout of the cooler.
#include <cstdint>

namespace polarune::wchble {

inline constexpr std::uint16_t kCoolerService = 0xAE00;
inline constexpr std::uint16_t kNotifyCharacteristic = 0xAE02;
inline constexpr std::uint16_t kWriteCharacteristic = 0xAE10;
// Every peripheral also offers the standard Generic Access service with the device name.
inline constexpr std::uint16_t kGenericAccessService = 0x1800;
inline constexpr std::uint16_t kDeviceNameCharacteristic = 0x2A00;

}  // namespace polarune::wchble
