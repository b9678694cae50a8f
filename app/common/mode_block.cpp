#include "common/mode_block.h"

namespace polarune::app {

Algorithm& blockOfMode(Global& global, int mode) {
  switch (mode) {
    case 0:
      return global.docAlgorithm;
    case 1:
      return global.entertainmentAlgorithm;
    default:
      return global.expertAlgorithm;
  }
}

}  // namespace polarune::app
