/*
 * Gives the proxies and calls one shared spelling of the service and interface names, which must
 * match the D-Bus side exactly.
 */
#pragma once
// The D-Bus names BlueZ serves its objects under.
namespace polarune::wchble::bluez::names {

inline constexpr const char* kService = "org.bluez";
inline constexpr const char* kAdapter = "org.bluez.Adapter1";
inline constexpr const char* kDevice = "org.bluez.Device1";
inline constexpr const char* kGattService = "org.bluez.GattService1";
inline constexpr const char* kGattCharacteristic = "org.bluez.GattCharacteristic1";
// This and the next are standard D-Bus interfaces, not BlueZ's own.
inline constexpr const char* kProperties = "org.freedesktop.DBus.Properties";
inline constexpr const char* kObjectManager = "org.freedesktop.DBus.ObjectManager";

}  // namespace polarune::wchble::bluez::names
