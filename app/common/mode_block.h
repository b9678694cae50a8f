#pragma once
// The parameter block the cooler keeps for each of its three modes: 0 document,
// 1 entertainment, any other value expert.
#include "common/global.h"

namespace polarune::app {

Algorithm& blockOfMode(Global& global, int mode);
const Algorithm& blockOfMode(const Global& global, int mode);

}  // namespace polarune::app
