/*
 * Walks a JSON value recursively and builds the matching channel value, choosing the integer width
 * by size.
 */
#include "common/json_value.h"

#include <limits>

namespace polarune::app {

engine::Value toChannelValue(const nlohmann::ordered_json& json) {
  using json_t = nlohmann::ordered_json;
  switch (json.type()) {
    case json_t::value_t::boolean:
      return engine::Value(json.get<bool>());
    case json_t::value_t::number_integer:
    case json_t::value_t::number_unsigned: {
      // Unsigned numbers above the signed 64-bit maximum would not fit, so they become doubles and
      // may lose their low digits: 18446744073709551615 turns into about 1.8446744e19.
      if (json.is_number_unsigned() &&
          json.get<std::uint64_t>() >
              static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        return engine::Value(json.get<double>());
      }
      const auto n = json.get<std::int64_t>();
      // The smaller type is used whenever the number fits: 2147483647 goes out as 32 bits,
      // 2147483648 as 64 bits. Receivers have to accept both.
      if (n >= std::numeric_limits<std::int32_t>::min() &&
          n <= std::numeric_limits<std::int32_t>::max()) {
        return engine::Value(static_cast<std::int32_t>(n));
      }
      return engine::Value(n);
    }
    case json_t::value_t::number_float:
      return engine::Value(json.get<double>());
    case json_t::value_t::string:
      return engine::Value(json.get<std::string>());
    case json_t::value_t::array: {
      engine::ValueList list;
      for (const auto& e : json) list.push_back(toChannelValue(e));
      return engine::Value(std::move(list));
    }
    case json_t::value_t::object: {
      engine::ValueMap map;
      for (const auto& [k, v] : json.items()) map[k] = toChannelValue(v);
      return engine::Value(std::move(map));
    }
    // Null, and the library's binary and discarded kinds, become an empty value.
    default:
      return engine::Value();
  }
}

}  // namespace polarune::app
