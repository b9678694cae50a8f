#pragma once
// One of the cooler's three per-mode parameter blocks.
#include <string>

namespace polarune::app {

struct Algorithm {
  int controlKind = 1;  // 1 temperature difference, 2 temperature, 3 power
  int coolValue = 0;
  int waterAlgorithm = 2;  // 1 linear, 2 power, 3 fitted cooling, 4 fitted difference
  int waterParam = 0;
  int waterMin = 0;
  int waterMax = 0;
  int fanAlgorithm = 2;
  int fanParam = 0;
  int fanMin = 0;
  int fanMax = 0;

  // Hex text of bytes 3 to 19 of the 20-byte block layout (34 lowercase digits).
  // Defined with the command builders in app/protocol/.
  std::string toHex() const;
};

}  // namespace polarune::app
