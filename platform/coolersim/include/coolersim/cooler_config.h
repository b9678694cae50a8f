#pragma once
// What a simulated cooler is: its identity, protocol generation, starting mode, faults and
// the few constants of its thermal model. The world file fills one of these per cooler.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "coolersim/block_fields.h"

namespace polarune::coolersim {

struct CoolerConfig {
  std::string name;
  std::string id;  // the identifier a scan reports and an open takes, e.g. "AA:BB:CC:DD:EE:01"

  // 0 = old protocol (status kind 73 carries the mode); 1 to 7 = new protocol (kind 192
  // carries this number and the mode, kind 194 the firmware numbers).
  int generation = 3;
  double firmware1 = 7.5;  // below 7.5 the ambient and water temperatures travel in kind 73
  double firmware2 = 2.0;

  // The mode the cooler starts in, numbered as it reports it: old protocol 0 document,
  // 1 entertainment, 2 expert; new protocol 1 document, 2 entertainment, 3 expert,
  // 4 automatic, 8 standby.
  int mode = 1;

  // Faults.
  std::optional<double> silentAfterSeconds;  // no frames this long after each connection
  bool rejectWrites = false;                 // every write fails
  bool failOpen = false;                     // opening the device fails (the host checks it)
  // Takes automatic-mode commands without following them: mode, target and powers stay.
  bool ignoreAutoCommands = false;
  // A repeating schedule on the cooler's own clock (connected or not): frames flow for
  // `silentAfterSeconds`, then stop for `backAfterSeconds`, and so on.
  struct Flap {
    double silentAfterSeconds = 0;
    double backAfterSeconds = 0;
  };
  std::optional<Flap> flap;

  // Narrower ranges than the device's own for block fields; values are clamped into them.
  Limits limits;

  // Signal strength a host reports for it, dBm, one value per query in turn.
  std::vector<int> rssi{-58};

  // Thermal model and reports.
  double ambient = 26.0;                          // room temperature, °C
  std::uint32_t idlePowerMilliwatts = 500;        // power report with pump and fans stopped
  std::chrono::milliseconds frameInterval{1000};  // period of the status frames
};

}  // namespace polarune::coolersim
