#pragma once
// Live status of the connected cooler, filled by the status frames.
#include <optional>

#include <nlohmann/json.hpp>

namespace polarune::app {

struct Fan {
  std::optional<double> firmwareVersion1;
  std::optional<double> firmwareVersion2;
  int version = 0;  // hardware generation; 0 = old protocol
  int panelTemp = 0;
  int mode = -1;  // -1 = no cooler data yet
  int lastMode = 0;
  int docTemp = 0;
  int movieTemp = 0;
  int experTemp = 0;
  // Ambient and water: unknown until a frame that carries them for this cooler's firmware
  // was read (a new-protocol cooler sends them in one of two frame kinds, picked by the
  // firmware number).
  std::optional<int> envTemp;
  std::optional<int> hotTemp;
  int waterPower = 0;
  int fanPower = 0;
  int letftPanelTemp = 0;  // spelled so: it is a key of the JSON form
  int rightPanelTemp = 0;
  double power = 0.0;
  double cpuTemp = 0.0;

  // The form sent to the macOS side: 13 fields in fixed order, then "modeName" (translated).
  nlohmann::ordered_json toJson() const;
};

}  // namespace polarune::app
