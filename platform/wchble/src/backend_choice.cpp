#include <cstdio>
#include <utility>

#include "layer.h"
#include "sim_backend.h"
#include "simworld/world.h"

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

std::unique_ptr<Backend> makeRealBackend() {
#ifdef POLARUNE_HAVE_BLUEZ
  if (auto b = makeBluezBackend()) return b;
#endif
  return makeRadioOffBackend();
}

}  // namespace

std::unique_ptr<Backend> makeRadioOffBackend() { return std::make_unique<RadioOffBackend>(); }

Layer& layer() {
  static Layer* l = new Layer;
  return *l;
}

std::shared_ptr<Backend> activeBackend() {
  Layer& l = layer();
  std::lock_guard lock(l.mutex);
  if (!l.backend) {
    if (auto world = polarune::sim::activeWorld()) {
      l.backend = std::make_shared<SimBackend>(*world);
    } else {
      l.backend = makeRealBackend();
    }
  }
  return l.backend;
}

void replaceBackend(std::shared_ptr<Backend> backend) {
  Layer& l = layer();
  std::shared_ptr<Backend> old;
  decltype(l.handles) closed;
  {
    std::lock_guard lock(l.mutex);
    old = std::exchange(l.backend, std::move(backend));
    closed.swap(l.handles);
  }
  // Connections close before their old backend goes.
  closed.clear();
  old.reset();
}

}  // namespace polarune::wchble
