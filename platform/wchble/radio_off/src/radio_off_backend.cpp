// The backend of a build without a radio stack: no device is ever found and the radio is
// reported off, so the app shows its "Bluetooth off" state instead of failing.
#include <cstdio>
#include <memory>

#include "wchble_backend.h"

namespace polarune::wchble {
namespace {

class RadioOffBackend : public Backend {
 public:
  RadioOffBackend() {
    std::printf("BLE: no Bluetooth backend in this build; the radio is reported off\n");
    std::fflush(stdout);
  }
  bool radioOn() override { return false; }
  std::uint8_t scan(std::chrono::milliseconds, const std::string&,
                    std::vector<FoundDevice>& found) override {
    found.clear();
    return 1;
  }
  std::unique_ptr<Connection> open(const std::string&) override { return nullptr; }
};

}  // namespace

std::unique_ptr<Backend> makeRadioOffBackend() { return std::make_unique<RadioOffBackend>(); }

}  // namespace polarune::wchble
