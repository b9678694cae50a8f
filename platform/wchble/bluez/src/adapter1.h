#pragma once
// org.bluez.Adapter1: the radio. Every call waits at most the timeout it was built with.
#include <chrono>
#include <memory>
#include <string>

#include <sdbus-c++/sdbus-c++.h>

namespace polarune::wchble::bluez {

class Adapter1 {
 public:
  Adapter1(sdbus::IConnection& bus, std::string path, std::chrono::milliseconds callTimeout);

  const std::string& path() const { return path_; }
  // Limits discovery to LE advertisers: the cooler is an LE peripheral, and classic inquiry
  // would only slow the scan down.
  void setLeDiscoveryFilter();
  void startDiscovery();
  void stopDiscovery();

 private:
  std::string path_;
  std::unique_ptr<sdbus::IProxy> proxy_;
  std::chrono::milliseconds timeout_;
};

}  // namespace polarune::wchble::bluez
