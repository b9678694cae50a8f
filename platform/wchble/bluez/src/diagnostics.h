#pragma once
// The backend's diagnostic lines on standard output. A failing radio stack fails every call
// the bridge makes, often once per second; each distinct problem is therefore told once,
// not per call.
#include <mutex>
#include <set>
#include <string>

#include <sdbus-c++/Error.h>

namespace polarune::wchble::bluez {

class Diagnostics {
 public:
  // Prints "bluez: <text>" unless a line with this key was printed before.
  void once(const std::string& key, const std::string& text);
  // Explains a failed D-Bus call. `operation` says what the backend was doing, e.g.
  // "StartDiscovery on /org/bluez/hci0".
  void callFailed(const std::string& operation, const sdbus::Error& error);

 private:
  std::mutex mutex_;
  std::set<std::string> told_;
};

}  // namespace polarune::wchble::bluez
