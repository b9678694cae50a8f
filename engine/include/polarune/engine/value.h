#pragma once
// The values that travel on a method channel: null, bool, 32- and 64-bit integers, double,
// UTF-8 string, byte list, list and map with string keys. Values are copied across the
// channel; neither side keeps the other's memory.
#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace polarune::engine {

struct Value;
using ValueList = std::vector<Value>;
using ValueMap = std::map<std::string, Value>;  // ordered by key bytes
using ByteList = std::vector<std::uint8_t>;

struct Value : std::variant<std::monostate, bool, std::int32_t, std::int64_t, double, std::string,
                            ByteList, ValueList, ValueMap> {
  using variant::variant;
  Value() = default;
  // A string literal must become a string, never a bool.
  Value(const char* text) : variant(std::string(text)) {}

  bool isNull() const { return std::holds_alternative<std::monostate>(*this); }
  template <class T>
  bool is() const {
    return std::holds_alternative<T>(*this);
  }
  template <class T>
  const T* get() const {
    return std::get_if<T>(this);
  }
  template <class T>
  T* get() {
    return std::get_if<T>(this);
  }
};

}  // namespace polarune::engine
