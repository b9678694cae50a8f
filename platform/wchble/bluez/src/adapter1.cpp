/*
 * Wraps the adapter's D-Bus methods as blocking calls through one proxy bound to the adapter's
 * path. Failures reach the caller as sdbus::Error. The filter is meant to be set before discovery
 * starts.
 */
#include "adapter1.h"

#include <map>

#include "bluez_names.h"

namespace polarune::wchble::bluez {

Adapter1::Adapter1(sdbus::IConnection& bus, std::string path, std::chrono::milliseconds callTimeout)
    : path_(std::move(path)),
      proxy_(sdbus::createProxy(bus, names::kService, path_)),
      timeout_(callTimeout) {}

void Adapter1::setLeDiscoveryFilter() {
  // The value is wrapped as a std::string so that the variant carries the D-Bus string type.
  const std::map<std::string, sdbus::Variant> filter{
      {"Transport", sdbus::Variant{std::string{"le"}}}};
  proxy_->callMethod("SetDiscoveryFilter")
      .onInterface(names::kAdapter)
      .withTimeout(timeout_)
      .withArguments(filter);
}

void Adapter1::startDiscovery() {
  proxy_->callMethod("StartDiscovery").onInterface(names::kAdapter).withTimeout(timeout_);
}

void Adapter1::stopDiscovery() {
  proxy_->callMethod("StopDiscovery").onInterface(names::kAdapter).withTimeout(timeout_);
}

}  // namespace polarune::wchble::bluez
