/*
 * Turns D-Bus errors into readable console lines and drops repeats. callFailed sorts an error by
 * its D-Bus name and picks a key; once prints only when that key is new to the set, so the key
 * decides what counts as the same problem.
 */
#include "diagnostics.h"

#include <cstdio>

namespace polarune::wchble::bluez {

void Diagnostics::once(const std::string& key, const std::string& text) {
  std::lock_guard lock(mutex_);
  // Test and insertion are one step under the lock, so two threads cannot both print a key.
  if (!told_.insert(key).second) return;
  std::printf("bluez: %s\n", text.c_str());
  std::fflush(stdout);
}

void Diagnostics::callFailed(const std::string& operation, const sdbus::Error& error) {
  const std::string& name = error.getName();
  if (name == "org.freedesktop.DBus.Error.ServiceUnknown" ||
      name == "org.freedesktop.DBus.Error.NameHasNoOwner") {
    once("not-running",
         "BlueZ is not running: nothing owns org.bluez on the system bus (start it with "
         "\"systemctl start bluetooth\")");
  } else if (name == "org.freedesktop.DBus.Error.AccessDenied" ||
             name == "org.bluez.Error.NotPermitted" || name == "org.bluez.Error.NotAuthorized") {
    once("denied", "permission refused for " + operation + " (" + error.getMessage() +
                       "); the user needs access to BlueZ, e.g. membership of the bluetooth "
                       "group");
  } else if (name == "org.freedesktop.DBus.Error.NoReply" ||
             name == "org.freedesktop.DBus.Error.Timeout" ||
             name == "org.freedesktop.DBus.Error.TimedOut") {
    // Keyed per operation: a timeout of one call does not silence that of another.
    once("timeout " + operation, "no answer from BlueZ in time for " + operation);
  } else if (name == "org.bluez.Error.NotReady") {
    once("not-ready", "the Bluetooth adapter is not ready (powered off?)");
  } else {
    once(operation + " " + name, operation + " failed: " + name + ": " + error.getMessage());
  }
}

}  // namespace polarune::wchble::bluez
