/*
 * Picks the Algorithm inside Global that belongs to a mode number.
 */
#include "common/mode_block.h"

#include <utility>

namespace polarune::app {

const Algorithm& blockOfMode(const Global& global, int mode) {
  switch (mode) {
    case 0:
      return global.docAlgorithm;
    case 1:
      return global.entertainmentAlgorithm;
    default:
      return global.expertAlgorithm;
  }
}

Algorithm& blockOfMode(Global& global, int mode) {
  // as_const selects the const overload; without it this function would call itself without end.
  return const_cast<Algorithm&>(blockOfMode(std::as_const(global), mode));
}

}  // namespace polarune::app
