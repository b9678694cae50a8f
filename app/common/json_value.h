#pragma once
// Converts JSON values into channel values (for calls whose arguments are a JSON form).
#include <nlohmann/json.hpp>

#include "polarune/engine/value.h"

namespace polarune::app {

engine::Value toChannelValue(const nlohmann::ordered_json& json);

}  // namespace polarune::app
