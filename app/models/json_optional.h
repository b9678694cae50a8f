#pragma once

#include <optional>

#include <nlohmann/json.hpp>

namespace polarune::app {

// A missing value is written as JSON null, so a reader can tell "not set" from a default.
template <class T>
nlohmann::ordered_json orNull(const std::optional<T>& v) {
  return v ? nlohmann::ordered_json(*v) : nlohmann::ordered_json(nullptr);
}

}  // namespace polarune::app
