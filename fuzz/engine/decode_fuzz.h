#pragma once
// Shared check of the codec fuzz targets: whatever decodes must survive a second round
// trip unchanged (compared as bytes, so NaN payloads compare equal).
#include <cstdlib>

#include "polarune/engine/codec.h"

namespace polarune::engine::fuzz {

inline void requireStable(const Bytes& once, const Bytes& twice) {
  if (once != twice) std::abort();
}

}  // namespace polarune::engine::fuzz
