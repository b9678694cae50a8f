/*
 * Names the D-Bus errors that the fake's method handlers throw or return, so a client can tell
 * refusals apart by name.
 */
#pragma once
// The error names BlueZ answers with.
namespace polarune::fakebluez::errors {

inline constexpr const char* kFailed = "org.bluez.Error.Failed";
inline constexpr const char* kInProgress = "org.bluez.Error.InProgress";
inline constexpr const char* kNotReady = "org.bluez.Error.NotReady";
inline constexpr const char* kNotConnected = "org.bluez.Error.NotConnected";
inline constexpr const char* kDoesNotExist = "org.bluez.Error.DoesNotExist";

}  // namespace polarune::fakebluez::errors
