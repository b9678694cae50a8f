#pragma once
// org.bluez.Device1: one remote device as BlueZ knows it.
#include <chrono>
#include <memory>
#include <string>

#include <sdbus-c++/sdbus-c++.h>

namespace polarune::wchble::bluez {

class Device1 {
 public:
  Device1(sdbus::IConnection& bus, std::string path, std::chrono::milliseconds callTimeout);

  const std::string& path() const { return path_; }
  // BlueZ answers Connect once the link is up, which can take seconds on a busy radio, so
  // this call has its own bound.
  void connect(std::chrono::milliseconds timeout);
  void disconnect();
  bool connected();
  bool servicesResolved();

 private:
  std::string path_;
  std::unique_ptr<sdbus::IProxy> proxy_;
  std::chrono::milliseconds timeout_;
};

}  // namespace polarune::wchble::bluez
