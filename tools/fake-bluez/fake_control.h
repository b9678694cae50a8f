#pragma once
// What a test asks the fake beyond BlueZ's own interfaces, under org.polarune.FakeBluez1 at
// /org/polarune/FakeBluez:
//   Calls(s who) -> as     the calls "hci0" or the device with address `who` received, in
//                          order (e.g. "Connect", "StartNotify", "WriteValue request",
//                          "StopNotify")
//   Writes(s address) -> aay  every write the device's cooler accepted, in order
#include <memory>

#include <sdbus-c++/sdbus-c++.h>

#include "fake_adapter.h"

namespace polarune::fakebluez {

class FakeControl {
 public:
  FakeControl(sdbus::IConnection& bus, FakeAdapter& adapter);

 private:
  std::unique_ptr<sdbus::IObject> object_;
};

}  // namespace polarune::fakebluez
