#pragma once
// Small helpers shared by the screens and the device code.
#include <functional>
#include <string>

namespace polarune::app {

struct Fan;

class Util {
 public:
  // Translation key naming the cooler's current mode, from Global's status record.
  static std::string getModeName();
  static std::string getModeName(const Fan& fan);

  // Lowercase hex digits of n, padded on the left with "0" to at least two digits.
  static std::string intToHex(long long n);

  // Firmware version text for the system-info page, by Global.fan.version.
  static std::string getVersion();

  // Refreshes Global.user from the account server when the user has a token; on success
  // stores it, fires LoginOrLogoutEvent and then calls done. Defined with the account client.
  static void loadUserInfo(std::function<void()> done = {});
};

}  // namespace polarune::app
